// The borrower import window on a small library in memory: its two pages, the text page's reading
// of delimited files, and the text import run from Import to the library, stopped, failed or
// left alone while the page is shown again.

#include "Bounded.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "CrossToolbarQOZ.h"
#include "DefaultLocale.h"
#include "LendingTestLibrary.h"
#include "PopupMenuQOZ.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TextFieldUndo.h"
#include "ThreadImportGeneral.h"
#include "UtilityButtonBar.h"
#include "ViewImportBorrowersAddressBook.h"
#include "ViewImportBorrowersTextFile.h"
#include "wndBorrowImport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {

// An import that waits, running, until it is asked to stop or let go; then it fails or runs.
class HeldImport : public ThreadImportGeneral
{
public:
    static inline std::atomic<bool> release{false};
    static inline std::atomic<bool> fail{false};

protected:
    void Run() override
    {
        while (!release && !AskedToStop)
            QThread::msleep(1);
        if (fail)
            throw std::runtime_error("the disk went away");
        ThreadImportGeneral::Run();
    }
};

QStringList rowsOf(const QList<GenericImportRecord>& records)
{
    QStringList rows;
    for (const GenericImportRecord& record : records)
        rows.append(record.Fields.join(QLatin1Char('|')));
    return rows;
}

QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

class tst_wndBorrowImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensOnTheTextPageAndSwitchesPages();
    void parsing_data();
    void parsing();
    void anEmptyFileIsRefusedAndTheRowsStay();
    void recordBrowserAndDestinations();
    void aFileTooLargeIsRefused();
    void aRecordOfMillionsOfFieldsListsItsFirst();
    void importRun_data();
    void importRun();
    void anUnfinishedRunAddsNothing_data();
    void anUnfinishedRunAddsNothing();
    void showingTheTextPageAgainLeavesARunningImportAlone();
    void returnPressesTheShownPagesImport_data();
    void returnPressesTheShownPagesImport();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    wndBorrowImport* open();

    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    std::unique_ptr<LendingTestLibrary> mLib;
    std::unique_ptr<QTemporaryDir> mDir;
    QStringList mMessages;
    QStringList mDetails;
};

void tst_wndBorrowImport::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    mMessages.clear();
    mDetails.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        mMessages.append(m.headline);
        mDetails.append(m.detail);
    });
    mLib = std::make_unique<LendingTestLibrary>();
    mLib->addBorrower(QStringLiteral("B1"), QStringLiteral("Ada"), QStringLiteral("Byron"));
    mDir = std::make_unique<QTemporaryDir>();
    HeldImport::release = false;
    HeldImport::fail = false;
}

void tst_wndBorrowImport::cleanup()
{
    HeldImport::release = true;
    QList<QPointer<wndBorrowImport>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<wndBorrowImport*>(w))
            windows.append(window);
    }
    qDeleteAll(windows);
    ViewImportBorrowersTextFile::ThreadFactoryForTests() = nullptr;
    CoreBasicUI::SetMsgBoxPresenter({});
    mLib.reset();
    mDir.reset();
    mPrefs.reset();
}

QString tst_wndBorrowImport::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = mDir->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

wndBorrowImport* tst_wndBorrowImport::open()
{
    return wndBorrowImport::OpenBorrowImportWindow(*mLib, QStringLiteral("Import Borrowers into \"Shelf\""));
}

