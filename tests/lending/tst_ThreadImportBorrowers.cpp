// The address-book import: the thread's six options, its field and picture rules, and the
// Address Book page against a fake address book, whose results reach the library only after a
// run that went through to its end.

#include "AddressBookQOZ.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LendingTestLibrary.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "ThreadImportBorrowers.h"
#include "ViewImportBorrowersAddressBook.h"
#include "wndBorrowImport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

QImage solid(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

AddressBookQOZ::Card card(const QString& id, const QString& first, const QString& last, qint64 flags = 0)
{
    AddressBookQOZ::Card c;
    c.UniqueID = id;
    c.FirstName = first;
    c.LastName = last;
    c.PersonFlags = flags;
    return c;
}

// Owner Lee. C1 Ann Lee (two numbers, two e-mails, a home and a primary work address, a note);
// C2 the company Acme; C3 Bo Ray, flags 3 (a person); C4 Cy LEE, nothing but names.
AddressBookQOZ book(bool withOwner = true)
{
    AddressBookQOZ b;
    if (withOwner)
        b.Owner = card(QStringLiteral("ME"), QStringLiteral("Me"), QStringLiteral("Lee"));
    AddressBookQOZ::Card ann = card(QStringLiteral("C1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    ann.PhoneNumbers = {QStringLiteral("111"), QStringLiteral("222")};
    ann.EMailAddresses = {QStringLiteral("a@x.org"), QStringLiteral("b@x.org")};
    ann.Addresses = {{QStringLiteral("1 Home Rd"), QStringLiteral("Hull"), QString(), QStringLiteral("H1"), QStringLiteral("UK")},
                     {QStringLiteral("2 Work St"), QStringLiteral("Leeds"), QStringLiteral("WY"), QStringLiteral("L2"), QStringLiteral("UK")}};
    ann.PrimaryAddress = 1;
    ann.Note = QStringLiteral("tall");
    AddressBookQOZ::Card acme = card(QStringLiteral("C2"), QString(), QString(), 1);
    acme.Organization = QStringLiteral("Acme");
    b.Cards = {ann, acme, card(QStringLiteral("C3"), QStringLiteral("Bo"), QStringLiteral("Ray"), 3),
               card(QStringLiteral("C4"), QStringLiteral("Cy"), QStringLiteral("LEE"))};
    b.Groups = {{QStringLiteral("G1"), QStringLiteral("Friends"), {QStringLiteral("C3"), QStringLiteral("C1")}},
                {QStringLiteral("G2"), QString(), {QStringLiteral("C2")}},
                {QStringLiteral("G3"), QStringLiteral("Work"), {QStringLiteral("C2")}}};
    return b;
}

QStringList names(const QList<LibraryContents::BorrowerPtr>& borrowers)
{
    QStringList found;
    for (const auto& b : borrowers)
        found.append(QStringLiteral("%1 %2").arg(b->FirstName, b->LastName).trimmed());
    return found;
}

QStringList names(const QList<ThreadImportBorrowers::Update>& updates)
{
    QList<LibraryContents::BorrowerPtr> values;
    for (const auto& update : updates)
        values.append(update.Values);
    return names(values);
}

void runToTheEnd(ThreadQOZ& thread)
{
    thread.start();
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
        QThread::msleep(1);
}

} // namespace

class tst_ThreadImportBorrowers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void options_data();
    void options();
    void fieldsOfAContact();
    void pictures_data();
    void pictures();
    void pageWithoutAnAddressBook();
    void pageImportsAGroupAndAppliesUpdatesAtTheEnd();
    void pageStoppedChangesNothing();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    std::unique_ptr<LendingTestLibrary> mLib;
    QStringList mMessages;
};

void tst_ThreadImportBorrowers::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    LocalPreferences::SetupLocalDefaults();
    mMessages.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { mMessages.append(m.headline); });
    mLib = std::make_unique<LendingTestLibrary>();
    // Two borrowers made from C4 earlier: the later one is the one updated.
    mLib->addBorrower(QStringLiteral("E1"), QStringLiteral("Old"), QStringLiteral("One"))->AddressBookUID = QStringLiteral("C4");
    auto e2 = mLib->addBorrower(QStringLiteral("E2"), QStringLiteral("Old"), QStringLiteral("Two"));
    e2->AddressBookUID = QStringLiteral("c4");
    e2->PhoneNumber = QStringLiteral("999");
    e2->Notes = QStringLiteral("old note");
    e2->City = QStringLiteral("York");
}

