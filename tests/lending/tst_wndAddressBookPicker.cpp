// The contact picker against a fake address book and a fake people-picker view: what a pick
// writes into the front borrower editor, the picker's closing when no editor is open or when the
// platform has no people picker, and its closing with the editor.

#include "ABPeoplePickerQOZ.h"
#include "AddressBookQOZ.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LendingTestLibrary.h"
#include "ScratchPreferences.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "WindowListQOZ.h"
#include "wndAddressBookPicker.h"
#include "wndBorrowerDetails.h"

#include <QtTest>

namespace {

using Card = AddressBookQOZ::Card;

QImage filled(Qt::GlobalColor colour)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// A people-picker view whose selection the test sets.
class FakePeoplePicker : public ABPeoplePickerQOZ
{
public:
    using ABPeoplePickerQOZ::ABPeoplePickerQOZ;
    QList<Card> selection;
    QList<Card> SelectedRecords() const override { return selection; }
    void pick(const Card& card)
    {
        selection = {card};
        Event_NameSelectionDidChange();
    }
};

Card zoe()
{
    Card card;
    card.UniqueID = QStringLiteral("ZOE:ABPerson");
    card.FirstName = QStringLiteral("Zoë");
    card.LastName = QStringLiteral("Ray");
    card.Organization = QStringLiteral("Ray & Sons");
    card.Note = QStringLiteral("Owes a book");
    card.PhoneNumbers = {QStringLiteral("555-0101"), QStringLiteral("555-0102")};
    card.EMailAddresses = {QStringLiteral("zoe@example.org"), QStringLiteral("ray@example.org")};
    return card;
}

} // namespace

Q_DECLARE_METATYPE(AddressBookQOZ::Card)

class tst_wndAddressBookPicker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aPickFillsTheEditor_data();
    void aPickFillsTheEditor();
    void theFrontEditorIsFilled();
    void noOpenEditorClosesThePicker();
    void noPeoplePickerClosesTheWindowAsItOpens();
    void theViewForwardsPicksAndClosesWithTheEditor();

private:
    wndBorrowerDetails* edit(const QString& uid, const QString& first, const QString& last);

    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    std::unique_ptr<LendingTestLibrary> mLib;
};

void tst_wndAddressBookPicker::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    mLib = std::make_unique<LendingTestLibrary>();
}

void tst_wndAddressBookPicker::cleanup()
{
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    QList<QPointer<wndAddressBookPicker>> pickers;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<wndAddressBookPicker*>(window))
            pickers.append(picker);
    }
    qDeleteAll(pickers);
    AddressBookQOZ::OpenHook = {};
    ABPeoplePickerQOZ::MakeHook = {};
    CoreBasicUI::SetMsgBoxPresenter({});
    mLib.reset();
    mPrefs.reset();
}

wndBorrowerDetails* tst_wndAddressBookPicker::edit(const QString& uid, const QString& first, const QString& last)
{
    auto borrower = mLib->addBorrower(uid, first, last);
    borrower->PhoneNumber = QStringLiteral("old phone");
    borrower->EMailAddress = QStringLiteral("old@example.org");
    borrower->Notes = QStringLiteral("old note");
    borrower->SetUserIcon(filled(Qt::red));
    return wndBorrowerDetails::OpenBorrowerEditor(*mLib, std::make_shared<TK3BorrowerAccount>(borrower.get()), false);
}

void tst_wndAddressBookPicker::aPickFillsTheEditor_data()
{
    QTest::addColumn<QList<Card>>("people");
    QTest::addColumn<bool>("withBook");
    QTest::addColumn<Card>("inBook"); // the book's card of the contact's ID; none when its ID is empty
    // "first|last|phone|e-mail|notes|card ID|icon colour"
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("changed");

    const QString untouched = QStringLiteral("Ann|Lee|old phone|old@example.org|old note||red");
    const Card person = zoe();
    Card withPicture = person;
    withPicture.Image = filled(Qt::blue);

    QTest::newRow("no one selected") << QList<Card>{} << true << withPicture << untouched << false;
    QTest::newRow("a person: first phone and e-mail, picture from the book")
        << QList<Card>{person, Card()} << true << withPicture
        << "Zoë|Ray|555-0101|zoe@example.org|Owes a book|ZOE:ABPerson|blue" << true;

    Card company = person;
    company.PersonFlags = 1;
    QTest::newRow("a company: its name, the last name kept")
        << QList<Card>{company} << true << Card()
        << "Ray & Sons|Lee|555-0101|zoe@example.org|Owes a book|ZOE:ABPerson|red" << true;
    Card flagged = person;
    flagged.PersonFlags = 3;
    QTest::newRow("flags other than exactly 1: a person")
        << QList<Card>{flagged} << true << Card()
        << "Zoë|Ray|555-0101|zoe@example.org|Owes a book|ZOE:ABPerson|red" << true;

    Card bare;
    bare.UniqueID = QStringLiteral("BARE");
    QTest::newRow("missing names and note emptied, phone and e-mail kept")
        << QList<Card>{bare} << true << bare << "||old phone|old@example.org||BARE|red" << true;

    Card unreadable = withPicture;
    unreadable.ImageUnreadable = true;
    QTest::newRow("an unreadable picture keeps the icon")
        << QList<Card>{person} << true << unreadable
        << "Zoë|Ray|555-0101|zoe@example.org|Owes a book|ZOE:ABPerson|red" << true;
    QTest::newRow("no address book: the texts, no picture")
        << QList<Card>{person} << false << withPicture
        << "Zoë|Ray|555-0101|zoe@example.org|Owes a book|ZOE:ABPerson|red" << true;
}

