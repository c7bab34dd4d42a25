// The import pages run into a real library window; what they brought in is read back from the
// document the window saved.

#include "ccImportApplications.h"
#include "ccImportCSV.h"
#include "ccImportDelicious.h"
#include "ccImportText.h"
#include "ThreadExportText.h"
#include "ViewImportBorrowersTextFile.h"
#include "wndBorrowImport.h"
#include "wndImport.h"

#include "ThreadImportGeneral.h"
#include "ViewImportBorrowersTextFile.h"
#include "ccExportHTML.h"
#include "wndBorrowImport.h"
#include "wndExport.h"

#include "Bounded.h"
#include "HeldToolRun.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "DefaultLocale.h"
#include "ExtensionDate.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalZone.h"
#include "LocalPreferences.h"
#include "PopupMenuQOZ.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TestSupport.h"
#include "ThreadQOZ.h"
#include "wndLibrary.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <span>

namespace {

// Runs setUp where the settings store keeps its changes for the event loop, then writes them: the
// settings come out as set one by one, in one write of the file where each setter before the event
// loop runs would write the whole file again.
void inOneSettingsWrite(const std::function<void()>& setUp)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        setUp();
        CorePreferences::Synchronize();
        loop.quit();
    });
    loop.exec();
}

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

// The text with its direction marks named, for a row's name.
QString visibleMarks(QString text)
{
    return text.replace(QChar(0x200E), QLatin1String("<LRM>"))
        .replace(QChar(0x200F), QLatin1String("<RLM>"))
        .replace(QChar(0x061C), QLatin1String("<ALM>"));
}

// Every row of the encodings menu with a probe file: its bytes, and the text they read as in the
// row's encoding. A null text: no decoder this program is built with is known to take the row.
struct EncodingProbe {
    const char* row;
    const char* hex;
    QString text;
};
const QList<EncodingProbe>& encodingProbes()
{
    static const QList<EncodingProbe> probes = {
        {"Automatic", "636166E9", QStringLiteral("café")},
        {"System Default", "636166C3A9", QStringLiteral("café")},
        {"ASCII", "44756E65", QStringLiteral("Dune")},
        {"Chinese Simplified (Mac OS)", "D6D0CEC4", QStringLiteral("中文")},
        {"Chinese Traditional (Mac OS)", "A4A4A4E5", QStringLiteral("中文")},
        {"Japanese (Mac OS)", "93FA967B", QStringLiteral("日本")},
        {"Japanese (Shift JIS)", "93FA967B", QStringLiteral("日本")},
        {"Korean (Mac OS)", "C7D1B1B9", QStringLiteral("한국")},
        {"Unicode (UTF-16BE)", "65E5672C", QStringLiteral("日本")},
        {"Unicode (UTF-16LE)", "E5652C67", QStringLiteral("日本")},
        {"Unicode (UTF-16)", "FEFF65E5672C", QStringLiteral("日本")},
        {"Unicode (UTF-8)", "E697A5E69CAC", QStringLiteral("日本")},
        {"Western (Mac OS Roman)", "808E", QStringLiteral("Äé")},
        {"Western (Windows Latin 1)", "80E9", QStringLiteral("€é")},
        {"ANSI (Windows)", "80E9", QStringLiteral("€é")},
        {"Arabic (MS-DOS)", "B1B2", QStringLiteral("١٢")},
        {"Arabic (Mac OS)", "C7C8", QStringLiteral("اب")},
        {"Arabic (Windows)", "C7C8", QStringLiteral("اب")},
        {"Armenian (Mac OS)", "C1C2", QString()},
        {"Baltic Rim (MS-DOS)", "D0D1", QStringLiteral("ąč")},
        {"Baltic Rim (Windows)", "E0E8", QStringLiteral("ąč")},
        {"Bengali (Mac OS)", "C1C2", QString()},
        {"Burmese (Mac OS)", "C1C2", QString()},
        {"Canadian French (MS-DOS)", "828A", QStringLiteral("éè")},
        {"Celtic (Mac OS)", "808E", QStringLiteral("Äé")},
        {"Central European Roman (Mac OS)", "888B", QStringLiteral("ąč")},
        {"Chinese Simplified (MS-DOS)", "D6D0CEC4", QStringLiteral("中文")},
        {"Chinese Traditional (MS-DOS)", "A4A4A4E5", QStringLiteral("中文")},
        {"Croatian (Mac OS)", "808E", QStringLiteral("Äé")},
        {"Cyrillic (MS-DOS)", "A1A3", QStringLiteral("АБ")},
        {"Cyrillic (Mac OS)", "8081", QStringLiteral("АБ")},
        {"Cyrillic (Windows)", "C0C1", QStringLiteral("АБ")},
        {"Devanagari (Mac OS)", "C1C2", QString()},
        {"Dingbats (Mac OS)", "C1C2", QString()},
        {"Ethiopic (Mac OS)", "C1C2", QString()},
        {"ExtArabic (Mac OS)", "C1C2", QString()},
        {"Gaelic (Mac OS)", "808E", QStringLiteral("Äé")},
        {"Georgian (Mac OS)", "C1C2", QString()},
        {"Greek (MS-DOS)", "8081", QStringLiteral("ΑΒ")},
        {"Greek (Mac OS)", "B0B5", QStringLiteral("ΑΒ")},
        {"Greek (Windows)", "C1C2", QStringLiteral("ΑΒ")},
        {"Greek1 (MS-DOS)", "A4A5", QStringLiteral("ΑΒ")},
        {"Greek2 (MS-DOS)", "A4A5", QStringLiteral("ΑΒ")},
        {"Gujarati (Mac OS)", "C1C2", QString()},
        {"Gurmukhi (Mac OS)", "C1C2", QString()},
        {"Hebrew (MS-DOS)", "8081", QStringLiteral("אב")},
        {"Hebrew (Mac OS)", "E0E1", QStringLiteral("אב")},
        {"Hebrew (Windows)", "E0E1", QStringLiteral("אב")},
        {"Icelandic (MS-DOS)", "8C95", QStringLiteral("ðþ")},
        {"Icelandic (Mac OS)", "808E", QStringLiteral("Äé")},
        {"Japanese (MS-DOS)", "93FA967B8740", QStringLiteral("日本①")},
        {"Kannada (Mac OS)", "C1C2", QString()},
        {"Khmer (Mac OS)", "C1C2", QString()},
        {"KOI8_R", "C1C2", QStringLiteral("аб")},
        {"Korean (MS-DOS)", "C7D1B1B9", QStringLiteral("한국")},
        {"Korean Johab (Windows)", "C1C2", QString()},
        {"Laotian (Mac OS)", "C1C2", QString()},
        {"Latin1 (MS-DOS)", "8292", QStringLiteral("éÆ")},
        {"Latin1 (ISO)", "E9C6", QStringLiteral("éÆ")},
        {"Latin2 (MS-DOS)", "A59F", QStringLiteral("ąč")},
        {"Latin2 (ISO)", "B1E8", QStringLiteral("ąč")},
        {"Latin2 (Windows)", "B9E8", QStringLiteral("ąč")},
        {"Latin3 (ISO)", "F8B6", QStringLiteral("ĝĥ")},
        {"Latin4 (ISO)", "E0BA", QStringLiteral("āē")},
        {"Latin5 (ISO)", "F0FE", QStringLiteral("ğş")},
        {"Latin5 (Windows)", "F0FE", QStringLiteral("ğş")},
        {"Latin6 (ISO)", "BFBB", QStringLiteral("ŋŧ")},
        {"Latin7 (ISO)", "E0E8", QStringLiteral("ąč")},
        {"Latin8 (ISO)", "F0FE", QStringLiteral("ŵŷ")},
        {"Latin9 (ISO)", "A4BD", QStringLiteral("€œ")},
        {"Latin Arabic (ISO)", "C7C8", QStringLiteral("اب")},
        {"Latin Cyrillic (ISO)", "B0B1", QStringLiteral("АБ")},
        {"Latin Greek (ISO)", "C1C2", QStringLiteral("ΑΒ")},
        {"Latin Hebrew (ISO)", "E0E1", QStringLiteral("אב")},
        {"Latin US (MS-DOS)", "82AB", QStringLiteral("é½")},
        {"Malayalam (Mac OS)", "C1C2", QString()},
        {"Mongolian (Mac OS)", "C1C2", QString()},
        {"Nordic (MS-DOS)", "9B9D", QStringLiteral("øØ")},
        {"Oriya (Mac OS)", "C1C2", QString()},
        {"Portuguese (MS-DOS)", "8494", QStringLiteral("ãõ")},
        {"Romanian (Mac OS)", "808E", QStringLiteral("Äé")},
        {"Roman Latin1 (Mac OS)", "C1C2", QString()},
        {"Russian (MS-DOS)", "8081", QStringLiteral("АБ")},
        {"Sinhalese (Mac OS)", "C1C2", QString()},
        {"Symbol (Mac OS)", "6162", QStringLiteral("αβ")},
        {"Tamil (Mac OS)", "C1C2", QString()},
        {"Telugu (Mac OS)", "C1C2", QString()},
        {"Thai (MS-DOS)", "A1A2", QStringLiteral("กข")},
        {"Thai (Mac OS)", "A1A2", QStringLiteral("กข")},
        {"Tibetan (Mac OS)", "C1C2", QString()},
        {"Turkish (MS-DOS)", "A79F", QStringLiteral("ğş")},
        {"Turkish (Mac OS)", "DBDF", QStringLiteral("ğş")},
        {"Vietnamese (Mac OS)", "C1C2", QString()},
        {"Vietnamese (Windows)", "F0F5", QStringLiteral("đơ")},
    };
    return probes;
}