void tst_ThreadImportBorrowers::cleanup()
{
    QList<QPointer<wndBorrowImport>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<wndBorrowImport*>(w))
            windows.append(window);
    }
    qDeleteAll(windows);
    AddressBookQOZ::OpenHook = nullptr;
    CoreBasicUI::SetMsgBoxPresenter({});
    mLib.reset();
    mPrefs.reset();
}

void tst_ThreadImportBorrowers::options_data()
{
    // B businesses, F non-family, N adding new, U updating earlier imports.
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("updated");

    QTest::newRow("defaults") << "FNU" << true << QStringList{"Ann Lee", "Bo Ray"} << QStringList{"Cy LEE"};
    QTest::newRow("businesses too") << "BFNU" << true << QStringList{"Ann Lee", "Acme", "Bo Ray"} << QStringList{"Cy LEE"};
    QTest::newRow("family only") << "NU" << true << QStringList{"Ann Lee"} << QStringList{"Cy LEE"};
    QTest::newRow("family only, businesses too") << "BNU" << true << QStringList{"Ann Lee"} << QStringList{"Cy LEE"};
    QTest::newRow("family only, no owner card") << "NU" << false << QStringList{} << QStringList{};
    QTest::newRow("no adding") << "FU" << true << QStringList{} << QStringList{"Cy LEE"};
    QTest::newRow("no updating") << "FN" << true << QStringList{"Ann Lee", "Bo Ray"} << QStringList{};
    QTest::newRow("neither") << "F" << true << QStringList{} << QStringList{};
}

void tst_ThreadImportBorrowers::options()
{
    QFETCH(QString, options);
    QFETCH(bool, owner);
    QFETCH(QStringList, added);
    QFETCH(QStringList, updated);

    const AddressBookQOZ b = book(owner);
    ThreadImportBorrowers thread;
    thread.xOwnerCard = b.Owner;
    thread.xAddressBookContactsRef = b.Cards;
    thread.SetSourceBorrowers(mLib->doc.xBorrowers());
    thread.ImportOptions_IncludeBusinesses = options.contains(QLatin1Char('B'));
    thread.ImportOptions_IncludeNonFamily = options.contains(QLatin1Char('F'));
    thread.ImportOptions_AllowAddNew = options.contains(QLatin1Char('N'));
    thread.ImportOptions_UpdateExisting = options.contains(QLatin1Char('U'));
    runToTheEnd(thread);

    QVERIFY(thread.Finished);
    QCOMPARE(names(thread.xNewBorrowers), added);
    QCOMPARE(names(thread.xUpdatedBorrowers), updated);
    for (const auto& b : std::as_const(thread.xNewBorrowers))
        QVERIFY(b->UniqueID.isEmpty() && !b->AddressBookUID.isEmpty());
    if (!updated.isEmpty())
        QCOMPARE(thread.xUpdatedBorrowers.first().Values->UniqueID, QStringLiteral("E2"));
    QCOMPARE(thread.Finalize_HasUpdatedRecords, !added.isEmpty() || !updated.isEmpty());
    QCOMPARE(thread.ProgressValue, qint64(100));
    // The library's own borrowers are untouched by the run.
    QCOMPARE(mLib->doc.xBorrowers().at(1)->GetFullName(), QStringLiteral("Old Two"));
}

void tst_ThreadImportBorrowers::fieldsOfAContact()
{
    AddressBookQOZ b = book();
    b.Cards[1].LastName = QStringLiteral("Lee");
    mLib->addBorrower(QStringLiteral("E3"), QStringLiteral("Old"), QStringLiteral("Three"))->AddressBookUID = QStringLiteral("C2");
    ThreadImportBorrowers thread;
    thread.xOwnerCard = b.Owner;
    thread.xAddressBookContactsRef = b.Cards;
    thread.SetSourceBorrowers(mLib->doc.xBorrowers());
    thread.ImportOptions_IncludeBusinesses = true;
    thread.ImportOptions_IncludeNonFamily = true;
    thread.ImportOptions_AllowAddNew = true;
    thread.ImportOptions_UpdateExisting = true;
    runToTheEnd(thread);

    // The first number and e-mail whatever their labels, the primary address.
    const auto ann = thread.xNewBorrowers.first();
    QCOMPARE(ann->AddressBookUID, QStringLiteral("C1"));
    QCOMPARE(ann->PhoneNumber, QStringLiteral("111"));
    QCOMPARE(ann->EMailAddress, QStringLiteral("a@x.org"));
    QCOMPARE(QStringList({ann->AddressLine1, ann->City, ann->State, ann->ZipCode, ann->Country}),
             QStringList({"2 Work St", "Leeds", "WY", "L2", "UK"}));
    QCOMPARE(ann->Notes, QStringLiteral("tall"));
    // A company: the organisation as first name; an earlier import keeps its last name.
    QCOMPARE(names(thread.xUpdatedBorrowers), QStringList({"Acme Three", "Cy LEE"}));
    // A card without number, address or note: the number and address stay, the note goes.
    const auto cy = thread.xUpdatedBorrowers.at(1);
    QCOMPARE(cy.Values->Notes, QString());
    QCOMPARE(cy.Fields, QStringList({"FirstName", "LastName", "Notes"}));
}