void tst_wndAddressBookPicker::aPickFillsTheEditor()
{
    QFETCH(QList<Card>, people);
    QFETCH(bool, withBook);
    QFETCH(Card, inBook);
    QFETCH(QString, expected);
    QFETCH(bool, changed);

    if (withBook) {
        AddressBookQOZ book;
        Card stranger;
        stranger.UniqueID = QStringLiteral("OTHER");
        stranger.Image = filled(Qt::green);
        book.Cards.append(stranger);
        if (!inBook.UniqueID.isEmpty()) {
            book.Cards.append(inBook);
            Card later = inBook; // only the first card of an ID counts
            later.Image = filled(Qt::green);
            book.Cards.append(later);
        }
        AddressBookQOZ::OpenHook = [book] { return std::optional<AddressBookQOZ>(book); };
    }
    wndBorrowerDetails* editor = edit(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    QVERIFY(!editor->Changed());
    QPointer<wndAddressBookPicker> picker = new wndAddressBookPicker();
    picker->SelectionChanged(people);

    QString colour = QStringLiteral("none");
    const QImage icon = editor->xBorrowerCopy->UserIcon();
    if (!icon.isNull())
        colour = icon.pixelColor(0, 0) == QColor(Qt::blue) ? QStringLiteral("blue")
               : icon.pixelColor(0, 0) == QColor(Qt::red)  ? QStringLiteral("red")
                                                            : QStringLiteral("other");
    const QStringList got = {editor->txtFirstName()->text(), editor->txtLastName()->text(), editor->txtPhone()->text(),
                             editor->txtEMail()->text(),     editor->txtNotes()->toPlainText(),
                             editor->xBorrowerCopy->AddressBookUID, colour};
    QCOMPARE(got.join(QLatin1Char('|')), expected);
    QCOMPARE(editor->Changed(), changed);
    QVERIFY(!picker.isNull()); // picking never closes the picker
    if (changed) {
        // The editor saves what the pick wrote, the card ID with it.
        editor->SaveItem();
        const auto saved = mLib->doc.xBorrowers().first();
        QCOMPARE(saved->FirstName, editor->txtFirstName()->text());
        QCOMPARE(saved->AddressBookUID, editor->xBorrowerCopy->AddressBookUID);
    }
}

void tst_wndAddressBookPicker::theFrontEditorIsFilled()
{
    wndBorrowerDetails* back = edit(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    wndBorrowerDetails* front = edit(QStringLiteral("BO"), QStringLiteral("Bo"), QStringLiteral("Dee"));
    auto* picker = new wndAddressBookPicker();
    picker->SelectionChanged({zoe()});
    QCOMPARE(front->txtFirstName()->text(), QStringLiteral("Zoë"));
    QCOMPARE(back->txtFirstName()->text(), QStringLiteral("Ann"));
    // Brought forward, the other editor takes the next pick.
    WindowListQOZ::BringToFront(back);
    picker->SelectionChanged({zoe()});
    QCOMPARE(back->txtFirstName()->text(), QStringLiteral("Zoë"));
}

void tst_wndAddressBookPicker::noOpenEditorClosesThePicker()
{
    ABPeoplePickerQOZ::MakeHook = [](const QRect& frame) { return new FakePeoplePicker(frame); };
    wndBorrowerDetails* editor = edit(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    editor->doNotSave = true;
    editor->close();
    QPointer<wndAddressBookPicker> picker = new wndAddressBookPicker();
    picker->show();
    picker->SelectionChanged({});
    QVERIFY(picker->isVisible()); // no one picked: nothing happens
    picker->SelectionChanged({zoe()});
    QTRY_VERIFY(picker.isNull());
}

void tst_wndAddressBookPicker::noPeoplePickerClosesTheWindowAsItOpens()
{
    QPointer<wndAddressBookPicker> picker = new wndAddressBookPicker();
    QCOMPARE(picker->windowTitle(), QStringLiteral("Address Book"));
    QVERIFY(!picker->isVisible());
    picker->Show(QString(), false);
    QTRY_VERIFY(picker.isNull());
}

void tst_wndAddressBookPicker::theViewForwardsPicksAndClosesWithTheEditor()
{
    FakePeoplePicker* view = nullptr;
    ABPeoplePickerQOZ::MakeHook = [&view](const QRect& frame) {
        view = new FakePeoplePicker(frame);
        return view;
    };
    wndBorrowerDetails* editor = edit(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    QPointer<wndAddressBookPicker> picker = new wndAddressBookPicker();
    QVERIFY(!picker->m());
    picker->Show(QString(), false);
    QVERIFY(view);
    QCOMPARE(picker->m(), view);
    QCOMPARE(view->xInterface, static_cast<ABPeoplePickerQOZ_Interface*>(picker.data()));
    QVERIFY(!view->allowsGroupSelection);
    QVERIFY(!view->allowsMultipleSelection);
    QCOMPARE(view->DisplayedProperties, QStringList{QStringLiteral("Email")});
    QTRY_COMPARE(view->size(), picker->xControl()->size()); // the view fills the control

    view->pick(zoe());
    QCOMPARE(editor->txtFirstName()->text(), QStringLiteral("Zoë"));
    QVERIFY(!picker.isNull());

    editor->doNotSave = true;
    editor->close();
    QTRY_VERIFY(picker.isNull());
}

QTEST_MAIN(tst_wndAddressBookPicker)
#include "tst_wndAddressBookPicker.moc"