bool rowEnabled(const QComboBox* menu, int row)
{
    return menu->model()->index(row, 0).flags().testFlag(Qt::ItemIsEnabled);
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
    void aFinishedImportLeavesTheOtherRunning_data();
    void aFinishedImportLeavesTheOtherRunning();
    void closingTheLibraryLetsARunEnd_data();
    void closingTheLibraryLetsARunEnd();
    void exportedDatesComeBack_data();
    void exportedDatesComeBack();
    void csvDateCells_data();
    void csvDateCells();
    void aFileTooLargeIsRefusedAndThePageGoesOn_data();
    void aFileTooLargeIsRefusedAndThePageGoesOn();
    void aRecordOfMillionsOfFieldsListsItsFirst_data();
    void aRecordOfMillionsOfFieldsListsItsFirst();
    void csvAmountCells_data();
    void csvAmountCells();
    void csvPriceAndPagesCells_data();
    void csvPriceAndPagesCells();
    void encodingRowsReadTheirProbeOrCannotBeChosen_data();
    void encodingRowsReadTheirProbeOrCannotBeChosen();
    void aDisabledEncodingRowIsNotChosen_data();
    void aDisabledEncodingRowIsNotChosen();
    void ratingAndSaleStatusCells_data();
    void ratingAndSaleStatusCells();
    void applicationsTrees_data();
    void applicationsTrees();
    void cleanupTestCase();

private:
    // The cell tables keep their library window from row to row (a window built and loaded is
    // the costly part of a row), each row with settings of its own and the library emptied and
    // checked empty as it starts. The function whose table keeps it; empty while none is kept. A
    // row that failed leaves no window behind: the next row builds its own.
    QByteArray libraryKeptFor;
    static bool tableKeepsLibrary()
    {
        return qstrcmp(QTest::currentTestFunction(), "csvDateCells") == 0
            || qstrcmp(QTest::currentTestFunction(), "csvPriceAndPagesCells") == 0;
    }
    void tearDown();
    // Imports a CSV file through the CSV page, its columns into the fields named, in order.
    bool importCSV(const QString& path, const QStringList& destinations);
    // Saves the window's document and reads it back: the items as the file holds them.
    QList<LibraryContents::ItemPtr> savedItems();
    QString writeFile(const QString& name, const QByteArray& bytes);
    // The import window on the CSV page ("csv") or the text page ("text", commas between fields).
    struct Page {
        QPointer<wndImport> window;
        ccImportDelimitedPane* pane = nullptr;
    };
    Page openPage(const QString& kind);
    // One of the three pages that read a file in the encoding chosen in their menu ("csv", "text"
    // or "borrowers"), open in its window.
    struct EncodingPage {
        QPointer<QWidget> window;
        PopupMenuQOZ* menu = nullptr;
        QPushButton* openFile = nullptr;
        QPushButton* import = nullptr;
        std::function<QString()> firstCell; // of the first record read
        std::function<void()> mapFirstColumn; // to the title, or the borrower's first name
    };
    EncodingPage openEncodingPage(const QString& kind);
    // Imports the page's records and waits for its window to close.
    static bool importAndWait(EncodingPage& page);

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
    const bool kept = !libraryKeptFor.isEmpty() && libraryKeptFor == QTest::currentTestFunction();
    if (!libraryKeptFor.isEmpty() && !kept)
        tearDown();
    libraryKeptFor.clear(); // until the row is set up
    prefs.reset();
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    QVERIFY(prefs->isValid());
    inOneSettingsWrite([] {
        LocalPreferences::InstallPreferencesHooks();
        CoreAutoComplete::SetupDefaults();
        CorePreferences::Load();
        // The offers a new library makes once it is shown would wait for an answer.
        CorePreferences::SetPrefsValue(QStringLiteral("AddFamilyNewDB"), false, false);
        CorePreferences::SetPrefsValue(QStringLiteral("HasAskedImport"), true, false);
    });
    messages.clear();
    if (kept) {
        // No window of the row before stands, and its items are deleted as the user deletes them.
        QVERIFY(library);
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(window == library.get() || !window->isVisible(), window->metaObject()->className());
        library->ItemDeleteNow(library->Document().xInventoryItems());
        QVERIFY(library->Document().xInventoryItems().isEmpty());
        dialogs->answer.clear();
    } else {
        previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
            [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });
        dialogs = std::make_shared<AnsweringDialogs>();
        previousDialogs = FileDialogPresenter::install(dialogs);
        library = std::make_unique<wndLibrary>();
        library->LoadFile(FolderItem());
    }
    if (tableKeepsLibrary())
        libraryKeptFor = QTest::currentTestFunction();
}

void tst_ImportPagesIntoLibrary::cleanup()
{
    reread.reset();
    if (!libraryKeptFor.isEmpty() && !QTest::currentTestFailed())
        return;
    tearDown();
}

void tst_ImportPagesIntoLibrary::cleanupTestCase()
{
    if (!libraryKeptFor.isEmpty())
        tearDown();
}

void tst_ImportPagesIntoLibrary::tearDown()
{
    libraryKeptFor.clear();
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

void tst_ImportPagesIntoLibrary::aFinishedImportLeavesTheOtherRunning_data()
{
    QTest::addColumn<QString>("then"); // what happens to the CSV run once the text run has ended
    QTest::newRow("it goes on to its end") << "ends";
    QTest::newRow("its own Stop, then Import again") << "stop";
    QTest::newRow("the window is closed") << "close";
}

// A text import that finishes while a CSV import still runs leaves the CSV run alone: the window
// stays open on the CSV page, as the user set it up, and every item of both files arrives.
void tst_ImportPagesIntoLibrary::aFinishedImportLeavesTheOtherRunning()
{
    QFETCH(QString, then);
    constexpr int rows = 3000;
    QByteArray csvRows;
    for (int i = 0; i < rows; ++i)
        csvRows += QStringLiteral("Film %1,Studio %1\r\n").arg(i).toUtf8();
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(4);
    QPointer<ccImportCSV> csv = window->myImportCSV;
    dialogs->answer = writeFile(QStringLiteral("films.csv"), csvRows);
    csv->btnImportChoose->click();
    csv->popItemType->setCurrentIndex(csv->popItemType->findText(QStringLiteral("Movie")));
    csv->SetDestination(0, QStringLiteral("Title"));
    csv->SetDestination(1, QStringLiteral("z_MovieStudio"));
    const QStringList mapping = csv->xFieldAssignedNames;
    const auto csvPageAsSetUp = [&] {
        return csv->popItemType->currentText() == QLatin1String("Movie") && csv->xFieldAssignedNames == mapping;
    };
    csv->btnImport->click();
    QVERIFY(csv->ImportThread());
    // The CSV run's end is taken only at its page's poll: held, it is still running whatever the
    // text run does meanwhile.
    csv->tmrCheckThreadFinished->stop();

    window->ChangeTitle(5);
    ccImportText* text = window->myImportText;
    dialogs->answer = writeFile(QStringLiteral("books.txt"), "Dune\nEmma\n");
    text->btnImportChoose->click();
    text->SetDestination(0, QStringLiteral("Title"));
    text->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !text->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QVERIFY(csv->ImportThread());
    QVERIFY(!csv->ImportThread()->AskedToStop);
    QVERIFY(!csv->ImportThread()->WantsToCloseWindow);
    // The page still importing is shown with its progress, its set-up untouched.
    QCOMPARE(window->panMain->currentIndex(), 4);
    QCOMPARE(csv->panMain->currentIndex(), 1);
    QVERIFY(csvPageAsSetUp());

    if (then == QLatin1String("stop"))
        csv->btnImportStop->click();
    if (then == QLatin1String("close"))
        QVERIFY(!window->close());
    csv->tmrCheckThreadFinished->start();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !csv->ImportThread(), 20000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    if (then == QLatin1String("stop")) {
        // Stopped by its own button: the window stays open on the page as it was set up, and
        // imports again from there.
        QVERIFY(!window.isNull());
        QCOMPARE(csv->panMain->currentIndex(), 0);
        QVERIFY(csvPageAsSetUp());
        csv->btnImport->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);

    QStringList books;
    qsizetype films = 0;
    for (const auto& item : savedItems()) {
        if (item->RecordType == TK3Record::KindMovie) {
            QCOMPARE(item->Movie().z_MovieStudio.toString(), QString(item->Title).replace(QStringLiteral("Film"), QStringLiteral("Studio")));
            ++films;
        } else {
            books.append(item->Title);
        }
    }
    QCOMPARE(books, QStringList({QStringLiteral("Dune"), QStringLiteral("Emma")}));
    if (then == QLatin1String("ends"))
        QCOMPARE(films, qsizetype(rows));
    else if (then == QLatin1String("stop"))
        QVERIFY2(films >= rows && films <= 2 * rows, qPrintable(QString::number(films)));
    else
        QVERIFY2(films <= rows, qPrintable(QString::number(films)));
}

void tst_ImportPagesIntoLibrary::closingTheLibraryLetsARunEnd_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("then"); // what comes while the run goes on
    for (const char* run : {"CSV import", "Text import", "HTML export", "borrower import"})
        QTest::addRow("%s, File > Close of the library", run) << run << "library";
    // The Import window that names no library is the one the library's operations opened.
    QTest::newRow("CSV import, File > Close of the library, its Import window naming no library") << "CSV import" << "library, unnamed";
    QTest::newRow("CSV import, the Import window's close") << "CSV import" << "own close";
    QTest::newRow("CSV import, Stop") << "CSV import" << "stop";
    QTest::newRow("no run, File > Close of the library") << "CSV import" << "no run";
}