void tst_ThreadImportBorrowers::pictures_data()
{
    QTest::addColumn<bool>("icons");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("picture"); // of the card: "red", "none" or "unreadable"
    QTest::addColumn<bool>("hadOne");
    QTest::addColumn<QString>("result"); // "red", "blue" (the old one) or "none"

    QTest::newRow("icons off") << false << false << "red" << true << "blue";
    QTest::newRow("overwrite") << true << false << "red" << true << "red";
    QTest::newRow("overwrite, card without a picture") << true << false << "none" << true << "none";
    QTest::newRow("overwrite, picture unreadable") << true << false << "unreadable" << true << "blue";
    QTest::newRow("keep, borrower has one") << true << true << "red" << true << "blue";
    QTest::newRow("keep, borrower has none") << true << true << "red" << false << "red";
}

void tst_ThreadImportBorrowers::pictures()
{
    QFETCH(bool, icons);
    QFETCH(bool, keep);
    QFETCH(QString, picture);
    QFETCH(bool, hadOne);
    QFETCH(QString, result);

    auto borrower = mLib->doc.xBorrowers().at(1);
    if (hadOne)
        borrower->SetUserIcon(solid(Qt::blue));
    AddressBookQOZ::Card cy = book().Cards.at(3);
    if (picture == QLatin1String("red"))
        cy.Image = solid(Qt::red);
    cy.ImageUnreadable = picture == QLatin1String("unreadable");
    ThreadImportBorrowers thread;
    thread.xAddressBookContactsRef = {cy};
    thread.SetSourceBorrowers(mLib->doc.xBorrowers());
    thread.ImportOptions_IncludeNonFamily = true;
    thread.ImportOptions_UpdateExisting = true;
    thread.ImportOptions_ImportContactIcons = icons;
    thread.ImportOptions_ImportContactIconsDontOverwrite = keep;
    runToTheEnd(thread);

    QCOMPARE(thread.xUpdatedBorrowers.size(), qsizetype(1));
    TK3BorrowerAccount applied(borrower.get());
    thread.xUpdatedBorrowers.first().ApplyTo(applied);
    const QImage icon = applied.UserIcon();
    const QString got = icon.isNull() ? QStringLiteral("none")
                                      : icon.pixelColor(0, 0) == QColor(Qt::red) ? QStringLiteral("red")
                                                                                 : QStringLiteral("blue");
    QCOMPARE(got, result);
}

void tst_ThreadImportBorrowers::pageWithoutAnAddressBook()
{
    wndBorrowImport* window = wndBorrowImport::OpenBorrowImportWindow(*mLib, QStringLiteral("Import"));
    window->ChangeTitle(1, true, false);
    ViewImportBorrowersAddressBook* page = window->vwImportBorrowersAddressBook;
    QCOMPARE(page->lstGroups->ListCount(), qint64(0));
    QVERIFY(!page->btnImport->isEnabled());
    // The registered defaults, loaded without writing a setting.
    QVERIFY(!page->chkIcons->isChecked() && !page->chkIconsDoNotOver->isEnabled());
    QVERIFY(page->chkIconsDoNotOver->isChecked() && page->chkIncludeNonFamily->isChecked() && page->chkSync->isChecked()
            && page->chkAllowAddingNew->isChecked() && !page->chkIncludeBusiness->isChecked());
    CorePreferences::Synchronize();
    QVERIFY(!CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), QStringLiteral("ImportDoNotAddNew")));
    // Each box stores its state as shown under its key.
    page->chkIncludeNonFamily->click();
    page->chkAllowAddingNew->click();
    QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportExcludeNonFamily")), false);
    QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportDoNotAddNew")), false);
    page->chkIcons->click();
    QVERIFY(page->chkIconsDoNotOver->isEnabled());
    QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportContactIcons")), true);
    // Calling Import anyway says so and changes nothing.
    page->btnImport_Action();
    QCOMPARE(mMessages, QStringList{QStringLiteral("Failed to important Address Book contacts.")});
    QCOMPARE(page->panMain->currentIndex(), 0);
}

