// The import pages run into a real library window; what they brought in is read back from the
// document the window saved.

#include "ccImportCSV.h"
#include "ccImportDelicious.h"
#include "ccImportText.h"
#include "wndImport.h"

#include "Bounded.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "TK3Record.h"
#include "wndLibrary.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Answers every open dialog with one path.
class AnsweringDialogs : public FileDialogPresenter
{
public:
    QString answer;
    QList<FolderItem> showDialog(const FileDialogRequest&) override { return {FolderItem(answer)}; }
};

// A store of one book with the description given.
bool writeStore(const QString& path, const QString& description)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate))
        return false;
    return db.execute(QStringLiteral("CREATE TABLE ZABSTRACTSYNOPSIS (Z_PK INTEGER PRIMARY KEY, ZCONCEPTUALMEDIUM INTEGER, "
                                     "ZHTMLSTRING VARCHAR)"))
        && db.execute(QStringLiteral("CREATE TABLE ZABSTRACTMEDIUM (Z_PK INTEGER PRIMARY KEY, ZTYPE VARCHAR, "
                                     "Z25_ROOTSHELF INTEGER, ZTITLE VARCHAR)"))
        && db.execute(QStringLiteral("INSERT INTO ZABSTRACTMEDIUM (Z_PK, ZTYPE, Z25_ROOTSHELF, ZTITLE) VALUES (1, 'Book', 1, 'Dune')"))
        && db.execute(QStringLiteral("INSERT INTO ZABSTRACTSYNOPSIS (ZCONCEPTUALMEDIUM, ZHTMLSTRING) VALUES (1, ?)"),
                      {description});
}

} // namespace

class tst_ImportPagesIntoLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deliciousDescriptionsKeepTheirLines_data();
    void deliciousDescriptionsKeepTheirLines();
    void textLineBreakDelimitersMatchAnyLineEnd_data();
    void textLineBreakDelimitersMatchAnyLineEnd();
    void csvLongFieldShowsItsStartAndImportsWhole();
    void aFileTooLargeIsRefusedAndThePageGoesOn_data();
    void aFileTooLargeIsRefusedAndThePageGoesOn();
    void aRecordOfMillionsOfFieldsListsItsFirst_data();
    void aRecordOfMillionsOfFieldsListsItsFirst();

private:
    // Saves the window's document and reads it back: the items as the file holds them.
    QList<LibraryContents::ItemPtr> savedItems();
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The import window on the CSV page ("csv") or the text page ("text", commas between fields).
    struct Page {
        QPointer<wndImport> window;
        ccImportDelimitedPane* pane = nullptr;
    };
    Page openPage(const QString& kind);

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> library;
    std::unique_ptr<LibraryDocument> reread;
    std::shared_ptr<AnsweringDialogs> dialogs;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_ImportPagesIntoLibrary::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(prefs->isValid());
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    // The offers a new library makes once it is shown would wait for an answer.
    CorePreferences::SetPrefsValue(QStringLiteral("AddFamilyNewDB"), false, false);
    CorePreferences::SetPrefsValue(QStringLiteral("HasAskedImport"), true, false);
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });
    dialogs = std::make_shared<AnsweringDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    library = std::make_unique<wndLibrary>();
    library->LoadFile(FolderItem());
}

void tst_ImportPagesIntoLibrary::cleanup()
{
    library.reset();
    reread.reset();
    FileDialogPresenter::install(previousDialogs);
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
}

QString tst_ImportPagesIntoLibrary::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = prefs->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QList<LibraryContents::ItemPtr> tst_ImportPagesIntoLibrary::savedItems()
{
    const FolderItem saved(prefs->filePath(QStringLiteral("Shelf.tk3")));
    if (!library->SaveDocument(saved, false))
        return {};
    reread = std::make_unique<LibraryDocument>();
    if (!reread->LoadFile(saved))
        return {};
    return reread->xInventoryItems();
}

void tst_ImportPagesIntoLibrary::deliciousDescriptionsKeepTheirLines_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("summary");
    QTest::newRow("paragraphs in plain text") << "First paragraph.\n\nSecond paragraph."
                                              << "First paragraph.\n\nSecond paragraph.";
    QTest::newRow("line end after a tag") << "The quick <b>brown</b>\nfox" << "The quick brown\nfox";
    QTest::newRow("CR LF and CR") << "One\r\nTwo\rThree" << "One\nTwo\nThree";
    QTest::newRow("<br> and its line end") << "a<br>\nb" << "a\nb";
    QTest::newRow("<br> and a blank line") << "a<br/>\r\n\r\nb" << "a\n\nb";
    QTest::newRow("<br> alone") << "a<BR>b" << "a\nb";
    QTest::newRow("paragraphs") << "<p>One</p><p>Two</p>" << "One\nTwo";
    QTest::newRow("paragraphs on their lines") << "<p>One</p>\n<p>Two</p>\n" << "One\nTwo\n";
    QTest::newRow("list") << "<ul><li>One</li><li>Two</li></ul>" << "One\nTwo";
    QTest::newRow("entity and bold") << "Salt &amp; <b>pepper</b>" << "Salt & pepper";
}