// File > Close of a library while a tool window of its own runs an import, an export or a borrower
// import beeps, brings that window forward and keeps the library open: the run is not stopped, it
// goes on to its end, and its window closes as after any finished run, every row brought in. The
// window's own close and its Stop still stop the run; with no run going, the library's close
// closes its tool windows and asks its question.
void tst_ImportPagesIntoLibrary::closingTheLibraryLetsARunEnd()
{
    QFETCH(QString, run);
    QFETCH(QString, then);
    int questions = 0;
    const wndLibrary::SaveQuestionPresenter previousQuestion = wndLibrary::SetSaveQuestionPresenter([&questions](wndLibrary*) {
        ++questions;
        return wndLibrary::SaveQuestionAnswer::DontSave;
    });
    const auto restore = qScopeGuard([&] { wndLibrary::SetSaveQuestionPresenter(previousQuestion); });
    library->show();
    // The library's own commands open its tool window, as the program's do. A row cut short
    // leaves no tool window behind for the next.
    TestSupport::HeldToolRun held(*library, run, prefs->filePath(QString()));
    QVERIFY(held.SetUp());
    QPointer<ToolbarPagesWindowQOZ>& tool = held.tool;
    const std::function<ThreadQOZ*()>& thread = held.thread;
    QPushButton* stop = held.stop;
    const qsizetype whole = held.whole;
    const auto brought = [&] {
        savedItems();
        return reread ? held.Brought(*reread) : qsizetype(-1);
    };
    if (then == QLatin1String("no run")) {
        library->SetContentsChanged(true);
        QVERIFY(library->HandleMenuActionQOZ(QStringLiteral("FileClose")));
        QVERIFY(library->ClosedForSureQOZ);
        QCOMPARE(questions, 1);
        QTRY_VERIFY(tool.isNull());
        return;
    }
    if (then == QLatin1String("library, unnamed"))
        tool->setProperty("wParentLibraryQOZ", QVariant());

    // The close comes while the run's first progress is still to be shown: the run is going.
    QVERIFY(held.Start());
    if (then.startsWith(QLatin1String("library"))) {
        QVERIFY(library->HandleMenuActionQOZ(QStringLiteral("FileClose")));
        QVERIFY(!library->ClosedForSureQOZ);
        QVERIFY(library->isVisible());
        QCOMPARE(questions, 0);
        // The run was not asked to stop, nor its window to close; the window stands in front.
        QVERIFY(tool && tool->isVisible());
        QVERIFY(thread());
        QVERIFY(!thread()->AskedToStop);
        QVERIFY(!thread()->WantsToCloseWindow);
        QTRY_COMPARE(QApplication::activeWindow(), tool.data());
        // Its end closes the window as after any finished run, every row brought in; the library
        // stands, and closes now.
        QTRY_VERIFY_WITH_TIMEOUT(tool.isNull(), 60000);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(!library->ClosedForSureQOZ);
        QCOMPARE(brought(), whole);
        QVERIFY(library->close());
        QCOMPARE(questions, 0);
        return;
    }
    if (then == QLatin1String("own close")) {
        // The window's close stops the run and closes the window after its end.
        QVERIFY(!tool->close());
        QVERIFY(tool->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(tool.isNull(), 60000);
    } else {
        // Stop leaves the window open on the page as it was set up.
        stop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!thread(), 60000);
        QVERIFY(tool && tool->isVisible());
        auto* import = qobject_cast<wndImport*>(tool.data());
        QCOMPARE(import->panMain->currentIndex(), 4);
        QCOMPARE(import->myImportCSV->panMain->currentIndex(), 0);
        QCOMPARE(import->myImportCSV->xFieldAssignedNames.value(0), QStringLiteral("Title"));
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(!library->ClosedForSureQOZ);
    QVERIFY(brought() < whole);
}

bool tst_ImportPagesIntoLibrary::importCSV(const QString& path, const QStringList& destinations)
{
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(4);
    ccImportCSV* page = window->myImportCSV;
    dialogs->answer = path;
    page->btnImportChoose->click();
    for (qsizetype i = 0; i < destinations.size(); ++i)
        page->SetDestination(i, destinations.at(i));
    page->btnImport->click();
    return QTest::qWaitFor([&] { return window.isNull(); }, 10000);
}

// Books written by the text export as CSV come back, under the same settings, with the calendar
// days they were exported with, from the first moment of each day; under the settings of Iran and
// Afghanistan, where a short form's early year is a Persian one, also the days before 1500.
void tst_ImportPagesIntoLibrary::exportedDatesComeBack_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_US", "en_GB", "en_CA", "de_DE", "de_CH", "fr_FR", "es_ES", "it_IT", "nl_NL", "pl_PL",
                             "ru_RU", "pt_BR", "sv_SE", "tr_TR", "ja_JP", "zh_CN", "ko_KR", "hi_IN", "ar_EG", "fa_IR",
                             "fa_AF", "ps_AF", "ckb_IR", "mzn_IR"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_ImportPagesIntoLibrary::exportedDatesComeBack()
{
    QFETCH(QString, locale);
    const TestSupport::DefaultLocale settings{QLocale(locale)};
    struct Book {
        QString title;
        QDateTime purchased;
        QDate published;
    };
    const QList<Book> books = {{QStringLiteral("Dune"), QDateTime(QDate(2021, 3, 4), QTime(10, 30)), QDate(1965, 8, 1)},
                               {QStringLiteral("Emma"), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), QDate(1815, 12, 23)},
                               {QStringLiteral("Leap"), QDateTime(QDate(2000, 2, 29), QTime(0, 0)), QDate(1999, 9, 30)},
                               {QStringLiteral("Iliad"), QDateTime(QDate(1543, 5, 24), QTime(9, 0)), QDate(1455, 2, 2)}};
    QList<LibraryContents::ItemPtr> items;
    for (const Book& book : books) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = book.title;
        item->PurchasedDate = book.purchased;
        item->EditBook().z_BookReleasePublication = book.published.startOfDay();
        items.append(item);
    }
    const QStringList fields = {QStringLiteral("Title"), QStringLiteral("PurchasedDate"),
                                QStringLiteral("z_BookReleasePublication")};
    const QString path = prefs->filePath(QStringLiteral("Exported.csv"));
    const FolderItem file(path);
    LibraryContents exported;
    ThreadExportText thread;
    thread.DestinationFile = file;
    thread.Fields = fields;
    thread.TakeSnapshot(exported, items);
    thread.start();
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
        QTest::qWait(1);
    QVERIFY(!thread.HadErrors);

    QVERIFY(importCSV(path, fields));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    const auto saved = savedItems();
    QCOMPARE(saved.size(), books.size());
    for (qsizetype i = 0; i < books.size(); ++i) {
        const TK3Record& item = *saved.at(i);
        QCOMPARE(item.Title, books.at(i).title);
        QCOMPARE(item.PurchasedDate.date(), books.at(i).purchased.date());
        QCOMPARE(item.PurchasedDate, books.at(i).purchased.date().startOfDay());
        QCOMPARE(item.Book().z_BookReleasePublication.date(), books.at(i).published);
        QCOMPARE(item.Book().z_BookReleasePublication, books.at(i).published.startOfDay());
    }
}