void tst_wndBorrowImport::opensOnTheTextPageAndSwitchesPages()
{
    QPointer<wndBorrowImport> window = open();
    QCOMPARE(window->windowTitle(), QStringLiteral("Import Borrowers into \"Shelf\""));
    QCOMPARE(window->property("wParentLibraryQOZ").value<QObject*>(), static_cast<QObject*>(mLib.get()));
    QVERIFY(window->property("GuardedCloseQOZ").toBool());
    QCOMPARE(window->panMain->currentIndex(), 0);
    QVERIFY(window->xToolbar->GetToolbarItemCross(QStringLiteral("btnText"))->Highlighted);
    ViewImportBorrowersTextFile* text = window->vwImportBorrowersTextFile;
    QCOMPARE(text->popEncoding->currentText(), QStringLiteral("Automatic"));
    const int encodings = text->popEncoding->count();

    // The Address Book page without an address book: no groups, no import, the options as stored.
    window->xToolbar_Action(window->xToolbar->GetToolbarItemCross(QStringLiteral("btnAddressBook")));
    QCOMPARE(window->panMain->currentIndex(), 1);
    QVERIFY(!window->xToolbar->GetToolbarItemCross(QStringLiteral("btnText"))->Highlighted);
    ViewImportBorrowersAddressBook* book = window->vwImportBorrowersAddressBook;
    QCOMPARE(book->lstGroups->ListCount(), qint64(0));
    QVERIFY(!book->btnImport->isEnabled());

    // Back on Text: destinations reset, the encoding menu filled once.
    text->xFieldAssignedDestinations[0] = QStringLiteral("FirstName");
    window->xToolbar_Action(window->xToolbar->GetToolbarItemCross(QStringLiteral("btnText")));
    QCOMPARE(window->panMain->currentIndex(), 0);
    QCOMPARE(text->xFieldAssignedDestinations.at(0), QString());
    QCOMPARE(text->popEncoding->count(), encodings);

    // No import held: a close request closes.
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
}

void tst_wndBorrowImport::parsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("stripQuotes");
    QTest::addColumn<QStringList>("rows");

    const QString latin1 = QStringLiteral("Western (Windows Latin 1)");
    QTest::newRow("mixed line ends") << QByteArray("a\tb\r\nc\rd\ne") << "Automatic" << "Tab" << "" << false
                                     << QStringList{"a|b", "c", "d", "e"};
    QTest::newRow("blank middle line, final line break") << QByteArray("a\n\nb\n") << "Automatic" << "Tab" << ""
                                                         << false << QStringList{"a", "", "b"};
    // A quoted field is one field, delimiters and line ends inside it included.
    QTest::newRow("quotes removed") << QByteArray("\"Smith\",\"a,b\",\"\"\n") << "Automatic" << "Comma" << "" << true
                                    << QStringList{"Smith|a,b|"};
    QTest::newRow("address book form")
        << QByteArray("Ann,\"O'Neil, Jr.\",\"12 Main St, Apt 4\",Springfield,ann@example.com\n"
                      "Cy,\"Dee\",\"2 Oak Ave\nFlat 1\",Ogdenville,cy@example.com\n")
        << "Automatic" << "Comma" << "" << true
        << QStringList{"Ann|O'Neil, Jr.|12 Main St, Apt 4|Springfield|ann@example.com",
                       "Cy|Dee|2 Oak Ave\nFlat 1|Ogdenville|cy@example.com"};
    QTest::newRow("address book form, quotes kept")
        << QByteArray("Ann,\"O'Neil, Jr.\",x\n") << "Automatic" << "Comma" << "" << false
        << QStringList{"Ann|\"O'Neil| Jr.\"|x"};
    QTest::newRow("quoted, other delimiter") << QByteArray("\"a;;b\";;c\r\n") << "Automatic" << "Other:" << ";;" << true
                                             << QStringList{"a;;b|c"};
    QTest::newRow("quotes kept") << QByteArray("\"Smith\",x") << "Automatic" << "Comma" << "" << false
                                 << QStringList{"\"Smith\"|x"};
    QTest::newRow("other delimiter") << QByteArray("a::b:c::d\r\n") << "Automatic" << "Other:" << "::" << false
                                     << QStringList{"a|b:c|d"};
    QTest::newRow("UTF-16LE, automatic") << utf16le(QStringLiteral("Zoë\tLee\r\nBo\tRay\r\n")) << "Automatic" << "Tab"
                                         << "" << false << QStringList{QStringLiteral("Zoë|Lee"), "Bo|Ray"};
    QTest::newRow("UTF-16LE, Latin 1") << utf16le(QStringLiteral("Zoë\tLee\r\n")) << latin1 << "Tab" << "" << false
                                       << QStringList{QStringLiteral("Zoë|Lee")};
}

void tst_wndBorrowImport::parsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, field);
    QFETCH(QString, other);
    QFETCH(bool, stripQuotes);
    QFETCH(QStringList, rows);

    wndBorrowImport* window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    page->popEncoding->setCurrentText(encoding);
    page->popTextFieldDelimiter->setCurrentText(field);
    QCOMPARE(!page->txtTextFieldDelimiter->isHidden(), field == QLatin1String("Other:"));
    page->txtTextFieldDelimiter->setText(other);
    page->chkStripQuotes->setChecked(stripQuotes);
    page->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), bytes)));
    QCOMPARE(rowsOf(page->xLoadedRecords), rows);
    QVERIFY(mMessages.isEmpty());
}