void tst_ImportPagesIntoLibrary::deliciousDescriptionsKeepTheirLines()
{
    QFETCH(QString, html);
    QFETCH(QString, summary);
    const QString store = prefs->filePath(QStringLiteral("Delicious Library Items.deliciouslibrary3"));
    QVERIFY(writeStore(store, html));
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(0);
    auto* page = qobject_cast<ccImportDelicious*>(window->myImportDelicious);
    QVERIFY(page);
    dialogs->answer = store;
    page->btnLocateDLLibrary->click();
    page->btnImportDL->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));

    const auto items = savedItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0)->Title, QStringLiteral("Dune"));
    QCOMPARE(items.at(0)->Summary.toString(), summary);
}

void tst_ImportPagesIntoLibrary::textLineBreakDelimitersMatchAnyLineEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("recordDelimiter");
    QTest::addColumn<QString>("fieldDelimiter");
    QTest::addColumn<QString>("stored"); // title|author per item

    const QByteArray tabs = "Dune\tFrank Herbert\nEmma\tJane Austen\n";
    QByteArray crTabs = tabs;
    crTabs.replace('\n', '\r');
    QByteArray crlfTabs = tabs;
    crlfTabs.replace("\n", "\r\n");
    const QString both = QStringLiteral("Dune|Frank Herbert;Emma|Jane Austen");
    for (const auto& [name, delimiter] : {std::pair{"LF", "\n"}, std::pair{"CR", "\r"}, std::pair{"CR LF", "\r\n"}}) {
        QTest::addRow("LF file, %s records", name) << tabs << QString::fromLatin1(delimiter) << "\t" << both;
        QTest::addRow("CR file, %s records", name) << crTabs << QString::fromLatin1(delimiter) << "\t" << both;
        QTest::addRow("CR LF file, %s records", name) << crlfTabs << QString::fromLatin1(delimiter) << "\t" << both;
    }
    // A line-break field delimiter: each item's fields on lines of their own, records at "#".
    QTest::newRow("LF fields") << QByteArray("Dune\nFrank Herbert#Emma\nJane Austen") << "#" << "\n" << both;
    QTest::newRow("CR fields, CR LF file") << QByteArray("Dune\r\nFrank Herbert#Emma\r\nJane Austen") << "#" << "\r" << both;
    QTest::newRow("CR LF fields, LF file") << QByteArray("Dune\nFrank Herbert#Emma\nJane Austen") << "#" << "\r\n" << both;
    // Other delimiters are matched as they are.
    QTest::newRow("other delimiters") << QByteArray("Dune;Frank Herbert|Emma;Jane Austen|") << "|" << ";" << both;
}

void tst_ImportPagesIntoLibrary::textLineBreakDelimitersMatchAnyLineEnd()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, recordDelimiter);
    QFETCH(QString, fieldDelimiter);
    QFETCH(QString, stored);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRecordDelimter"), recordDelimiter);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), fieldDelimiter);
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(5);
    ccImportText* page = window->myImportText;
    dialogs->answer = writeFile(QStringLiteral("items.txt"), file);
    page->btnImportChoose->click();
    page->SetDestination(0, QStringLiteral("Title"));
    page->SetDestination(1, QStringLiteral("z_BookAuthor"));
    page->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    QStringList found;
    for (const auto& item : savedItems())
        found.append(item->Title + QLatin1Char('|') + item->Book().z_BookAuthor);
    QCOMPARE(found.join(QLatin1Char(';')), stored);
}

void tst_ImportPagesIntoLibrary::csvLongFieldShowsItsStartAndImportsWhole()
{
    QString summary;
    for (int i = 0; summary.size() < 3'000'000; ++i)
        summary += QStringLiteral("sentence %1, ").arg(i);
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(4);
    ccImportCSV* page = window->myImportCSV;
    dialogs->answer = writeFile(QStringLiteral("items.csv"), QStringLiteral("Dune,\"%1\"\r\n").arg(summary).toUtf8());
    page->btnImportChoose->click();
    QCOMPARE(page->lstData->ListCount(), 2);
    QCOMPARE(page->lstData->Cell(1, 0), summary.first(SidebarListboxGraphics::kLongestShownText));
    QVERIFY(!window->grab().isNull());
    page->SetDestination(0, QStringLiteral("Title"));
    page->SetDestination(1, QStringLiteral("Summary"));
    page->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);

    const auto items = savedItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0)->Title, QStringLiteral("Dune"));
    QCOMPARE(items.at(0)->Summary.toString(), summary);
}