// Date cells of other files, as the user's locale and zone read them: time stamps and SQL dates
// as they stand (a time the zone's clocks skip as the first moment after the skip), a year alone
// or a day written yyyyMMdd as that day and no other short number as a date, the locale's medium
// form and its short numeric form with a four-digit year as that day, and neither a two-digit
// year nor a day and month with slashes between them. Each stored value is the date read back
// from the saved document, as a time stamp; empty for no date.
void tst_ImportPagesIntoLibrary::csvDateCells_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    const QByteArray berlin("Europe/Berlin");
    const QByteArray santiago("America/Santiago");
    const QString none;
    for (const char* name : {"en_US", "de_DE"}) {
        QTest::addRow("SQL date, %s", name) << name << berlin << "2021-03-04" << "2021-03-04T00:00:00+01:00";
        QTest::addRow("SQL date 1999, %s", name) << name << berlin << "1999-01-01" << "1999-01-01T00:00:00+01:00";
        QTest::addRow("time stamp, %s", name) << name << berlin << "2021-03-04T10:00:00+05:30" << "2021-03-04T10:00:00+05:30";
        QTest::addRow("seconds, %s", name) << name << berlin << "1614812400" << "2021-03-04T00:00:00+01:00";
        QTest::addRow("a year alone, %s", name) << name << berlin << "1965" << "1965-01-01T00:00:00+01:00";
        QTest::addRow("yyyyMMdd, %s", name) << name << berlin << "20210304" << "2021-03-04T00:00:00+01:00";
    }
    QTest::newRow("a year alone, spaced") << "en_US" << berlin << " 2021 " << "2021-01-01T00:00:00+01:00";
    QTest::newRow("SQL date, spaced") << "en_US" << berlin << " 2021-03-04 " << "2021-03-04T00:00:00+01:00";
    QTest::newRow("time stamp, spaced") << "de_DE" << berlin << " 2021-03-04T10:00:00+05:30 " << "2021-03-04T10:00:00+05:30";
    QTest::newRow("a year alone in summer time's zone") << "en_US" << santiago << "2021" << "2021-01-01T00:00:00-03:00";
    for (const char* cell : {"20210230", "12345678", "2021030", "44259", "123", "0", "0000", "-1965", "1965.5"})
        QTest::addRow("%s, no date", cell) << "en_US" << berlin << cell << none;
    QTest::newRow("nine digits are seconds") << "en_US" << berlin << "123456789" << "1973-11-29T22:33:09+01:00";

    // A day whose midnight the zone's clocks skip.
    QTest::newRow("skipped midnight") << "en_US" << santiago << "2024-09-08 00:00:00" << "2024-09-08T01:00:00-03:00";
    QTest::newRow("in the skip") << "en_US" << santiago << "2024-09-08 00:30:00" << "2024-09-08T01:00:00-03:00";
    QTest::newRow("in the skip, one digit") << "en_US" << santiago << "2024-9-8 0:30:00" << "2024-09-08T01:00:00-03:00";
    QTest::newRow("the day after") << "en_US" << santiago << "2024-09-09 00:00:00" << "2024-09-09T00:00:00-03:00";
    QTest::newRow("noon that day") << "en_US" << santiago << "2024-09-08 12:00:00" << "2024-09-08T12:00:00-03:00";
    QTest::newRow("that day alone") << "en_US" << santiago << "2024-09-08" << "2024-09-08T01:00:00-03:00";
    QTest::newRow("with an offset") << "en_US" << santiago << "2024-09-08T00:00:00-04:00" << "2024-09-08T00:00:00-04:00";
    QTest::newRow("Berlin midnight") << "en_US" << berlin << "2024-09-08 00:00:00" << "2024-09-08T00:00:00+02:00";
    QTest::newRow("Berlin 00:30") << "en_US" << berlin << "2024-09-08 00:30:00" << "2024-09-08T00:30:00+02:00";

    // The locale's medium form.
    QTest::newRow("US medium") << "en_US" << berlin << "Mar 4, 2021" << "2021-03-04T00:00:00+01:00";
    QTest::newRow("Canadian September") << "en_CA" << berlin << "Sept 30, 1999" << "1999-09-30T00:00:00+02:00";
    QTest::newRow("German medium date") << "de_DE" << berlin << QStringLiteral("4. M\u00E4rz 2021") << "2021-03-04T00:00:00+01:00";

    // The locale's short numeric form with a four-digit year.
    const QString march4 = QStringLiteral("2021-03-04T00:00:00+01:00");
    const struct {
        const char* locale;
        const char* cell;
    } shortForms[] = {{"de_DE", "04.03.2021"}, {"de_DE", "4.3.2021"}, {"de_DE", " 4.03.2021 "}, {"ru_RU", "04.03.2021"},
                      {"pl_PL", "4.03.2021"},  {"fi_FI", "4.3.2021"}, {"cs_CZ", "04.03.2021"},  {"tr_TR", "04.03.2021"},
                      {"bg_BG", "4.03.2021"},  {"bg_BG", "4.03.2021 \u0433."}, {"nl_NL", "4-3-2021"},
                      {"nl_NL", "04-03-2021"}, {"hu_HU", "2021. 03. 04."},     {"hu_HU", "2021.03.04."},
                      {"hr_HR", "04. 03. 2021."}, {"ko_KR", "2021. 3. 4."},   {"ja_JP", "2021/03/04"},
                      {"zh_CN", "2021/3/4"}};
    for (const auto& row : shortForms)
        QTest::addRow("%s %s", row.locale, row.cell) << row.locale << berlin << QString::fromUtf8(row.cell) << march4;
    for (const char* name : {"en_US", "en_GB", "en_CA", "de_DE", "fr_FR", "ja_JP"}) {
        QTest::addRow("3/4/21, %s", name) << name << berlin << "3/4/21" << none;
        QTest::addRow("03/04/2021, %s", name) << name << berlin << "03/04/2021" << none;
    }
    QTest::newRow("3/4/2021, en_US") << "en_US" << berlin << "3/4/2021" << none;
    QTest::newRow("04/03/2021, en_GB") << "en_GB" << berlin << "04/03/2021" << none;
    QTest::newRow("04/03/2021, fr_FR") << "fr_FR" << berlin << "04/03/2021" << none;
    QTest::newRow("two-digit year, de_DE") << "de_DE" << berlin << "04.03.21" << none;
    QTest::newRow("two-digit year, nl_NL") << "nl_NL" << berlin << "4-3-21" << none;
    QTest::newRow("two-digit year, hu_HU") << "hu_HU" << berlin << "21. 03. 04." << none;
    QTest::newRow("another order, de_DE") << "de_DE" << berlin << "2021.03.04" << none;
    QTest::newRow("another separator, de_DE") << "de_DE" << berlin << "04/03/2021" << none;
    QTest::newRow("no such day, de_DE") << "de_DE" << berlin << "31.04.2021" << none;
    QTest::newRow("a three-digit day, de_DE") << "de_DE" << berlin << "004.03.2021" << none;
    QTest::newRow("German dots under en_US") << "en_US" << berlin << "04.03.2021" << none;
    QTest::newRow("words") << "de_DE" << berlin << "bald" << none;

    // Under a locale of Iran or Afghanistan a day written with a year below 1500 is a day of the
    // Persian calendar, in the short form and in the medium form alike; a later year and the SQL
    // form stay Gregorian, except where the locale's own short form is the SQL date's shape (the
    // Iranian Kurdish, Mazanderani, Luri and Azerbaijani forms): there a day of that shape alone
    // with a year from 1000 to 1499 is the Persian day, and a time stamp stays Gregorian.
    // Pakistan writes the same short form as Afghan Pashto, in the Gregorian calendar.
    const QByteArray utc("UTC");
    struct DayCell {
        const char* locale;
        const char16_t* cell;
        const char* stored; // midnight UTC of that day, or the time stamp where it holds a "T"
    };
    const DayCell persianYears[] = {
        {"fa_IR", u"۱۳۹۹/۱۲/۱۴", "2021-03-04"}, {"fa_IR", u"1399/12/14", "2021-03-04"},
        {"fa_IR", u"1402/12/10", "2024-02-29"}, {"fa_IR", u"1399/2/31", "2020-05-20"},
        {"fa_IR", u"1400/12/30", nullptr},      {"fa_IR", u"1499/12/29", "2121-03-20"},
        {"fa_IR", u"1500/1/1", "1500-01-01"},   {"fa_IR", u"۲۰۲۱/۳/۴", "2021-03-04"},
        {"fa_IR", u"2021/3/4", "2021-03-04"},   {"fa_IR", u"1543/5/24", "1543-05-24"},
        {"fa_IR", u"1399-12-14", "1399-12-14"}, {"fa_IR", u"2021-03-04", "2021-03-04"},
        {"fa_IR", u"1399", "1399-01-01"},       {"fa_IR", u"2021", "2021-01-01"},
        {"fa_IR", u"۴ مارس ۲۰۲۱", "2021-03-04"}, {"fa_IR", u"۱۴ اسفند ۱۳۹۹", "2021-03-04"},
        {"fa_IR", u"۴ مارس ۱۳۹۹", "1399-03-04"}, {"fa_AF", u"۱۳۷۷/۱۰/۱۲", "1999-01-02"},
        {"fa_AF", u"1399/12/14", "2021-03-04"}, {"ps_AF", u"1399/12/14", "2021-03-04"},
        {"ps_AF", u"د ۱۳۹۹ د کب ۱۴", "2021-03-04"}, {"mzn_IR", u"۱۳۹۹-۱۲-۱۴", "2021-03-04"},
        {"mzn_IR", u"1399-12-14", "2021-03-04"}, {"ckb_IR", u"١٣٩٩-١٢-١٤", "2021-03-04"},
        {"az_IR", u"1399-12-14", "2021-03-04"}, {"az_IR", u"2021-03-04", "2021-03-04"},
        {"ps_PK", u"1399/12/14", "1399-12-14"}, {"ps_PK", u"2021/3/4", "2021-03-04"},
        // The days of ICU's Persian calendar, the Iranian calendar in use, which puts some leap
        // years a year before Qt's own: 1436 has a 30 Esfand, 1437 none.
        {"fa_IR", u"۱۴۳۷/۱/۱", "2058-03-21"},   {"fa_IR", u"1437/01/01", "2058-03-21"},
        {"fa_IR", u"۱ فروردین ۱۴۳۷", "2058-03-21"}, {"fa_AF", u"۱۴۳۷/۱/۱", "2058-03-21"},
        {"ps_AF", u"1437/01/01", "2058-03-21"}, {"fa_IR", u"1437/12/30", nullptr},
        {"fa_IR", u"1436/12/30", "2058-03-20"}, {"fa_IR", u"۳۰ اسفند ۱۴۳۶", "2058-03-20"},
        {"fa_IR", u"۱۲۷۶/۱/۱", "1897-03-20"},   {"fa_IR", u"1399/12/30", "2021-03-20"},
        {"fa_IR", u"1403/12/30", "2025-03-20"}, {"fa_IR", u"1408/12/30", "2030-03-20"},
        {"fa_IR", u"1404/1/1", "2025-03-21"},   {"fa_IR", u"1438/1/1", "2059-03-21"},
        {"fa_IR", u"1404/12/30", nullptr},      {"fa_IR", u"1399/6/32", nullptr},
        // A month name tells the calendar: a Gregorian one (the program's own medium text, below)
        // names a Gregorian day in any year, a Persian one a day of a Persian year below 1500.
        {"fa_IR", u"۱۴ اسفند ۱۵۰۰", nullptr},
        // The locales whose short form is the SQL date's shape.
        {"ckb_IR", u"1399-12-14", "2021-03-04"}, {"ckb_IR", u"1437-01-01", "2058-03-21"},
        {"ckb_IR", u"1399-1-1", "2020-03-20"},  {"ckb_IR", u"1399-06-31", "2020-09-21"},
        {"ckb_IR", u"1400-12-30", nullptr},     {"ckb_IR", u"1000-01-01", "1621-03-21"},
        {"ckb_IR", u" 1399-12-14 ", "2021-03-04"}, {"lrc_IR", u"1399-12-14", "2021-03-04"},
        {"sdh_IR", u"1399-12-14", "2021-03-04"}, {"sdh_IR", u"1499-12-29", "2121-03-20"},
        {"ckb_IR", u"2021-03-04", "2021-03-04"}, {"ckb_IR", u"1500-01-01", "1500-01-01"},
        {"ckb_IR", u"1399-12-14 00:00:00", "1399-12-14"}, {"ckb_IR", u"1399-12-14T10:00:00Z", "1399-12-14T10:00:00Z"},
        {"ckb_IR", u"1399", "1399-01-01"},      {"fa_IR", u"1455-02-02", "1455-02-02"},
        {"de_DE", u"1399-12-14", "1399-12-14"}, {"de_DE", u"1455-02-02", "1455-02-02"},
        // A year 0, which ICU's Persian calendar counts into before its first day, is no day.
        {"fa_IR", u"0000/01/01", nullptr},      {"fa_IR", u"۰۰۰۰/۰۱/۰۱", nullptr},
        {"fa_IR", u"۱ فروردین ۰۰۰۰", nullptr},  {"fa_IR", u"0000/12/29", nullptr},
        {"fa_AF", u"0000/01/01", nullptr},      {"ps_AF", u"0000/01/01", nullptr},
        {"ckb_IR", u"0000-01-01", nullptr},     {"de_DE", u"01.01.0000", nullptr},
        {"fa_IR", u"0001/01/01", "0622-03-21"},
    };
    // Direction marks at either end of a day, as right-to-left spreadsheets and pages write them,
    // alone or among blanks, count for nothing; one inside is the separators' own concern.
    const DayCell marked[] = {
        {"fa_IR", u"\u200f1399/12/14", "2021-03-04"}, {"fa_IR", u"\u200e2021/3/4", "2021-03-04"},
        {"fa_IR", u"\u061c۱۴ اسفند ۱۳۹۹", "2021-03-04"}, {"fa_IR", u"۱۴ اسفند ۱۳۹۹\u061c", "2021-03-04"},
        {"fa_IR", u"\u200f\u200f1399/12/14", "2021-03-04"}, {"fa_IR", u" \u200f 1399/12/14", "2021-03-04"},
        {"fa_IR", u"1399/12/14\u200f", "2021-03-04"}, {"fa_IR", u"1399/\u200f12/14", "2021-03-04"},
        {"de_DE", u"\u200e04.03.2021", "2021-03-04"}, {"de_DE", u"04.03.2021\u200e", "2021-03-04"},
        {"de_DE", u"\u200e2021-03-04", "2021-03-04"}, {"de_DE", u"2021-03-04\u200e", "2021-03-04"},
        {"de_DE", u"\u200f2021-03-04T10:00:00Z ", "2021-03-04T10:00:00Z"}, {"de_DE", u"\u200e2021\u200e", "2021-01-01"},
        {"ckb_IR", u"\u200f1399-12-14", "2021-03-04"}, {"fa_IR", u"x1399/12/14", nullptr},
        {"fa_IR", u"\u200f", nullptr},         {"de_DE", u"\u200e \u200f", nullptr},
    };
    for (const std::span<const DayCell> table : {std::span<const DayCell>(persianYears), std::span<const DayCell>(marked)})
        for (const DayCell& row : table) {
            const QString cell = QString::fromUtf16(row.cell);
            const QString stored = QString::fromLatin1(row.stored);
            QTest::addRow("%s %s", row.locale, qPrintable(visibleMarks(cell)))
                << row.locale << utc << cell
                << (!row.stored ? none : stored.contains(QLatin1Char('T')) ? stored : stored + QStringLiteral("T00:00:00Z"));
        }
    // The list's text of a day, as the text export writes it too.
    for (const char* name : {"fa_IR", "fa_AF", "ps_AF", "ckb_IR", "mzn_IR", "de_DE"})
        for (const QDate day : {QDate(1455, 2, 2), QDate(1543, 5, 24), QDate(2021, 3, 4)}) {
            const TestSupport::DefaultLocale settings{QLocale(name)};
            const QString cell = ExtensionDate::NiceDateQOZ(day.startOfDay(), false, false);
            QTest::addRow("%s %s", name, qPrintable(cell))
                << name << utc << cell << day.toString(Qt::ISODate) + QStringLiteral("T00:00:00Z");
        }
}