void tst_wndBorrowImport::anEmptyFileIsRefusedAndTheRowsStay()
{
    wndBorrowImport* window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    const QString first = writeFile(QStringLiteral("first.txt"), "Ann\tLee\n");
    page->LoadFile(FolderItem(first));
    page->LoadFile(FolderItem(writeFile(QStringLiteral("empty.txt"), QByteArray())));
    QCOMPARE(mMessages, QStringList{QStringLiteral("The chosen file was empty!")});
    QCOMPARE(rowsOf(page->xLoadedRecords), QStringList{QStringLiteral("Ann|Lee")});
    QCOMPARE(page->FWorkingFile.nativePath(), FolderItem(first).nativePath());
    // An option changed now parses the first file's text again.
    page->popTextFieldDelimiter->setCurrentText(QStringLiteral("Space"));
    QCOMPARE(rowsOf(page->xLoadedRecords), QStringList{QStringLiteral("Ann\tLee")});
}

void tst_wndBorrowImport::recordBrowserAndDestinations()
{
    wndBorrowImport* window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    QByteArray wide;
    for (int i = 0; i < 131; ++i)
        wide += QByteArray::number(i) + '\t';
    page->LoadFile(FolderItem(writeFile(QStringLiteral("three.txt"), "Ann\tLee\nBo\nCy\tDee\n" + wide + "\n")));
    QCOMPARE(page->cvsRecordBrowser->Caption(), QStringLiteral("Record 1 of 4"));
    QVERIFY(!page->btnRecordBrowserPrevious->isEnabled());
    QVERIFY(page->btnImport->isEnabled());
    page->SetDestination(1, QStringLiteral("LastName"));
    QCOMPARE(page->DestinationCaption(1), QStringLiteral("Last Name"));
    QCOMPARE(page->DestinationCaption(0), QStringLiteral("Nowhere"));
    page->goRecord(3);
    QCOMPARE(page->cvsRecordBrowser->Caption(), QStringLiteral("Record 4 of 4"));
    QVERIFY(!page->btnRecordBrowserNext->isEnabled());
    QCOMPARE(page->lstFileData->ListCount(), qint64(132));
    // Positions past 128 take no destination; backspace clears one.
    page->SetDestination(129, QStringLiteral("Notes"));
    QCOMPARE(page->xFieldAssignedDestinations.size(), qsizetype(129));
    QCOMPARE(page->DestinationCaption(1), QStringLiteral("Last Name"));
    page->lstFileData->SetListIndex(1);
    QTest::keyClick(page->lstFileData, Qt::Key_Backspace);
    QCOMPARE(page->xFieldAssignedDestinations.at(1), QString());
}

// A sparse 6 GB file was read whole. It is refused by its size, and the next file reads as ever.
void tst_wndBorrowImport::aFileTooLargeIsRefused()
{
    const QString huge = mDir->filePath(QStringLiteral("disk.txt"));
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Ann\tLee\n");
        QVERIFY(file.resize(qint64(6) << 30));
    }
    const auto loadHuge = [&](ViewImportBorrowersTextFile* page) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
        page->LoadFile(FolderItem(huge));
        QCOMPARE(mMessages, QStringList{QStringLiteral("The chosen file cannot be read.")});
        QCOMPARE(mDetails, QStringList{QStringLiteral("The file is too large to read (over 256 MB).")});
        QVERIFY(page->xLoadedRecords.isEmpty());
    };
    QVERIFY(TestSupport::RunBounded([&] { loadHuge(open()->vwImportBorrowersTextFile); },
                                    {60, qint64(64) << 20, qint64(512) << 20}));
    ViewImportBorrowersTextFile* page = open()->vwImportBorrowersTextFile;
    loadHuge(page);
    page->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), "Ann\tLee\n")));
    QCOMPARE(rowsOf(page->xLoadedRecords), QStringList{QStringLiteral("Ann|Lee")});
}