tst_ImportPagesIntoLibrary::Page tst_ImportPagesIntoLibrary::openPage(const QString& kind)
{
    Page page;
    page.window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    if (kind == QLatin1String("csv")) {
        page.window->ChangeTitle(4);
        page.pane = page.window->myImportCSV;
    } else {
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextRecordDelimter"), QStringLiteral("\n"));
        CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), QStringLiteral(","));
        page.window->ChangeTitle(5);
        page.pane = page.window->myImportText;
    }
    return page;
}

void tst_ImportPagesIntoLibrary::aFileTooLargeIsRefusedAndThePageGoesOn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("CSV") << "csv";
    QTest::newRow("text") << "text";
}

// A disk image picked by mistake (here a sparse 6 GB file that begins like a CSV file) was read
// whole: the allocation failed uncaught, or the system killed the program. The page says the file
// is too large, and the next file is imported as ever.
void tst_ImportPagesIntoLibrary::aFileTooLargeIsRefusedAndThePageGoesOn()
{
    QFETCH(QString, kind);
    const QString huge = prefs->filePath(QStringLiteral("disk.csv"));
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title,Author\r\n");
        QVERIFY(file.resize(qint64(6) << 30));
    }
    const QString refused = QStringLiteral("The chosen file cannot be read.|The file is too large to read (over 256 MB).");
    const auto chooseHuge = [&](const Page& page) {
        dialogs->answer = huge;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
        page.pane->btnImportChoose->click();
    };
    // First where memory is bounded: before, the reading alone went past it.
    QVERIFY(TestSupport::RunBounded([&] {
        const Page page = openPage(kind);
        chooseHuge(page);
        QCOMPARE(messages, QStringList{refused});
        QCOMPARE(page.pane->lstData->ListCount(), 0);
    }, {60, qint64(64) << 20, qint64(512) << 20}));

    const Page page = openPage(kind);
    chooseHuge(page);
    QCOMPARE(messages, QStringList{refused});
    dialogs->answer = writeFile(QStringLiteral("items.csv"), "Dune,Frank\r\n");
    page.pane->btnImportChoose->click();
    QCOMPARE(page.pane->lstData->ListCount(), 2);
    page.pane->SetDestination(0, QStringLiteral("Title"));
    page.pane->SetDestination(1, QStringLiteral("z_BookAuthor"));
    page.pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.window.isNull(), 10000);
    const auto items = savedItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0)->Title + QLatin1Char('|') + items.at(0)->Book().z_BookAuthor, QStringLiteral("Dune|Frank"));
}

void tst_ImportPagesIntoLibrary::aRecordOfMillionsOfFieldsListsItsFirst_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("CSV") << "csv";
    QTest::newRow("text") << "text";
}

// A first line of 5,000,000 commas became a list row per field: about 2 GB and seconds on the
// main thread. The page lists the first fields and counts the rest, in bounded memory, and the
// record after it imports as ever.
void tst_ImportPagesIntoLibrary::aRecordOfMillionsOfFieldsListsItsFirst()
{
    QFETCH(QString, kind);
    const QString path = writeFile(QStringLiteral("commas.csv"), QByteArray(5'000'000, ',') + "\nDune,Frank\n");
    const auto choose = [&](const Page& page) {
        dialogs->answer = path;
        page.pane->btnImportChoose->click();
        QCOMPARE(page.pane->lstData->ListCount(), 10'001);
        QCOMPARE(page.pane->lstData->Cell(10'000, 0), QStringLiteral("4990001 more fields not shown"));
    };
    QVERIFY(TestSupport::RunBounded([&] {
        const Page page = openPage(kind);
        choose(page);
    }, {60, qint64(64) << 20, qint64(600) << 20}));

    const Page page = openPage(kind);
    choose(page);
    QVERIFY(!page.window->grab().isNull());
    page.pane->SetDestination(0, QStringLiteral("Title"));
    page.pane->SetDestination(1, QStringLiteral("z_BookAuthor"));
    page.pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.window.isNull(), 20000);
    QStringList found;
    for (const auto& item : savedItems())
        found.append(item->Title + QLatin1Char('|') + item->Book().z_BookAuthor);
    QVERIFY2(found.contains(QStringLiteral("Dune|Frank")), qPrintable(found.join(QLatin1Char(';'))));
}

QTEST_MAIN(tst_ImportPagesIntoLibrary)
#include "tst_ImportPagesIntoLibrary.moc"