void tst_ImportPagesIntoLibrary::csvDateCells()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, zone);
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    const TestSupport::DefaultLocale settings{QLocale(locale)};
    const TestSupport::LocalZone here(zone);
    const QString path = writeFile(QStringLiteral("dates.csv"), QStringLiteral("Dune,\"%1\"\r\n").arg(cell).toUtf8());
    QVERIFY(importCSV(path, {QStringLiteral("Title"), QStringLiteral("PurchasedDate")}));
    const auto saved = savedItems();
    QCOMPARE(saved.size(), 1);
    const QDateTime& date = saved.at(0)->PurchasedDate;
    QCOMPARE(date.isValid() ? ExtensionDate::ISO8601TimeStampQOZ(date) : QString(), stored);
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

// A List Price cell as banks, shops and other programs write amounts, imported under the settings
// given and read back from the saved document: read whole or not at all (0).
void tst_ImportPagesIntoLibrary::csvAmountCells_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("stored");
    // Whole numbers grouped by one mark; digits behind such groups are no amount.
    QTest::newRow("afghani 1.234.567 ps_AF") << "ps_AF" << QStringLiteral("؋ 1.234.567") << 1234567.0;
    QTest::newRow("1 234 567 en_US") << "en_US" << "1 234 567" << 1234567.0;
    QTest::newRow("1 234 de_DE") << "de_DE" << "1 234" << 1234.0;
    QTest::newRow("555 123 4567 en_US") << "en_US" << "555 123 4567" << 0.0;
    // A decimal comma where the locale writes a decimal point.
    QTest::newRow("12,50 euro en_US") << "en_US" << QStringLiteral("12,50 €") << 12.5;
    QTest::newRow("0,50 A.M. ar_MR") << "ar_MR" << QStringLiteral("0,50 \u0623.\u0645.") << 0.5;
    // A minus behind the amount, a currency after it.
    QTest::newRow("12,50- EUR de_DE") << "de_DE" << "12,50- EUR" << -12.5;
    QTest::newRow("12.50- USD en_US") << "en_US" << "12.50- USD" << -12.5;
    // Qt's text of a whole amount in a currency without cents.
    QTest::newRow("1234.567 FCFA es_GQ") << "es_GQ" << "1234.567 FCFA" << 1234567.0;
    QTest::newRow("(2500.000 FCFA) es_GQ") << "es_GQ" << "(2500.000 FCFA)" << -2500000.0;
    // As before.
    QTest::newRow("1,234 en_US") << "en_US" << "1,234" << 1234.0;
    QTest::newRow("1.234 de_DE") << "de_DE" << "1.234" << 1234.0;
    QTest::newRow("1234.567 es_GQ") << "es_GQ" << "1234.567" << 1234.567;
    QTest::newRow("12-14 euro en_US") << "en_US" << QStringLiteral("12-14 €") << 12.0;
    QTest::newRow("1.234,50 euro en_US") << "en_US" << QStringLiteral("1.234,50 €") << 0.0;
    // Indian comma groups read whole where the locale's decimal mark is not ","; any other comma
    // followed by other than three digits, and a single Arabic comma, make no amount.
    QTest::newRow("rupee 1,23,456 en_US") << "en_US" << QStringLiteral("₹1,23,456") << 123456.0;
    QTest::newRow("12,34,567 kok_IN") << "kok_IN" << "12,34,567" << 1234567.0;
    QTest::newRow("1234,5678 en_US") << "en_US" << "1234,5678" << 0.0;
    QTest::newRow("1,2,3 en_US") << "en_US" << "1,2,3" << 0.0;
    QTest::newRow("1,23,456 de_DE") << "de_DE" << "1,23,456" << 0.0;
    QTest::newRow("1 u060C 234 ks_IN") << "ks_IN" << QStringLiteral("1\u060C234") << 0.0;
    QTest::newRow("1,234,567 en_US") << "en_US" << "1,234,567" << 1234567.0;
    // The locale's own currency written without decimals: a single "." before three digits groups.
    QTest::newRow("afghani 1.000 ps_AF") << "ps_AF" << QStringLiteral("؋ 1.000") << 1000.0;
    QTest::newRow("1.000 L.L. ar_LB") << "ar_LB" << QStringLiteral("1.000 ل.ل.") << 1000.0;
    QTest::newRow("1.000 ps_AF") << "ps_AF" << "1.000" << 1.0;
    QTest::newRow("USD 1.299 ps_AF") << "ps_AF" << "USD 1.299" << 1.299;
    // A first group of zeros never groups.
    QTest::newRow("0,999.99 en_US") << "en_US" << "0,999.99" << 0.0;
    QTest::newRow("00.123 de_DE") << "de_DE" << "00.123" << 0.0;
    QTest::newRow("0,99 en_US") << "en_US" << "0,99" << 0.99;
}