// A first line of 5,000,000 tabs became a list row per field. The page lists the first fields
// and counts the rest, in bounded memory, and the record after it imports as ever.
void tst_wndBorrowImport::aRecordOfMillionsOfFieldsListsItsFirst()
{
    const QString path = writeFile(QStringLiteral("tabs.txt"), QByteArray(5'000'000, '\t') + "\nDune\tFrank\n");
    const auto load = [&](ViewImportBorrowersTextFile* page) {
        page->LoadFile(FolderItem(path));
        QCOMPARE(page->lstFileData->ListCount(), qint64(10'001));
        QCOMPARE(page->lstFileData->Cell(10'000, 0), QStringLiteral("4990001 more fields not shown"));
    };
    QVERIFY(TestSupport::RunBounded([&] { load(open()->vwImportBorrowersTextFile); },
                                    {60, qint64(64) << 20, qint64(600) << 20}));
    QPointer<wndBorrowImport> window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    load(page);
    page->SetDestination(0, QStringLiteral("FirstName"));
    page->SetDestination(1, QStringLiteral("LastName"));
    page->btnImport->click();
    QTRY_VERIFY(window.isNull());
    QStringList names;
    for (const auto& b : mLib->doc.xBorrowers())
        names.append(b->FirstName + QLatin1Char('|') + b->LastName);
    QVERIFY2(names.contains(QStringLiteral("Dune|Frank")), qPrintable(names.join(QLatin1Char(';'))));
}

void tst_wndBorrowImport::importRun_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<qint64>("single");
    QTest::addColumn<QStringList>("borrowers"); // "First|Last|credits"
    QTest::addColumn<QString>("locale");

    QTest::newRow("names, final line break") << QByteArray("Ann\tLee\nBo\tRay\n")
                                             << QStringList{"FirstName", "LastName"} << qint64(-1)
                                             << QStringList{"Ann|Lee|0", "Bo|Ray|0"} << QString("en_US");
    // Quotes are removed in every row (the other rows hold none): a quoted field keeps its line end.
    QTest::newRow("quoted names") << QByteArray("Ann\t\"O'Neil\nJr.\"\nBo\tRay\nCy\t\"Dee\"\n")
                                  << QStringList{"FirstName", "LastName"} << qint64(-1)
                                  << QStringList{"Ann|O'Neil\nJr.|0", "Bo|Ray|0", "Cy|Dee|0"} << QString("en_US");
    QTest::newRow("credits") << QByteArray("12.50\n3 apples\nabc\n$12.50\n") << QStringList{"PaidCredits"} << qint64(-1)
                             << QStringList{"||12.5", "||3", "||0", "||12.5"} << QString("en_US");
    // A debt is negative credits.
    QTest::newRow("signed credits") << QByteArray("-4.00\n-0.5\n+2\n -$1,234.50\n-abc\n1,234.50\n")
                                    << QStringList{"PaidCredits"} << qint64(-1)
                                    << QStringList{"||-4", "||-0.5", "||2", "||-1234.5", "||0", "||1234.5"} << QString("en_US");
    QTest::newRow("only the record on show") << QByteArray("Ann\nBo\nCy\n") << QStringList{"FirstName"} << qint64(1)
                                             << QStringList{"Bo||0"} << QString("en_US");
    QTest::newRow("short rows and empty fields") << QByteArray("Ann\t\tx\nBo\n") << QStringList{"FirstName", "LastName", ""}
                                                 << qint64(-1) << QStringList{"Ann||0", "Bo||0"} << QString("en_US");
    // A debt written after a currency sign, and a file saved with German conventions.
    QTest::newRow("sign after the currency") << QByteArray("$-4.00\n$ -12.50\n\xE2\x82\xAC-7.25\n-$4.00\n$-3.00\n")
                                             << QStringList{"PaidCredits"} << qint64(-1)
                                             << QStringList{"||-4", "||-12.5", "||-7.25", "||-4", "||-3"} << QString("en_US");
    QTest::newRow("German") << QByteArray("12,50\n1.234,50\n-4,25\n12.50\n1,234.50\n") << QStringList{"PaidCredits"}
                            << qint64(-1) << QStringList{"||12.5", "||1234.5", "||-4.25", "||12.5", "||1234.5"}
                            << QString("de_DE");
    // Debts as spreadsheets' accounting formats and ledgers write them; texts that only look so.
    QTest::newRow("accounting") << QByteArray("($4.00)\n(4.00)\n4.00-\n(-4.00)\n-4.00-\n4-5\n12.50 (sale)\nDune (1965)\n")
                                << QStringList{"PaidCredits"} << qint64(-1)
                                << QStringList{"||-4", "||-4", "||-4", "||0", "||-4", "||4", "||12.5", "||0"}
                                << QString("en_US");
    QTest::newRow("German ledger") << QByteArray("4,00-\n12,-\nEUR 12,-\n12,--\n") << QStringList{"PaidCredits"}
                                   << qint64(-1) << QStringList{"||-4", "||12", "||12", "||12"} << QString("de_DE");
}

void tst_wndBorrowImport::importRun()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, destinations);
    QFETCH(qint64, single);
    QFETCH(QStringList, borrowers);
    QFETCH(QString, locale);
    const TestSupport::DefaultLocale scope{QLocale(locale)};

    QPointer<wndBorrowImport> window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    page->chkStripQuotes->setChecked(true);
    page->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), bytes)));
    for (int i = 0; i < destinations.size(); ++i)
        page->SetDestination(i, destinations.at(i));
    if (single >= 0) {
        page->goRecord(single);
        page->chkImportSingle->setChecked(true);
    }
    page->btnImport->click();
    QCOMPARE(page->panMain->currentIndex(), 1);
    QTRY_VERIFY(window.isNull());

    const auto& all = mLib->doc.xBorrowers();
    QCOMPARE(all.size(), qsizetype(1 + borrowers.size()));
    QCOMPARE(all.first()->UniqueID, QStringLiteral("B1"));
    QSet<QString> ids{QStringLiteral("B1")};
    for (int i = 0; i < borrowers.size(); ++i) {
        const auto& b = all.at(i + 1);
        QCOMPARE(QStringLiteral("%1|%2|%3").arg(b->FirstName, b->LastName).arg(b->PaidCredits), borrowers.at(i));
        QVERIFY(!b->UniqueID.isEmpty());
        QVERIFY(!ids.contains(b->UniqueID));
        ids.insert(b->UniqueID);
    }
    QVERIFY(mLib->changed);
    QCOMPARE(mLib->updates.size(), 1);
    QVERIFY(mLib->updates.first().borrowers && !mLib->updates.first().items && !mLib->updates.first().loans);
    // The saved document holds the same credits.
    const FolderItem file(mDir->filePath(QStringLiteral("Borrowers.tk3")));
    QVERIFY(mLib->doc.WriteDocumentFile(file));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    for (const auto& b : all) {
        const qint64 at = reread.ReturnBorrowerArrayPosFromUID(b->UniqueID);
        QVERIFY(at >= 0);
        QCOMPARE(reread.xBorrowers().at(at)->PaidCredits, b->PaidCredits);
    }
}