void tst_ThreadImportBorrowers::pageImportsAGroupAndAppliesUpdatesAtTheEnd()
{
    AddressBookQOZ::OpenHook = [] { return std::optional<AddressBookQOZ>(book()); };
    QPointer<wndBorrowImport> window = wndBorrowImport::OpenBorrowImportWindow(*mLib, QStringLiteral("Import"));
    window->ChangeTitle(1, true, false);
    ViewImportBorrowersAddressBook* page = window->vwImportBorrowersAddressBook;
    QStringList rows;
    for (qint64 row = 0; row < page->lstGroups->ListCount(); ++row)
        rows.append(page->lstGroups->Cell(row, 0));
    QCOMPARE(rows, QStringList({"All Groups", "Friends", "Work"}));
    QVERIFY(page->lstGroups->Selected(0));
    QVERIFY(page->btnImport->isEnabled());

    // Friends, and Work below it: only the upper group's members.
    page->lstGroups->SetSelected(0, false);
    page->lstGroups->SetSelected(1, true);
    page->lstGroups->SetSelected(2, true);
    page->btnImport->click();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(names(mLib->doc.xBorrowers()), QStringList({"Old One", "Old Two", "Bo Ray", "Ann Lee"}));
    QVERIFY(!mLib->doc.xBorrowers().at(2)->UniqueID.isEmpty());
    QVERIFY(mLib->changed);
    QCOMPARE(mLib->updates.size(), 1);

    // All Groups: Cy LEE updates the later of the two borrowers made from him; what the import
    // does not write, edited while it runs, stays as edited.
    mLib->changed = false;
    window = wndBorrowImport::OpenBorrowImportWindow(*mLib, QStringLiteral("Import"));
    window->ChangeTitle(1, true, false);
    window->vwImportBorrowersAddressBook->chkAllowAddingNew->setChecked(false);
    window->vwImportBorrowersAddressBook->btnImport->click();
    const auto e2 = mLib->doc.xBorrowers().at(1);
    e2->PaidCredits = 5;
    e2->AddressLine2 = QStringLiteral("Flat 2");
    QTRY_VERIFY(window.isNull());
    QCOMPARE(names(mLib->doc.xBorrowers()), QStringList({"Old One", "Cy LEE", "Bo Ray", "Ann Lee"}));
    QCOMPARE(e2->UniqueID, QStringLiteral("E2"));
    QCOMPARE(e2->PhoneNumber, QStringLiteral("999"));
    QCOMPARE(e2->City, QStringLiteral("York"));
    QCOMPARE(e2->Notes, QString());
    QCOMPARE(e2->PaidCredits, 5.0);
    QCOMPARE(e2->AddressLine2, QStringLiteral("Flat 2"));
    QVERIFY(mLib->changed);
}

void tst_ThreadImportBorrowers::pageStoppedChangesNothing()
{
    // The run waits at its first hand-over until the page's timer has run: the close comes first.
    AddressBookQOZ::OpenHook = [] { return std::optional<AddressBookQOZ>(book()); };
    QPointer<wndBorrowImport> window = wndBorrowImport::OpenBorrowImportWindow(*mLib, QStringLiteral("Import"));
    window->ChangeTitle(1, true, false);
    ViewImportBorrowersAddressBook* page = window->vwImportBorrowersAddressBook;
    page->btnImport->click();
    QCOMPARE(page->panMain->currentIndex(), 1);
    QVERIFY(!window->close());
    QVERIFY(page->xThreadImport->AskedToStop);
    QTRY_VERIFY(!page->xThreadImport);
    QVERIFY(window);
    QCOMPARE(page->panMain->currentIndex(), 0);
    QCOMPARE(mLib->doc.xBorrowers().size(), qsizetype(2));
    QCOMPARE(mLib->doc.xBorrowers().at(1)->GetFullName(), QStringLiteral("Old Two"));
    QVERIFY(!mLib->changed);
    QVERIFY(mLib->updates.isEmpty());
}

QTEST_MAIN(tst_ThreadImportBorrowers)
#include "tst_ThreadImportBorrowers.moc"