void tst_ImportPagesIntoLibrary::csvAmountCells()
{
    QFETCH(QString, locale);
    QFETCH(QString, cell);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale settings{QLocale(locale)};
    const QString path = writeFile(QStringLiteral("amounts.csv"), QStringLiteral("Dune,\"%1\"\r\n").arg(cell).toUtf8());
    QVERIFY(importCSV(path, {QStringLiteral("Title"), QStringLiteral("ListPrice")}));
    const auto saved = savedItems();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0)->Title, QStringLiteral("Dune"));
    QCOMPARE(saved.at(0)->ListPrice, stored);
}

// The same cell in a List Price and a Pages column, imported under the settings given and read
// back from the saved document. Digits joined two or more times by one point, blank, apostrophe
// or Arabic thousands mark and not grouped by threes are read whole in the Indian form, or not at
// all; a number followed by "/" and a digit is no price, and a count as before.
void tst_ImportPagesIntoLibrary::csvPriceAndPagesCells_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("price");
    QTest::addColumn<qint64>("pages");
    const auto row = [](const char* locale, const QString& cell, double price, qint64 pages) {
        QTest::addRow("%s %s", locale, cell.toUtf8().constData()) << QString::fromLatin1(locale) << cell << price << pages;
    };
    row("de_DE", QStringLiteral("12.34.567"), 1234567.0, 1234567);
    row("de_DE", QStringLiteral("1.23.456"), 123456.0, 123456);
    row("it_IT", QStringLiteral("€ 1.23.456"), 123456.0, 123456);
    row("de_CH", QStringLiteral("12'34'567"), 1234567.0, 1234567);
    row("en_US", QStringLiteral("12\u066C34\u066C567"), 1234567.0, 1234567);
    row("ur_IN", QStringLiteral("۱٬۲۳٬۴۵۶"), 123456.0, 123456);
    row("fa_IR", QStringLiteral("۱۲٬۳۴٬۵۶۷"), 1234567.0, 1234567);
    row("en_US", QStringLiteral("1.2.3"), 0.0, 0);
    row("en_US", QStringLiteral("10.20.30"), 0.0, 0);
    row("en_US", QStringLiteral("10.0.0.1"), 0.0, 0);
    row("en_US", QStringLiteral("4.3.2021"), 0.0, 0);
    row("en_US", QStringLiteral("1.23.456"), 0.0, 0);
    row("fr_FR", QStringLiteral("1.2345.678"), 0.0, 0);
    row("fr_FR", QStringLiteral("12 34 567"), 0.0, 0);
    row("fr_FR", QStringLiteral("01 23 45 67 89"), 0.0, 0);
    row("fa_IR", QStringLiteral("۱۲/۵"), 0.0, 12);
    row("fa_IR", QStringLiteral("۲/۵"), 0.0, 2);
    row("fa_IR", QStringLiteral("۱۳۹۹/۱۲/۱۴"), 0.0, 1399);
    row("ps_AF", QStringLiteral("۱۲/۵"), 0.0, 12);
    row("en_US", QStringLiteral("1/2"), 0.0, 1);
    row("en_US", QStringLiteral("3 1/2"), 0.0, 3);
    row("en_US", QStringLiteral("12/03/2021"), 0.0, 12);
    row("en_US", QStringLiteral("4/5"), 0.0, 4);
    // As before.
    row("fa_IR", QStringLiteral("۱۲٫۵"), 12.5, 12);
    row("de_DE", QStringLiteral("12,50/Stk"), 12.5, 12);
    row("en_US", QStringLiteral("12.50/ea"), 12.5, 12);
    row("es_PE", QStringLiteral("S/1,234.50"), 1234.5, 1234);
    row("es_PA", QStringLiteral("B/.1,234.50"), 1234.5, 1234);
    row("en_US", QStringLiteral("n/a"), 0.0, 0);
    row("en_US", QStringLiteral("12 pages"), 12.0, 12);
    row("en_US", QStringLiteral("12 34"), 12.0, 12);
    row("de_DE", QStringLiteral("1.234.567"), 1234567.0, 1234567);
    row("de_CH", QStringLiteral("1'234'567"), 1234567.0, 1234567);
    row("fr_FR", QStringLiteral("1 234 567"), 1234567.0, 1234567);
    row("ur_IN", QStringLiteral("۱۲۳٬۴۵۶"), 123456.0, 123456);
    row("en_US", QStringLiteral("192.168.1.1"), 0.0, 0);
    row("en_US", QStringLiteral("555 123 4567"), 0.0, 0);
}

void tst_ImportPagesIntoLibrary::csvPriceAndPagesCells()
{
    QFETCH(QString, locale);
    QFETCH(QString, cell);
    QFETCH(double, price);
    QFETCH(qint64, pages);
    const TestSupport::DefaultLocale settings{QLocale(locale)};
    const QString path = writeFile(QStringLiteral("numbers.csv"), QStringLiteral("Dune,\"%1\",\"%1\"\r\n").arg(cell).toUtf8());
    QVERIFY(importCSV(path, {QStringLiteral("Title"), QStringLiteral("ListPrice"), QStringLiteral("z_BookPages")}));
    const auto saved = savedItems();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0)->Title, QStringLiteral("Dune"));
    QCOMPARE(saved.at(0)->RecordType, qint64(TK3Record::KindBook));
    QCOMPARE(saved.at(0)->ListPrice, price);
    QCOMPARE(saved.at(0)->Book().z_BookPages, pages);
}