void tst_wndBorrowImport::anUnfinishedRunAddsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Stop") << "stop";
    QTest::newRow("closing the window") << "close";
    QTest::newRow("an error in the run") << "error";
}

void tst_wndBorrowImport::anUnfinishedRunAddsNothing()
{
    QFETCH(QString, how);
    ViewImportBorrowersTextFile::ThreadFactoryForTests() = [] { return std::make_unique<HeldImport>(); };
    QPointer<wndBorrowImport> window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    page->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), "Ann\tLee\nBo\tRay\n")));
    page->SetDestination(0, QStringLiteral("FirstName"));
    page->btnImport->click();
    QVERIFY(page->xThreadImportText);

    if (how == QLatin1String("stop")) {
        page->btnImportStop->click();
        QVERIFY(!page->btnImportStop->isEnabled());
    } else if (how == QLatin1String("close")) {
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QVERIFY(page->xThreadImportText->AskedToStop);
    } else {
        HeldImport::fail = true;
        HeldImport::release = true;
    }
    QTRY_VERIFY(!page->xThreadImportText);
    QVERIFY(window);
    QCOMPARE(page->panMain->currentIndex(), 0);
    QCOMPARE(mLib->doc.xBorrowers().size(), qsizetype(1));
    QVERIFY(!mLib->changed);
    QVERIFY(mLib->updates.isEmpty());
    if (how == QLatin1String("error")) {
        QCOMPARE(mMessages.size(), 1);
        QVERIFY2(mDetails.first().contains(QStringLiteral("the disk went away")), qPrintable(mDetails.first()));
    } else {
        QVERIFY(mMessages.isEmpty());
    }
    // The rows and destinations stay: the import can start again at once, and a close now closes.
    QCOMPARE(page->xFieldAssignedDestinations.at(0), QStringLiteral("FirstName"));
    QVERIFY(page->btnImport->isEnabled());
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
}