tst_ImportPagesIntoLibrary::EncodingPage tst_ImportPagesIntoLibrary::openEncodingPage(const QString& kind)
{
    EncodingPage page;
    if (kind == QLatin1String("borrowers")) {
        wndBorrowImport* window = wndBorrowImport::OpenBorrowImportWindow(*library, QStringLiteral("Import Borrowers"));
        ViewImportBorrowersTextFile* view = window->vwImportBorrowersTextFile;
        page.window = window;
        page.menu = view->popEncoding;
        page.openFile = view->btnImportChoose;
        page.import = view->btnImport;
        page.firstCell = [view] {
            return view->xLoadedRecords.isEmpty() ? QString() : view->xLoadedRecords.first().Fields.value(0);
        };
        page.mapFirstColumn = [view] { view->SetDestination(0, QStringLiteral("FirstName")); };
        return page;
    }
    const Page items = openPage(kind);
    ccImportDelimitedPane* pane = items.pane;
    page.window = items.window;
    page.menu = pane->popEncoding;
    page.openFile = pane->btnImportChoose;
    page.import = pane->btnImport;
    page.firstCell = [pane] {
        return pane->xBasicLoadedRecords.isEmpty() ? QString() : pane->xBasicLoadedRecords.first().Fields.value(0);
    };
    page.mapFirstColumn = [pane] { pane->SetDestination(0, QStringLiteral("Title")); };
    return page;
}

bool tst_ImportPagesIntoLibrary::importAndWait(EncodingPage& page)
{
    page.mapFirstColumn();
    // Waited for in an event loop of its own, which goes on the moment the window goes: the
    // table runs the pages some three hundred times.
    QEventLoop loop;
    QObject::connect(page.window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    page.import->click();
    if (page.window)
        loop.exec();
    return page.window.isNull();
}

void tst_ImportPagesIntoLibrary::encodingRowsReadTheirProbeOrCannotBeChosen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("CSV") << "csv";
    QTest::newRow("text") << "text";
    QTest::newRow("borrowers") << "borrowers";
}

// Each row of the encodings menu on the page, with its probe file: a row the program can decode
// reads the probe as the text it holds, and a row it cannot is disabled; chosen all the same (as
// code can), the reader refuses it and the page goes back to the row it read the file with. Each
// probe is imported on its own and read back from the saved document, in the order imported.
void tst_ImportPagesIntoLibrary::encodingRowsReadTheirProbeOrCannotBeChosen()
{
    QFETCH(QString, kind);
    QStringList wrong;
    QStringList stored;
    for (const EncodingProbe& probe : encodingProbes()) {
        const QString row = QString::fromLatin1(probe.row);
        dialogs->answer = writeFile(QStringLiteral("probe.txt"), QByteArray::fromHex(probe.hex));
        EncodingPage page = openEncodingPage(kind);
        page.openFile->click();
        QCOMPARE(page.menu->currentIndex(), 0);
        const QString automatic = page.firstCell();
        const int index = page.menu->findText(row);
        QVERIFY2(index >= 0, probe.row);
        messages.clear();
        page.menu->setCurrentIndex(index);
        if (rowEnabled(page.menu, index)) {
            if (probe.text.isNull())
                wrong << row + QStringLiteral(": enabled, but no decoder of it was known");
            else if (!messages.isEmpty() || page.firstCell() != probe.text)
                wrong << row + QStringLiteral(": enabled, read as ") + page.firstCell() + QLatin1Char(' ') + messages.join(QLatin1Char(' '));
        } else if (messages.size() != 1 || !messages.first().startsWith(QLatin1String("The chosen file cannot be read.|"))
                   || page.menu->currentIndex() != 0 || page.firstCell() != automatic) {
            wrong << row + QStringLiteral(": disabled, but read as ") + page.firstCell() + QLatin1Char(' ')
                         + page.menu->currentText() + QLatin1Char(' ') + messages.join(QLatin1Char(' '));
        }
        stored << page.firstCell();
        QVERIFY(importAndWait(page));
    }
    QStringList saved;
    if (kind == QLatin1String("borrowers")) {
        QVERIFY(savedItems().isEmpty());
        for (const auto& borrower : reread->xBorrowers())
            saved << borrower->FirstName;
    } else {
        for (const auto& item : savedItems())
            saved << item->Title;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" rows: ") + wrong.join(QStringLiteral("; "))));
    QCOMPARE(saved, stored);
}

void tst_ImportPagesIntoLibrary::aDisabledEncodingRowIsNotChosen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("gesture");
    for (const char* kind : {"csv", "text", "borrowers"}) {
        for (const char* gesture : {"mouse", "arrow keys", "wheel", "typing"})
            QTest::addRow("%s, %s", kind, gesture) << QString::fromLatin1(kind) << QString::fromLatin1(gesture);
    }
}

// "Japanese (Mac OS)", which this program cannot decode, tried as a user would: clicked in the
// open menu, reached with the arrow keys and the wheel from "ASCII" above it, and typed into the
// open menu. The menu never holds it, and goes on to the enabled rows around it.
void tst_ImportPagesIntoLibrary::aDisabledEncodingRowIsNotChosen()
{
    QFETCH(QString, kind);
    QFETCH(QString, gesture);
    // The Shift JIS bytes of the name of Japan, which the Mac OS row would read the same way.
    const QString japan = QStringLiteral("日本");
    dialogs->answer = writeFile(QStringLiteral("probe.txt"), QByteArray::fromHex("93FA967B"));
    EncodingPage page = openEncodingPage(kind);
    page.openFile->click();
    PopupMenuQOZ* menu = page.menu;
    const int disabled = menu->findText(QStringLiteral("Japanese (Mac OS)"));
    const int ascii = menu->findText(QStringLiteral("ASCII"));
    const int shiftJIS = menu->findText(QStringLiteral("Japanese (Shift JIS)"));
    QVERIFY(ascii >= 0 && ascii < disabled && disabled < shiftJIS);
    page.window->show();
    page.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.window));
    menu->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), menu);
    QAbstractItemView* view = menu->view();
    const auto clickRow = [&](int row) {
        menu->showPopup();
        QTRY_VERIFY(view->isVisible());
        view->scrollTo(menu->model()->index(row, 0));
        const QPoint at = view->visualRect(menu->model()->index(row, 0)).center();
        // The pointer travels over the open menu to the row first: the menu takes a release
        // close to where it opened for the end of the click that opened it.
        QTest::mouseMove(view->viewport(), view->viewport()->rect().topLeft());
        QTest::mouseMove(view->viewport(), view->viewport()->rect().bottomRight());
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    const auto wheel = [&](int delta) {
        const QPointF at = QRectF(menu->rect()).center();
        QWheelEvent event(at, menu->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(menu, &event);
    };

    if (gesture == QLatin1String("mouse")) {
        clickRow(disabled);
        QCOMPARE(menu->currentIndex(), 0);
        if (view->isVisible())
            QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(menu->currentIndex(), 0);
        // The same click on an enabled row chooses it.
        clickRow(shiftJIS);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(menu->currentIndex(), shiftJIS);
    } else if (gesture == QLatin1String("arrow keys") || gesture == QLatin1String("wheel")) {
        menu->setCurrentIndex(ascii);
        const bool keys = gesture == QLatin1String("arrow keys");
        keys ? QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down) : wheel(-120);
        QCOMPARE(menu->currentIndex(), shiftJIS);
        keys ? QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up) : wheel(120);
        QCOMPARE(menu->currentIndex(), ascii);
        keys ? QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down) : wheel(-120);
        QCOMPARE(menu->currentIndex(), shiftJIS);
    } else {
        // The typed name is searched for as one, however busy the machine.
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60000);
        menu->showPopup();
        QTRY_VERIFY(view->isVisible());
        QTest::keyClicks(view, QStringLiteral("Japanese (Mac OS)"));
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::setKeyboardInputInterval(interval);
        QTRY_VERIFY(!view->isVisible());
        QVERIFY(menu->currentIndex() > 0);
        QVERIFY2(rowEnabled(menu, menu->currentIndex()), qPrintable(menu->currentText()));
    }
    QVERIFY(menu->currentIndex() != disabled);
    QVERIFY(!rowEnabled(menu, disabled));
    QCOMPARE(page.firstCell(), japan);
    QVERIFY(messages.isEmpty());
    QVERIFY(importAndWait(page));
    const auto items = savedItems();
    if (kind == QLatin1String("borrowers")) {
        QCOMPARE(reread->xBorrowers().size(), 1);
        QCOMPARE(reread->xBorrowers().first()->FirstName, japan);
    } else {
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->Title, japan);
    }
}

void tst_ImportPagesIntoLibrary::ratingAndSaleStatusCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("locale");
    for (const char* kind : {"csv", "text"}) {
        for (const char* locale : {"en_US", "de_DE"})
            QTest::addRow("%s %s", kind, locale) << QString::fromLatin1(kind) << QString::fromLatin1(locale);
    }
}

// Every rating cell beside every sale status cell, with a quantity, imported and read back from
// the saved document: a number its field cannot hold (more than 5 stars, no state of a sale) is
// taken as an empty cell, judged before a count's fraction is dropped.
void tst_ImportPagesIntoLibrary::ratingAndSaleStatusCells()
{
    QFETCH(QString, kind);
    QFETCH(QString, locale);
    struct Cell {
        QString text; // "," stands for the locale's decimal mark
        double stored;
    };
    const QList<Cell> ratings = {{"7", 0},   {"-2", 0}, {"99999", 0}, {"5,3", 0},
                                 {"4,5", 4.5}, {"5", 5},  {"0", 0},     {"", 0}};
    const QList<Cell> statuses = {{"5", 0}, {"-1", 0}, {"3", 0},   {"99", 0},  {"1", 1},
                                  {"2", 2}, {"0", 0},  {"2,0", 2}, {"1,5", 0}, {"", 0}};
    const TestSupport::DefaultLocale settings{QLocale(locale)};
    const QString mark = QLocale().decimalPoint();
    const bool csv = kind == QLatin1String("csv");
    QString text;
    for (qsizetype r = 0; r < ratings.size(); ++r) {
        for (qsizetype s = 0; s < statuses.size(); ++s) {
            QStringList cells{QStringLiteral("R%1S%2").arg(r).arg(s), QString(ratings.at(r).text).replace(QLatin1Char(','), mark),
                              QString(statuses.at(s).text).replace(QLatin1Char(','), mark), QStringLiteral("12 pages")};
            if (csv) {
                for (QString& cell : cells)
                    cell = QLatin1Char('"') + cell + QLatin1Char('"');
            }
            text += cells.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
    }
    const Page page = openPage(kind);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportTextFieldDelimter"), QStringLiteral("\t"));
    dialogs->answer = writeFile(QStringLiteral("cells.txt"), text.toUtf8());
    page.pane->btnImportChoose->click();
    const QStringList destinations{QStringLiteral("Title"), QStringLiteral("RatingPersonal"), QStringLiteral("SaleStatus"),
                                   QStringLiteral("Quantity")};
    for (qsizetype i = 0; i < destinations.size(); ++i)
        page.pane->SetDestination(i, destinations.at(i));
    page.pane->btnImport->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.window.isNull(), 10000);

    const auto items = savedItems();
    QCOMPARE(items.size(), ratings.size() * statuses.size());
    QStringList wrong;
    for (const auto& item : items) {
        const QStringList at = item->Title.mid(1).split(QLatin1Char('S'));
        const Cell& rating = ratings.at(at.value(0).toInt());
        const Cell& status = statuses.at(at.value(1).toInt());
        if (double(item->RatingPersonal) != rating.stored || double(item->Sale().SaleStatus) != status.stored
            || item->Quantity != 12) {
            wrong << QStringLiteral("rating \"%1\" status \"%2\": %3, %4, %5")
                         .arg(rating.text, status.text)
                         .arg(item->RatingPersonal)
                         .arg(item->Sale().SaleStatus)
                         .arg(item->Quantity);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QStringLiteral(" cells: ") + wrong.join(QStringLiteral("; "))));
}

void tst_ImportPagesIntoLibrary::applicationsTrees_data()
{
    // Each file of the user's and of the system's applications folder as "path|Name|another line"
    // ("path -> folder" a link to a folder beside the two).
    QTest::addColumn<QStringList>("user");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QStringList>("programs"); // as stored: sorted unless ordered
    QTest::addColumn<bool>("ordered");
    const QString hidden = QStringLiteral("Hidden=true");
    const QString noDisplay = QStringLiteral("NoDisplay=true");
    QTest::newRow("the user's entries replace and hide the system's")
        << QStringList{"editor.desktop|My Editor", "game.desktop|Old Game|" + hidden, "localapp.desktop|Local App"}
        << QStringList{"editor.desktop|Editor", "game.desktop|Old Game", "tool.desktop|Tool", "helper.desktop|Helper|" + noDisplay}
        << QStringList{"Local App", "My Editor", "Tool"} << false;
    QTest::newRow("an override") << QStringList{"editor.desktop|My Editor"} << QStringList{"editor.desktop|Editor"}
                                 << QStringList{"My Editor"} << false;
    QTest::newRow("Hidden in the user's") << QStringList{"game.desktop|Game|" + hidden} << QStringList{"game.desktop|Game"}
                                          << QStringList{} << false;
    QTest::newRow("NoDisplay in the user's") << QStringList{"game.desktop|Game|" + noDisplay}
                                             << QStringList{"game.desktop|Game"} << QStringList{} << false;
    // No keys are taken from the entry the user's replaces.
    QTest::newRow("Hidden in the system's, shown in the user's")
        << QStringList{"game.desktop|My Game"} << QStringList{"game.desktop|Game|" + hidden} << QStringList{"My Game"} << false;
    QTest::newRow("NoDisplay in the system's, shown in the user's")
        << QStringList{"game.desktop|My Game|NoDisplay=false"} << QStringList{"game.desktop|Game|" + noDisplay}
        << QStringList{"My Game"} << false;
    QTest::newRow("Hidden and NoDisplay in the system's alone")
        << QStringList{} << QStringList{"a.desktop|A|" + hidden, "b.desktop|B|" + noDisplay, "c.desktop|C"}
        << QStringList{"C"} << false;
    QTest::newRow("Hidden in the user's alone") << QStringList{"a.desktop|A|" + hidden, "b.desktop|B"} << QStringList{}
                                                << QStringList{"B"} << false;
    QTest::newRow("in the user's folder only and in the system's only")
        << QStringList{"localapp.desktop|Local App"} << QStringList{"tool.desktop|Tool"} << QStringList{"Local App", "Tool"}
        << false;
    QTest::newRow("a subfolder's ID in the system's") << QStringList{"kde-foo.desktop|Mine"}
                                                      << QStringList{"kde/foo.desktop|Theirs"} << QStringList{"Mine"} << false;
    QTest::newRow("a subfolder's ID in the user's") << QStringList{"kde/foo.desktop|Mine"}
                                                    << QStringList{"kde-foo.desktop|Theirs"} << QStringList{"Mine"} << false;
    QTest::newRow("one name in two subfolders")
        << QStringList{"a/x.desktop|Ax", "b/x.desktop|Bx"} << QStringList{"c/x.desktop|Cx", "a/x.desktop|Theirs"}
        << QStringList{"Ax", "Bx", "Cx"} << false;
    // The user's entry stands where the walk found it, after the system's shallower files.
    QTest::newRow("the user's entry found deeper")
        << QStringList{"a.desktop|A", "sub/deep/x.desktop|Mine"} << QStringList{"sub-deep-x.desktop|Theirs", "b/b.desktop|B"}
        << QStringList{"A", "B", "Mine"} << true;
    QTest::newRow("a linked folder is not entered") << QStringList{"linked -> outside"}
                                                    << QStringList{"tool.desktop|Tool"} << QStringList{"Tool"} << false;
}

// The Applications page over a user's and a system's applications folder (the user's first, as
// the system orders them), its programs read back from the saved document.
void tst_ImportPagesIntoLibrary::applicationsTrees()
{
    QFETCH(QStringList, user);
    QFETCH(QStringList, system);
    QFETCH(QStringList, programs);
    QFETCH(bool, ordered);
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString systemData = prefs->filePath(QStringLiteral("share"));
    const QString systemFolder = systemData + QStringLiteral("/applications");
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_DIRS", dataDirs);
        QDir(userFolder).removeRecursively();
    });
    qputenv("XDG_DATA_DIRS", systemData.toUtf8());
    QDir(userFolder).removeRecursively();
    const auto write = [this](const QString& folder, const QStringList& files) {
        QVERIFY(QDir().mkpath(folder));
        for (const QString& file : files) {
            const QStringList link = file.split(QStringLiteral(" -> "));
            if (link.size() == 2) {
                const QString target = prefs->filePath(link.at(1));
                QVERIFY(QDir().mkpath(target));
                QFile entry(target + QStringLiteral("/inside.desktop"));
                QVERIFY(entry.open(QIODevice::WriteOnly));
                entry.write("[Desktop Entry]\nName=Inside\n");
                QVERIFY(QFile::link(target, folder + QLatin1Char('/') + link.at(0)));
                continue;
            }
            const QStringList parts = file.split(QLatin1Char('|'));
            const QString path = folder + QLatin1Char('/') + parts.at(0);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile entry(path);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n%2\n").arg(parts.at(1), parts.value(2)).toUtf8());
        }
    };
    write(userFolder, user);
    write(systemFolder, system);

    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(3);
    auto* page = qobject_cast<ccImportApplications*>(window->myImportApplications);
    QVERIFY(page);
    QCOMPARE(page->AppsFolder, (QList<FolderItem>{FolderItem(userFolder), FolderItem(systemFolder)}));
    page->btnImportApps->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QStringList titles;
    for (const auto& item : savedItems()) {
        QCOMPARE(item->RecordType, qint64(TK3Record::KindSoftware));
        titles << item->Title;
    }
    if (!ordered)
        titles.sort();
    QCOMPARE(titles, programs);
    QCOMPARE(messages, QStringList());
}

QTEST_MAIN(tst_ImportPagesIntoLibrary)
#include "tst_ImportPagesIntoLibrary.moc"