void tst_wndBorrowImport::showingTheTextPageAgainLeavesARunningImportAlone()
{
    ViewImportBorrowersTextFile::ThreadFactoryForTests() = [] { return std::make_unique<HeldImport>(); };
    QPointer<wndBorrowImport> window = open();
    ViewImportBorrowersTextFile* page = window->vwImportBorrowersTextFile;
    page->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), "Ann\tLee\nBo\tRay\n")));
    page->SetDestination(0, QStringLiteral("FirstName"));
    page->SetDestination(1, QStringLiteral("LastName"));
    page->btnImport->click();
    window->ChangeTitle(1, true, false);
    window->ChangeTitle(0, true, false);
    QCOMPARE(page->xFieldAssignedDestinations.at(0), QString());
    QVERIFY(page->xThreadImportText);
    QCOMPARE(page->panMain->currentIndex(), 1);
    HeldImport::release = true;
    QTRY_VERIFY(window.isNull());
    QCOMPARE(mLib->doc.xBorrowers().size(), qsizetype(3));
    QCOMPARE(mLib->doc.xBorrowers().at(2)->GetFullName(), QStringLiteral("Bo Ray"));
}

void tst_wndBorrowImport::returnPressesTheShownPagesImport_data()
{
    // "file": the Text page holds a file, which enables its Import; the Address Book page finds no
    // address book here, so its Import stays disabled. "imported": the Text page's Import ran.
    QTest::addColumn<bool>("addressBook");
    QTest::addColumn<bool>("file");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("imported");
    struct Row {
        const char* name;
        bool addressBook;
        bool file;
        bool imported;
    };
    for (const Row& row : {Row{"Text with a file", false, true, true}, Row{"Text before a file is found", false, false, false},
                           Row{"Address Book", true, true, false}}) {
        QTest::addRow("%s, Return", row.name) << row.addressBook << row.file << int(Qt::Key_Return) << row.imported;
        QTest::addRow("%s, Enter", row.name) << row.addressBook << row.file << int(Qt::Key_Enter) << row.imported;
    }
}

void tst_wndBorrowImport::returnPressesTheShownPagesImport()
{
    QFETCH(bool, addressBook);
    QFETCH(bool, file);
    QFETCH(int, key);
    QFETCH(bool, imported);
    QPointer<wndBorrowImport> window = open();
    ViewImportBorrowersTextFile* text = window->vwImportBorrowersTextFile;
    if (file) {
        text->LoadFile(FolderItem(writeFile(QStringLiteral("borrowers.txt"), "Ann\tLee\n")));
        text->SetDestination(0, QStringLiteral("FirstName"));
        text->SetDestination(1, QStringLiteral("LastName"));
    }
    QCOMPARE(text->btnImport->isEnabled(), file);
    if (addressBook)
        window->xToolbar_Action(window->xToolbar->GetToolbarItemCross(QStringLiteral("btnAddressBook")));
    QCOMPARE(window->panMain->currentIndex(), addressBook ? 1 : 0);
    QVERIFY(window->vwImportBorrowersAddressBook->btnImport->isDefault());
    QVERIFY(text->btnImport->isDefault());
    QVERIFY(!window->vwImportBorrowersAddressBook->btnImport->isEnabled());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The key goes to the page's list.
    QWidget* target = addressBook ? static_cast<QWidget*>(window->vwImportBorrowersAddressBook->lstGroups)
                                  : static_cast<QWidget*>(text->lstFileData);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    TestSupport::PressReturnKey(target, key);
    if (imported)
        QTRY_VERIFY(window.isNull());
    else
        QVERIFY(window && window->isVisible());
    QStringList names;
    for (const auto& b : mLib->doc.xBorrowers())
        names << b->FirstName + QLatin1Char(' ') + b->LastName;
    QCOMPARE(names.size(), imported ? 2 : 1);
    QCOMPARE(names.contains(QStringLiteral("Ann Lee")), imported);
    delete window.data();
}

QTEST_MAIN(tst_wndBorrowImport)
#include "tst_wndBorrowImport.moc"
