#include "TestSupport.h"
#include "BookLibraryFile.h"
#include "CompactText.h"
#include "CorePreferences.h"
#include "Database.h"
#include "DateFieldQOZ.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "OtherSQLiteProgram.h"
#include "PictureFixtures.h"
#include "RowSet.h"
#include "SettingsStore.h"
#include "TK3BorrowerAccount.h"
#include "TK3BorrowRecord.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "WindowPrefsMain.h"
#include "XDisplay.h"
#include "RealTimeWaits.h"
#include "ccMsgBox.h"
#include "../lookup/ServiceTestServer.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#endif

// How many pixels of a picture (every fourth in each direction) show the gallery's dark shelf wall.
static int shelfPixels(const QImage& shot)
{
    int n = 0;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            n += qAbs(c.red() - 40) < 12 && qAbs(c.green() - 35) < 12 && qAbs(c.blue() - 31) < 12;
        }
    return n;
}

// A memory figure of a process from its status ("VmHWM:" the peak resident memory, "VmRSS:" the
// resident memory now), in bytes; -1 when unknown.
static qint64 memoryOf(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

static qint64 peakResidentOf(qint64 pid)
{
    return memoryOf(pid, QByteArrayLiteral("VmHWM:"));
}

static qint64 residentOf(qint64 pid)
{
    return memoryOf(pid, QByteArrayLiteral("VmRSS:"));
}

// Whether every thread of the process sleeps: none runs, or waits to run, however busy the machine.
static bool everyThreadSleeps(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that has just ended
        const QByteArray line = stat.readAll();
        // The state follows the command's name, which ends at the last parenthesis.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'R')
            return false;
    }
    return true;
}

// Waits until the process has come to rest (every thread asleep at five looks in a row, a tenth
// of a second apart); false when it did not within the time given.
static bool cameToRest(qint64 pid, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int asleep = 0;
    while (asleep < 5) {
        if (clock.elapsed() > timeoutMs)
            return false;
        asleep = everyThreadSleeps(pid) ? asleep + 1 : 0;
        QTest::qWait(100);
    }
    return true;
}

// The picture of the item of that unique ID as the document at path stores it, read with SQL.
static QByteArray storedItemPicture(const QString& path, const QString& uid)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return QByteArray("unreadable");
    RowSet rows = db.select(
        QStringLiteral("SELECT ValuePicture FROM ItemFields WHERE ParentRecordUID = ? AND Name = 'ProductImage'"), {uid});
    return rows.atEnd() ? QByteArray("no picture") : rows.blob(0);
}

// A judgement of what the document at path holds, for a wait on a write of the program's: made
// again only where the file may have changed since it was last made. A wait polls every few
// milliseconds, and a document loaded whole at every poll for the minute a timed save may take
// cost this test several times the processor time the program took. The document's file, its
// journal and its write-ahead log tell a change by their inode, size and times; while one of them
// has changed within the last two seconds the judgement is made at every poll, since a second
// write within the same tick of the file system's clock could leave all of those as they were.
static std::function<bool()> judgedOnChange(const QString& path, const std::function<bool()>& judge)
{
    const auto look = [path](bool& recent) {
        QList<qint64> seen;
        recent = false;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const char* suffix : {"", "-journal", "-wal"}) {
            struct stat file {};
            if (::stat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &file) != 0) {
                seen << -1;
                continue;
            }
            seen << qint64(file.st_ino) << qint64(file.st_size) << qint64(file.st_mtim.tv_sec) << qint64(file.st_mtim.tv_nsec)
                 << qint64(file.st_ctim.tv_sec) << qint64(file.st_ctim.tv_nsec);
            recent = recent || now - qMax(qint64(file.st_mtim.tv_sec), qint64(file.st_ctim.tv_sec)) < 2;
        }
        return seen;
    };
    return [look, judge, judged = std::optional<QList<qint64>>(), answer = false]() mutable {
        bool recent = false;
        // Looked at before the judgement: a write during it shows as a change at the next poll.
        const QList<qint64> seen = look(recent);
        if (recent || !judged || *judged != seen) {
            answer = judge();
            judged = seen;
        }
        return answer;
    };
}

// The custom fields ("name=value") of the one item of the document at path; none when the file
// holds no document of one item.
static QStringList customFieldsInFile(const QString& path)
{
    LibraryDocument saved;
    if (!saved.LoadFile(FolderItem(path)) || saved.xInventoryItems().size() != 1)
        return QStringList();
    QStringList fields;
    for (const TK3RecordAdditionalValue& field : saved.xInventoryItems().first()->z_MiscellaneousItemsCustomFields)
        fields.append(field.Name + QLatin1Char('=') + field.Value);
    return fields;
}

// Keeps folders of the test's home as they are and puts them back when it goes, and removes the
// folders a step makes there: a step that changes the home leaves it as it found it for the steps
// after it, whether it passes or fails half-way.
class KeptHome
{
public:
    // `stop` ends what could still write there (the program) before the folders are put back.
    KeptHome(const QStringList& kept, const QStringList& made, std::function<void()> stop) : made(made), stop(std::move(stop))
    {
        for (int i = 0; i < kept.size(); ++i) {
            const QString copy = copies.filePath(QString::number(i));
            if (QFileInfo(kept.at(i)).isDir() && copyFolder(kept.at(i), copy))
                this->kept.append({kept.at(i), copy});
            else
                this->kept.append({kept.at(i), QString()});
        }
    }
    ~KeptHome()
    {
        stop();
        for (const QString& folder : made)
            QDir(folder).removeRecursively();
        for (const auto& [folder, copy] : std::as_const(kept)) {
            QDir(folder).removeRecursively();
            if (!copy.isEmpty() && !copyFolder(copy, folder))
                qWarning() << "could not put back" << folder;
        }
    }
    KeptHome(const KeptHome&) = delete;
    KeptHome& operator=(const KeptHome&) = delete;

private:
    static bool copyFolder(const QString& from, const QString& to)
    {
        if (!QDir().mkpath(to))
            return false;
        const QDir source(from);
        for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    QTemporaryDir copies;
    QList<QPair<QString, QString>> kept;
    QStringList made;
    std::function<void()> stop;
};

// Auto Save on, at its shortest interval (a minute), in the settings of the program's home.
static bool autoSaveEveryMinute(const QString& home)
{
    SettingsStore store(home + QStringLiteral("/config/Stackhaven/settings.xml"));
    const QString key = CorePreferences::ApplicationKeyPath();
    return store.writeValue(key, QStringLiteral("AutoSaveEnabled"), {SettingsValue::Boolean, true})
           && store.writeValue(key, QStringLiteral("AutoSaveMinInterval"), {SettingsValue::Double, 1.0}) && store.flush();
}

// Bounds of the waits for a state of the program. A wait ends as soon as its state comes, so a
// passing run pays nothing for a generous bound; only a machine busy with other work comes near it.
// A window, a page or a saved file the program shows or writes in answer to a key or a click:
constexpr int kAppears = int(TestSupport::TimeBound(90000));
// Long work (a whole import, an export writing its pages):
constexpr int kLongWork = int(TestSupport::TimeBound(300000));
// One try of a gesture that is tried again from the start when its outcome does not come:
constexpr int kPerTry = XDisplay::kPerTry;

// Starts the real program on a generated library document, on a virtual X display of its own, and
// looks for its main window the way a user's desktop sees it: a top-level window of the display
// titled with the document's name, drawn with its menu bar.
class tst_ProgramWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensTheDocumentInATitledWindow();
    void withoutArgumentsAWindowIsShown();
    void editingKeysInTheSearchFieldEditItsText();
    void secondStartHandsItsRequestsToTheRunningProgram();
    void goneOrHungProgramLetsANewStartOpen_data();
    void goneOrHungProgramLetsANewStartOpen();
    void dueDateTakesAZeroAndADigitAsTyped();
    void doubleClickOnAnItemOpensItsEditor();
    void markAsBorrowedLendsTheSelectedItem();
    void findItemLinkShowsItsQueryInTheSearchField();
    void newBorrowerOpensTheBorrowerEditor();
    void ctrlSSavesTheBorrowerEditor();
    void preferencesShortcutOpensThePreferencesWindow();
    void searchWebForItemOpensTheLookupWindow();
    void summaryInTheSidebarShowsTheSummary();
    void ctrlSSavesANewItemInItsEditor();
    void typingInTheSearchFieldFiltersTheList();
    void tabFromACustomFieldNameGoesToItsValue();
    void deleteBandAndBulkEditOpenTheirWindows();
    void galleryAndCoverFlowShowTheCovers();
    void bookAndMusicEditorsShowTheirPanes();
    void sidebarMenuOpensTheSmartCollectionEditor();
    void itemMenuImportOpensTheImportWindow();
    void deliciousPageImportsALocatedStore();
    void importWindowShowsTheiTunesAndApplicationsPages();
    void itemMenuExportOpensTheExportWindow();
    void filePrintOpensThePrintWindow();
    void ctrlTOpensTheInventoryManager();
    void exportWindowShowsTheDorrisanPage();
    void detectedStoreIsOfferedAndImportsFromTheBrujiPage();
    void exportWindowHTMLPageWritesAGallery();
    void borrowMenuImportBorrowersOpensTheBorrowerImportWindow();
    void helpAboutShowsTheProgramIcon();
    void toolbarsShowTheirPictures_data();
    void toolbarsShowTheirPictures();
    void creditBeingTypedIsSavedByCtrlS();
    void unknownURLCommandStillShowsAWindow();
    void galleryKeepsEverySortThroughACollectionClickAndASave();
    void terminationAfterAWidenedColumnAsksNothing();
    // The long tables stand where the shares, which take every fourth function, come out even.
    void middleClickIntoAOneLineFieldTakesNoLineEnd_data();
    void middleClickIntoAOneLineFieldTakesNoLineEnd();
    void pasteOfNothingTextualLeavesAnEditorsTextArea_data();
    void pasteOfNothingTextualLeavesAnEditorsTextArea();
    void pasteOfNothingTextualLeavesALoanOrReportTextArea_data();
    void pasteOfNothingTextualLeavesALoanOrReportTextArea();
    void middleClickIntoAnAmountIsReadAsAPaste_data();
    void middleClickIntoAnAmountIsReadAsAPaste();
    void middleClickOrDropIntoADateLeavesItsDate_data();
    void middleClickOrDropIntoADateLeavesItsDate();
    // Waits a minute for the program's Auto Save: it stands where the shares stay even.
    void autoSaveTickLeavesTheCellBeingTypedOpen();
    void autoSaveTickSavesAnEditorBesideBulkEdit();
    void windowsAreTheMappedOnes();
    void windowsAreReadWholeWhileOthersComeAndGo();
    void pictureWellTakesOnlyAWholePictureUpright();
    void borrowersViewCostsWhatThePhotosHold_data();
    void borrowersViewCostsWhatThePhotosHold();
    void rowsAnotherProgramLeftKeepTheirValuesThroughASave_data();
    void rowsAnotherProgramLeftKeepTheirValuesThroughASave();
    void documentLeftInWALModeIsReadAndSavedWhole();
    void unreadableTableIsRefusedAtTheStart_data();
    void unreadableTableIsRefusedAtTheStart();
    void refusedStartKeepsTheWindowsPlace_data();
    void refusedStartKeepsTheWindowsPlace();
    void contextMenuUndoKeepsTheAmountHeld();
    // ctest runs every fourth function in a share of its own: the functions that wait on the
    // program's clock (a minute for each Auto Save tick) stand where the shares stay even.
    void autoSaveWritesTheLibraryTheSystemNames_data();
    void autoSaveWritesTheLibraryTheSystemNames();
    void applicationsImportReadsEachIconByThePictureRules();
    void overdueShownAcrossMidnightListsWhatItsBadgeCounts();
    void bulkEditChangesTheItemsSelectedWhenItOpened_data();
    void bulkEditChangesTheItemsSelectedWhenItOpened();

private:
    // The named windows a user of the display sees, and what the display tells of them.
    using XWindow = XDisplay::Window;
    QList<XWindow> windows() { return xdisplay.windows(); }
    XWindow waitForWindow(const std::function<bool(const XWindow&)>& match, int timeoutMs)
    {
        return xdisplay.waitForWindow(match, timeoutMs);
    }
    bool isShown(const QString& windowId) { return xdisplay.isShown(windowId); }
    // The popup menu a key or a click opened: a window titled with the program's name, other than
    // the ones given (the windows shown before, and the menu open before, which a move to the next
    // menu closes).
    XWindow waitForMenu(const QSet<QString>& besides = {});
    QSet<QString> shownIds() { return xdisplay.shownIds(); }
    // Item > Bulk Edit... in the window's menu bar: the dialog, or none (its menu closed again)
    // where the menu or the dialog did not come.
    XWindow bulkEditByItemMenu(const XWindow& window);
    // End, then "Zq", in a new item editor (its title field has the keyboard): true once the
    // editor's title shows it changed.
    bool typeZqAtTheTitlesEnd(const XWindow& editor);
    void startProgram(const QStringList& arguments);
    // Starts the program again on path with the address sanitizer holding no freed memory back, so
    // that what is measured of its memory is the program's own; more goes into its environment. The
    // library window titled name once it is shown, or none.
    XWindow startMeasured(const QString& path, const QString& name, const QProcessEnvironment& more = {});
    // Starts the program once more beside the one that runs, as the desktop does for a document
    // or a link opened while the program runs.
    std::unique_ptr<QProcess> startAnother(const QStringList& arguments);
    void stopProgram();
    QImage grab(const QString& windowId);
    // The text of the display's clipboard, as another program reads it.
    QString clipboardText();
    // The two paste tables: a row for each text area named, and the steps in the row's area.
    static void textAreaRows(std::initializer_list<const char*> areas);
    void pasteIntoTextArea();
    // Writes a library of books with these titles.
    static bool writeBooks(const QString& path, const QStringList& titles)
    {
        return TestSupport::writeBooks(path, titles);
    }
    // Grabs the window until its picture is ready by the test given, at most for the time given;
    // the last picture either way.
    QImage waitForPicture(const QString& windowId, const std::function<bool(const QImage&)>& ready, int timeoutMs);
    // The window's picture once two grabs in a row show the same (it is drawn and stands still).
    QImage settledPicture(const QString& windowId);
    // Keys, clicks and the keyboard focus, as XDisplay gives them.
    bool xdotool(const QStringList& arguments, QByteArray* output = nullptr) { return xdisplay.xdotool(arguments, output); }
    QString focusedWindow() { return xdisplay.focusedWindow(); }
    bool holdFocus(const QString& windowId) { return xdisplay.holdFocus(windowId); }
    bool gesture(const QString& intoWindowId, const std::function<bool()>& keys, const std::function<bool()>& outcome,
                 int tries = 5)
    {
        return xdisplay.gesture(intoWindowId, keys, outcome, tries);
    }
    // The window the key opens, pressed in the window given until one that matches shows; none
    // when none did.
    XWindow openedByKey(const QString& intoWindowId, const QString& key, const std::function<bool(const XWindow&)>& match)
    {
        XWindow opened;
        gesture(
            intoWindowId, [&] { return xdotool({QStringLiteral("key"), key}); },
            [&] {
                opened = waitForWindow(match, kPerTry);
                return !opened.id.isEmpty();
            });
        return opened;
    }
    void closeWindowsBesides(const QSet<QString>& kept) { xdisplay.closeWindowsBesides(kept); }
    // Asks the window to close, as a window manager's close button does.
    bool askToClose(const QString& windowId);
    // A new window state shows the gallery: View > as List (Ctrl+1) shows the list.
    void showAsList(const XWindow& library);
    // Starts the program on a document and waits for its library window, titled with the name.
    XWindow startOnDocument(const QString& path, const QString& title);

    QTemporaryDir dir;
    // Owner-only, as a user's runtime folder is.
    QTemporaryDir runtime{QStringLiteral("/tmp/shrun-XXXXXX")};
    XDisplay xdisplay;
    std::unique_ptr<QProcess> program;
    // Writes a small library, starts the program on it and answers its window.
    XWindow startOnLibrary(const QString& name);
    // Writes a library of one book, "Dune" (filled further as given), and one borrower, "Ann Lee".
    bool writeLendingLibrary(const QString& path, const std::function<void(TK3Record&)>& fill = {});
    // Starts the program under German settings on the document and waits for its library window,
    // titled with the name, showing the list.
    XWindow startInGermanOn(const QString& path, const QString& title);
    // The same under the settings of the locale named ("en_US.UTF-8").
    XWindow startInLocaleOn(const QString& path, const QString& title, const QString& locale);
    // Double-clicks down the right half of the library window, where the item list lies, until a
    // row is hit and its editor (as matched) opens; none when none did.
    XWindow openEditorByDoubleClick(const XWindow& library, const std::function<bool(const XWindow&)>& isEditor);
    // Opens the editor of the one book by a double click down the list, on its Ownership page.
    XWindow openOwnershipPage(const XWindow& library);
    // The text the keys given (Ctrl+A, Ctrl+C or Ctrl+C alone) copy from the field with the focus,
    // after a click at the point when one is given (a click in a date field shows its date anew),
    // once the clipboard holds a text that is as expected (or the time of a try has passed).
    QString copiedFromField(const XWindow& window, const std::optional<QPoint>& click, const QStringList& keys,
                            const std::function<bool(const QString&)>& expected);
    QString copiedFromField(const XWindow& window, const std::optional<QPoint>& click, const QStringList& keys,
                            const QString& expected)
    {
        return copiedFromField(window, click, keys, [&expected](const QString& text) { return text == expected; });
    }
    // A drag of the text from another program's window into the window: held over the first point
    // until the drag shows the program would take it there, then over the second until it shows
    // the program would not (at most a try's time), and let go there. The drop action the drag
    // ended with (0: not taken), or -1 when the drag never showed it would be taken at the first.
    int dragTextInto(const XWindow& window, const QPoint& taken, const QPoint& refused, const QString& text);
    // Selects the item of a one-item list (clicking down the list, again while the list still
    // fills) and opens the check-out window for it with Borrow > Mark as Borrowed... (Ctrl+B).
    XWindow openCheckOut(const XWindow& library);
    // Picks the first borrower of the check-out window and presses Borrow; true once it closed.
    bool lendInCheckOut(const XWindow& checkOut);
    // Saves the library (File > Save) and reads its file back once it holds one loan.
    std::unique_ptr<LibraryDocument> savedWithOneLoan(const XWindow& library, const QString& path);
    // Chooses an entry near the end of the Item menu with the keyboard: the menu opens on its first
    // entry, and Up from there goes to the last usable entries (Export..., then Import...). Answers
    // the window the entry opened, matched as given (none when it did not open).
    XWindow chooseFromItemMenuEnd(const XWindow& library, int ups, const std::function<bool(const XWindow&)>& opened);
    // Moves the pointer to the screen's corner, away from where the menus open: a menu opened
    // under it takes the entry it hovers for the current one (and opens its submenu), whatever the
    // keys said.
    bool movePointerAside();
    // Opens the menu bar's menus with Alt+F and then moves that many menus along with the key given
    // (Right or Left), awaiting each menu before the next key: answers the last menu opened.
    XWindow openMenuFromFile(const QString& move, int moves);
    // Starts the program on a new, empty document of that name and opens a new item's editor with
    // a key of Item > New Item; answers the library window and the editor (none when it did not
    // open).
    QPair<XWindow, XWindow> newItemEditorOnEmptyDocument(const QString& name, const QString& newItemKey);
    // Ctrl+S in the editor, and whether its changed mark then goes.
    bool saveInEditor(const XWindow& editor);
    // A second run of this program that owns the display's clipboard and its PRIMARY selection,
    // both holding data of the kind given ("image", "urls", "html" or "text:" and the text), until
    // it is ended; for "none" it ends by itself once it owned them, which leaves them without an
    // owner, as after a fresh login. None when it did not come to own them.
    std::unique_ptr<QProcess> ownClipboard(const QString& kind);
};

void tst_ProgramWindow::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        QSKIP("Xvfb and xwininfo are needed (scripts/deps.sh installs them).");
    QVERIFY(dir.isValid());
    QVERIFY(runtime.isValid());
    const QString failure = xdisplay.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The waits end early once the program has stopped; windows left open by a failed gesture
    // are closed as a window manager's close button closes them.
    xdisplay.programRuns = [this] { return program && program->state() == QProcess::Running; };
    xdisplay.askToClose = [this](const QString& windowId) { return askToClose(windowId); };
}

void tst_ProgramWindow::cleanupTestCase()
{
    stopProgram();
    xdisplay.stop();
}

void tst_ProgramWindow::startProgram(const QStringList& arguments)
{
    stopProgram();
    program = startAnother(arguments);
    QVERIFY(program);
}

tst_ProgramWindow::XWindow tst_ProgramWindow::startMeasured(const QString& path, const QString& name,
                                                            const QProcessEnvironment& more)
{
    stopProgram();
    program = xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), {path}, QString(),
                                    [&more](QProcess& process) {
                                        QProcessEnvironment env = process.processEnvironment();
                                        env.insert(more);
                                        env.insert(QStringLiteral("ASAN_OPTIONS"),
                                                   env.value(QStringLiteral("ASAN_OPTIONS"))
                                                       + QStringLiteral(":quarantine_size_mb=0"));
                                        process.setProcessEnvironment(env);
                                    });
    if (!program)
        return {};
    return waitForWindow(
        [&name](const XWindow& w) { return w.title.startsWith(name) && w.width > 200 && w.height > 150; }, kAppears);
}

std::unique_ptr<QProcess> tst_ProgramWindow::startAnother(const QStringList& arguments)
{
    // A runtime folder of this run's own, short enough for the program's socket to fit in
    // it: later starts of the program hand their documents over through it.
    return xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), arguments);
}

void tst_ProgramWindow::stopProgram()
{
    if (program && program->state() == QProcess::Running) {
        program->terminate();
        if (!program->waitForFinished(5000)) {
            program->kill();
            program->waitForFinished(5000);
        }
    }
    program.reset();
}

tst_ProgramWindow::XWindow tst_ProgramWindow::waitForMenu(const QSet<QString>& besides)
{
    return waitForWindow(
        [&besides](const XWindow& w) { return w.title == QLatin1String("Stackhaven") && !besides.contains(w.id) && w.height > 40; },
        kPerTry);
}

tst_ProgramWindow::XWindow tst_ProgramWindow::bulkEditByItemMenu(const XWindow& window)
{
    // New Item, Edit Details, Duplicate, Delete..., then Bulk Edit...
    const QSet<QString> before = shownIds();
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("139"),
                  QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")})
        || waitForMenu(before).id.isEmpty())
        return {};
    for (int i = 0; i < 5; ++i)
        xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const XWindow bulk =
        waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Bulk Edit") && w.width > 100; }, 1500);
    if (bulk.id.isEmpty())
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    return bulk;
}

bool tst_ProgramWindow::typeZqAtTheTitlesEnd(const XWindow& editor)
{
    return gesture(
        editor.id,
        [&] { return xdotool({QStringLiteral("key"), QStringLiteral("End")}) && xdotool({QStringLiteral("type"), QStringLiteral("Zq")}); },
        [&] {
            return !waitForWindow([&editor](const XWindow& w) { return w.id == editor.id && w.title.endsWith(QLatin1Char('*')); },
                                  kPerTry)
                        .id.isEmpty();
        },
        1);
}

QImage tst_ProgramWindow::waitForPicture(const QString& windowId, const std::function<bool(const QImage&)>& ready,
                                         int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QImage shot;
    for (;;) {
        shot = grab(windowId);
        if (!shot.isNull() && ready(shot))
            return shot;
        if (timer.elapsed() >= timeoutMs || !program || program->state() != QProcess::Running)
            return shot;
        QTest::qWait(150);
    }
}

QImage tst_ProgramWindow::settledPicture(const QString& windowId)
{
    QImage last = grab(windowId);
    return waitForPicture(
        windowId,
        [&last](const QImage& shot) {
            const bool same = shot == last;
            last = shot;
            return same;
        },
        kAppears);
}

bool tst_ProgramWindow::askToClose(const QString& windowId)
{
    if (xdisplay.sendCloseRequest(windowId))
        return true;
    // Without the display's connection of this process, a second run of itself that connects to
    // the display sends it.
    QProcess closer;
    const QProcessEnvironment env = xdisplay.qtEnvironment();
    closer.setProcessEnvironment(env);
    closer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--close"), windowId});
    return closer.waitForFinished(kPerTry) && closer.exitCode() == 0;
}

QImage tst_ProgramWindow::grab(const QString& windowId)
{
    const auto kept = [](const QString& windowId, const QImage& image) {
        if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty() && !image.isNull())
            image.save(keep + QStringLiteral("/program-window-%1.png").arg(windowId));
        return image;
    };
    if (const std::optional<QImage> picture = xdisplay.picture(windowId))
        return kept(windowId, *picture);
    // This test runs on the offscreen platform; a second run of itself connects to the display.
    const QString shot = dir.filePath(QStringLiteral("shot-%1.png").arg(windowId));
    QFile::remove(shot); // a grab that fails gives no picture, not the last one
    QProcess grabber;
    const QProcessEnvironment env = xdisplay.qtEnvironment();
    grabber.setProcessEnvironment(env);
    grabber.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--grab"), windowId, shot});
    grabber.waitForFinished(kAppears);
    return kept(windowId, QImage(shot));
}

void tst_ProgramWindow::opensTheDocumentInATitledWindow()
{
    // A small library written by the document code itself.
    const QString path = dir.filePath(QStringLiteral("Heirlooms.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Kind of Blue")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    startProgram({path});
    const XWindow window = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Heirlooms")) && w.width > 200 && w.height > 150; },
        kAppears);
    QVERIFY2(!window.id.isEmpty(), "no window titled with the document's name appeared");
    QVERIFY(program->state() == QProcess::Running);

    // Something is drawn: the window is not one flat colour.
    const auto varied = [](const QImage& image) {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    };
    const QImage image = waitForPicture(window.id, varied, kAppears);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), window.width);
    QVERIFY(varied(image));
    stopProgram();
}

void tst_ProgramWindow::withoutArgumentsAWindowIsShown()
{
    startProgram({});
    // A new, untitled library: some window of the program with a real size.
    const XWindow window = waitForWindow([](const XWindow& w) { return w.width > 200 && w.height > 150 && !w.title.isEmpty(); },
                                         kAppears);
    QVERIFY2(!window.id.isEmpty(), "no window appeared");
    grab(window.id);
    stopProgram();
}

// An unknown URL command is ignored; the program must not stay behind without a window.
void tst_ProgramWindow::unknownURLCommandStillShowsAWindow()
{
    startProgram({QStringLiteral("stackhaven://command=formatdisk")});
    const XWindow window = waitForWindow([](const XWindow& w) { return w.width > 200 && w.height > 150 && !w.title.isEmpty(); },
                                         kAppears);
    QVERIFY2(!window.id.isEmpty(), "no window appeared");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

QString tst_ProgramWindow::clipboardText()
{
    QProcess reader;
    const QProcessEnvironment env = xdisplay.qtEnvironment();
    reader.setProcessEnvironment(env);
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--clipboard")});
    reader.waitForFinished(kAppears);
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A document opened, or a link followed, while the program runs goes to the running program: the
// later starts end, the document stays in its one window, and that window's one save holds what
// every start asked for.
void tst_ProgramWindow::secondStartHandsItsRequestsToTheRunningProgram()
{
    const QString path = dir.filePath(QStringLiteral("Handed.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Dune")}));
    const XWindow library = startOnDocument(path, QStringLiteral("Handed"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");

    const QStringList later[] = {
        {path},
        {QStringLiteral("stackhaven://command=additem&itemtype=book&title=Lantern")},
        {QStringLiteral("stackhaven://command=additem&itemtype=book&title=Harbour")},
    };
    for (const QStringList& arguments : later) {
        std::unique_ptr<QProcess> again = startAnother(arguments);
        QVERIFY(again);
        const auto stop = qScopeGuard([&again] {
            again->kill();
            again->waitForFinished(5000);
        });
        QVERIFY2(again->waitForFinished(kAppears), qPrintable(QStringLiteral("a start with %1 did not end").arg(arguments.join(' '))));
        QCOMPARE(again->exitStatus(), QProcess::NormalExit);
        QCOMPARE(again->exitCode(), 0);
    }
    // Each added item opens its editor in the running program.
    for (const QString& title : {QStringLiteral("Lantern"), QStringLiteral("Harbour")})
        QVERIFY2(!waitForWindow([&title](const XWindow& w) { return w.title == title && w.width > 200; }, kAppears).id.isEmpty(),
                 qPrintable(title + QStringLiteral(": no editor opened")));
    const QList<XWindow> shown = windows();
    QCOMPARE(std::count_if(shown.begin(), shown.end(),
                           [](const XWindow& w) { return w.title.startsWith(QLatin1String("Handed")); }),
             1);

    // One save in the one window writes both items.
    QStringList saved;
    const auto bothSaved = [&] {
        LibraryDocument document;
        saved.clear();
        if (document.LoadFile(FolderItem(path)))
            for (const auto& item : document.xInventoryItems())
                saved.append(item->Title);
        saved.sort();
        return saved.size() == 3;
    };
    QVERIFY2(gesture(
                 library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
                 [&] { return QTest::qWaitFor(bothSaved, kPerTry); }),
             qPrintable(saved.join(QStringLiteral(", "))));
    QCOMPARE(saved, QStringList({QStringLiteral("Dune"), QStringLiteral("Harbour"), QStringLiteral("Lantern")}));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::goneOrHungProgramLetsANewStartOpen_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("gone") << int(SIGKILL);
    QTest::newRow("hung") << int(SIGSTOP);
}

// A program that crashed leaves its socket and lock behind, and one that hangs never answers:
// neither keeps a new start from opening its document.
void tst_ProgramWindow::goneOrHungProgramLetsANewStartOpen()
{
    QFETCH(int, signal);
    const QString first = dir.filePath(QStringLiteral("Stuck.tk3"));
    const QString second = dir.filePath(QStringLiteral("Fresh.tk3"));
    QVERIFY(writeBooks(first, {QStringLiteral("Dune")}));
    QVERIFY(writeBooks(second, {QStringLiteral("Emma")}));
    QVERIFY2(!startOnDocument(first, QStringLiteral("Stuck")).id.isEmpty(), "the library window did not appear");
    const qint64 pid = program->processId();
    const auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    QCOMPARE(::kill(pid_t(pid), signal), 0);

    std::unique_ptr<QProcess> fresh = startAnother({second});
    QVERIFY(fresh);
    const auto stop = qScopeGuard([&fresh] {
        fresh->kill();
        fresh->waitForFinished(5000);
    });
    const auto isFresh = [](const XWindow& w) { return w.title.startsWith(QLatin1String("Fresh")) && w.width > 200; };
    QElapsedTimer clock;
    clock.start();
    XWindow window;
    while (window.id.isEmpty() && fresh->state() == QProcess::Running && clock.elapsed() < kAppears) {
        for (const XWindow& w : windows())
            if (isFresh(w))
                window = w;
        QTest::qWait(200);
    }
    // Where the new start ended without a window, how it ended says why.
    QVERIFY2(!window.id.isEmpty(),
             qPrintable(fresh->state() == QProcess::Running
                            ? QStringLiteral("the new start opened no window")
                            : QStringLiteral("the new start ended after %1 ms with no window: exit code %2, %3")
                                  .arg(clock.elapsed())
                                  .arg(fresh->exitCode())
                                  .arg(fresh->exitStatus() == QProcess::CrashExit ? QStringLiteral("a crash")
                                                                                  : QStringLiteral("a normal exit"))));
    QVERIFY(fresh->state() == QProcess::Running);
    stopProgram();
}

// The finditem link shows its query in the search field, as though it was typed there.
void tst_ProgramWindow::findItemLinkShowsItsQueryInTheSearchField()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Finding.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Lantern Tales")}));
    startProgram({path, QStringLiteral("stackhaven://command=finditem&query=Lantern")});
    const XWindow library = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Finding")) && w.width > 200 && w.height > 150; },
        kAppears);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // The field's text, copied from the field (placed as in typingInTheSearchFieldFiltersTheList).
    const QString fieldX = QString::number(183 + 100);
    const QString fieldY = QString::number(library.height - 24);
    const auto fieldShowsQuery = [&] {
        if (!holdFocus(library.id)
            || !xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, fieldX, fieldY,
                      QStringLiteral("click"), QStringLiteral("1")})
            || !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}))
            return false;
        return clipboardText() == QLatin1String("Lantern");
    };
    QVERIFY2(QTest::qWaitFor(fieldShowsQuery, kAppears), qPrintable(QStringLiteral("the field holds \"%1\"").arg(clipboardText())));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::doubleClickOnAnItemOpensItsEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Shelf.tk3"));
    const QStringList titles = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")};
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : titles) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->Series = QStringLiteral("Shelf Series");
            item->NumberInSeries = QStringLiteral("007");
            item->Languages = QStringLiteral("English");
            item->PurchasedFrom = QStringLiteral("Retail Store");
            item->PurchasePrice = 12.5;
            item->PurchasePriceCurrency = QStringLiteral("EUR");
            item->UPC = QStringLiteral("036000291452");
            item->EAN = QStringLiteral("400638133393");
            item->Condition = QStringLiteral("Good");
            item->AdditionalNotes = QStringLiteral("Signed copy.");
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    // Kept beside the screenshots when they are kept, to look at the same document again.
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty()) {
        QFile::remove(keep + QStringLiteral("/Shelf.tk3"));
        QFile::copy(path, keep + QStringLiteral("/Shelf.tk3"));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Shelf"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // A double-click on a row opens its editor: a window titled with one of the items' names.
    const XWindow editor = openEditorByDoubleClick(
        library, [&titles](const XWindow& w) { return titles.contains(w.title) && w.width >= 559; });
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");
    QCOMPARE(editor.width, 559);
    QVERIFY(editor.height > 508);
    QVERIFY(program->state() == QProcess::Running);
    const QImage image = grab(editor.id);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 559);
    stopProgram();
}

bool tst_ProgramWindow::writeLendingLibrary(const QString& path, const std::function<void(TK3Record&)>& fill)
{
    LibraryDocument document;
    if (!document.LoadFile(FolderItem()))
        return false;
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->Title = QStringLiteral("Dune");
    if (fill)
        fill(*item);
    item->UniqueID = document.GenerateNewUIDItem();
    document.AddItem(item);
    auto borrower = std::make_shared<TK3BorrowerAccount>();
    borrower->FirstName = QStringLiteral("Ann");
    borrower->LastName = QStringLiteral("Lee");
    borrower->UniqueID = document.GenerateNewUIDBorrowerAccount();
    document.AddBorrower(borrower);
    return document.WriteDocumentFile(FolderItem(path), {}, false);
}

tst_ProgramWindow::XWindow tst_ProgramWindow::openCheckOut(const XWindow& library)
{
    const auto isCheckOut = [](const XWindow& w) { return w.title == QLatin1String("Confirm Borrow") && w.width >= 600; };
    XWindow checkOut;
    QElapsedTimer clock;
    clock.start();
    while (checkOut.id.isEmpty() && clock.elapsed() < kAppears && program && program->state() == QProcess::Running) {
        if (!holdFocus(library.id))
            return {};
        for (int y = 40; y < library.height - 20 && checkOut.id.isEmpty(); y += 12) {
            if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                          QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                          QStringLiteral("1")})
                || !xdotool({QStringLiteral("key"), QStringLiteral("--window"), library.id, QStringLiteral("ctrl+b")}))
                return {};
            checkOut = waitForWindow(isCheckOut, 600);
        }
    }
    return checkOut;
}

bool tst_ProgramWindow::lendInCheckOut(const XWindow& checkOut)
{
    const auto stillOpen = [&] {
        for (const XWindow& w : windows())
            if (w.id == checkOut.id)
                return true;
        return false;
    };
    // The first row of the borrower list lies under the menu bar, the search band and the
    // "Select a Borrower" label; the Borrow button at the lower right corner.
    for (int y = 65 + 18; y <= 65 + 40 && stillOpen(); y += 6) {
        // Clicks that come after the loan closed the window go nowhere: not a failure.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), checkOut.id, QStringLiteral("100"),
                 QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), checkOut.id, QString::number(checkOut.width - 60),
                 QString::number(checkOut.height - 30), QStringLiteral("click"), QStringLiteral("1")});
        // The window closes once the loan is made; a click beside the row leaves it open.
        if (QTest::qWaitFor([&] { return !stillOpen(); }, 1500))
            return true;
    }
    return QTest::qWaitFor([&] { return !stillOpen(); }, kAppears);
}

std::unique_ptr<LibraryDocument> tst_ProgramWindow::savedWithOneLoan(const XWindow& library, const QString& path)
{
    // Without a window manager the focus does not go back to the library window by itself.
    std::unique_ptr<LibraryDocument> saved;
    const auto lentInFile = [&] {
        saved = std::make_unique<LibraryDocument>();
        return saved->LoadFile(FolderItem(path)) && saved->xBorrowRecords().size() == 1;
    };
    const bool lent = gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor(lentInFile, kPerTry); });
    return lent ? std::move(saved) : nullptr;
}

void tst_ProgramWindow::markAsBorrowedLendsTheSelectedItem()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Lending.tk3"));
    QVERIFY(writeLendingLibrary(path));
    const XWindow library = startOnDocument(path, QStringLiteral("Lending"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    const XWindow checkOut = openCheckOut(library);
    QVERIFY2(!checkOut.id.isEmpty(), "Mark as Borrowed... opened no check-out window");
    const QImage shot = grab(checkOut.id);
    QVERIFY(!shot.isNull());

    QVERIFY2(lendInCheckOut(checkOut), "the check-out window did not lend and close");
    // The loan is in the document once the library saves it (File > Save).
    const std::unique_ptr<LibraryDocument> saved = savedWithOneLoan(library, path);
    QVERIFY(saved);
    const auto& loan = saved->xBorrowRecords().first();
    QVERIFY(!loan->DateReturned.isValid());
    QCOMPARE(loan->ParentItemUID, saved->xInventoryItems().first()->UniqueID);
    QCOMPARE(loan->ParentBorrowerUID, saved->xBorrowers().first()->UniqueID);
    stopProgram();
}

// A document whose rows another program left otherwise than the program writes them (field rows
// without their type codes, an item under a kind code that is none of the seven, a table rebuilt
// without rowids with a comment after it): its one item is selected in the list, Item > Duplicate
// (Ctrl+D), File > Save (Ctrl+S): the saved document holds the item with every value it was
// written with, and its copy with them too, and its borrower with the icon's bytes.
void tst_ProgramWindow::rowsAnotherProgramLeftKeepTheirValuesThroughASave_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kind"); // the item's code, as saved
    QTest::newRow("field rows without type codes") << "UPDATE ItemFields SET Type = NULL" << "0";
    QTest::newRow("kind code 99") << "UPDATE EntireInventory SET RecordType = 99" << "99";
    // Rebuilt without rowids, with a comment that SQLite keeps after the definition.
    QTest::newRow("BorrowerAccounts rebuilt, a comment after") << "BorrowerAccounts /* made by (another program) */"
                                                               << "0";
    QTest::newRow("ItemFields rebuilt, a comment after") << "ItemFields -- a comment (v2) after it" << "0";
}

void tst_ProgramWindow::rowsAnotherProgramLeftKeepTheirValuesThroughASave()
{
    QFETCH(QString, change);
    QFETCH(QString, kind);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Typeless.tk3"));
    QString id;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        const auto island = TestSupport::addIsland(document);
        island->EditMovie().z_MovieDirector = CompactText(QStringLiteral("Ana Lund"));
        id = island->UniqueID;
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->FirstName = QStringLiteral("Ann");
        borrower->UniqueID = document.GenerateNewUIDBorrowerAccount();
        borrower->SetUserIcon(PictureFixtures::banded(24, 24));
        document.AddBorrower(borrower);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const auto rowsOf = [&path](const QString& owner) { return TestSupport::fieldRowsOf(path, owner); };
    const QStringList written = rowsOf(id);
    QCOMPARE(written.size(), 7);
    const auto borrowersInFile = [&path] {
        Database db;
        return db.open(path, Database::OpenMode::ReadOnly)
                   ? db.selectValue(QStringLiteral("SELECT group_concat(FirstName || ':' || hex(UserIcon)) FROM BorrowerAccounts"))
                         .toString()
                   : QString();
    };
    const QString borrowers = borrowersInFile();
    QVERIFY(borrowers.startsWith(QStringLiteral("Ann:89504E47")));
    if (change.startsWith(QLatin1String("UPDATE"))) {
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
        QVERIFY(db.execute(change));
    } else {
        const QString table = change.section(QLatin1Char(' '), 0, 0);
        const QString script =
            TestSupport::rebuiltTable(path, table, QStringLiteral(" WITHOUT ROWID ") + change.section(QLatin1Char(' '), 1));
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
        QVERIFY2(db.executeScript(script), qPrintable(db.errorMessage()));
    }
    const auto itemsInFile = [&path] {
        Database db;
        return db.open(path, Database::OpenMode::ReadOnly)
                   ? db.selectValue(QStringLiteral("SELECT count(*) FROM EntireInventory")).toInt()
                   : 0;
    };

    const XWindow library = startOnDocument(path, QStringLiteral("Typeless"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    // Clicks down the list, under its header row, until one selects the item and Ctrl+D copies it
    // and Ctrl+S saves the copy (File > Save is offered only once something changed).
    QVERIFY(holdFocus(library.id));
    for (int y = 85; y < library.height - 20 && itemsInFile() < 2; y += 12) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--window"), library.id, QStringLiteral("ctrl+d")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--window"), library.id, QStringLiteral("ctrl+s")}));
        if (QTest::qWaitFor([&] { return itemsInFile() >= 2; }, 600))
            break;
    }
    QVERIFY2(QTest::qWaitFor([&] { return itemsInFile() >= 2; }, kPerTry), "no click, Ctrl+D and Ctrl+S saved a copy");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();

    Database db;
    QVERIFY(db.open(path, Database::OpenMode::ReadOnly));
    QCOMPARE(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(rowsOf(id), written);
    QCOMPARE(borrowersInFile(), borrowers);
    QCOMPARE(db.selectValue(QStringLiteral("SELECT group_concat(DISTINCT RecordType) FROM EntireInventory")).toString(), kind);
    // Every copy (a click on the copy and a key taken twice make two) has the values too.
    QStringList copies;
    for (RowSet rs = db.select(QStringLiteral("SELECT UniqueID FROM EntireInventory WHERE UniqueID <> ?"), {id}); !rs.atEnd();
         rs.next())
        copies << rs.text(0);
    QVERIFY(!copies.isEmpty());
    for (const QString& copy : std::as_const(copies)) {
        QVERIFY(db.selectValue(QStringLiteral("SELECT group_concat(Name || '=' || Value, ', ') FROM (SELECT Name, Value FROM "
                                              "ItemFields WHERE ParentRecordUID = ? AND Name IN ('Title', 'Genre', 'ListPrice', "
                                              "'Quantity') ORDER BY Name)"),
                               {copy})
                    .toString()
                    .startsWith(QStringLiteral("Genre=Drama, ListPrice=12.5, Quantity=3, Title=Island of the River copy")));
        QCOMPARE(db.selectValue(QStringLiteral("SELECT Value FROM ItemFields WHERE ParentRecordUID = ? AND "
                                               "Name = 'z_MovieDirector'"),
                                {copy})
                     .toString(),
                 QStringLiteral("Ana Lund"));
        QCOMPARE(db.selectValue(QStringLiteral("SELECT ValuePicture FROM ItemFields WHERE ParentRecordUID = ? AND "
                                               "Name = 'ProductImage'"),
                                {copy})
                     .toByteArray()
                     .toHex()
                     .toUpper(),
                 written.filter(QStringLiteral("ProductImage|")).value(0).section(QLatin1Char('|'), 4).toLatin1());
    }
}

// In the check-out window's due date, "0" then "1" in the month and "0" then "5" in the day give
// 5 January: the 0 that stands as 1 pairs with the next digit.
void tst_ProgramWindow::dueDateTakesAZeroAndADigitAsTyped()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("DueDate.tk3"));
    QVERIFY(writeLendingLibrary(path));
    const XWindow library = startOnDocument(path, QStringLiteral("DueDate"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    const XWindow checkOut = openCheckOut(library);
    QVERIFY2(!checkOut.id.isEmpty(), "Mark as Borrowed... opened no check-out window");

    // The due date field lies 308 of the window's 350 points down, anchored to the bottom; a click
    // left of its right-aligned text puts the caret in its first segment.
    QVERIFY(holdFocus(checkOut.id));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), checkOut.id, QStringLiteral("290"),
                     QString::number(checkOut.height - 31), QStringLiteral("click"), QStringLiteral("1")}));
    // The program lays the date out by the locale it was started in, which is this test's.
    const QString ordering = DateFieldQOZ::DateFormatFromLocale(QLocale::system()).ordering;
    const QStringList order = ordering == QLatin1String("1")   ? QStringList{"day", "month", "year"}
                              : ordering == QLatin1String("2") ? QStringList{"year", "month", "day"}
                                                               : QStringList{"month", "day", "year"};
    qsizetype at = 0;
    for (const auto& [segment, digit] : {std::pair{QStringLiteral("month"), "1"}, std::pair{QStringLiteral("day"), "5"}}) {
        const qsizetype target = order.indexOf(segment);
        for (; at < target; ++at)
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
        for (; at > target; --at)
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Left")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("0") + QLatin1String(digit)}));
    }

    QVERIFY2(lendInCheckOut(checkOut), "the check-out window did not lend and close");
    const std::unique_ptr<LibraryDocument> saved = savedWithOneLoan(library, path);
    QVERIFY(saved);
    const QDate due = saved->xBorrowRecords().first()->DateDue.date();
    QCOMPARE(due.month(), 1);
    QCOMPARE(due.day(), 5);
    stopProgram();
}

void tst_ProgramWindow::newBorrowerOpensTheBorrowerEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Borrowers.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Borrowers"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // Borrow > New Borrower... (Ctrl+Shift+N).
    XWindow editor;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+n")}); },
        [&] {
            editor = waitForWindow(
                [](const XWindow& w) { return w.title == QLatin1String("unnamed borrower's Info") && w.width >= 608; }, kPerTry);
            return !editor.id.isEmpty();
        });
    QVERIFY2(!editor.id.isEmpty(), "New Borrower... opened no borrower editor");
    QVERIFY(!grab(editor.id).isNull());
    // The History button of the toolbar, right of the Details button.
    const auto onHistory = [](const XWindow& w) { return w.title == QLatin1String("unnamed borrower's History"); };
    XWindow history;
    for (int x = 50; x < 160 && history.id.isEmpty(); x += 10) {
        for (int y = 25; y <= 45 && history.id.isEmpty(); y += 10) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QString::number(x),
                             QString::number(y), QStringLiteral("click"), QStringLiteral("1")}));
            history = waitForWindow(onHistory, 300);
        }
    }
    QVERIFY2(!history.id.isEmpty(), "the History page did not show");
    QVERIFY(!grab(history.id).isNull());
    stopProgram();
}

void tst_ProgramWindow::ctrlSSavesTheBorrowerEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Lenders.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Lenders"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // Borrow > New Borrower... (Ctrl+Shift+N).
    const auto isEditor = [](const XWindow& w) { return w.title.contains(QLatin1String("'s Info")) && w.width >= 608; };
    XWindow editor;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+n")}); },
        [&] {
            editor = waitForWindow(isEditor, kPerTry);
            return !editor.id.isEmpty();
        });
    QVERIFY2(!editor.id.isEmpty(), "New Borrower... opened no borrower editor");
    const auto titleOf = [this](const QString& id) {
        for (const XWindow& w : windows())
            if (w.id == id)
                return w.title;
        return QString();
    };
    QVERIFY(!titleOf(editor.id).endsWith(QLatin1Char('*')));

    // Click into the text fields of the Details page (right of the picture well, below the
    // toolbar) and type until the editor shows itself changed.
    for (int y = 60; y < 200 && !titleOf(editor.id).endsWith(QLatin1Char('*')); y += 8) {
        QVERIFY(holdFocus(editor.id));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QStringLiteral("260"),
                         QString::number(y), QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("Zed")}));
        waitForWindow([&editor](const XWindow& w) { return w.id == editor.id && w.title.endsWith(QLatin1Char('*')); },
                      1500);
    }
    QVERIFY2(QTest::qWaitFor([&] { return titleOf(editor.id).endsWith(QLatin1Char('*')); }, kAppears),
             "typing in the borrower editor left it unchanged");

    // Ctrl+S saves: the change mark goes and the editor stays open.
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the borrower editor marked changed");

    // The borrower is the library's now: the library's own save writes it into the document.
    const auto borrowerInFile = [&] {
        LibraryDocument document;
        return document.LoadFile(FolderItem(path)) && document.xBorrowers().size() == 1;
    };
    QVERIFY(gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor(borrowerInFile, kPerTry); }));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::preferencesShortcutOpensThePreferencesWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Settings.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Settings"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // Edit > Preferences... is Ctrl+, : the window opens on the General pane, 481 wide.
    const auto isPreferences = [](const XWindow& w) { return w.title == QLatin1String("General") && w.width == 481; };
    XWindow preferences;
    gesture(
        library.id,
        [&] {
            // The pointer goes over the header bar over the items, where a click does nothing else.
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                            QString::number(library.width / 2), QStringLiteral("30"), QStringLiteral("click"),
                            QStringLiteral("1")})
                   && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        },
        [&] {
            preferences = waitForWindow(isPreferences, kPerTry);
            return !preferences.id.isEmpty();
        });
    if (preferences.id.isEmpty())
        for (const XWindow& w : windows())
            qInfo() << w.title << w.width << w.height;
    QVERIFY2(!preferences.id.isEmpty(), "Ctrl+, opened no preferences window");
    const QImage image = grab(preferences.id);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 481);
    // The toolbar's Dov Arevoz button (fourth of six, centred) switches the pane; the title follows
    // and the window grows to the pane's height.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), preferences.id, QStringLiteral("303"),
                     QStringLiteral("28"), QStringLiteral("click"), QStringLiteral("1")}));
    const XWindow lookup = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Dov Arevoz") && w.width == 481; }, kAppears);
    QVERIFY2(!lookup.id.isEmpty(), "the Dov Arevoz button did not switch the pane");
    QTRY_VERIFY_WITH_TIMEOUT(waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Dov Arevoz") && w.height > 700; },
                                           200).width == 481,
                             kAppears);
    grab(lookup.id);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Item > Search Web for Item... (Ctrl+Shift+F) in the library window opens the online lookup
// window, once however often it is asked for. Pointed at a service on this machine through its
// settings, its lookup starts when Return is pressed in its search field and goes to that
// service. The program checks the server's certificate against the system's authorities only, so
// the test's server (under the test's own authority) is refused before any request: the lookup
// ends without results and the program goes on. (The lookup tests fill the list from such a
// server in-process.)
void tst_ProgramWindow::searchWebForItemOpensTheLookupWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend available");
    ServiceTest::Server server;
    QVERIFY(server.start());
    // The program's settings: only Best Buy, at the test's server; the steps after this one find
    // the settings as they were.
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    {
        SettingsStore store(home + QStringLiteral("/config/Stackhaven/settings.xml"));
        const QString path = CorePreferences::ApplicationKeyPath();
        QVERIFY(store.writeValue(path, QStringLiteral("WebFinderBestBuyAddress"), {SettingsValue::Text, server.base()}));
        for (const char* off : {"WebFinderGoogleBooks", "WebFinderWalmart", "WebFinderOMDB", "WebFinderUPCDatabase", "AutoDLImages"})
            QVERIFY(store.writeValue(path, QString::fromLatin1(off), {SettingsValue::Boolean, false}));
        QVERIFY(store.writeValue(path, QStringLiteral("WebFinderBestBuy"), {SettingsValue::Boolean, true}));
        QVERIFY(store.flush());
    }
    const QString document = dir.filePath(QStringLiteral("Searches.tk3"));
    {
        LibraryDocument library;
        QVERIFY(library.LoadFile(FolderItem()));
        QVERIFY(library.WriteDocumentFile(FolderItem(document), {}, false));
    }
    startProgram({document});
    const XWindow library = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Searches")) && w.width > 200 && w.height > 150; },
        kAppears);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto isLookup = [](const XWindow& w) { return w.title == QLatin1String("Dov Arevoz") && w.width >= 600; };
    XWindow lookup;
    gesture(
        library.id,
        [this] { return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+shift+f")}); },
        [&] {
            lookup = waitForWindow(isLookup, kPerTry);
            return !lookup.id.isEmpty();
        });
    QVERIFY2(!lookup.id.isEmpty(), "Search Web for Item... opened no lookup window");
    QCOMPARE(lookup.width, 800);
    QVERIFY(lookup.height >= 500);
    const QImage opened = grab(lookup.id);
    QVERIFY(!opened.isNull());
    QCOMPARE(opened.width(), 800);

    // Type into the search field at the right end of the band at the bottom (over what a try
    // before left there), then Return.
    QVERIFY(gesture(
        lookup.id,
        [&] {
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), lookup.id,
                            QString::number(lookup.width - 80), QString::number(lookup.height - 24), QStringLiteral("click"),
                            QStringLiteral("1")})
                   && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                   && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("heat")})
                   && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        },
        [&] { return QTest::qWaitFor([&] { return server.connections > 0; }, kPerTry); }));
    QTest::qWait(1500);
    QVERIFY(server.requests.isEmpty()); // nothing is sent to a server the program does not trust
    QVERIFY(program->state() == QProcess::Running);
    QVERIFY(!grab(lookup.id).isNull());

    // Asked again from the library window: still one lookup window.
    QVERIFY(holdFocus(library.id));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+shift+f")}));
    QTest::qWait(1000);
    int count = 0;
    for (const XWindow& w : windows())
        count += isLookup(w) ? 1 : 0;
    QCOMPARE(count, 1);
    stopProgram();
}

void tst_ProgramWindow::summaryInTheSidebarShowsTheSummary()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Totals.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        int n = 0;
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Kind of Blue")}) {
            auto item = std::make_shared<TK3Record>(n == 2 ? TK3Record::KindMusic : TK3Record::KindBook);
            item->Title = title;
            item->ListPrice = 10.0 + n++;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Totals"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const QImage before = grab(library.id);
    // "Summary" is the third row of the sidebar's LIBRARY section.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("70"),
                     QStringLiteral("102"), QStringLiteral("click"), QStringLiteral("1")}));
    // The summary page opens with its dark "Library Summary" bar across the top of the content.
    const QImage after = waitForPicture(
        library.id, [](const QImage& shot) { return qGray(shot.pixel(shot.width() / 2, 40)) < 90; }, kAppears);
    QVERIFY(!before.isNull() && !after.isNull());
    QVERIFY2(qGray(after.pixel(after.width() / 2, 40)) < 90, "no summary header after clicking Summary");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::ctrlSSavesANewItemInItsEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Empty.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Empty"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // Item > New Item > Book: an editor for a new item, which counts as changed ("*" in its title).
    XWindow editor;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+1")}); },
        [&] {
            editor = waitForWindow(
                [&library](const XWindow& w) { return w.id != library.id && w.width == 559 && w.title.endsWith(QLatin1Char('*')); },
                kPerTry);
            return !editor.id.isEmpty();
        });
    QVERIFY2(!editor.id.isEmpty(), "no changed item editor opened for a new book");
    // Ctrl+S in the editor saves: the change mark goes, the editor stays open.
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    QVERIFY(program->state() == QProcess::Running);
    QVERIFY(!grab(editor.id).isNull());
    stopProgram();
}

// The search field lies in the tool-band row along the bottom of the library view, at its left end;
// a title word typed there leaves only that item in the list, so the first row's editor is its own.
void tst_ProgramWindow::typingInTheSearchFieldFiltersTheList()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Search.tk3"));
    // Sorted by title the list starts with "Dune"; only "Middlemarch" holds the word typed.
    const QStringList titles = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")};
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : titles) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Search"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // The field: the library view starts right of the sidebar (164 + 18 + 1 points) and its search
    // band is 187 wide and 49 high along the bottom, the field in the band's right part.
    const int fieldX = 183 + 100;
    const int fieldY = library.height - 24;
    // The rows of the list, under its header row and above the tool bands.
    const QRect rows(183, 80, library.width - 183, library.height - 80 - 60);
    const QImage unfiltered = grab(library.id).copy(rows);
    // The live search runs a second after the last key and leaves fewer rows. A try again types
    // over what the try before left in the field.
    const auto filteredRows = [&](const QImage& shot) { return shot.copy(rows) != unfiltered; };
    QVERIFY2(gesture(
                 library.id,
                 [&] {
                     return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                                     QString::number(fieldX), QString::number(fieldY), QStringLiteral("click"),
                                     QStringLiteral("1")})
                            && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                            && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                                        QStringLiteral("march")});
                 },
                 [&] { return filteredRows(waitForPicture(library.id, filteredRows, kPerTry)); }),
             "the search left the list as it was");

    // The first row now is "Middlemarch": double-click down the list until an editor opens.
    const auto isEditor = [&titles](const XWindow& w) { return titles.contains(w.title) && w.width >= 559; };
    XWindow editor;
    for (int y = 40; y < library.height - 60 && editor.id.isEmpty(); y += 12) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QStringLiteral("1")}));
        editor = waitForWindow(isEditor, 600);
    }
    if (editor.id.isEmpty())
        editor = waitForWindow(isEditor, kAppears);
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the filtered list");
    QCOMPARE(editor.title, QStringLiteral("Middlemarch"));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Under X11 Ctrl+D deletes the character after the cursor and Ctrl+Backspace the word before it,
// also in the search field, though Item > Duplicate and Item > Delete... have them as shortcuts:
// there they edit the text (and do nothing with nothing to delete), adding no item and asking no
// question about the item selected in the list. With the list focused they still duplicate the
// selected item and ask before moving it to the Trash.
void tst_ProgramWindow::editingKeysInTheSearchFieldEditItsText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Keys.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")}));
    const XWindow library = startOnDocument(path, QStringLiteral("Keys"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    const auto click = [&](int x, int y) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto isQuestion = [](const XWindow& w) { return w.title == QLatin1String("Delete Record") && w.width > 100; };
    const auto questionShown = [&] {
        const QList<XWindow> shown = windows();
        return std::any_of(shown.cbegin(), shown.cend(), isQuestion);
    };

    // Click down the list until Ctrl+Backspace there asks about the row clicked: the list has the
    // focus and that row is selected.
    XWindow question;
    int rowY = 60;
    for (; rowY < library.height / 2 && question.id.isEmpty(); rowY += 10) {
        QVERIFY(click(library.width * 2 / 3, rowY));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+BackSpace")}));
        question = waitForWindow(isQuestion, 600);
    }
    QVERIFY2(!question.id.isEmpty(), "Ctrl+Backspace in the list asked nothing");
    rowY -= 10;
    QVERIFY2(gesture(
                 question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); },
                 [&] { return QTest::qWaitFor([&] { return !isShown(question.id); }, kPerTry); }),
             "Escape left the question open");

    // In the search field (as in the search test), with the row still selected: the keys edit what
    // was typed, which Ctrl+A and Ctrl+C then put on the clipboard.
    const int fieldX = 183 + 100;
    const int fieldY = library.height - 24;
    struct Edit {
        QString typed;
        QStringList keys;
        QString left;
    };
    const QList<Edit> edits = {
        {QStringLiteral("abc"), {QStringLiteral("Home"), QStringLiteral("ctrl+d")}, QStringLiteral("bc")},
        {QStringLiteral("abc"), {QStringLiteral("ctrl+d")}, QStringLiteral("abc")},
        {QStringLiteral("abc def"), {QStringLiteral("ctrl+BackSpace")}, QStringLiteral("abc ")},
    };
    for (const Edit& edit : edits) {
        QVERIFY2(gesture(
                     library.id,
                     [&] {
                         return click(fieldX, fieldY) && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                                && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                                            edit.typed})
                                && xdotool(QStringList{QStringLiteral("key")} + edit.keys)
                                && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
                     },
                     [&] {
                         return QTest::qWaitFor([&] { return clipboardText() == edit.left; }, kPerTry)
                                && !questionShown();
                     }),
                 qPrintable(QStringLiteral("%1 then %2 did not leave \"%3\" in the search field")
                                .arg(edit.typed, edit.keys.join(QLatin1Char(' ')), edit.left)));
    }

    // The field emptied and its search begun at once (Return), Ctrl+D in the list duplicates the
    // row clicked; the saved document holds that one copy and nothing the field's keys added.
    const auto savedItems = [&path] {
        LibraryDocument saved;
        return saved.LoadFile(FolderItem(path)) ? saved.xInventoryItems().size() : qsizetype(-1);
    };
    QVERIFY2(gesture(
                 library.id,
                 [&] {
                     return click(fieldX, fieldY)
                            && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace"),
                                        QStringLiteral("Return")})
                            && click(library.width * 2 / 3, rowY)
                            && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+d"), QStringLiteral("ctrl+s")});
                 },
                 [&] { return QTest::qWaitFor([&] { return savedItems() > 3; }, kPerTry); }),
             "Ctrl+D in the list saved no copy");
    QCOMPARE(savedItems(), qsizetype(4));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// With a row selected, the Delete band in the tool-band row asks its question in "Delete Record"
// (Escape cancels it), and Item > Bulk Edit... opens "Bulk Edit".
void tst_ProgramWindow::deleteBandAndBulkEditOpenTheirWindows()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Dialogs.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Dialogs"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // Click down the list until a row is selected: the Delete band then asks its question.
    const auto titled = [](const QString& title) {
        return [title](const XWindow& w) { return w.title == title && w.width > 100; };
    };
    XWindow question;
    for (int y = 60; y < library.height / 2 && question.id.isEmpty(); y += 10) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("1")}));
        QTest::qWait(150);
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width - 50), QString::number(library.height - 24),
                         QStringLiteral("click"), QStringLiteral("1")}));
        question = waitForWindow(titled(QStringLiteral("Delete Record")), 600);
    }
    QVERIFY2(!question.id.isEmpty(), "the Delete band opened no question");
    QCOMPARE(question.width, 475);
    QVERIFY(!grab(question.id).isNull());
    QVERIFY2(gesture(
                 question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); },
                 [&] { return QTest::qWaitFor([&] { return !isShown(question.id); }, kPerTry); }),
             "Escape left the question open");

    // Item > Bulk Edit...: New Item, Edit Details, Duplicate, Delete..., then Bulk Edit...
    XWindow bulk;
    gesture(
        library.id,
        [&] {
            const QSet<QString> before = shownIds();
            if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("139"),
                          QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")})
                || waitForMenu(before).id.isEmpty())
                return false;
            for (int i = 0; i < 5; ++i)
                if (!xdotool({QStringLiteral("key"), QStringLiteral("Down")}))
                    return false;
            return xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        },
        [&] {
            bulk = waitForWindow(titled(QStringLiteral("Bulk Edit")), kPerTry);
            return !bulk.id.isEmpty();
        });
    QVERIFY2(!bulk.id.isEmpty(), "Item > Bulk Edit... opened no dialog");
    QVERIFY(bulk.width >= 500);
    QVERIFY(!grab(bulk.id).isNull());
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Ctrl+2 and Ctrl+3 (View > as Gallery, as Cover Flow) show the items as covers: on shelves, then
// as a strip on black, each with the items' own pictures once they are loaded. A stored cover cut
// inside its first scan header shows its kind's box within bounded memory (the program's peak
// under 300 MB), and File > Save keeps its bytes as they are.
void tst_ProgramWindow::galleryAndCoverFlowShowTheCovers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Covers.tk3"));
    QByteArray cutCover;
    QString cutID;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        const QList<QColor> colours = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 80, 200), QColor(230, 200, 40),
                                       QColor(160, 60, 180), QColor(240, 130, 30)};
        for (int i = 0; i < colours.size(); ++i) {
            auto item = std::make_shared<TK3Record>(i % 2 ? TK3Record::KindMovie : TK3Record::KindBook);
            item->Title = QStringLiteral("Cover %1").arg(i + 1);
            QImage cover(120, 160, QImage::Format_RGB32);
            cover.fill(colours.at(i));
            item->AssignNewImage(cover);
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        // Another program stored a JPEG cut inside its first scan header: 16 x 16 in three scans of
        // one component each, its frame saying 12000 x 12000, which a decode of it would set aside
        // 0.8 GB for. It holds no picture, so it shows its kind's box, and it is kept as it is.
        auto cut = std::make_shared<TK3Record>(TK3Record::KindBook);
        cut->Title = QStringLiteral("Cover cut");
        QImage grey(16, 16, QImage::Format_Grayscale8);
        grey.fill(200);
        cutCover = PictureFixtures::cutInsideFirstScanHeader(
            PictureFixtures::declaring(PictureFixtures::threeComponents(PictureFixtures::encode(grey, "jpeg")), 12000, 12000));
        QVERIFY(!cutCover.isEmpty());
        cut->ProductImage = EncodedPicture::fromEncoded(cutCover);
        cut->UniqueID = document.GenerateNewUIDItem();
        cutID = cut->UniqueID;
        document.AddItem(cut);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    QCOMPARE(storedItemPicture(path, cutID), cutCover);
    const XWindow library = startOnDocument(path, QStringLiteral("Covers"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // What the covers cost is judged as the rise from the open on, so that a build whose baseline
    // is larger (the sanitizers') is judged the same.
    const qint64 peakAtTheOpen = peakResidentOf(program->processId());
    QVERIFY(peakAtTheOpen > 0);
    const auto riseOfThePeak = [&] { return peakResidentOf(program->processId()) - peakAtTheOpen; };

    // How many pixels of the window are close to a colour.
    const auto count = [](const QImage& image, const QColor& colour) {
        qint64 n = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12
                    && qAbs(c.blue() - colour.blue()) < 12)
                    ++n;
            }
        return n;
    };
    // The shelves' wall fills the gallery, and the loaded covers show their colours.
    QImage gallery;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+2")}); },
        [&] {
            gallery = waitForPicture(
                library.id,
                [&](const QImage& shot) {
                    return count(shot, QColor(40, 35, 31)) > 2000 && count(shot, QColor(200, 40, 40)) > 50
                           && count(shot, QColor(40, 80, 200)) > 50;
                },
                kPerTry);
            return count(gallery, QColor(40, 35, 31)) > 2000;
        });
    gallery = waitForPicture(
        library.id,
        [&](const QImage& shot) {
            return count(shot, QColor(40, 35, 31)) > 2000 && count(shot, QColor(200, 40, 40)) > 50
                   && count(shot, QColor(40, 80, 200)) > 50;
        },
        kAppears);
    QVERIFY2(count(gallery, QColor(40, 35, 31)) > 2000, "no gallery shelves shown");
    QVERIFY2(count(gallery, QColor(200, 40, 40)) > 50 && count(gallery, QColor(40, 80, 200)) > 50,
             "the gallery shows no loaded covers");
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty())
        gallery.save(keep + QStringLiteral("/program-window-gallery.png"));
    // The cut cover's decode set nothing aside, and drew no flat grey picture of its frame.
    qint64 rise = riseOfThePeak();
    QVERIFY2(rise < (qint64(256) << 20), qPrintable(QStringLiteral("peak memory rose by %1 MB").arg(rise >> 20)));
    // The blocks of 12 x 12 pixels all of the grey a frame of zeroed coefficients decodes to.
    int flat = 0;
    const auto greyAt = [&gallery](int x, int y) {
        const QColor c = gallery.pixelColor(x, y);
        return qAbs(c.red() - 128) < 4 && qAbs(c.green() - 128) < 4 && qAbs(c.blue() - 128) < 4;
    };
    for (int y = 0; y + 12 < gallery.height(); y += 6)
        for (int x = 0; x + 12 < gallery.width(); x += 6) {
            bool all = true;
            for (int dy = 0; dy <= 12 && all; dy += 3)
                for (int dx = 0; dx <= 12 && all; dx += 3)
                    all = greyAt(x + dx, y + dy);
            flat += all;
        }
    QVERIFY2(flat == 0, qPrintable(QStringLiteral("the shelves show %1 blocks of flat grey").arg(flat)));

    QImage flow;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+3")}); },
        [&] {
            flow = waitForPicture(
                library.id,
                [&](const QImage& shot) { return count(shot, QColor(0, 0, 0)) > 5000 && count(shot, QColor(200, 40, 40)) > 50; },
                kPerTry);
            return count(flow, QColor(0, 0, 0)) > 5000;
        });
    flow = waitForPicture(
        library.id,
        [&](const QImage& shot) { return count(shot, QColor(0, 0, 0)) > 5000 && count(shot, QColor(200, 40, 40)) > 50; },
        kAppears);
    QVERIFY2(count(flow, QColor(0, 0, 0)) > 5000, "no cover flow shown");
    QVERIFY2(count(flow, QColor(200, 40, 40)) > 50, "the cover flow shows no loaded cover");
    rise = riseOfThePeak();
    QVERIFY2(rise < (qint64(256) << 20), qPrintable(QStringLiteral("peak memory rose by %1 MB").arg(rise >> 20)));
    // File > Save, and the cut cover's bytes read back unchanged (shown as no picture, they are
    // never a change of the item's).
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
    QCOMPARE(storedItemPicture(path, cutID), cutCover);
}

void tst_ProgramWindow::bookAndMusicEditorsShowTheirPanes()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Panes.tk3"));
    const QString book = QStringLiteral("Pane Book");
    const QString music = QStringLiteral("Pane Album");
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto first = std::make_shared<TK3Record>(TK3Record::KindBook);
        first->Title = book;
        first->EditBook().z_BookAuthor = QStringLiteral("Ann Author");
        first->EditBook().z_BookPages = 350;
        first->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(first);
        auto second = std::make_shared<TK3Record>(TK3Record::KindMusic);
        second->Title = music;
        second->EditMusic().z_MusicArtist = QStringLiteral("The Band");
        second->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(second);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Panes"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // Double-click down the item list until an editor opens on each item. An editor that opened is
    // checked and then taken off the screen, so it cannot catch the next clicks.
    QStringList seen;
    for (int y = 40; y < library.height - 20 && seen.size() < 2; y += 10) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(y), QStringLiteral("click"),
                         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"),
                         QStringLiteral("1")}));
        const XWindow editor = waitForWindow(
            [&](const XWindow& w) {
                return (w.title == book || w.title == music) && !seen.contains(w.title) && w.width >= 559;
            },
            seen.isEmpty() ? 1500 : 800);
        if (editor.id.isEmpty())
            continue;
        // The Basics pane fills the page: the lower block of its fields (genre or artist, dates,
        // pages or duration) draws many colours where an empty page would draw one.
        const auto colours = [](const QImage& image) {
            const int top = image.height() - 508;
            QSet<QRgb> found;
            for (int y2 = top + 280; y2 < top + 430; ++y2) {
                for (int x = 20; x < 540; x += 2)
                    found.insert(image.pixel(x, y2));
            }
            return found.size();
        };
        const QImage image = waitForPicture(editor.id, [&](const QImage& shot) { return colours(shot) > 12; }, kAppears);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 559);
        if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty())
            image.save(keep + QStringLiteral("/editor-") + editor.title.section(QLatin1Char(' '), 1) + QStringLiteral(".png"));
        QVERIFY2(colours(image) > 12, qPrintable(QStringLiteral("%1: %2 colours").arg(editor.title).arg(colours(image))));
        seen.append(editor.title);
        QVERIFY(xdotool({QStringLiteral("windowunmap"), editor.id}));
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(editor.id), kAppears);
    }
    seen.sort();
    QCOMPARE(seen, (QStringList{music, book}));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::sidebarMenuOpensTheSmartCollectionEditor()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Cellar.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& title : {QStringLiteral("Solaris"), QStringLiteral("Stalker"), QStringLiteral("Mirror")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Starts with S"));
        smart->UniqueID = document.GenerateNewUIDCollection();
        smart->SmartCollection = true;
        smart->Conditions = {TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::StartsWith,
                                                    QStringLiteral("S"))};
        document.AddCollection(smart);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const XWindow library = startOnDocument(path, QStringLiteral("Cellar"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    grab(library.id);

    // A right-click in the sidebar opens its actions menu; its second entry is "New Smart
    // Collection".
    const auto isEditor = [](const XWindow& w) { return w.title == QLatin1String("Smart Collection Settings"); };
    XWindow editor;
    gesture(
        library.id,
        [&] {
            const QSet<QString> before = shownIds();
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("60"),
                            QString::number(library.height - 80), QStringLiteral("click"), QStringLiteral("3")})
                   && !waitForMenu(before).id.isEmpty()
                   && xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        },
        [&] {
            editor = waitForWindow(isEditor, kPerTry);
            return !editor.id.isEmpty();
        });
    QVERIFY2(!editor.id.isEmpty(), "the smart-collection editor did not open from the sidebar's menu");
    QVERIFY(editor.width >= 550);
    QVERIFY(editor.height >= 350);
    QVERIFY(program->state() == QProcess::Running);
    const QImage image = grab(editor.id);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() >= 550);
    stopProgram();
}





tst_ProgramWindow::XWindow tst_ProgramWindow::startOnDocument(const QString& path, const QString& title)
{
    startProgram({path});
    return waitForWindow(
        [&title](const XWindow& w) { return w.title.startsWith(title) && w.width > 200 && w.height > 150; }, kAppears);
}

void tst_ProgramWindow::showAsList(const XWindow& library)
{
    // The list takes the place of the gallery's shelves.
    const auto listed = [](const QImage& shot) { return shelfPixels(shot) < 50; };
    QVERIFY2(gesture(
                 library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+1")}); },
                 [&] { return listed(waitForPicture(library.id, listed, kPerTry)); }),
             "View > as List did not show the list");
}

tst_ProgramWindow::XWindow tst_ProgramWindow::startOnLibrary(const QString& name)
{
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    {
        LibraryDocument document;
        if (!document.LoadFile(FolderItem()))
            return {};
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma")}) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        if (!document.WriteDocumentFile(FolderItem(path), {}, false))
            return {};
    }
    // The window is shown once its deferred set-up has filled it.
    startProgram({path});
    return waitForWindow(
        [&name](const XWindow& w) { return w.title.startsWith(name) && w.width > 200 && w.height > 150; }, kAppears);
}


bool tst_ProgramWindow::movePointerAside()
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("899")});
}

tst_ProgramWindow::XWindow tst_ProgramWindow::openMenuFromFile(const QString& move, int moves)
{
    const QSet<QString> before = shownIds();
    if (!movePointerAside() || !xdotool({QStringLiteral("key"), QStringLiteral("alt+f")}))
        return {};
    XWindow menu = waitForMenu(before);
    for (int i = 0; i < moves && !menu.id.isEmpty(); ++i) {
        if (!xdotool({QStringLiteral("key"), move}))
            return {};
        QSet<QString> besides = before;
        besides.insert(menu.id);
        menu = waitForMenu(besides);
    }
    return menu;
}

tst_ProgramWindow::XWindow tst_ProgramWindow::chooseFromItemMenuEnd(const XWindow& library, int ups,
                                                                    const std::function<bool(const XWindow&)>& opened)
{
    XWindow window;
    gesture(
        library.id,
        [&] {
            // File, then three menus to the right: Item.
            if (openMenuFromFile(QStringLiteral("Right"), 3).id.isEmpty())
                return false;
            for (int i = 0; i < ups; ++i)
                if (!xdotool({QStringLiteral("key"), QStringLiteral("Up")}))
                    return false;
            return xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        },
        [&] {
            window = waitForWindow(opened, kPerTry);
            return !window.id.isEmpty();
        });
    return window;
}


void tst_ProgramWindow::itemMenuImportOpensTheImportWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Imports"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 2, [](const XWindow& w) { return w.title == QLatin1String("Import into \"Imports\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Import... opened no import window");
    QVERIFY(window.height > 500);
    const QImage before = settledPicture(window.id);
    QVERIFY(!before.isNull());
    // The CSV button of the source toolbar (the fifth of six, centred at the top).
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("413"),
                     QString::number((window.height - 500) / 2), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage csvPage = waitForPicture(window.id, [&before](const QImage& shot) { return shot != before; }, kAppears);
    QVERIFY(!csvPage.isNull());
    QVERIFY2(csvPage != before, "the CSV page was not shown");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}


void tst_ProgramWindow::deliciousPageImportsALocatedStore()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString store = dir.filePath(QStringLiteral("Delicious Library Items.deliciouslibrary3"));
    {
        Database db;
        QVERIFY(db.open(store, Database::OpenMode::ReadWriteCreate));
        QVERIFY(db.execute(QStringLiteral(
            "CREATE TABLE ZABSTRACTMEDIUM (Z_PK INTEGER PRIMARY KEY, ZTYPE VARCHAR, Z25_ROOTSHELF INTEGER, ZTITLE VARCHAR)")));
        for (const QString& title : {QStringLiteral("Solaris"), QStringLiteral("Ubik"), QStringLiteral("Dune")})
            QVERIFY(db.execute(QStringLiteral("INSERT INTO ZABSTRACTMEDIUM (ZTYPE, Z25_ROOTSHELF, ZTITLE) VALUES ('Book', 1, ?)"),
                               {title}));
    }
    const XWindow library = startOnLibrary(QStringLiteral("Delicious"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 2, [](const XWindow& w) { return w.title == QLatin1String("Import into \"Delicious\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Import... opened no import window");
    const int toolbar = window.height - 500;
    const QRect content(0, toolbar, 550, 500);
    // The CSV button, then the Delicious Library button (the first of the six, left of centre).
    const QImage opened = settledPicture(window.id);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("413"),
                     QString::number(toolbar / 2), QStringLiteral("click"), QStringLiteral("1")}));
    waitForPicture(window.id, [&](const QImage& shot) { return shot.copy(content) != opened.copy(content); }, kAppears);
    const QImage csvPage = settledPicture(window.id);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("137"),
                     QString::number(toolbar / 2), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage page = waitForPicture(
        window.id, [&](const QImage& shot) { return shot.copy(content) != csvPage.copy(content); }, kAppears);
    QVERIFY(!page.isNull());
    QVERIFY2(page.copy(content) != csvPage.copy(content), "the Delicious Library page was not shown");

    // Locate Database... at the bottom left opens the file dialog; the store's path is typed in.
    const QImage notLocated = settledPicture(window.id);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("90"),
                     QString::number(toolbar + 470), QStringLiteral("click"), QStringLiteral("1")}));
    const XWindow locate = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Locate Delicious Library Database"); }, kAppears);
    QVERIFY2(!locate.id.isEmpty(), "Locate Database... opened no file dialog");
    // The file name field holds the focus; a try again types over what the try before left there.
    QVERIFY2(gesture(
                 locate.id,
                 [&] {
                     return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                            && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), store})
                            && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                 },
                 [&] { return QTest::qWaitFor([&] { return !isShown(locate.id); }, kPerTry); }),
             "the file dialog did not take the store's path");
    // The dialog is gone from the screen before the program has taken the path from it. Its pixels
    // stay on the window until the program draws over them, so a changed page may still be the
    // page before the store was taken, whose Import button is disabled.
    const auto located = [&](const QImage& shot) { return shot.copy(content) != notLocated.copy(content); };
    QVERIFY2(located(waitForPicture(window.id, located, kAppears)), "the page did not take the located store");
    // Import, at the bottom right: the import tells of the book it left out, and once that is
    // read, a complete import closes the window. The click is judged by the note alone, since the
    // page the program draws after the dialog changes the picture without it, and is given again
    // while no note has come: a click the disabled button took is lost, and one on the page of a
    // running import does nothing.
    const auto isNote = [&window](const XWindow& w) { return w.width == 475 && w.id != window.id; };
    XWindow note;
    for (int attempt = 1; attempt <= 3 && note.id.isEmpty(); ++attempt) {
        QVERIFY2(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("490"),
                          QString::number(toolbar + 470), QStringLiteral("click"), QStringLiteral("1")}),
                 "the import window went away before it told of the book left out");
        note = waitForWindow(isNote, kPerTry);
        if (note.id.isEmpty())
            qInfo() << "click" << attempt << "on Import brought no note";
    }
    if (note.id.isEmpty())
        note = waitForWindow(isNote, kAppears);
    if (note.id.isEmpty()) {
        for (const XWindow& w : windows())
            qInfo() << "shown:" << w.id << w.title << w.width << w.height;
        qInfo().noquote() << "the program's threads:\n" << TestSupport::threadStacksOf(program->processId());
    }
    QVERIFY2(!note.id.isEmpty(), "the import told of no book left out");
    QVERIFY2(gesture(
                 note.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                 [&] { return QTest::qWaitFor([&] { return !isShown(note.id); }, kPerTry); }),
             "Return left the note open");
    QElapsedTimer timer;
    timer.start();
    bool open = true;
    while (open && timer.elapsed() < kLongWork) {
        QTest::qWait(300);
        open = false;
        for (const XWindow& w : windows())
            open = open || w.title == QLatin1String("Import into \"Delicious\"");
    }
    QVERIFY2(!open, "the import did not complete");

    // Saved, the document holds the two new books; Dune was there already.
    const auto savedTitles = [this] {
        LibraryDocument saved;
        QStringList titles;
        if (saved.LoadFile(FolderItem(dir.filePath(QStringLiteral("Delicious.tk3")))))
            for (const auto& item : saved.xInventoryItems())
                titles.append(item->Title);
        return titles;
    };
    const QStringList expected = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Solaris"),
                                  QStringLiteral("Ubik")};
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor([&] { return savedTitles() == expected; }, kPerTry); });
    QCOMPARE(savedTitles(), expected);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::importWindowShowsTheiTunesAndApplicationsPages()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Tunes"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 2, [](const XWindow& w) { return w.title == QLatin1String("Import into \"Tunes\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Import... opened no import window");
    const int toolbar = window.height - 500;
    // The centres of the iTunes and Applications buttons in the source toolbar.
    constexpr int kTunesButtonX = 274;
    constexpr int kApplicationsButtonX = 346;
    const auto click = [&](int x) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                        QString::number(toolbar / 2), QStringLiteral("click"), QStringLiteral("1")});
    };
    // The iTunes button, third of the six sources. The test's home has no Music folder, so the page
    // shows the missing-file hint with its alert icon and the Locate button.
    const auto inked = [](const QImage& image, const QRect& area) {
        const QColor background = image.pixelColor(area.topLeft() - QPoint(4, 4));
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };
    const QRect alert(20, toolbar + 120, 16, 16);
    QVERIFY(click(kTunesButtonX));
    const QImage tunes = waitForPicture(
        window.id, [&](const QImage& shot) { return inked(shot, alert) && inked(shot, QRect(60, toolbar + 163, 160, 16)); },
        kAppears);
    QVERIFY(!tunes.isNull());
    // The alert icon before the hint, and the Locate button under it.
    QVERIFY2(inked(tunes, QRect(20, toolbar + 120, 16, 16)), "no alert icon before the missing-file hint");
    QVERIFY2(inked(tunes, QRect(60, toolbar + 163, 160, 16)), "no Locate button");
    // Applications, the fourth source.
    QVERIFY(click(kApplicationsButtonX));
    const QImage applications = waitForPicture(window.id, [&](const QImage& shot) { return !inked(shot, alert); }, kAppears);
    QVERIFY(!applications.isNull());
    QVERIFY2(!inked(applications, QRect(20, toolbar + 120, 16, 16)), "the Applications page was not shown");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}


void tst_ProgramWindow::itemMenuExportOpensTheExportWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Exports"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 1, [](const XWindow& w) { return w.title == QLatin1String("Export from \"Exports\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Export... opened no export window");
    QVERIFY(!grab(window.id).isNull());
    // "Advanced..." at the bottom left of the Text page, under the toolbar.
    const int toolbar = window.height - 500;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("70"),
                     QString::number(toolbar + 470), QStringLiteral("click"), QStringLiteral("1")}));
    const XWindow advanced = waitForWindow(
        [](const XWindow& w) { return w.title == QLatin1String("Advanced Text Export Options"); }, kAppears);
    QVERIFY2(!advanced.id.isEmpty(), "Advanced... opened no delimiter dialog");
    QCOMPARE(advanced.width, 344);
    QVERIFY(!grab(advanced.id).isNull());
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::filePrintOpensThePrintWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Printing"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto isPrintWindow = [](const XWindow& w) { return w.title == QLatin1String("Print Library Items"); };
    // File > Print... (Ctrl+P).
    XWindow window;
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+p")}); },
        [&] {
            window = waitForWindow(isPrintWindow, kPerTry);
            return !window.id.isEmpty();
        });
    QVERIFY2(!window.id.isEmpty(), "File > Print... opened no print window");
    QCOMPARE(window.width, 548);
    QCOMPARE(window.height, 483);
    QVERIFY(!grab(window.id).isNull());
    // The "Style" tab, right of "Items" at the top of the tab panel.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("95"),
                     QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(!grab(window.id).isNull());
    // A second request brings the same window forward.
    QVERIFY(holdFocus(library.id));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+p")}));
    QTest::qWait(1000);
    int count = 0;
    for (const XWindow& w : windows())
        count += isPrintWindow(w);
    QCOMPARE(count, 1);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}
void tst_ProgramWindow::helpAboutShowsTheProgramIcon()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("About"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // Help > About Stackhaven 5, the fourth entry of the Help menu: a window 284 by 226 without a title.
    const auto isAbout = [](const XWindow& w) { return w.width == 284 && w.height == 226; };
    XWindow about;
    gesture(
        library.id,
        [&] {
            const QSet<QString> before = shownIds();
            return movePointerAside() && xdotool({QStringLiteral("key"), QStringLiteral("alt+h")})
                   && !waitForMenu(before).id.isEmpty()
                   && xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                               QStringLiteral("Return")});
        },
        [&] {
            about = waitForWindow(isAbout, kPerTry);
            return !about.id.isEmpty();
        });
    QVERIFY2(!about.id.isEmpty(), "Help > About opened no About window");
    // The icon, 64 points square at (110, 8), is the program's own: mostly its blue, not an empty square.
    const auto bluePixels = [this, &about] {
        const QImage shot = grab(about.id);
        int blue = 0;
        for (int y = 8; y < 72 && y < shot.height(); ++y) {
            for (int x = 110; x < 174 && x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                blue += c.blue() > 140 && c.blue() - c.red() > 70;
            }
        }
        return blue;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bluePixels() > 64 * 64 / 4, "the About window shows no icon of the program", kAppears);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::exportWindowShowsTheDorrisanPage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Dorrisan"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 1, [](const XWindow& w) { return w.title == QLatin1String("Export from \"Dorrisan\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Export... opened no export window");
    const QImage text = settledPicture(window.id);
    QVERIFY(!text.isNull());
    // The toolbar's third button, "Dorrisan", right of the middle of the window.
    const int toolbar = window.height - 500;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("335"),
                     QString::number(toolbar / 2), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage dorrisan = waitForPicture(
        window.id, [&](const QImage& shot) { return shot.copy(0, toolbar, 550, 500) != text.copy(0, toolbar, 550, 500); },
        kAppears);
    QVERIFY(!dorrisan.isNull());
    // The page changed under the toolbar.
    QVERIFY(dorrisan.copy(0, toolbar, 550, 500) != text.copy(0, toolbar, 550, 500));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::detectedStoreIsOfferedAndImportsFromTheBrujiPage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    // A DVDpedia store in the user's data folder, and settings that never asked about an import.
    // Passed or failed, the steps after this one find the home as it was.
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString store = home + QStringLiteral("/data/DVDpedia/Database.dvdpd");
    const KeptHome restore({home + QStringLiteral("/config")}, {QFileInfo(store).absolutePath()}, [this] { stopProgram(); });
    QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
    {
        Database db;
        QVERIFY(db.open(store));
        QVERIFY(db.execute(QStringLiteral("CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZTITLE VARCHAR, ZDURATION VARCHAR)")));
        QVERIFY(db.execute(QStringLiteral("INSERT INTO ZENTRY (ZTITLE, ZDURATION) VALUES ('Alien', '1:57'), ('Heat', '170 min')")));
    }
    QVERIFY(QDir(home + QStringLiteral("/config")).removeRecursively());

    const XWindow library = startOnLibrary(QStringLiteral("Bruji"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow offer = waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Databases Detected!"); }, kAppears);
    QVERIFY2(!offer.id.isEmpty(), "opening the document did not offer the import");
    QVERIFY(!grab(offer.id).isNull());
    // Return, typed into the offer that holds the focus, takes the offer: the import window opens.
    // The key goes as a keyboard sends it, not sent to the offer's window alone: a key sent to a
    // window the program has closed meanwhile reaches the focused window in its place, here the
    // import window, where it pressed the Bruji page's focused Locate button once the page showed.
    // The step goes by the import window, not by xdotool's answer.
    XWindow window;
    gesture(
        offer.id,
        [this] {
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            return true;
        },
        [&] {
            window = waitForWindow(
                [](const XWindow& w) { return w.title == QLatin1String("Import into \"Bruji\"") && w.width == 550; }, kPerTry);
            return !window.id.isEmpty();
        });
    QVERIFY2(!window.id.isEmpty(), "the offer opened no import window");
    const QImage before = settledPicture(window.id);
    QVERIFY(!before.isNull());
    // The Bruji button of the source toolbar (the second of six, centred at the top).
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("224"),
                     QString::number((window.height - 500) / 2), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage page = waitForPicture(window.id, [&before](const QImage& shot) { return shot != before; }, kAppears);
    QVERIFY(!page.isNull());
    QVERIFY2(page != before, "the Bruji page was not shown");
    // The first picture that differs may be one drawn while the page was still being set up (its
    // store not yet the one detected, so that Import would ask where another store is): Import is
    // clicked once the page stands still.
    QVERIFY(!settledPicture(window.id).isNull());
    // Import, at the bottom right: the store is read and the window closes when it is done.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("490"),
                     QString::number(window.height - 500 + 470), QStringLiteral("click"), QStringLiteral("1")}));
    QElapsedTimer timer;
    timer.start();
    bool closed = false;
    while (!closed && timer.elapsed() < kLongWork) {
        QTest::qWait(200);
        closed = true;
        for (const XWindow& w : windows())
            closed = closed && w.id != window.id;
    }
    QVERIFY2(closed, "the import did not end");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();

    // The offer is made once: the next document opened does not ask again.
    const XWindow again = startOnLibrary(QStringLiteral("BrujiAgain"));
    QVERIFY2(!again.id.isEmpty(), "the library window did not appear");
    QVERIFY(waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Databases Detected!"); }, 3000).id.isEmpty());
    stopProgram();
}


void tst_ProgramWindow::exportWindowHTMLPageWritesAGallery()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Galleries"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow window = chooseFromItemMenuEnd(
        library, 1, [](const XWindow& w) { return w.title == QLatin1String("Export from \"Galleries\"") && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Export... opened no export window");
    const int toolbar = window.height - 500;
    const auto click = [&](int x, int y) {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    };
    // The HTML button, the middle one of the toolbar; its page shows before its controls are used.
    const QImage textPage = settledPicture(window.id);
    QVERIFY(click(264, toolbar / 2));
    const auto htmlPage = [&](const QImage& shot) { return shot.copy(0, toolbar, 550, 500) != textPage.copy(0, toolbar, 550, 500); };
    QVERIFY2(htmlPage(waitForPicture(window.id, htmlPage, kAppears)), "the HTML page was not shown");
    // The built-in template is chosen: Export works. The browser stays closed.
    QVERIFY(click(30, toolbar + 390));
    QVERIFY(click(490, toolbar + 470));
    const XWindow save = waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Export Database"); }, kAppears);
    QVERIFY2(!save.id.isEmpty(), "Export showed no save dialog");
    const QString out = dir.filePath(QStringLiteral("Galleries Web Gallery"));
    QVERIFY2(gesture(
                 save.id,
                 [&] {
                     return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                            && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), out})
                            && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                 },
                 [&] { return QTest::qWaitFor([&] { return !isShown(save.id); }, kPerTry); }),
             "the save dialog did not take the gallery's name");
    // A finished export closes the export window.
    const auto exportWindowOpen = [this, &window] {
        for (const XWindow& w : windows())
            if (w.id == window.id)
                return true;
        return false;
    };
    // The export has ended once its window is gone and the gallery's main page is written whole.
    const auto exportEnded = [&] {
        QFile page(out + QStringLiteral("/index.html"));
        return !exportWindowOpen() && page.open(QIODevice::ReadOnly) && page.readAll().trimmed().endsWith("</html>");
    };
    QVERIFY2(QTest::qWaitFor(exportEnded, kLongWork), "the export window stays open or the main page was not written whole");
    QFile index(out + QStringLiteral("/index.html"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QByteArray mainPage = index.readAll();
    QVERIFY2(mainPage.contains("href=\"book1-index.html\""), mainPage.constData());
    QVERIFY(QFile::exists(out + QStringLiteral("/book2.html")));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::borrowMenuImportBorrowersOpensTheBorrowerImportWindow()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Lenders"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // File, then three menus to the left (Help, Window): Borrow, whose last entry is Import
    // Borrowers... (going right would open the Item menu's first entry, a submenu).
    XWindow window;
    gesture(
        library.id,
        [this] {
            return !openMenuFromFile(QStringLiteral("Left"), 3).id.isEmpty()
                   && xdotool({QStringLiteral("key"), QStringLiteral("Up")}) && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        },
        [&] {
            window = waitForWindow(
                [](const XWindow& w) { return w.title == QLatin1String("Import Borrowers into \"Lenders\"") && w.width == 550; },
                kPerTry);
            return !window.id.isEmpty();
        });
    QVERIFY2(!window.id.isEmpty(), "Borrow > Import Borrowers... opened no borrower import window");
    QVERIFY(window.height > 500);
    const QImage textPage = settledPicture(window.id);
    QVERIFY(!textPage.isNull());
    // The Address Book button, right of Text in the middle of the toolbar above the page.
    const int toolbar = window.height - 500;
    QImage bookPage;
    for (int x = 285; x < 360 && bookPage.isNull(); x += 15) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                         QString::number(toolbar - 20), QStringLiteral("click"), QStringLiteral("1")}));
        const QImage shot = waitForPicture(window.id, [&textPage](const QImage& s) { return s != textPage; }, 3000);
        if (!shot.isNull() && shot != textPage)
            bookPage = shot;
    }
    // A page switched by the last click may show only after its probe.
    if (bookPage.isNull()) {
        const QImage shot = waitForPicture(window.id, [&textPage](const QImage& s) { return s != textPage; }, kAppears);
        if (!shot.isNull() && shot != textPage)
            bookPage = shot;
    }
    QVERIFY2(!bookPage.isNull(), "the Address Book page was not shown");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}


// Item > Inventory Manager (Ctrl+T) opens the one scanning window. A machine without a camera is
// told so first; the window then opens on its camera pane, and its Log button shows the log.
void tst_ProgramWindow::ctrlTOpensTheInventoryManager()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Scans"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto isScanner = [](const XWindow& w) { return w.title == QLatin1String("Inventory Manager") && w.width == 400; };
    XWindow scanner;
    for (int attempt = 0; attempt < 5 && scanner.id.isEmpty(); ++attempt) {
        // A notice left open by the try before holds the focus: it is answered below.
        const QSet<QString> before = shownIds();
        if (holdFocus(library.id))
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")}));
        // The notice, or the window itself.
        (void)QTest::qWaitFor([&] { return shownIds() != before; }, kPerTry);
        scanner = waitForWindow(isScanner, 2000);
        // The notice that there is no camera comes first, in a window of its own.
        for (const XWindow& w : windows()) {
            if (scanner.id.isEmpty() && w.id != library.id && w.width > 0 && !isScanner(w) && holdFocus(w.id)) {
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                scanner = waitForWindow(isScanner, kPerTry);
            }
        }
    }
    if (scanner.id.isEmpty())
        for (const XWindow& w : windows())
            qInfo() << w.title << w.width << w.height;
    QVERIFY2(!scanner.id.isEmpty(), "Ctrl+T opened no inventory window");
    QVERIFY(scanner.height > 400);
    const QImage camera = settledPicture(scanner.id);
    QVERIFY(!camera.isNull());
    // The Log button, third from the left of the toolbar.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), scanner.id, QStringLiteral("163"),
                     QStringLiteral("30"), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage log = waitForPicture(scanner.id, [&camera](const QImage& shot) { return shot != camera; }, kAppears);
    QVERIFY(!log.isNull());
    QVERIFY2(log != camera, "the Log button did not switch the pane");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}


void tst_ProgramWindow::toolbarsShowTheirPictures_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1") << 1;
    QTest::newRow("scale 2") << 2;
}

// The import, export and preferences windows show a picture on each toolbar button: the button of
// the page on view in the highlight blue of its selected picture, at either screen scale.
void tst_ProgramWindow::toolbarsShowTheirPictures()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(int, scale);
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    const auto restore = qScopeGuard([] { qunsetenv("QT_SCALE_FACTOR"); });
    const QString name = QStringLiteral("Pictures%1").arg(scale);
    const XWindow library = startOnLibrary(name);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");

    // Pixels of the selected pictures' blue in the band of the toolbar.
    const auto selectedInk = [scale](const QImage& shot) {
        int count = 0;
        const QColor blue(0x1f, 0x6f, 0xd6);
        for (int y = 0; y < std::min(shot.height(), 64 * scale); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - blue.red()) + std::abs(c.green() - blue.green()) + std::abs(c.blue() - blue.blue()) < 40)
                    ++count;
            }
        return count;
    };
    const auto check = [&](const XWindow& window, const char* what) {
        QVERIFY2(!window.id.isEmpty(), what);
        const QImage shot = waitForPicture(
            window.id, [&](const QImage& picture) { return selectedInk(picture) > 40 * scale * scale; }, kAppears);
        QVERIFY(!shot.isNull());
        QVERIFY2(selectedInk(shot) > 40 * scale * scale, what);
    };

    XWindow preferences;
    gesture(
        library.id,
        [&] {
            // First, before other windows cover the library window. The pointer goes over the
            // header bar over the items, where a click does nothing else, within the screen (at
            // scale 2 the window reaches beyond it).
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                            QString::number(std::min(library.width, 1280) / 2), QString::number(30 * scale),
                            QStringLiteral("click"), QStringLiteral("1")})
                   && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        },
        [&] {
            // It opens on the pane shown last, which the steps before may have changed.
            preferences = waitForWindow(
                [](const XWindow& w) {
                    static const QStringList panes = {QStringLiteral("General"),         QStringLiteral("Borrowing"),
                                                      QStringLiteral("Auto-Complete"),   QStringLiteral("Items"),
                                                      QStringLiteral("Dov Arevoz"),      QStringLiteral("Software Update"),
                                                      QStringLiteral("Debug")};
                    return panes.contains(w.title);
                },
                kPerTry);
            return !preferences.id.isEmpty();
        });
    check(preferences, "the preferences window");
    check(chooseFromItemMenuEnd(
              library, 2, [&name](const XWindow& w) { return w.title == QStringLiteral("Import into \"%1\"").arg(name); }),
          "the import window");
    check(chooseFromItemMenuEnd(
              library, 1, [&name](const XWindow& w) { return w.title == QStringLiteral("Export from \"%1\"").arg(name); }),
          "the export window");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// The layout of every collection of a document file: sort column and direction, column widths.
static QStringList collectionLayouts(const QString& path)
{
    LibraryDocument document;
    if (!document.LoadFile(FolderItem(path)))
        return {QStringLiteral("unreadable")};
    QStringList lines;
    for (const auto& collection : document.xCollections()) {
        QStringList widths;
        for (const TK3CollectionColumn& column : collection->Columns)
            widths << QString::number(column.Width);
        lines << QStringLiteral("%1: \"%2\" %3, %4")
                     .arg(collection->Name, collection->SortedColumnProvider)
                     .arg(collection->SortedColumnDirection)
                     .arg(widths.join(QLatin1Char(',')));
    }
    return lines;
}

// A new window state shows the gallery. One click on a collection and Ctrl+S save the document
// with every collection's sort and widths as they were stored: looking at collections in the
// gallery changes none.
void tst_ProgramWindow::galleryKeepsEverySortThroughACollectionClickAndASave()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Sorted Shelves.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        // A collection of its own, sorted by its second column, newest first.
        auto shelf = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
        shelf->UniqueID = document.GenerateNewUIDCollection();
        int n = 0;
        for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Alien")}) {
            auto item = std::make_shared<TK3Record>(n++ < 2 ? TK3Record::KindBook : TK3Record::KindMovie);
            item->Title = title;
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
            shelf->AddNewMember(item->UniqueID);
        }
        QVERIFY(shelf->Columns.size() > 1);
        shelf->SortedColumnProvider = shelf->Columns.at(1).DataProvider;
        shelf->SortedColumnDirection = -1;
        document.AddCollection(shelf);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const QStringList stored = collectionLayouts(path);

    const XWindow library = startOnDocument(path, QStringLiteral("Sorted Shelves"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto shelves = [](const QImage& shot) { return shelfPixels(shot) > 500; };
    QVERIFY2(shelves(waitForPicture(library.id, shelves, kAppears)), "the document did not open in the gallery");

    // "Books", the first row under COLLECTIONS in the sidebar; the header bar over the gallery then
    // names it.
    const QRect headerBar(190, 22, library.width - 200, 28);
    const QImage allItems = grab(library.id).copy(headerBar);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("70"),
                     QStringLiteral("150"), QStringLiteral("click"), QStringLiteral("1")}));
    const auto otherCollection = [&](const QImage& shot) { return shot.copy(headerBar) != allItems; };
    QVERIFY2(otherCollection(waitForPicture(library.id, otherCollection, kAppears)), "the click showed no other collection");

    // Ctrl+S saves what changed (File > Save is offered only then); Ctrl+1 after it shows the list
    // once the program has taken both keys in turn.
    QVERIFY(holdFocus(library.id));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    showAsList(library);
    QCOMPARE(collectionLayouts(path), stored);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// A document another program left in WAL mode, its last commit still in the log: the program
// reads the commit, and Ctrl+A, Ctrl+D (Item > Duplicate) and Ctrl+S write a whole file that
// SQLite reads with the committed title and its copy, no old log beside it.
void tst_ProgramWindow::documentLeftInWALModeIsReadAndSavedWhole()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Logged.tk3"));
    QVERIFY(TestSupport::writeBooks(path, {QStringLiteral("Island of the River")}));
    using Program = TestSupport::OtherSQLiteProgram;
    QVERIFY(Program(path, TestSupport::TitleCommittedToTheLog("WAL TITLE"), Program::End::ExitWithoutClosing)
                .ok());
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
    const XWindow library = startOnDocument(path, QStringLiteral("Logged"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    const auto saved = [&path] {
        return !QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-shm"))
               && TestSupport::readBySQLite(path) == QStringList{"ok", "WAL TITLE", "WAL TITLE copy"};
    };
    // The rows of the list, under its header row and above the tool bands.
    const QRect rows(183, 80, library.width - 183, library.height - 80 - 60);
    const QImage one = grab(library.id).copy(rows);
    const auto duplicated = [&](const QImage& shot) { return shot.copy(rows) != one; };
    QVERIFY2(gesture(
                 library.id,
                 [&] {
                     return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                                     QString::number(library.width * 2 / 3), QStringLiteral("90"), QStringLiteral("click"),
                                     QStringLiteral("1")})
                            && xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+d")});
                 },
                 [&] { return duplicated(waitForPicture(library.id, duplicated, kPerTry)); }),
             "Ctrl+A, Ctrl+D left the list as it was");
    QVERIFY2(gesture(
                 library.id, [&] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
                 [&] { return QTest::qWaitFor(saved, kPerTry); }),
             qPrintable(TestSupport::readBySQLite(path).join(QLatin1Char('|'))));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// A library table that SQLite cannot read whole, a view of one that never ends, or an item table
// another program renamed while its items' field rows stay: the program started on it, Auto Save
// on, shows its refusal in a message box within the bound of its reading, goes on running, and
// leaves the file byte for byte.
void tst_ProgramWindow::unreadableTableIsRefusedAtTheStart_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("EntireInventory calling an unknown function")
        << "ALTER TABLE EntireInventory RENAME TO EntireInventory_data; CREATE VIEW EntireInventory AS SELECT * FROM "
           "EntireInventory_data WHERE nosuchfunction(1) IS NULL;";
    QTest::newRow("Configuration without end")
        << "ALTER TABLE Configuration RENAME TO Configuration_data; CREATE VIEW Configuration AS WITH RECURSIVE r(n) AS "
           "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT Configuration_data.* FROM Configuration_data, r;";
    // With a borrower: a library of nothing beside a table of another name is no library at all.
    QTest::newRow("EntireInventory renamed")
        << "ALTER TABLE EntireInventory RENAME TO EntireInventory_2020;"
           "INSERT INTO BorrowerAccounts (UniqueID, FirstName) VALUES ('B1', 'Ann');";
}

void tst_ProgramWindow::unreadableTableIsRefusedAtTheStart()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QString, script);
    // Auto Save on, every minute: a library opened empty would be written at its first tick.
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    QVERIFY(autoSaveEveryMinute(home));
    const QString path = dir.filePath(QStringLiteral("Unreadable.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Island of the River"), QStringLiteral("Lantern & Forest")}));
    {
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
        QVERIFY2(db.executeScript(script), qPrintable(db.errorMessage()));
    }
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray written = bytes();
    const QSet<QString> before = shownIds();
    startProgram({path});
    const XWindow box = waitForWindow(
        [&before](const XWindow& w) { return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, kAppears);
    QVERIFY2(!box.id.isEmpty(), "no message appeared");
    QVERIFY(program->state() == QProcess::Running);
    QCOMPARE(bytes(), written);
    stopProgram();
}

// The place and size of the window of the library at path stored in the settings of the program's
// home, as the settings file gives them; a null rect when none is stored.
static QRect storedPlaceOf(const QString& home, const QString& path)
{
    CorePreferences::ResetForTesting();
    const auto previous =
        CorePreferences::SetStore(std::make_shared<SettingsStore>(home + QStringLiteral("/config/Stackhaven/settings.xml")));
    CorePreferences::Load();
    QRect place;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData"))) {
        const WindowPrefsMain entry(dict);
        if (QFileInfo(entry.FilePath).canonicalFilePath() == canonical)
            place = QRect(int(entry.X), int(entry.Y), int(entry.Width), int(entry.Height));
    }
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(previous);
    return place;
}

// A library window placed by the user at 120,90 at 1000 x 700 and left with File > Exit, then
// refused at a start (its item table renamed by another program), the refusal answered with OK or
// the program ended by SIGTERM (as at logout) while it stands: the settings keep the place, and the
// library, put back, opens there.
void tst_ProgramWindow::refusedStartKeepsTheWindowsPlace_data()
{
    QTest::addColumn<bool>("answered"); // the refusal answered with OK; else SIGTERM while it stands
    QTest::newRow("refusal answered with OK") << true;
    QTest::newRow("SIGTERM while the refusal stands") << false;
}

void tst_ProgramWindow::refusedStartKeepsTheWindowsPlace()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(bool, answered);
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    const QString path = dir.filePath(QStringLiteral("Placed.tk3"));
    QStringList titles;
    for (int i = 1; i <= 12; ++i)
        titles << QStringLiteral("Book %1").arg(i);
    QVERIFY(writeBooks(path, titles));
    const auto geometryOf = [this](const QString& id) {
        QByteArray out;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &out))
            return QRect();
        QMap<QByteArray, int> values;
        for (const QByteArray& line : out.split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1).trimmed().toInt());
        }
        return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
    };
    const QRect place(120, 90, 1000, 700);
    const auto ended = [this] { return program->waitForFinished(kPerTry) || program->state() != QProcess::Running; };

    XWindow library = startOnDocument(path, QStringLiteral("Placed"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    QVERIFY(xdotool({QStringLiteral("windowmove"), library.id, QString::number(place.x()), QString::number(place.y())}));
    QVERIFY(xdotool({QStringLiteral("windowsize"), library.id, QString::number(place.width()),
                     QString::number(place.height())}));
    QVERIFY2(QTest::qWaitFor([&] { return geometryOf(library.id) == place; }, kAppears),
             qPrintable(QStringLiteral("the window stands at %1,%2 at %3 x %4")
                            .arg(geometryOf(library.id).x()).arg(geometryOf(library.id).y())
                            .arg(geometryOf(library.id).width()).arg(geometryOf(library.id).height())));
    // File > Exit.
    QVERIFY2(gesture(
                 library.id,
                 [&] {
                     return !openMenuFromFile(QStringLiteral("Right"), 0).id.isEmpty()
                            && xdotool({QStringLiteral("key"), QStringLiteral("x")});
                 },
                 ended),
             "File > Exit did not end the program");
    QCOMPARE(storedPlaceOf(home, path), place);

    {
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
        QVERIFY(db.executeScript(QStringLiteral("ALTER TABLE EntireInventory RENAME TO EntireInventory_2020;")));
    }
    const QSet<QString> before = shownIds();
    startProgram({path});
    const XWindow box = waitForWindow(
        [&before](const XWindow& w) { return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, kAppears);
    QVERIFY2(!box.id.isEmpty(), "no message appeared");
    if (answered) {
        QVERIFY2(gesture(
                     box.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                     [&] { return QTest::qWaitFor([&] { return !isShown(box.id); }, kPerTry); }),
                 "OK left the message standing");
    }
    program->terminate();
    QVERIFY2(program->waitForFinished(kAppears) || program->state() != QProcess::Running,
             "the program did not end on SIGTERM");
    QCOMPARE(storedPlaceOf(home, path), place);

    {
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWrite));
        QVERIFY(db.executeScript(QStringLiteral("ALTER TABLE EntireInventory_2020 RENAME TO EntireInventory;")));
    }
    library = startOnDocument(path, QStringLiteral("Placed"));
    QVERIFY2(!library.id.isEmpty(), "the repaired library's window did not appear");
    QVERIFY2(QTest::qWaitFor([&] { return geometryOf(library.id) == place; }, kAppears),
             qPrintable(QStringLiteral("the repaired library opened at %1,%2 at %3 x %4")
                            .arg(geometryOf(library.id).x()).arg(geometryOf(library.id).y())
                            .arg(geometryOf(library.id).width()).arg(geometryOf(library.id).height())));
    stopProgram();
}

// SIGTERM (as at logout) after a column was widened in the list. The close stores the wider column
// in its collection and so finds the document changed; nobody may be there to answer the save
// question: the program ends at once, as with any unsaved change, and the file stays as it was.
void tst_ProgramWindow::terminationAfterAWidenedColumnAsksNothing()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const XWindow library = startOnLibrary(QStringLiteral("Widths"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto bytes = [this] {
        QFile file(dir.filePath(QStringLiteral("Widths.tk3")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Opening reads the document into a working copy: the file is as the test wrote it.
    const QByteArray written = bytes();
    showAsList(library);

    // The list's header row lies under the header bar, right of the sidebar; the Title column is
    // 300 wide. Its right border is dragged 60 further right.
    const int border = 183 + 300;
    const QRect headerRow(183, 56, library.width - 183, 22);
    const QImage narrow = grab(library.id).copy(headerRow);
    const auto at = [&library](int x) {
        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QString::number(x),
                           QStringLiteral("67")};
    };
    QVERIFY(xdotool(at(border) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + at(border + 20)
                    + at(border + 40) + at(border + 60) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}));
    const auto widened = [&](const QImage& shot) { return shot.copy(headerRow) != narrow; };
    QVERIFY2(widened(waitForPicture(library.id, widened, kAppears)), "the column was not widened");

    program->terminate();
    if (!program->waitForFinished(kAppears)) {
        for (const XWindow& w : windows())
            qInfo() << "still shown:" << w.title << w.width << w.height;
        QFAIL("the program did not end on SIGTERM (a question waits for an answer?)");
    }
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    // Ended at once: the close found the wider column unsaved.
    QCOMPARE(program->exitCode(), 128 + SIGTERM);
    QCOMPARE(bytes(), written);
    stopProgram();
}

// The helper that finds windows answers only windows the display shows: the program also has named
// windows that are never mapped, and a window exists with its title at a default size before its
// layout sizes it and it is mapped (an item editor at 640 before its 559).
void tst_ProgramWindow::windowsAreTheMappedOnes()
{
    const XWindow library = startOnLibrary(QStringLiteral("Mapped"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto mapState = [this](const QString& id) {
        QProcess info;
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), xdisplay.name(), QStringLiteral("-id"), id});
        info.waitForFinished(kPerTry);
        static const QRegularExpression state(QStringLiteral("Map State: (\\w+)"));
        return state.match(QString::fromLatin1(info.readAllStandardOutput())).captured(1);
    };
    const QList<XWindow> shown = windows();
    QVERIFY(!shown.isEmpty());
    for (const XWindow& w : shown)
        QVERIFY2(mapState(w.id) == QLatin1String("IsViewable"), qPrintable(w.title + QLatin1Char(' ') + mapState(w.id)));
    stopProgram();
}

void tst_ProgramWindow::windowsAreReadWholeWhileOthersComeAndGo()
{
    // A window destroyed while the X tools walk the display's windows cuts their walk short; a
    // window shown throughout must still be among those read, or a wait for a window to close
    // would end while it is open.
    if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        QSKIP("xmessage is needed (x11-utils, which scripts/deps.sh installs).");
    QProcess stays;
    stays.setProcessEnvironment(xdisplay.environment());
    stays.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Shown Throughout"), QStringLiteral("stays")});
    const auto endStays = qScopeGuard([&stays] {
        stays.kill();
        stays.waitForFinished(5000);
    });
    XWindow shown;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const XWindow& w : windows())
                         if (w.title == QLatin1String("Shown Throughout"))
                             shown = w;
                     return !shown.id.isEmpty();
                 },
                 kAppears),
             "the window that stays did not show");
    // Windows made and destroyed beside it all the while, as a program's menus and dialogs are.
    QProcess comeAndGo;
    comeAndGo.setProcessEnvironment(xdisplay.environment());
    comeAndGo.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap 'kill $p 2>/dev/null; exit 0' TERM; "
                                                                                  "while :; do xmessage -title Passing x & p=$!; "
                                                                                  "sleep 0.03; kill $p; wait $p; echo gone; done")});
    const auto endComeAndGo = qScopeGuard([&comeAndGo] {
        comeAndGo.terminate();
        if (!comeAndGo.waitForFinished(5000)) {
            comeAndGo.kill();
            comeAndGo.waitForFinished(5000);
        }
    });
    QVERIFY(comeAndGo.waitForStarted());
    // Read while a hundred windows come and go, or for five seconds where the machine is too busy
    // to make them that fast: a read through the display's connection takes a fraction of the time
    // one by the X tools took, and 300 reads alone would span only a few of the windows.
    int missed = 0;
    int reads = 0;
    constexpr int kReads = 300;
    constexpr int kPassing = 100;
    constexpr int kReading = 5000;
    QElapsedTimer clock;
    clock.start();
    int passed = 0;
    while ((reads < kReads || (passed < kPassing && clock.elapsed() < kReading)) && comeAndGo.state() == QProcess::Running) {
        missed += isShown(shown.id) ? 0 : 1;
        ++reads;
        // A breath between reads, as a wait's polls have: the reads still fall on every passing window.
        comeAndGo.waitForReadyRead(2);
        while (comeAndGo.canReadLine())
            passed += comeAndGo.readLine().startsWith("gone") ? 1 : 0;
    }
    qInfo() << reads << "reads while" << passed << "windows came and went";
    QVERIFY2(comeAndGo.state() == QProcess::Running, "the windows beside it stopped coming and going");
    QVERIFY2(missed == 0, qPrintable(QStringLiteral("the window shown throughout was missing from %1 of %2 reads").arg(missed).arg(reads)));
}


namespace {

// The item editor's page area: the bottom 508 pixels of its window, under the menu bar and the
// toolbar of page buttons.
constexpr int kEditorPageHeight = 508;

// The page buttons of an item editor's shot, left to right, as column ranges: runs of columns
// where an icon or a caption is drawn in the toolbar band above the page area.
QList<QPair<int, int>> editorPageButtons(const QImage& shot)
{
    QList<QPair<int, int>> runs;
    const int top = shot.height() - kEditorPageHeight;
    if (top < 50)
        return runs;
    int start = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        bool drawn = false;
        for (int y = top - 45; y < top - 4 && !drawn; ++y) {
            const QRgb p = shot.pixel(x, y);
            drawn = qGray(p) < 140 || qBlue(p) > qRed(p) + 60;
        }
        if (!drawn)
            continue;
        // Letters and the parts of an icon lie closer than two buttons do.
        if (start != -1 && x - last > 6) {
            runs.append({start, last});
            start = -1;
        }
        if (start == -1)
            start = x;
        last = x;
    }
    if (start != -1)
        runs.append({start, last});
    return runs;
}

// Whether the button over those columns is the highlighted one: its icon is drawn in blue.
bool editorPageButtonHighlighted(const QImage& shot, const QPair<int, int>& button)
{
    const int top = shot.height() - kEditorPageHeight;
    for (int x = button.first; x <= button.second; ++x)
        for (int y = top - 60; y < top - 4; ++y)
            if (const QRgb p = shot.pixel(x, y); qBlue(p) > qRed(p) + 60 && qBlue(p) > 120)
                return true;
    return false;
}

} // namespace

// Additional page, "+" under Additional Credits, a name typed and the cell left open, Ctrl+S and
// Ctrl+W in the editor, Ctrl+S in the library: the document holds the credit with its name.
void tst_ProgramWindow::creditBeingTypedIsSavedByCtrlS()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Credits.tk3"));
    // Item > New Item > Book.
    const auto [library, editor] = newItemEditorOnEmptyDocument(QStringLiteral("Credits"), QStringLiteral("ctrl+alt+1"));
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened for a new book");

    // The Additional page's button is the last of the toolbar; it shows highlighted once clicked.
    QList<QPair<int, int>> buttons;
    QTRY_VERIFY_WITH_TIMEOUT((buttons = editorPageButtons(grab(editor.id))).size() >= 7, kAppears);
    const QPair<int, int> additional = buttons.last();
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id,
                     QString::number((additional.first + additional.second) / 2),
                     QString::number(editor.height - kEditorPageHeight - 30), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(editorPageButtonHighlighted(grab(editor.id), additional), kAppears);

    // "+" under the credits list opens the new row's name; the name is typed and left open.
    const int top = editor.height - kEditorPageHeight;
    QVERIFY(holdFocus(editor.id));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QStringLiteral("301"),
                     QString::number(top + 218), QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Alice")}));
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    // Saved, the editor closes without a question.
    QVERIFY2(gesture(
                 editor.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}); },
                 [&] { return QTest::qWaitFor([&] { return !isShown(editor.id); }, kPerTry); }),
             "Ctrl+W left the saved editor open");

    const auto creditInFile = [&] {
        LibraryDocument saved;
        if (!saved.LoadFile(FolderItem(path)) || saved.xInventoryItems().size() != 1)
            return QStringList();
        QStringList names;
        for (const TK3RecordCredits& credit : saved.xInventoryItems().first()->Credits)
            names.append(credit.Name);
        return names;
    };
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor([&] { return !creditInFile().isEmpty(); }, kPerTry); });
    QCOMPARE(creditInFile(), QStringList{QStringLiteral("Alice")});
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// New miscellaneous item, "+" under Custom Fields, "Color", Tab, "Brown", Return: the field is
// stored with its name and its value.
void tst_ProgramWindow::tabFromACustomFieldNameGoesToItsValue()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Fields.tk3"));
    // Item > New Item > Miscellaneous: its editor opens on the Basics page with the custom fields.
    const auto [library, editor] = newItemEditorOnEmptyDocument(QStringLiteral("Fields"), QStringLiteral("ctrl+alt+2"));
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened for a new miscellaneous item");
    // Drawn: its page buttons show.
    QTRY_VERIFY_WITH_TIMEOUT(editorPageButtons(grab(editor.id)).size() >= 7, kAppears);

    const int top = editor.height - kEditorPageHeight;
    QVERIFY(holdFocus(editor.id));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QStringLiteral("36"),
                     QString::number(top + 476), QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Color")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Brown")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");

    const auto fieldsInFile = [&path] { return customFieldsInFile(path); };
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor([&] { return !fieldsInFile().isEmpty(); }, kPerTry); });
    QCOMPARE(fieldsInFile(), QStringList{QStringLiteral("Color=Brown")});
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Auto Save, at its shortest interval, ticks while a custom field's value is being typed: the
// tick stores the text typed so far and leaves the cell open under the typing, so "R" and
// Backspace edit the value rather than removing its row. The tick is awaited as the file it writes.
void tst_ProgramWindow::autoSaveTickLeavesTheCellBeingTypedOpen()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    // Auto Save on, every minute; the steps after this one find the settings as they were.
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    QVERIFY(autoSaveEveryMinute(home));
    const QString path = dir.filePath(QStringLiteral("Robot.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        TestSupport::addTinRobot(document);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const auto fieldsInFile = [&path] { return customFieldsInFile(path); };
    const XWindow library = startOnDocument(path, QStringLiteral("Robot"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    const XWindow editor = openEditorByDoubleClick(
        library, [](const XWindow& w) { return w.title == QLatin1String("Antique Tin Robot") && w.width == 559; });
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");
    QTRY_VERIFY_WITH_TIMEOUT(editorPageButtons(grab(editor.id)).size() >= 7, kAppears);

    // Material's value, the first row's second cell of the custom fields (the pane's (408, 378)):
    // a double-click opens it, End, "Q". Typed into the cell, "Q" marks the editor changed.
    const int top = editor.height - kEditorPageHeight;
    QVERIFY2(gesture(
                 editor.id,
                 [&] {
                     return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QStringLiteral("408"),
                                     QString::number(top + 378), QStringLiteral("click"), QStringLiteral("--repeat"),
                                     QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")})
                            && xdotool({QStringLiteral("key"), QStringLiteral("End")})
                            && xdotool({QStringLiteral("type"), QStringLiteral("Q")});
                 },
                 [&] {
                     return !waitForWindow([&editor](const XWindow& w) { return w.id == editor.id && w.title.endsWith(QLatin1Char('*')); },
                                           kPerTry)
                                 .id.isEmpty();
                 }),
             "typing into Material's value left the editor unchanged");

    // The tick writes the value as typed so far (a tick that came before the typing ended writes
    // the next minute again).
    const QStringList typed{QStringLiteral("Material=WoodQ"), QStringLiteral("Size=33 x 25 cm")};
    QVERIFY2(QTest::qWaitFor(judgedOnChange(path, [&] { return fieldsInFile() == typed; }), 2 * 60000 + kAppears),
             "Auto Save wrote no typed value");
    // "R", Backspace and "S" go on editing the value; Return ends its edit.
    QVERIFY(holdFocus(editor.id));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("R")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")}));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("S")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    const QStringList kept{QStringLiteral("Material=WoodQS"), QStringLiteral("Size=33 x 25 cm")};
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor([&] { return fieldsInFile() == kept; }, kPerTry); });
    QCOMPARE(fieldsInFile(), kept);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Auto Save, at its shortest interval, ticks while Bulk Edit stands open over one library and an
// item editor of another holds an edit: the tick saves the edit, with Bulk Edit left open.
void tst_ProgramWindow::autoSaveTickSavesAnEditorBesideBulkEdit()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    // Auto Save on, every minute; the steps after this one find the settings as they were.
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    QVERIFY(autoSaveEveryMinute(home));
    const QString libPath = dir.filePath(QStringLiteral("Beside.tk3"));
    const QString twoPath = dir.filePath(QStringLiteral("Bulky.tk3"));
    QFile::remove(libPath);
    QFile::remove(twoPath);
    QVERIFY(writeBooks(libPath, {QStringLiteral("Kept")}));
    QVERIFY(writeBooks(twoPath, {QStringLiteral("Second")}));
    const XWindow library = startOnDocument(libPath, QStringLiteral("Beside"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // The other library, opened beside, with Bulk Edit open over it.
    std::unique_ptr<QProcess> second = startAnother({twoPath});
    const XWindow other = waitForWindow(
        [](const XWindow& w) { return w.title.startsWith(QLatin1String("Bulky")) && w.width > 200 && w.height > 150; }, kAppears);
    QVERIFY2(!other.id.isEmpty(), "the second library window did not appear");
    showAsList(other);
    // The two windows stand side by side, over each other only in part: a click in the left of
    // the second one's list reaches its list.
    QVERIFY(xdotool({QStringLiteral("windowmove"), library.id, QString::number(1280 - library.width), QStringLiteral("0")}));
    QVERIFY(xdotool({QStringLiteral("windowmove"), other.id, QStringLiteral("0"), QStringLiteral("0")}));
    XWindow bulk;
    for (int y = 60; y < other.height / 2 && bulk.id.isEmpty(); y += 10) {
        QVERIFY(xdotool({QStringLiteral("windowraise"), other.id}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), other.id,
                         QString::number(std::min(other.width * 2 / 5, 1280 - library.width - 20)), QString::number(y),
                         QStringLiteral("click"), QStringLiteral("1")}));
        QTest::qWait(150);
        bulk = bulkEditByItemMenu(other);
    }
    QVERIFY2(!bulk.id.isEmpty(), "Item > Bulk Edit... opened no dialog");

    // Beside it, the first library's item editor: End, "Zq" in its title field (which has the
    // keyboard in a new editor) mark it changed.
    QVERIFY(xdotool({QStringLiteral("windowraise"), library.id}));
    const XWindow editor = openEditorByDoubleClick(
        library, [](const XWindow& w) { return w.title == QLatin1String("Kept") && w.width >= 559; });
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");
    QVERIFY2(typeZqAtTheTitlesEnd(editor), "typing into the title left the editor unchanged");

    // The next tick writes the edit, with Bulk Edit still open, and the editor is no longer
    // marked changed.
    QVERIFY2(QTest::qWaitFor(
                 judgedOnChange(libPath, [&] { return TestSupport::readBySQLite(libPath) == QStringList{"ok", "KeptZq"}; }),
                 2 * 60000 + kAppears),
             qPrintable(TestSupport::readBySQLite(libPath).join(QLatin1Char('|'))));
    QVERIFY(isShown(bulk.id));
    QVERIFY2(!waitForWindow([&editor](const XWindow& w) { return w.id == editor.id && !w.title.endsWith(QLatin1Char('*')); },
                            kAppears)
                  .id.isEmpty(),
             "the editor stayed marked changed");
    QCOMPARE(TestSupport::readBySQLite(twoPath), (QStringList{"ok", "Second"}));
    QVERIFY(program->state() == QProcess::Running);
    if (second)
        second->waitForFinished(kAppears);
    stopProgram();
}

QPair<tst_ProgramWindow::XWindow, tst_ProgramWindow::XWindow>
tst_ProgramWindow::newItemEditorOnEmptyDocument(const QString& name, const QString& newItemKey)
{
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    {
        LibraryDocument document;
        if (!document.LoadFile(FolderItem()) || !document.WriteDocumentFile(FolderItem(path), {}, false))
            return {};
    }
    const XWindow library = startOnDocument(path, name);
    if (library.id.isEmpty())
        return {};
    // A new item's editor is marked changed ("*" in its title).
    const auto isEditor = [&library](const XWindow& w) {
        return w.id != library.id && w.width == 559 && w.height > kEditorPageHeight + 50 && w.title.endsWith(QLatin1Char('*'));
    };
    return {library, openedByKey(library.id, newItemKey, isEditor)};
}

bool tst_ProgramWindow::saveInEditor(const XWindow& editor)
{
    return gesture(
        editor.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] {
            return !waitForWindow([&editor](const XWindow& w) { return w.id == editor.id && !w.title.endsWith(QLatin1Char('*')); },
                                  kPerTry)
                        .id.isEmpty();
        });
}

std::unique_ptr<QProcess> tst_ProgramWindow::ownClipboard(const QString& kind)
{
    auto owner = std::make_unique<QProcess>();
    owner->setProcessEnvironment(xdisplay.qtEnvironment());
    owner->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--own-clipboard"), kind});
    if (kind == QLatin1String("none"))
        return owner->waitForFinished(kAppears) && owner->exitStatus() == QProcess::NormalExit && owner->exitCode() == 0
                   ? std::move(owner)
                   : nullptr;
    while (owner->state() != QProcess::NotRunning && !owner->canReadLine() && owner->waitForReadyRead(kAppears)) {
    }
    if (owner->canReadLine() && owner->readLine().trimmed() == "owned")
        return owner;
    owner->kill();
    owner->waitForFinished(5000);
    return nullptr;
}

// A paste into a text area of what holds no text (the clipboard and the PRIMARY selection with no
// owner, or holding only a picture or HTML) inserts nothing and the program goes on; a text (and
// the text that addresses offer) is inserted by every road. The area's text is read back through
// the clipboard.
void tst_ProgramWindow::textAreaRows(std::initializer_list<const char*> areas)
{
    QTest::addColumn<QString>("area");
    for (const char* area : areas)
        QTest::newRow(area) << QString::fromLatin1(area);
}

void tst_ProgramWindow::pasteOfNothingTextualLeavesAnEditorsTextArea_data()
{
    textAreaRows({"Summary", "borrower's Notes"});
}

void tst_ProgramWindow::pasteOfNothingTextualLeavesAnEditorsTextArea()
{
    pasteIntoTextArea();
}

void tst_ProgramWindow::pasteOfNothingTextualLeavesALoanOrReportTextArea_data()
{
    textAreaRows({"Confirm Borrow's Notes", "bug reporter's Message"});
}

void tst_ProgramWindow::pasteOfNothingTextualLeavesALoanOrReportTextArea()
{
    pasteIntoTextArea();
}

void tst_ProgramWindow::pasteIntoTextArea()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QString, area);
    const QString path = dir.filePath(QStringLiteral("Pasting.tk3"));
    QVERIFY(writeLendingLibrary(path));
    const XWindow library = startOnDocument(path, QStringLiteral("Pasting"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const auto openedBy = [&](const QString& key, const std::function<bool(const XWindow&)>& match) {
        return openedByKey(library.id, key, match);
    };
    // The window, and a point in the area below its text, where a click puts the cursor at the end.
    XWindow window;
    int x = 0;
    int y = 0;
    if (area == QLatin1String("Summary")) {
        // Item > New Item > Book: the editor opens on its Basics page, Summary at (192, 127), 348 by
        // 125, on the page.
        window = openedBy(QStringLiteral("ctrl+alt+1"), [&library](const XWindow& w) {
            return w.id != library.id && w.width == 559 && w.height > kEditorPageHeight + 50 && w.title.endsWith(QLatin1Char('*'));
        });
        QVERIFY2(!window.id.isEmpty(), "no item editor opened for a new book");
        QTRY_VERIFY_WITH_TIMEOUT(editorPageButtons(grab(window.id)).size() >= 7, kAppears);
        x = 192 + 300;
        y = window.height - kEditorPageHeight + 127 + 110;
    } else if (area == QLatin1String("borrower's Notes")) {
        // Borrow > New Borrower...: Notes at (168, 260), 420 by 98, on the 410 high Details page.
        window = openedBy(QStringLiteral("ctrl+shift+n"),
                          [](const XWindow& w) { return w.title.contains(QLatin1String("'s Info")) && w.width >= 608; });
        QVERIFY2(!window.id.isEmpty(), "New Borrower... opened no borrower editor");
        x = 168 + 300;
        y = window.height - (410 - 358) - 10;
    } else if (area == QLatin1String("Confirm Borrow's Notes")) {
        // Notes at (219, 203), 393 by 77, anchored to the bottom of the 350 high window.
        showAsList(library);
        window = openCheckOut(library);
        QVERIFY2(!window.id.isEmpty(), "Mark as Borrowed... opened no check-out window");
        x = 219 + 300;
        y = window.height - (350 - 280) - 10;
    } else {
        // Help > Contact Support..., the second entry of the Help menu: a window of 600 by 550
        // without a title, its Message area at (96, 262), 484 by 193, anchored to every side.
        gesture(
            library.id,
            [&] {
                const QSet<QString> before = shownIds();
                return movePointerAside() && xdotool({QStringLiteral("key"), QStringLiteral("alt+h")})
                       && !waitForMenu(before).id.isEmpty()
                       && xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
            },
            [&] {
                window = waitForWindow([](const XWindow& w) { return w.width == 600 && w.height == 550; }, kPerTry);
                return !window.id.isEmpty();
            });
        QVERIFY2(!window.id.isEmpty(), "Help > Contact Support... opened no bug reporter");
        x = 96 + 300;
        y = window.height - (550 - 455) - 10;
    }
    const auto clickInArea = [&](const char* button) {
        return holdFocus(window.id)
               && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                           QString::number(y), QStringLiteral("click"), QLatin1String(button)});
    };
    const auto runs = [this] { return program && program->state() == QProcess::Running; };
    // Copies the area's whole text; the text the clipboard then holds, once it holds that expected
    // (or the program ended).
    const auto textOfArea = [&](const QString& expected) {
        QString text;
        if (!clickInArea("1") || !xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}))
            return QStringLiteral("(no keys)");
        const bool settled = QTest::qWaitFor(
            [&] {
                text = clipboardText();
                return text == expected || !runs();
            },
            kPerTry);
        Q_UNUSED(settled); // the caller judges the text
        return text;
    };
    QVERIFY(clickInArea("1"));
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("abc")}));
    QCOMPARE(textOfArea(QStringLiteral("abc")), QStringLiteral("abc"));

    QList<QPair<QString, std::function<bool()>>> roads = {
        {QStringLiteral("Ctrl+V"), [&] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}); }},
        {QStringLiteral("Shift+Insert"), [&] { return xdotool({QStringLiteral("key"), QStringLiteral("shift+Insert")}); }},
        {QStringLiteral("a middle click"), [&] { return clickInArea("2"); }},
    };
    // The bug reporter has no menu bar.
    if (!area.startsWith(QLatin1String("bug")))
        roads.append({QStringLiteral("Edit > Paste"), [&] {
                          const QSet<QString> before = shownIds();
                          if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+e")}))
                              return false;
                          const XWindow menu = waitForMenu(before);
                          if (menu.id.isEmpty() || !xdotool({QStringLiteral("key"), QStringLiteral("p")}))
                              return false;
                          if (!QTest::qWaitFor([&] { return !isShown(menu.id); }, kPerTry))
                              xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                          return true;
                      }});
    const QList<QPair<QString, QString>> clipboards = {
        {QStringLiteral("nothing"), QStringLiteral("none")},  {QStringLiteral("a picture"), QStringLiteral("image")},
        {QStringLiteral("addresses"), QStringLiteral("urls")}, {QStringLiteral("HTML"), QStringLiteral("html")},
        {QStringLiteral("\"Zeb\""), QStringLiteral("text:Zeb")},
    };
    QString expected = QStringLiteral("abc");
    for (const auto& [held, kind] : clipboards) {
        const std::unique_ptr<QProcess> owner = ownClipboard(kind);
        QVERIFY2(owner, qPrintable(QStringLiteral("no second program came to own the clipboard with ") + held));
        const auto endOwner = qScopeGuard([&owner] {
            owner->kill();
            owner->waitForFinished(5000);
        });
        // What another program reads as the text offered: the text a paste inserts.
        const QString offered = clipboardText();
        if (kind.startsWith(QLatin1String("text:")))
            QCOMPARE(offered, kind.mid(5));
        else if (kind != QLatin1String("urls"))
            QVERIFY2(offered.isEmpty(), qPrintable(held + QStringLiteral(" offers a text: ") + offered));
        QString last = QStringLiteral("the clipboard's change");
        for (const auto& [road, paste] : roads) {
            // The cursor at the end of the text, nothing selected.
            const bool clicked = clickInArea("1");
            // A click that found no window: the program may be ending (writing its crash log).
            if (!clicked && program)
                program->waitForFinished(kPerTry);
            QVERIFY2(runs(), qPrintable(QStringLiteral("the program ended on %1 with %2 on the clipboard").arg(last, held)));
            QVERIFY(clicked);
            QVERIFY2(paste(), qPrintable(road));
            expected += offered;
            last = road;
        }
        const QString text = textOfArea(expected);
        QVERIFY2(runs(), qPrintable(QStringLiteral("the program ended on pastes with %1 on the clipboard").arg(held)));
        QVERIFY2(text == expected,
                 qPrintable(QStringLiteral("with %1 on the clipboard: \"%2\", not \"%3\"").arg(held, text, expected)));
    }
    stopProgram();
}

tst_ProgramWindow::XWindow tst_ProgramWindow::startInGermanOn(const QString& path, const QString& title)
{
    return startInLocaleOn(path, title, QStringLiteral("de_DE.UTF-8"));
}

tst_ProgramWindow::XWindow tst_ProgramWindow::startInLocaleOn(const QString& path, const QString& title,
                                                              const QString& locale)
{
    stopProgram();
    program = xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), {path}, QString(),
                                    [&locale](QProcess& process) {
                                        QProcessEnvironment env = process.processEnvironment();
                                        env.insert(QStringLiteral("LANG"), locale);
                                        env.insert(QStringLiteral("LC_ALL"), locale);
                                        process.setProcessEnvironment(env);
                                    });
    if (!program)
        return {};
    const XWindow library = waitForWindow(
        [&title](const XWindow& w) { return w.title.startsWith(title) && w.width > 200 && w.height > 150; }, kAppears);
    if (!library.id.isEmpty())
        showAsList(library);
    return library;
}

tst_ProgramWindow::XWindow tst_ProgramWindow::openEditorByDoubleClick(const XWindow& library,
                                                                       const std::function<bool(const XWindow&)>& isEditor)
{
    XWindow editor;
    for (int y = 40; y < library.height - 20 && editor.id.isEmpty(); y += 12) {
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QString::number(library.width * 2 / 3),
                      QString::number(y), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                      QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}))
            return {};
        editor = waitForWindow(isEditor, 600);
    }
    // On a busy machine the editor may appear only after the last click.
    return editor.id.isEmpty() ? waitForWindow(isEditor, kAppears) : editor;
}

tst_ProgramWindow::XWindow tst_ProgramWindow::openOwnershipPage(const XWindow& library)
{
    const XWindow editor = openEditorByDoubleClick(
        library, [](const XWindow& w) { return w.title == QLatin1String("Dune") && w.width == 559; });
    if (editor.id.isEmpty())
        return {};
    // The third page button from the end (Borrowing and Additional after it).
    QList<QPair<int, int>> buttons;
    if (!QTest::qWaitFor([&] { return (buttons = editorPageButtons(grab(editor.id))).size() >= 7; }, kAppears))
        return {};
    const QPair<int, int> ownership = buttons.at(buttons.size() - 3);
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id,
                  QString::number((ownership.first + ownership.second) / 2),
                  QString::number(editor.height - kEditorPageHeight - 30), QStringLiteral("click"), QStringLiteral("1")})
        || !QTest::qWaitFor([&] { return editorPageButtonHighlighted(grab(editor.id), ownership); }, kAppears))
        return {};
    return editor;
}

QString tst_ProgramWindow::copiedFromField(const XWindow& window, const std::optional<QPoint>& click,
                                           const QStringList& keys, const std::function<bool(const QString&)>& expected)
{
    if (!holdFocus(window.id)
        || (click
            && !xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(click->x()),
                         QString::number(click->y()), QStringLiteral("click"), QStringLiteral("1")}))
        || !xdotool(QStringList{QStringLiteral("key")} + keys))
        return QStringLiteral("(no keys)");
    QString text;
    const bool settled = QTest::qWaitFor(
        [&] {
            text = clipboardText();
            return expected(text) || !program || program->state() != QProcess::Running;
        },
        kPerTry);
    Q_UNUSED(settled); // the caller judges the text
    return text;
}

int tst_ProgramWindow::dragTextInto(const XWindow& window, const QPoint& taken, const QPoint& refused, const QString& text)
{
    QProcess source;
    source.setProcessEnvironment(xdisplay.qtEnvironment());
    source.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--drag-text"), text});
    const auto endSource = qScopeGuard([&source] {
        source.kill();
        source.waitForFinished(5000);
    });
    // The value of the next report of the source ("action N" as the drag's action changes,
    // "result N" once it ended) that is as wanted; -1 when none came.
    const auto reported = [&source](const QByteArray& what, const std::function<bool(int)>& wanted) {
        int value = -1;
        const bool came = QTest::qWaitFor(
            [&] {
                while (value == -1 && source.canReadLine()) {
                    const QList<QByteArray> words = source.readLine().trimmed().split(' ');
                    if (words.size() == 2 && words.first() == what && wanted(words.last().toInt()))
                        value = words.last().toInt();
                }
                return value != -1 || (source.state() != QProcess::Running && !source.canReadLine());
            },
            kPerTry);
        return came ? value : -1;
    };
    const XWindow from = waitForWindow([](const XWindow& w) { return w.title == QLatin1String("Drag source"); }, kPerTry);
    // A few steps at each place: each motion tells the program where the drag stands.
    const auto moveTo = [&](const QPoint& at) {
        for (int step = 0; step < 3; ++step)
            if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(at.x() + step),
                          QString::number(at.y())}))
                return false;
        return true;
    };
    const bool takenThere = !from.id.isEmpty()
                            && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), from.id, QStringLiteral("40"),
                                        QStringLiteral("40"), QStringLiteral("mousedown"), QStringLiteral("1")})
                            && moveTo(taken) && reported("action", [](int action) { return action != 0; }) != -1;
    // Over the second point the drag is let go once it shows the refusal, or when it does not
    // within a try: the action it ends with tells.
    if (takenThere && moveTo(refused))
        reported("action", [](int action) { return action == 0; });
    // Let go in any case, so that the next try starts with the button up.
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return takenThere ? reported("result", [](int) { return true; }) : -1;
}

// Under German settings, a middle click pastes the PRIMARY selection into an amount as Ctrl+V does:
// read as the locale writes amounts, refused where it would regroup the amount the field holds,
// and a negative late fee refused; the text the field then shows copied from it, and the value read
// back from the saved document. An amount clicked into first takes it alike: "12,50" into the
// "0.00" of List Price, which shows no amount, holds 12.50 whole.
void tst_ProgramWindow::middleClickIntoAnAmountIsReadAsAPaste_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("leftEdge");
    QTest::addColumn<bool>("clickedFirst"); // a click puts the focus into the field before
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("List Price, 12,50") << "List Price" << "12,50" << false << false << "12.50" << 12.5;
    QTest::newRow("Used Value 6.99, 1.234,50 after it") << "Used Value" << "1.234,50" << false << false << "6.99"
                                                        << 6.99;
    QTest::newRow("List Price clicked, 12,50") << "List Price" << "12,50" << false << true << "12.50" << 12.5;
    QTest::newRow("New Value 7.25 clicked, 0 after it") << "New Value" << "0" << false << true << "7.250" << 7.25;
    QTest::newRow("Late Fee, 0,50") << "Late Fee" << "0,50" << false << false << "0.50" << 0.5;
    QTest::newRow("Late Fee, -1 at its left edge") << "Late Fee" << "-1" << true << false << "0.00" << 0.0;
}

void tst_ProgramWindow::middleClickIntoAnAmountIsReadAsAPaste()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QString, field);
    QFETCH(QString, selected);
    QFETCH(bool, leftEdge);
    QFETCH(bool, clickedFirst);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const QString path = dir.filePath(QStringLiteral("Amounts.tk3"));
    QVERIFY(writeLendingLibrary(path, [](TK3Record& book) {
        book.UsedValue = 6.99;
        book.NewValue = 7.25;
    }));
    const XWindow library = startInGermanOn(path, QStringLiteral("Amounts"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // The selection is owned from just before the click: nothing the program selects meanwhile
    // takes it over.
    std::unique_ptr<QProcess> owner;
    const auto endOwner = qScopeGuard([&owner] {
        if (owner) {
            owner->kill();
            owner->waitForFinished(5000);
        }
    });
    const auto middleClick = [&](const XWindow& window, int x, int y) {
        owner = ownClipboard(QStringLiteral("text:") + selected);
        return owner && holdFocus(window.id)
               && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                           QString::number(y), QStringLiteral("click"), QStringLiteral("2")});
    };
    const QStringList selectAndCopy = {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")};
    if (field != QLatin1String("Late Fee")) {
        const XWindow editor = openOwnershipPage(library);
        QVERIFY2(!editor.id.isEmpty(), "no item editor opened on its Ownership page by a double-click in the item list");
        // List Price at (82, 84), Used Value at (244, 84), New Value at (406, 84), 72 by 22, on the
        // page, showing their amounts: the click right of the amount shown.
        const QHash<QString, QPair<int, QString>> fields = {{QStringLiteral("List Price"), {82, QStringLiteral("0.00")}},
                                                           {QStringLiteral("Used Value"), {244, QStringLiteral("6.99")}},
                                                           {QStringLiteral("New Value"), {406, QStringLiteral("7.25")}}};
        const auto [left, before] = fields.value(field);
        const int x = left + 64;
        const int y = editor.height - kEditorPageHeight + 84 + 11;
        // The amount copied once the click put the focus there, to see it came; the copy selects
        // it, and the owner of the selection starts after it.
        if (clickedFirst)
            QCOMPARE(copiedFromField(editor, QPoint(x, y), selectAndCopy, before), before);
        QVERIFY(middleClick(editor, x, y));
        const QString text = copiedFromField(editor, std::nullopt, selectAndCopy, shown);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
        double value = 0;
        const auto valueInFile = [&] {
            LibraryDocument saved;
            if (!saved.LoadFile(FolderItem(path)) || saved.xInventoryItems().size() != 1)
                return false;
            const auto& book = saved.xInventoryItems().first();
            value = field == QLatin1String("List Price") ? book->ListPrice
                    : field == QLatin1String("New Value") ? book->NewValue
                                                          : book->UsedValue;
            return value == stored;
        };
        gesture(
            library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
            [&] { return QTest::qWaitFor(valueInFile, kPerTry); }, 2);
        QVERIFY2(text == shown && value == stored,
                 qPrintable(QStringLiteral("%1 shows \"%2\" and stores %3").arg(field, text).arg(value, 0, 'f', 2)));
    } else {
        const XWindow checkOut = openCheckOut(library);
        QVERIFY2(!checkOut.id.isEmpty(), "Mark as Borrowed... opened no check-out window");
        // Late Fee at (219, 308), 55 by 22, anchored to the bottom of the 350 high window.
        const int x = leftEdge ? 221 : 219 + 48;
        QVERIFY(middleClick(checkOut, x, checkOut.height - 31));
        QCOMPARE(copiedFromField(checkOut, std::nullopt, selectAndCopy, shown), shown);
        QVERIFY2(lendInCheckOut(checkOut), "the check-out window did not lend and close");
        const std::unique_ptr<LibraryDocument> saved = savedWithOneLoan(library, path);
        QVERIFY(saved);
        QCOMPARE(saved->xBorrowRecords().first()->LateFeePerDay, stored);
    }
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Under English settings, "1.234,50" typed over List Price's 16.99 is refused at Tab, and the Undo
// of the field's context menu (a right click, no key in the field since it got the focus back)
// brings that text back: Tab gives back the 16.99 held, with the beep, and the file keeps 16.99
// once the editor and the library are saved, never 0. (Used Value is changed too, so that the
// file shows when the save came.)
void tst_ProgramWindow::contextMenuUndoKeepsTheAmountHeld()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Undone.tk3"));
    QVERIFY(writeLendingLibrary(path, [](TK3Record& book) {
        book.ListPrice = 16.99;
        book.UsedValue = 6.99;
    }));
    const XWindow library = startInLocaleOn(path, QStringLiteral("Undone"), QStringLiteral("en_US.UTF-8"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const XWindow editor = openOwnershipPage(library);
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on its Ownership page by a double-click in the item list");
    // List Price at (82, 84) and Used Value at (244, 84), 72 by 22, on the page: the clicks right
    // of the amounts shown.
    const int y = editor.height - kEditorPageHeight + 84 + 11;
    const QPoint listPrice(82 + 64, y);
    const QPoint usedValue(244 + 64, y);
    const QStringList selectAndCopy = {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")};
    const auto typeAndTab = [this](const QString& keys) {
        return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), keys})
               && xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    };
    QCOMPARE(copiedFromField(editor, usedValue, selectAndCopy, QStringLiteral("6.99")), QStringLiteral("6.99"));
    QVERIFY(typeAndTab(QStringLiteral("5")));
    QCOMPARE(copiedFromField(editor, listPrice, selectAndCopy, QStringLiteral("16.99")), QStringLiteral("16.99"));
    QVERIFY(typeAndTab(QStringLiteral("1.234,50")));
    QCOMPARE(copiedFromField(editor, listPrice, selectAndCopy, QStringLiteral("16.99")), QStringLiteral("16.99"));

    // The focus out and back by a click, then the context menu's first entry, Undo.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(holdFocus(editor.id));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id, QString::number(listPrice.x()),
                     QString::number(listPrice.y()), QStringLiteral("click"), QStringLiteral("1")}));
    XWindow menu;
    QSet<QString> before;
    gesture(
        editor.id,
        [&] {
            before = shownIds();
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id,
                            QString::number(listPrice.x()), QString::number(listPrice.y()), QStringLiteral("click"),
                            QStringLiteral("3")});
        },
        [&] {
            menu = waitForMenu(before);
            return !menu.id.isEmpty();
        });
    QVERIFY2(!menu.id.isEmpty(), "a right click in List Price opened no menu");
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QVERIFY2(QTest::qWaitFor([&] { return !isShown(menu.id); }, kPerTry), "the menu stayed open");
    QVERIFY(holdFocus(editor.id));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    const QString shown = copiedFromField(editor, listPrice, selectAndCopy, QStringLiteral("16.99"));

    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    double listed = -1;
    const auto savedInFile = [&] {
        LibraryDocument saved;
        if (!saved.LoadFile(FolderItem(path)) || saved.xInventoryItems().size() != 1
            || saved.xInventoryItems().first()->UsedValue != 5)
            return false;
        listed = saved.xInventoryItems().first()->ListPrice;
        return true;
    };
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor(savedInFile, kPerTry); }, 2);
    QVERIFY2(shown == QLatin1String("16.99") && listed == 16.99,
             qPrintable(QStringLiteral("List Price shows \"%1\" and stores %2").arg(shown).arg(listed, 0, 'f', 2)));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Under German settings, "2031" middle-clicked onto the year of a date field, or text dragged from
// another program and let go there, changes nothing: the field shows the date it held (the year
// copied from it), a drop is not accepted, and the year typed by keys afterwards is the one stored.
void tst_ProgramWindow::middleClickOrDropIntoADateLeavesItsDate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("road");
    QTest::newRow("Purchase Date, a middle click") << "Purchase Date" << "middle click";
    QTest::newRow("Purchase Date, a drop") << "Purchase Date" << "drop";
    QTest::newRow("Due Date, a middle click") << "Due Date" << "middle click";
}

void tst_ProgramWindow::middleClickOrDropIntoADateLeavesItsDate()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QString, field);
    QFETCH(QString, road);
    const QString path = dir.filePath(QStringLiteral("Dates.tk3"));
    const QDate purchased(1954, 12, 23);
    QVERIFY(writeLendingLibrary(path, [&](TK3Record& book) { book.PurchasedDate = purchased.startOfDay(); }));
    const XWindow library = startInGermanOn(path, QStringLiteral("Dates"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const bool due = field == QLatin1String("Due Date");
    XWindow window;
    int x = 0;
    int y = 0;
    if (due) {
        window = openCheckOut(library);
        QVERIFY2(!window.id.isEmpty(), "Mark as Borrowed... opened no check-out window");
        // Due Date at (286, 308), 90 by 22, anchored to the bottom of the 350 high window; its year
        // at the right end.
        x = 286 + 90 - 14;
        y = window.height - 31;
    } else {
        window = openOwnershipPage(library);
        QVERIFY2(!window.id.isEmpty(), "no item editor opened on its Ownership page by a double-click in the item list");
        // Purchase Date at (277, 32), 94 by 22, on the page.
        x = 277 + 94 - 14;
        y = window.height - kEditorPageHeight + 32 + 11;
    }
    const QStringList copy = {QStringLiteral("ctrl+c")};
    // A click on the year selects it: the year it shows.
    const QString year = copiedFromField(window, QPoint(x, y), copy, [](const QString& text) {
        return QRegularExpression(QStringLiteral("^\\d{4}$")).match(text).hasMatch();
    });
    QVERIFY2(due ? year.size() == 4 && year != QLatin1String("2031") : year == QLatin1String("1954"), qPrintable(year));
    // The selection's owner stays until the test ends, so that the program can ask it for the text
    // whenever it comes to the click.
    std::unique_ptr<QProcess> owner;
    const auto endOwner = qScopeGuard([&owner] {
        if (owner) {
            owner->kill();
            owner->waitForFinished(5000);
        }
    });
    if (road == QLatin1String("middle click")) {
        owner = ownClipboard(QStringLiteral("text:2031"));
        QVERIFY2(owner, "no second program came to own the PRIMARY selection");
        QVERIFY(holdFocus(window.id));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(x),
                         QString::number(y), QStringLiteral("click"), QStringLiteral("2")}));
    } else {
        // From over List Price, at (82, 84) on the page, which takes a drop of text.
        int action = -1;
        for (int attempt = 0; attempt < 3 && action == -1; ++attempt)
            action = dragTextInto(window, QPoint(82 + 20, window.height - kEditorPageHeight + 84 + 11), QPoint(x, y),
                                  QStringLiteral("25.12.2024"));
        QVERIFY2(action == 0, qPrintable(QStringLiteral("the drop ended with the action %1").arg(action)));
    }
    // Copied as it stands after the click or the drop: a click would show the held date anew.
    const QString shown = copiedFromField(window, std::nullopt, copy, year);
    QVERIFY2(shown == year, qPrintable(QStringLiteral("the year shows \"%1\", not \"%2\"").arg(shown, year)));
    // The year typed by keys, over the one selected.
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("2031")}));
    QCOMPARE(copiedFromField(window, std::nullopt, copy, QStringLiteral("2031")), QStringLiteral("2031"));
    QDate stored;
    if (due) {
        QVERIFY2(lendInCheckOut(window), "the check-out window did not lend and close");
        const std::unique_ptr<LibraryDocument> saved = savedWithOneLoan(library, path);
        QVERIFY(saved);
        stored = saved->xBorrowRecords().first()->DateDue.date();
    } else {
        QVERIFY2(saveInEditor(window), "Ctrl+S left the editor marked changed");
        const auto dateInFile = [&] {
            LibraryDocument saved;
            stored = saved.LoadFile(FolderItem(path)) && saved.xInventoryItems().size() == 1
                         ? saved.xInventoryItems().first()->PurchasedDate.date()
                         : QDate();
            return stored.year() == 2031;
        };
        gesture(
            library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
            [&] { return QTest::qWaitFor(dateInFile, kPerTry); }, 2);
        QCOMPARE(stored, QDate(2031, purchased.month(), purchased.day()));
    }
    QCOMPARE(stored.year(), 2031);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// A middle click pastes the PRIMARY selection of another program, a copied cell that ends in a
// line end, into a one-line field without the line end: into a choice-or-text field (Purchased
// From) and into a text field (Sale Location) of the Ownership page. The text the field then shows
// is copied from it, and the value read back from the saved document.
void tst_ProgramWindow::middleClickIntoAOneLineFieldTakesNoLineEnd_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Purchased From, Shop B and LF") << "Purchased From" << "Shop B\n" << "Shop B";
    QTest::newRow("Sale Location, Market and CR LF") << "Sale Location" << "Market\r\n" << "Market";
}

void tst_ProgramWindow::middleClickIntoAOneLineFieldTakesNoLineEnd()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QString, field);
    QFETCH(QString, selected);
    QFETCH(QString, shown);
    const bool combo = field == QLatin1String("Purchased From");
    const QString path = dir.filePath(QStringLiteral("Selection.tk3"));
    QVERIFY(writeLendingLibrary(path));
    const XWindow library = startOnDocument(path, QStringLiteral("Selection"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    const XWindow editor = openOwnershipPage(library);
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on its Ownership page by a double-click in the item list");
    // The line ends written out, so that a message shows where they are.
    const auto visible = [](QString text) {
        return text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    std::unique_ptr<QProcess> owner;
    const auto endOwner = [&owner] {
        if (owner) {
            owner->kill();
            owner->waitForFinished(5000);
            owner.reset();
        }
    };
    const auto ended = qScopeGuard(endOwner);
    // Purchased From at (20, 32), 245 by 20, Sale Location at (19, 236), 255 by 22, on the page,
    // both empty: the click in the middle of the text, left of the combo box's arrow.
    const int x = combo ? 20 + 120 : 19 + 120;
    const int y = editor.height - kEditorPageHeight + (combo ? 32 + 10 : 236 + 11);
    // The selection is owned from just before the click, so that nothing the program selects
    // meanwhile takes it over. A click that changed nothing (the editor is not marked changed)
    // leaves the field empty, as before it, and is tried again.
    QString offered;
    QVERIFY2(gesture(
                 editor.id,
                 [&] {
                     endOwner();
                     owner = ownClipboard(QStringLiteral("text:") + selected);
                     offered = owner ? clipboardText() : QString();
                     return owner && holdFocus(editor.id)
                            && xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id,
                                        QString::number(x), QString::number(y), QStringLiteral("click"),
                                        QStringLiteral("2")});
                 },
                 [&] {
                     return !waitForWindow(
                                 [&editor](const XWindow& w) { return w.id == editor.id && w.title.endsWith(QLatin1Char('*')); },
                                 kPerTry)
                                 .id.isEmpty();
                 }),
             qPrintable(QStringLiteral("a middle click left %1 as it was").arg(field)));
    // Another program reads the selection's text with its line end: the click was offered it.
    QVERIFY2(offered == selected, qPrintable(QStringLiteral("the selection offers \"%1\"").arg(visible(offered))));
    const QString text = copiedFromField(editor, std::nullopt, {QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}, shown);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    QString stored;
    const auto valueInFile = [&] {
        LibraryDocument saved;
        if (!saved.LoadFile(FolderItem(path)) || saved.xInventoryItems().size() != 1)
            return false;
        const auto& book = saved.xInventoryItems().first();
        stored = combo ? book->PurchasedFrom.toString() : book->Sale().SaleLocation.toString();
        return !stored.isEmpty();
    };
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor(valueInFile, kPerTry); }, 2);
    QVERIFY2(text == shown && stored == shown,
             qPrintable(QStringLiteral("%1 shows \"%2\" and stores \"%3\"").arg(field, visible(text), visible(stored))));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// In the item editor of "The Door's Voyage", which has a picture of its own, the picture well's
// menu takes in a JPEG cut at half its bytes (Choose Image...), a progressive one of 16 x 16 whose
// header says 20000 x 20000 (Choose Image...: its decoder would take 0.8 GB), one tagged "turn 90
// degrees clockwise to view" (Choose Image...) and one tagged "turn 90 degrees the other way" that
// another program holds on the clipboard as image/jpeg (Paste Image), and an 8000 x 6000 photo as a
// camera takes it at full size, more than Qt decodes whole (Choose Image...). After each, Ctrl+S and
// File > Save: the document keeps the item's own picture for the cut file and the huge one (the
// program's peak memory rising by less than 256 MB), stores each tagged one upright and the photo
// reduced to 1024 x 768. An MNG chosen, or pasted from another program that offers it as image/mng
// only or as image/x-mng, is ignored with the same bound; a PNG pasted as image/png or chosen is
// taken. An ICNS of a million headers, within the length its own header declares or past it, is
// ignored at once; one of a single entry is taken.
void tst_ProgramWindow::pictureWellTakesOnlyAWholePictureUpright()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Voyage.tk3"));
    QImage own(120, 160, QImage::Format_RGB32);
    own.fill(QColor(0, 128, 0));
    const QByteArray ownBytes = PictureFixtures::encode(own, "png");
    QString uid;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = QStringLiteral("The Door's Voyage");
        item->ProductImage = EncodedPicture::fromEncoded(ownBytes);
        item->UniqueID = document.GenerateNewUIDItem();
        uid = item->UniqueID;
        document.AddItem(item);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const auto writeFixture = [this](const QString& name, const QString& fixture) {
        const QString file = dir.filePath(name);
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(PictureFixtures::named(fixture).bytes) > 0 ? file : QString();
    };
    const QString cut = writeFixture(QStringLiteral("cut.jpg"), QStringLiteral("jpeg cut at half"));
    const QString turned = writeFixture(QStringLiteral("turned.jpg"), QStringLiteral("jpeg tagged 6"));
    const QString otherWay = writeFixture(QStringLiteral("other-way.jpg"), QStringLiteral("jpeg tagged 8"));
    QVERIFY(!cut.isEmpty() && !turned.isEmpty() && !otherWay.isEmpty());
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    {
        QImage grey(16, 16, QImage::Format_Grayscale8);
        grey.fill(128);
        QFile out(huge);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(PictureFixtures::declaring(PictureFixtures::encode(grey, "jpeg", true), 20000, 20000)) > 0);
    }
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile out(photo);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(PictureFixtures::encode(PictureFixtures::banded(8000, 6000), "jpeg")) > 0);
    }
    // An MNG of a 100 x 100 canvas holding a JNG whose header and JPEG frame say 8000 x 8000 (a
    // 16 x 16 progressive colour JPEG at 4:4:4): its reader would take about 0.5 GB for it.
    const QString mng = dir.filePath(QStringLiteral("canvas.mng"));
    {
        QImage grey(16, 16, QImage::Format_Grayscale8);
        grey.fill(90);
        const QByteArray jpeg = PictureFixtures::declaring(
            PictureFixtures::threeComponents(PictureFixtures::encode(grey, "jpeg", true)), 8000, 8000);
        QFile out(mng);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(PictureFixtures::mng(100, 100, PictureFixtures::jng(jpeg, 8000, 8000, true))) > 0);
    }
    // The same MNG, a 16 x 16 PNG under a name no reader is registered under, and an ICNS of a
    // 16 x 16 PNG entry followed by a million empty ones (7.8 MB), which its reader scans whole; the
    // same entries in a container past the length the file's own header declares, which its reader
    // walks to the end of the bytes; and an ICNS of the one PNG entry.
    const auto writeNamed = [this](const QString& name, const QByteArray& bytes) {
        const QString file = dir.filePath(name);
        QFile out(file);
        const bool written = QDir().mkpath(QFileInfo(file).path()) && out.open(QIODevice::WriteOnly)
                             && out.write(bytes) == bytes.size();
        return written ? file : QString();
    };
    const QString mngNamed = writeNamed(QStringLiteral("mng/cover.xyz"), PictureFixtures::mngOfAJngDeclaring(8000));
    const QString pngNamed = writeNamed(QStringLiteral("png/cover.xyz"),
                                        PictureFixtures::encode(PictureFixtures::banded(16, 16), "png"));
    const QString icns = writeNamed(QStringLiteral("icons.icns"), PictureFixtures::icnsOfEmptyEntries(1000000));
    const QString icnsPastItsEnd =
        writeNamed(QStringLiteral("past-its-end.icns"), PictureFixtures::icnsPastItsDeclaredEnd(1000000));
    const QString smallIcns = writeNamed(QStringLiteral("small.icns"), PictureFixtures::icnsOfEmptyEntries(0));
    QVERIFY(!mngNamed.isEmpty() && !pngNamed.isEmpty() && !icns.isEmpty() && !icnsPastItsEnd.isEmpty()
            && !smallIcns.isEmpty());
    const QString png = dir.filePath(QStringLiteral("small.png"));
    const QString widePng = dir.filePath(QStringLiteral("wide.png"));
    for (const auto& [file, size] : {std::pair{png, QSize(16, 16)}, std::pair{widePng, QSize(40, 30)}}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(PictureFixtures::encode(PictureFixtures::banded(size.width(), size.height()), "png")) > 0);
    }

    const XWindow library = startOnDocument(path, QStringLiteral("Voyage"));
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    // The editor is titled with the name as the list sorts it.
    const QString title = QStringLiteral("Door's Voyage, The");
    const XWindow editor =
        openEditorByDoubleClick(library, [&title](const XWindow& w) { return w.title.startsWith(title) && w.width == 559; });
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");
    // The well: where the item's own picture is drawn (within the well's frame).
    QRect well;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QImage shot = grab(editor.id);
                     well = QRect();
                     for (int y = 0; y < shot.height(); ++y)
                         for (int x = 0; x < shot.width(); ++x)
                             if (shot.pixel(x, y) == qRgb(0, 128, 0))
                                 well |= QRect(x, y, 1, 1);
                     return well.width() > 100 && well.height() > 140;
                 },
                 kAppears),
             "the editor did not show the item's picture in its well");

    // The well's menu, by a right-click on it, and the keys that choose an entry there.
    const auto fromMenu = [&](const QStringList& keys, const std::function<bool()>& outcome) {
        return gesture(
            editor.id,
            [&] {
                const QSet<QString> before = shownIds();
                return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), editor.id,
                                QString::number(well.center().x()), QString::number(well.center().y()),
                                QStringLiteral("click"), QStringLiteral("3")})
                       && !waitForMenu(before).id.isEmpty() && xdotool(QStringList{QStringLiteral("key")} + keys);
            },
            outcome);
    };
    const auto isChooser = [](const XWindow& w) { return w.title == QLatin1String("Choose an Image"); };
    // Choose Image... (the last entry) and the file's path typed into the dialog.
    const auto choose = [&](const QString& file) {
        XWindow dialog;
        if (!fromMenu({QStringLiteral("Up"), QStringLiteral("Return")}, [&] {
                dialog = waitForWindow(isChooser, kPerTry);
                return !dialog.id.isEmpty();
            }))
            return false;
        return gesture(
            dialog.id,
            [&] {
                return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})
                       && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), file})
                       && xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            },
            [&] { return QTest::qWaitFor([&] { return !isShown(dialog.id); }, kPerTry); });
    };
    const auto changedMark = [&] {
        return !waitForWindow([&](const XWindow& w) { return w.id == editor.id && w.title.endsWith(QLatin1Char('*')); },
                              kPerTry)
                    .id.isEmpty();
    };
    // Ctrl+S in the editor, then File > Save in the library window, once the file is written
    // anew; the item's picture as the file then holds it.
    const auto savedPicture = [&] {
        if (!saveInEditor(editor))
            return QByteArray("the editor stayed marked changed");
        struct stat before {};
        if (::stat(QFile::encodeName(path).constData(), &before) != 0)
            return QByteArray("no file");
        const auto written = [&] {
            struct stat now {};
            return ::stat(QFile::encodeName(path).constData(), &now) == 0 && now.st_ino != before.st_ino;
        };
        if (!gesture(
                library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
                [&] { return QTest::qWaitFor(written, kPerTry); }))
            return QByteArray("not saved");
        return storedItemPicture(path, uid);
    };
    const auto uprightWithRedAt = [](const QByteArray& bytes) {
        const QImage picture = QImage::fromData(bytes);
        return QStringLiteral("%1 x %2, red %3")
            .arg(picture.width())
            .arg(picture.height())
            .arg(PictureFixtures::edgeHolding(picture, QColor(255, 0, 0)));
    };

    // The cut file: the dialog takes it and goes, and the item keeps its own picture.
    QVERIFY2(choose(cut), "Choose Image... did not take the cut file's path");
    QByteArray stored = savedPicture();
    QVERIFY2(stored == ownBytes, qPrintable(QStringLiteral("the document stores ") + uprightWithRedAt(stored)));

    // The huge one: no picture, and no memory set aside for one.
    const auto peakResident = [this] { return peakResidentOf(program->processId()); };
    const qint64 peakBefore = peakResident();
    QVERIFY(peakBefore > 0);
    QVERIFY2(choose(huge), "Choose Image... did not take the huge file's path");
    // The well's menu shows once the file was read; it is closed again unused.
    QVERIFY2(fromMenu({QStringLiteral("Escape")}, [] { return true; }), "the well's menu did not show again");
    const qint64 peakRise = peakResident() - peakBefore;
    QVERIFY2(peakRise < (qint64(256) << 20), qPrintable(QStringLiteral("peak memory rose by %1 MB").arg(peakRise >> 20)));
    QVERIFY2(!waitForWindow([&](const XWindow& w) { return w.id == editor.id && !w.title.endsWith(QLatin1Char('*')); },
                            kPerTry)
                  .id.isEmpty(),
             "the editor took the huge file as a change");

    // The MNG, chosen and then pasted from another program that offers it as image/mng only (the
    // type Qt builds its own picture from) and as image/x-mng: no picture, and no memory set aside
    // for one. The peak is counted afresh for each where the system lets it be reset.
    const auto resetPeak = [this] {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(program->processId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    };
    const auto leftAsItWas = [&](const QString& what, const std::function<bool()>& step) {
        resetPeak();
        const qint64 before = peakResident();
        if (!step())
            return what + QStringLiteral(": the step was not taken");
        if (!fromMenu({QStringLiteral("Escape")}, [] { return true; }))
            return what + QStringLiteral(": the well's menu did not show again");
        const qint64 rise = peakResident() - before;
        if (rise >= (qint64(256) << 20))
            return what + QStringLiteral(": peak memory rose by %1 MB").arg(rise >> 20);
        if (waitForWindow([&](const XWindow& w) { return w.id == editor.id && !w.title.endsWith(QLatin1Char('*')); },
                          kPerTry)
                .id.isEmpty())
            return what + QStringLiteral(": the editor took it as a change");
        // The well still draws the item's own picture.
        const QImage shot = grab(editor.id);
        int own = 0;
        for (int y = well.top(); y <= well.bottom() && y < shot.height(); ++y)
            for (int x = well.left(); x <= well.right() && x < shot.width(); ++x)
                own += shot.pixel(x, y) == qRgb(0, 128, 0);
        if (own < well.width() * well.height() * 9 / 10)
            return what + QStringLiteral(": the well no longer shows the item's own picture");
        return QString();
    };
    // Another program owns the clipboard with data of the kind (ownClipboard) while Paste Image is
    // chosen from the well's menu (Copy Image, Paste Image, Clear Image, Choose Image...), until the
    // outcome holds; empty when it did, else what went wrong.
    const auto pasteOffered = [&](const QString& kind, const std::function<bool()>& outcome) {
        const std::unique_ptr<QProcess> offering = ownClipboard(kind);
        if (!offering)
            return QStringLiteral("no second program came to own the clipboard with ") + kind;
        const auto endOffering = qScopeGuard([&offering] {
            offering->kill();
            offering->waitForFinished(5000);
        });
        return fromMenu({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}, outcome)
                   ? QString()
                   : QStringLiteral("Paste Image of ") + kind + QStringLiteral(" was not taken");
    };
    QCOMPARE(leftAsItWas(QStringLiteral("Choose Image... of the MNG"), [&] { return choose(mng); }), QString());
    for (const QString& type : {QStringLiteral("image/mng"), QStringLiteral("image/x-mng")})
        QCOMPARE(leftAsItWas(QStringLiteral("Paste Image of ") + type,
                             [&] {
                                 return pasteOffered(QStringLiteral("bytes:%1:%2").arg(type, mng), [] { return true; })
                                     .isEmpty();
                             }),
                 QString());

    // Under a name no reader has, the content decides: the MNG is still no picture.
    QCOMPARE(leftAsItWas(QStringLiteral("Choose Image... of the MNG as cover.xyz"), [&] { return choose(mngNamed); }),
             QString());
    // Each ICNS is ignored before its reader scans it: the well's menu shows again at once.
    for (const auto& [what, file] : {std::pair{QStringLiteral("the ICNS of a million headers"), icns},
                                     std::pair{QStringLiteral("the ICNS of a million headers past its end"), icnsPastItsEnd}}) {
        qint64 answeredMs = -1;
        QCOMPARE(leftAsItWas(QStringLiteral("Choose Image... of ") + what,
                             [&] {
                                 if (!choose(file))
                                     return false;
                                 QElapsedTimer answered;
                                 answered.start();
                                 if (!fromMenu({QStringLiteral("Escape")}, [] { return true; }))
                                     return false;
                                 answeredMs = answered.elapsed();
                                 return true;
                             }),
                 QString());
        // The wait caught: a reader let scan the million headers holds the program's window, 42 s
        // on two cores. Quiet, the menu answers in 630 ms on two cores, most of it the gesture's own
        // waits; a gesture tried again on a busy machine (the menu not shown in time) took 81 s in
        // the sanitizer build, a fifth over its 60 s, so the bound lies at 25 s, still under the
        // fault's wait.
        QVERIFY2(answeredMs >= 0 && answeredMs < TestSupport::TimeBound(25000),
                 qPrintable(QStringLiteral("the program answered %1 ms after %2 was chosen").arg(answeredMs).arg(what)));
    }

    // A PNG another program offers as image/png is pasted, and one chosen is taken.
    QCOMPARE(pasteOffered(QStringLiteral("bytes:image/png:") + widePng, changedMark), QString());
    stored = savedPicture();
    QCOMPARE(uprightWithRedAt(stored), QStringLiteral("40 x 30, red top"));
    QVERIFY2(choose(png) && changedMark(), "Choose Image... did not take the PNG");
    stored = savedPicture();
    QCOMPARE(QImage::fromData(stored).size(), QSize(16, 16));
    // So is one named cover.xyz (the wide one is taken first, so that a change shows).
    QVERIFY2(choose(widePng) && changedMark(), "Choose Image... did not take the wide PNG");
    stored = savedPicture();
    QCOMPARE(QImage::fromData(stored).size(), QSize(40, 30));
    QVERIFY2(choose(pngNamed) && changedMark(), "Choose Image... did not take the PNG named cover.xyz");
    stored = savedPicture();
    QCOMPARE(QImage::fromData(stored).size(), QSize(16, 16));

    // The tagged file, chosen: stored upright, its top (the red) on the right.
    QVERIFY2(choose(turned) && changedMark(), "Choose Image... did not take the tagged file");
    stored = savedPicture();
    QCOMPARE(uprightWithRedAt(stored), QStringLiteral("300 x 400, red right"));

    // The other tagged file, pasted from another program's clipboard: its top on the left.
    QCOMPARE(pasteOffered(QStringLiteral("jpeg:") + otherWay, changedMark), QString());
    stored = savedPicture();
    QCOMPARE(uprightWithRedAt(stored), QStringLiteral("300 x 400, red left"));

    // The camera's photo, chosen: kept at the most an item keeps.
    QVERIFY2(choose(photo) && changedMark(), "Choose Image... did not take the camera's photo");
    stored = savedPicture();
    QCOMPARE(uprightWithRedAt(stored), QStringLiteral("1024 x 768, red top"));

    // An ICNS of one entry, chosen: taken at its size.
    QVERIFY2(choose(smallIcns) && changedMark(), "Choose Image... did not take the ICNS of one entry");
    stored = savedPicture();
    QCOMPARE(QImage::fromData(stored).size(), QSize(16, 16));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::borrowersViewCostsWhatThePhotosHold_data()
{
    QTest::addColumn<QByteArray>("photo");
    // The library's name: the program keeps the collection last viewed in each document.
    QTest::addColumn<QString>("name");
    const QImage dot = PictureFixtures::banded(1, 1);
    QTest::newRow("an icns of a million headers") << PictureFixtures::icnsOfEmptyEntries(1000000) << "Icons";
    QTest::newRow("a 16 x 16 icns") << PictureFixtures::icnsOfEmptyEntries(0) << "Small Icons";
    QTest::newRow("an icns of a million headers past its declared end")
        << PictureFixtures::icnsPastItsDeclaredEnd(1000000) << "Tiled Icons";
    QTest::newRow("a gif of a 5000 x 5000 screen holding 1 x 1") << PictureFixtures::gifOnScreen(dot, 5000, 5000)
                                                                 << "Screens";
    QTest::newRow("a gif of a 2000 x 2000 screen holding 1 x 1") << PictureFixtures::gifOnScreen(dot, 2000, 2000)
                                                                 << "Small Screens";
    QTest::newRow("an ico whose directory says 16 x 16 holding a 4000 x 4000 png")
        << PictureFixtures::icoHolding(PictureFixtures::flatPng(4000, 4000), 16) << "Embedded";
}

// A library of 12 items whose three borrowers' photos are the bytes given, stored by another
// program. Borrowers clicked in the sidebar: the program is at rest again within 30 s, and 8 s
// after the click it holds less than 100 MB more than before it.
void tst_ProgramWindow::borrowersViewCostsWhatThePhotosHold()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    QFETCH(QByteArray, photo);
    QFETCH(QString, name);
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    QFile::remove(path);
    QStringList borrowers;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (int i = 1; i <= 12; ++i) {
            auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
            book->Title = QStringLiteral("Book %1").arg(i);
            book->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(book);
        }
        for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cy")}) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->FirstName = name;
            borrower->LastName = QStringLiteral("Lee");
            borrower->UniqueID = document.GenerateNewUIDBorrowerAccount();
            borrowers.append(borrower->UniqueID);
            document.AddBorrower(borrower);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    {
        Database db;
        QVERIFY(db.open(path));
        for (const QString& uid : std::as_const(borrowers))
            QVERIFY(db.execute(QStringLiteral("UPDATE BorrowerAccounts SET UserIcon = ? WHERE UniqueID = ?"),
                               {photo, uid}));
    }

    // The address sanitizer's build holds freed memory back for a while, to catch a later use of
    // it: what the program itself keeps is measured with none held back.
    const XWindow library = startMeasured(path, name);
    QVERIFY(program);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const qint64 pid = program->processId();
    QVERIFY2(cameToRest(pid, kAppears), "the program did not come to rest after the open");
    const qint64 before = residentOf(pid);
    QVERIFY(before > 0);
    // "Borrowers", the second row of the sidebar's BORROWING section (rows 24 points high).
    constexpr int kBorrowers = 414;
    const QRect row(4, kBorrowers - 10, 140, 20);
    const QImage unselected = grab(library.id).copy(row);
    QVERIFY(!unselected.isNull());
    QElapsedTimer sinceClick;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("70"),
                     QString::number(kBorrowers), QStringLiteral("click"), QStringLiteral("1")}));
    sinceClick.start();
    const auto selected = [&](const QImage& shot) { return shot.copy(row) != unselected; };
    QVERIFY2(selected(waitForPicture(library.id, selected, kAppears)), "a click on Borrowers did not select it");
    QVERIFY2(cameToRest(pid, kAppears), "the program did not come to rest after Borrowers was clicked");
    const qint64 restedMs = sinceClick.elapsed();
    // The wait caught: readers let scan the ICNS photos' million headers hold the program, 86 s on
    // two cores. Quiet, it comes to rest in 1.9 s on two cores for the ICO's 4000 x 4000 PNGs, in
    // 0.5 s (the rest itself) for the ICNS photos.
    QVERIFY2(restedMs < TestSupport::TimeBound(30000),
             qPrintable(QStringLiteral("the program came to rest %1 ms after Borrowers was clicked").arg(restedMs)));
    // The memory kept, 8 s after the click: the photos' previews and whatever made them.
    QTest::qWait(int(std::max<qint64>(8000 - sinceClick.elapsed(), 0)));
    const qint64 rise = residentOf(pid) - before;
    QVERIFY2(rise < (qint64(100) << 20), qPrintable(QStringLiteral("resident memory rose by %1 MB").arg(rise >> 20)));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// The preloaded library that gives a program a clock of its own (Debian's libfaketime); empty
// when it is not installed.
static QString fakeClockLibrary()
{
    QStringList folders{QStringLiteral("/usr/lib"), QStringLiteral("/usr/local/lib")};
    for (const QString& multiarch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders.append(QStringLiteral("/usr/lib/") + multiarch);
    for (const QString& folder : std::as_const(folders)) {
        const QString library = folder + QStringLiteral("/faketime/libfaketime.so.1");
        if (QFileInfo::exists(library))
            return library;
    }
    return QString();
}

// The covers of the midnight step, each one flat colour.
static const QColor kYellow(230, 200, 40), kBlue(40, 80, 200), kGreen(40, 160, 60);

// The box around the pixels of a picture close to the colour; empty where fewer than 200 are.
static QRect coverBounds(const QImage& image, const QColor& colour)
{
    // Read a row at a time: the pictures of a wait are scanned at every poll.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1, n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x];
            if (qAbs(qRed(c) - colour.red()) < 12 && qAbs(qGreen(c) - colour.green()) < 12
                && qAbs(qBlue(c) - colour.blue()) < 12) {
                left = qMin(left, x);
                top = qMin(top, y);
                right = qMax(right, x);
                bottom = qMax(bottom, y);
                ++n;
            }
        }
    }
    return n < 200 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The covers a picture of shelves shows, by colour, in reading order (shelf by shelf, then left
// to right).
static QString coverOrder(const QImage& shelves)
{
    QList<QPair<qint64, QString>> shown;
    for (const auto& [name, colour] : {std::pair{"yellow", kYellow}, std::pair{"blue", kBlue}, std::pair{"green", kGreen}}) {
        const QRect box = coverBounds(shelves, colour);
        if (!box.isEmpty())
            shown.append({qint64(box.center().y() / 80) * 100000 + box.center().x(), QString::fromLatin1(name)});
    }
    std::sort(shown.begin(), shown.end());
    QStringList names;
    for (const auto& cover : std::as_const(shown))
        names << cover.second;
    return names.join(QStringLiteral(", "));
}

// Two open loans of books fall due on 28 and 29 December 2026, one of software on 31 December, and
// a movie stays home; the program's own clock (libfaketime, from a file the test rewrites) runs in
// London on the evening of 29 December. Overdue clicked in the sidebar: its badge 1, one row, "1
// item" in the header bar. The clock put at 23:59:50 passes midnight, and the one-minute day tick
// after it turns the badge to 2: the view beside it then lists the two rows and says "2 items".
// The badges and the header bar's counts are read against the ones the window itself shows for
// Books (two books) and Movies (one movie) when they are selected. Then in the gallery: the books,
// on shelves that ascend by the fee owed, shown across the next midnight, stand cover for cover as
// a start at 00:05 shows them; and a cover selected in Overdue is still selected after the tick
// of the midnight after that.
void tst_ProgramWindow::overdueShownAcrossMidnightListsWhatItsBadgeCounts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString fakeClock = fakeClockLibrary();
    if (fakeClock.isEmpty())
        QSKIP("libfaketime is needed (scripts/deps.sh installs it).");
    const QString path = dir.filePath(QStringLiteral("Lent Over New Year.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->FirstName = QStringLiteral("Ann");
        borrower->LastName = QStringLiteral("Lee");
        borrower->UniqueID = document.GenerateNewUIDBorrowerAccount();
        document.AddBorrower(borrower);
        // Due 28 (a yellow cover, 0.50 a day) and Due 29 (blue, 0.75) are books; Due 31 (green, 0.10) is
        // software, so that the books stay two.
        const struct {
            int due;
            qint64 kind;
            double fee;
            QColor cover;
        } lent[] = {{28, TK3Record::KindBook, 0.5, kYellow}, {29, TK3Record::KindBook, 0.75, kBlue},
                    {31, TK3Record::KindSoftware, 0.1, kGreen}};
        for (const auto& row : lent) {
            auto book = std::make_shared<TK3Record>(row.kind);
            book->Title = QStringLiteral("Due %1").arg(row.due);
            book->UniqueID = document.GenerateNewUIDItem();
            QImage cover(120, 160, QImage::Format_RGB32);
            cover.fill(row.cover);
            book->AssignNewImage(cover);
            document.AddItem(book);
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = document.GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = book->UniqueID;
            loan->ParentBorrowerUID = borrower->UniqueID;
            loan->DateBorrowed = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
            loan->DateDue = QDateTime(QDate(2026, 12, row.due), QTime(12, 0));
            loan->LateFeePerDay = row.fee;
            document.AddBorrowRecord(loan);
        }
        // Books on shelves that ascend by the fee owed; Overdue by title.
        bool books = false, overdue = false;
        for (const auto& collection : document.xCollections()) {
            if (collection->UniqueID == QLatin1String("BOOKS")) {
                collection->SortedColumnProvider = QStringLiteral("BorrowLateFeeCalculated");
                collection->SortedColumnDirection = 1;
                books = true;
            } else if (collection->UniqueID == QLatin1String("OVERDUE")) {
                collection->SortedColumnProvider = QStringLiteral("Title");
                collection->SortedColumnDirection = 1;
                overdue = true;
            }
        }
        QVERIFY(books && overdue);
        auto movie = std::make_shared<TK3Record>(TK3Record::KindMovie);
        movie->Title = QStringLiteral("Alien");
        movie->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(movie);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }

    // The clock runs ten times as fast from 23:00, far enough from midnight for the start and the
    // clicks on the busiest machine, so that the one-minute day tick comes every six seconds; its
    // timers run on it too. libfaketime reads its file again each second and starts a clock
    // changed there afresh, the monotonic one leaping with it.
    const QString clockFile = dir.filePath(QStringLiteral("program-clock"));
    const auto setClock = [&clockFile](const QByteArray& clock) {
        QSaveFile file(clockFile);
        return file.open(QIODevice::WriteOnly) && file.write(clock + '\n') == clock.size() + 1 && file.commit();
    };
    // Ten times as fast, the clock set at 23:00 at the start is short of 23:59:50 for a little
    // under six minutes.
    constexpr qint64 kBeforeTheLastSecondsMs = 355000;
    QVERIFY(setClock("@2026-12-29 23:00:00 x10"));
    QElapsedTimer sinceStart;
    sinceStart.start();
    stopProgram();
    const auto onTheClock = [&](QProcess& process) {
        QProcessEnvironment env = process.processEnvironment();
        const QString preloaded = env.value(QStringLiteral("LD_PRELOAD"));
        env.insert(QStringLiteral("LD_PRELOAD"), preloaded.isEmpty() ? fakeClock : fakeClock + QLatin1Char(':') + preloaded);
        env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), clockFile);
        env.insert(QStringLiteral("FAKETIME_CACHE_DURATION"), QStringLiteral("1"));
        // The files keep their own times: only the clock is the program's.
        env.insert(QStringLiteral("NO_FAKE_STAT"), QStringLiteral("1"));
        env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/London"));
        // A sanitized build's runtime would want to come before it.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? asan : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
        process.setProcessEnvironment(env);
    };
    program = xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), {path}, QString(), onTheClock);
    QVERIFY(program);
    const XWindow library = waitForWindow(
        [](const XWindow& w) {
            return w.title.startsWith(QLatin1String("Lent Over New Year")) && w.width > 200 && w.height > 150;
        },
        kAppears);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);

    // The sidebar's rows (24 points high) and their badges at its right edge; the item count at
    // the right end of the header bar over the list; the titles' column of the list, where each
    // row shows its cover and title in dark ink between light stripes.
    constexpr int kBooks = 150, kMovies = 222, kOverdue = 438;
    const auto badge = [](int row) { return QRect(146, row - 12, 36, 24); };
    const QRect count(library.width - 110, 26, 104, 22);
    const QRect titles(190, 82, 180, library.height - 82 - 60);
    const auto rowsListed = [&titles](const QImage& shot) {
        int rows = 0;
        bool inRow = false;
        for (int y = titles.top(); y <= titles.bottom(); ++y) {
            bool ink = false;
            for (int x = titles.left(); x <= titles.right() && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 110;
            rows += ink && !inRow;
            inRow = ink;
        }
        return rows;
    };
    // Clicks a sidebar row and waits until it is selected and its view drawn.
    const auto click = [&](int row) {
        const QImage before = grab(library.id).copy(badge(row));
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id, QStringLiteral("70"),
                      QString::number(row), QStringLiteral("click"), QStringLiteral("1")}))
            return QImage();
        const auto selected = [&](const QImage& shot) { return shot.copy(badge(row)) != before; };
        return selected(waitForPicture(library.id, selected, kAppears)) ? settledPicture(library.id) : QImage();
    };
    const QImage books = click(kBooks);
    QVERIFY2(!books.isNull(), "a click on Books did not select it");
    const QImage movies = click(kMovies);
    QVERIFY2(!movies.isNull(), "a click on Movies did not select it");
    QVERIFY2(movies.copy(count) != books.copy(count), "Movies and Books show the same count");
    // What the window shows of Overdue, selected: its badge, its rows and the header bar's count.
    const auto overdueShows = [&](const QImage& shot) {
        const QImage shown = shot.copy(badge(kOverdue));
        const QString number = shown == movies.copy(badge(kMovies)) ? QStringLiteral("1")
                               : shown == books.copy(badge(kBooks)) ? QStringLiteral("2")
                                                                    : QStringLiteral("neither 1 nor 2");
        const QString items = shot.copy(count) == movies.copy(count) ? QStringLiteral("\"1 item\"")
                              : shot.copy(count) == books.copy(count) ? QStringLiteral("\"2 items\"")
                                                                      : QStringLiteral("neither \"1 item\" nor \"2 items\"");
        return QStringLiteral("badge %1, rows %2, %3").arg(number).arg(rowsListed(shot)).arg(items);
    };
    const QString yesterday = QStringLiteral("badge 1, rows 1, \"1 item\"");
    const QString today = QStringLiteral("badge 2, rows 2, \"2 items\"");
    const QImage shownOnThe29th = click(kOverdue);
    QVERIFY2(!shownOnThe29th.isNull(), "a click on Overdue did not select it");
    QCOMPARE(overdueShows(shownOnThe29th), yesterday);
    QVERIFY2(sinceStart.elapsed() < kBeforeTheLastSecondsMs,
             "the program's clock may have passed 23:59:50 before Overdue was read");

    // The clock passes midnight a second after it takes the new setting; the tick due after the
    // leap comes within six seconds, and the next six seconds later.
    QVERIFY(setClock("@2026-12-29 23:59:50 x10"));
    const QImage shownOnThe30th =
        waitForPicture(library.id, [&](const QImage& shot) { return overdueShows(shot) == today; }, kAppears);
    QCOMPARE(overdueShows(shownOnThe30th), today);

    // The gallery, whose shelves ascend by the fee owed: on the 30th Due 29 ($0.75, blue) stands
    // before Due 28 ($1.00, yellow); on the 31st both owe $1.50 and stand in the library's order, yellow
    // first, as a start on the 31st shows them.
    const QRect shelves(190, 40, library.width - 190, library.height - 100);
    const auto covers = [&shelves](const QImage& shot) { return coverOrder(shot.copy(shelves)); };
    // View > as Gallery (Ctrl+2): the shelves take the list's place.
    const auto showAsGallery = [&](const XWindow& window) {
        const auto shelved = [](const QImage& shot) { return shelfPixels(shot) >= 50; };
        return gesture(
            window.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+2")}); },
            [&] { return shelved(waitForPicture(window.id, shelved, kPerTry)); });
    };
    // Clicks a sidebar row: the covers the shelves then show, once they are the ones expected.
    const auto clickCollection = [&](const XWindow& window, int row, const QString& order) {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("70"),
                 QString::number(row), QStringLiteral("click"), QStringLiteral("1")});
        return covers(waitForPicture(window.id, [&](const QImage& shot) { return covers(shot) == order; }, kAppears));
    };
    QVERIFY2(showAsGallery(library), "View > as Gallery did not show the shelves");
    QCOMPARE(clickCollection(library, kBooks, QStringLiteral("blue, yellow")), QStringLiteral("blue, yellow"));
    QVERIFY(setClock("@2026-12-30 23:59:50 x10"));
    const QString booksAfterTheTick = covers(
        waitForPicture(library.id, [&](const QImage& shot) { return covers(shot) == QLatin1String("yellow, blue"); }, kAppears));
    QCOMPARE(booksAfterTheTick, QStringLiteral("yellow, blue"));

    // Overdue in the gallery, its yellow cover clicked; past the next midnight Due 31 (green) joins it,
    // and the yellow cover is still framed as selected.
    QCOMPARE(clickCollection(library, kOverdue, QStringLiteral("yellow, blue")), QStringLiteral("yellow, blue"));
    const QImage unselected = settledPicture(library.id);
    const QRect yellow = coverBounds(unselected.copy(shelves), kYellow).translated(shelves.topLeft());
    QVERIFY(!yellow.isEmpty());
    const QRect frame = yellow.adjusted(-16, -16, 16, 16);
    QImage selected;
    gesture(
        library.id,
        [&] {
            return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                            QString::number(yellow.center().x()), QString::number(yellow.center().y()), QStringLiteral("click"),
                            QStringLiteral("1")});
        },
        [&] {
            selected = waitForPicture(
                library.id, [&](const QImage& shot) { return shot.copy(frame) != unselected.copy(frame); }, kPerTry);
            return selected.copy(frame) != unselected.copy(frame);
        });
    QVERIFY2(selected.copy(frame) != unselected.copy(frame), "a click on the yellow cover did not select it");
    QVERIFY(setClock("@2026-12-31 23:59:50 x10"));
    const QImage joined = waitForPicture(
        library.id, [&](const QImage& shot) { return covers(shot) == QLatin1String("yellow, blue, green"); }, kAppears);
    QCOMPARE(covers(joined), QStringLiteral("yellow, blue, green"));
    const QImage afterTheTick = settledPicture(library.id);
    QVERIFY2(afterTheTick.copy(frame) == selected.copy(frame), "the yellow cover is no longer selected after the tick");
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();

    // The books' shelves of a start at 00:05 on the 31st, cover for cover.
    QVERIFY(setClock("@2026-12-31 00:05:00 x10"));
    program = xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), {path}, QString(), onTheClock);
    QVERIFY(program);
    const XWindow fresh = waitForWindow(
        [](const XWindow& w) {
            return w.title.startsWith(QLatin1String("Lent Over New Year")) && w.width > 200 && w.height > 150;
        },
        kAppears);
    QVERIFY2(!fresh.id.isEmpty(), "the library window did not appear again");
    QVERIFY2(showAsGallery(fresh), "View > as Gallery did not show the shelves");
    const QString booksOfAStart = clickCollection(fresh, kBooks, QStringLiteral("yellow, blue"));
    QCOMPARE(booksAfterTheTick, booksOfAStart);
    QCOMPARE(booksOfAStart, QStringLiteral("yellow, blue"));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// A library of 12 items; two desktop entries in the user's applications folder, whose icons are
// a 260-byte MNG holding a JNG that declares 16000 x 16000 and a 16 x 16 PNG, given by their
// paths. Item > Import..., Applications, Import, then a save: the program made one Software item
// of each, the first without a picture and the second with its own, and its peak resident memory
// rose by less than 256 MB.
void tst_ProgramWindow::applicationsImportReadsEachIconByThePictureRules()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    const QString name = QStringLiteral("Harbor");
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    QFile::remove(path);
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (int i = 1; i <= 12; ++i) {
            auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
            book->Title = QStringLiteral("Book %1").arg(i);
            book->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(book);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString icons = dir.filePath(QStringLiteral("program icons"));
    const QString applications = home + QStringLiteral("/data/applications");
    QVERIFY(QDir().mkpath(icons));
    QVERIFY(QDir().mkpath(applications));
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    const QByteArray mng = PictureFixtures::mngOfAJngDeclaring(16000);
    QVERIFY(write(icons + QStringLiteral("/harbor-viewer.mng"), mng));
    QVERIFY(write(icons + QStringLiteral("/quay-viewer.png"),
                  PictureFixtures::encode(PictureFixtures::banded(16, 16), "png")));
    const auto entry = [&](const QString& title, const QString& icon) {
        return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=%2\n").arg(title, icon).toUtf8();
    };
    QVERIFY(write(applications + QStringLiteral("/harbor-viewer.desktop"),
                  entry(QStringLiteral("Harbor Viewer"), icons + QStringLiteral("/harbor-viewer.mng"))));
    QVERIFY(write(applications + QStringLiteral("/quay-viewer.desktop"),
                  entry(QStringLiteral("Quay Viewer"), icons + QStringLiteral("/quay-viewer.png"))));
    // The system's data folders are the test's own, with no applications of their own; the
    // address sanitizer holds no freed memory back, so that the peak is the program's own.
    const QString systemData = dir.filePath(QStringLiteral("system data"));
    QVERIFY(QDir().mkpath(systemData));
    QProcessEnvironment systemDataDirs;
    systemDataDirs.insert(QStringLiteral("XDG_DATA_DIRS"), systemData);
    const XWindow library = startMeasured(path, name, systemDataDirs);
    QVERIFY(program);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const qint64 pid = program->processId();
    QVERIFY2(cameToRest(pid, kAppears), "the program did not come to rest after the open");

    const QString importTitle = QStringLiteral("Import into \"%1\"").arg(name);
    const XWindow window = chooseFromItemMenuEnd(
        library, 2, [&](const XWindow& w) { return w.title == importTitle && w.width == 550; });
    QVERIFY2(!window.id.isEmpty(), "Item > Import... opened no import window");
    const int toolbar = window.height - 500;
    const QRect content(0, toolbar, 550, 500);
    // Applications, the fourth source in the toolbar.
    const QImage opened = settledPicture(window.id);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("346"),
                     QString::number(toolbar / 2), QStringLiteral("click"), QStringLiteral("1")}));
    const QImage page = waitForPicture(
        window.id, [&](const QImage& shot) { return shot.copy(content) != opened.copy(content); }, kAppears);
    QVERIFY2(page.copy(content) != opened.copy(content), "the Applications page was not shown");
    const qint64 before = peakResidentOf(pid);
    QVERIFY(before > 0);

    // Import, at the bottom right; the pointer rests on it first, so that a click the program never
    // got leaves the page as it was and is tried again. A complete import closes the window.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QStringLiteral("490"),
                     QString::number(toolbar + 473)}));
    const QImage beforeImport = settledPicture(window.id);
    const auto importShown = [&] {
        for (const XWindow& w : windows())
            if (w.title == importTitle)
                return true;
        return false;
    };
    gesture(
        window.id, [this] { return xdotool({QStringLiteral("click"), QStringLiteral("1")}); },
        [&] {
            return QTest::qWaitFor(
                [&] { return !importShown() || grab(window.id).copy(content) != beforeImport.copy(content); }, kPerTry);
        });
    QVERIFY2(QTest::qWaitFor([&] { return !importShown(); }, kLongWork), "the import did not complete");

    // Saved, the document holds both programs: the MNG's without a picture, the PNG's with it.
    const auto savedPictures = [&] {
        QStringList found;
        LibraryDocument saved;
        if (!saved.LoadFile(FolderItem(path)))
            return found;
        for (const auto& item : saved.xInventoryItems()) {
            if (item->RecordType != TK3Record::KindSoftware)
                continue;
            const QByteArray stored = storedItemPicture(path, item->UniqueID);
            const QImage picture = QImage::fromData(stored);
            QString kept = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
            if (stored.isEmpty() || stored == "no picture")
                kept = QStringLiteral("no picture");
            else if (picture.isNull())
                kept = QStringLiteral("%1 bytes that are no picture").arg(stored.size());
            found.append(item->Title + QStringLiteral(": ") + kept);
        }
        found.sort();
        return found;
    };
    const QStringList expected = {QStringLiteral("Harbor Viewer: no picture"), QStringLiteral("Quay Viewer: 16 x 16")};
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor(judgedOnChange(path, [&] { return savedPictures().size() == 2; }), kPerTry); });
    const qint64 rise = peakResidentOf(pid) - before;
    QVERIFY2(rise < (qint64(256) << 20),
             qPrintable(QStringLiteral("the peak resident memory rose by %1 MB in the import").arg(rise >> 20)));
    QCOMPARE(savedPictures(), expected);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

void tst_ProgramWindow::autoSaveWritesTheLibraryTheSystemNames_data()
{
    QTest::addColumn<QString>("name");  // in t, beside the linked folder lnk -> far/in
    QTest::addColumn<QString>("title"); // of the window
    QTest::newRow("a start with .. after a linked folder") << "lnk/../lib.tk3" << "lib.tk3";
    QTest::newRow("a link whose target has .. after a linked folder") << "in-link.tk3" << "in-link.tk3";
}

// The program started with a name whose ".." follows a linked folder, or with a link whose target
// does, shows the library the system names by it, far/lib.tk3: an Auto Save tick writes that
// library's items back to it, and the other one, lib.tk3 (the name tidied by text), keeps its
// file and items.
void tst_ProgramWindow::autoSaveWritesTheLibraryTheSystemNames()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    QVERIFY(autoSaveEveryMinute(home));
    QTemporaryDir folder(dir.filePath(QStringLiteral("names-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString t = QFileInfo(folder.path()).canonicalFilePath();
    const QString far = t + QStringLiteral("/far/lib.tk3");
    const QString near = t + QStringLiteral("/lib.tk3");
    const QString link = t + QStringLiteral("/in-link.tk3");
    QVERIFY(QDir().mkpath(t + QStringLiteral("/far/in")));
    QStringList titles;
    for (int i = 1; i <= 12; ++i)
        titles << QStringLiteral("Far %1").arg(i);
    QVERIFY(writeBooks(far, titles));
    QVERIFY(writeBooks(near, titles.mid(0, 5)));
    QVERIFY(QFile::link(QStringLiteral("far/in"), t + QStringLiteral("/lnk")));
    QVERIFY(QFile::link(QStringLiteral("lnk/../lib.tk3"), link));
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
    };
    const auto items = [](const QString& path) {
        LibraryDocument saved;
        return saved.LoadFile(FolderItem(path)) ? saved.xInventoryItems().size() : qsizetype(-1);
    };
    const qint64 farBefore = inode(far);
    const qint64 nearBefore = inode(near);

    const XWindow library = startOnDocument(t + QLatin1Char('/') + name, title);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    // The tick replaces the file it writes: the first of the two replaced ends the wait.
    QVERIFY2(QTest::qWaitFor([&] { return inode(far) != farBefore || inode(near) != nearBefore; }, 2 * 60000 + kAppears),
             "no Auto Save tick wrote either library");
    QCOMPARE(inode(near), nearBefore);
    QCOMPARE(items(near), qsizetype(5));
    QVERIFY(QTest::qWaitFor([&] { return items(far) == 12; }, kAppears));
    char text[256];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    QCOMPARE(QByteArray(text, int(qMax(ssize_t(0), length))), QByteArray("lnk/../lib.tk3"));
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// Sends the window the message a window manager's close button sends (WM_DELETE_WINDOW), through
// the display connection of this program's own application object.
static bool askWindowToClose(quint32 window)
{
#if __has_include(<xcb/xcb.h>)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    // The xcb library is loaded already, by the platform plugin.
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!xcb)
        return false;
    const auto internAtom = reinterpret_cast<decltype(&xcb_intern_atom)>(dlsym(xcb, "xcb_intern_atom"));
    const auto internAtomReply = reinterpret_cast<decltype(&xcb_intern_atom_reply)>(dlsym(xcb, "xcb_intern_atom_reply"));
    const auto sendEvent = reinterpret_cast<decltype(&xcb_send_event)>(dlsym(xcb, "xcb_send_event"));
    const auto flush = reinterpret_cast<decltype(&xcb_flush)>(dlsym(xcb, "xcb_flush"));
    if (!internAtom || !internAtomReply || !sendEvent || !flush)
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* reply =
            internAtomReply(connection, internAtom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t answer = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return answer;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    if (event.type == XCB_ATOM_NONE || event.data.data32[0] == XCB_ATOM_NONE)
        return false;
    sendEvent(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    flush(connection);
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}

// The books among the items of a saved library, as SQLite reads them: "books of items".
static QString booksBySQLite(const QString& path)
{
    sqlite3* db = nullptr;
    QString read = QStringLiteral("cannot open");
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const QByteArray sql = "SELECT (SELECT count(*) FROM EntireInventory WHERE RecordType = "
                               + QByteArray::number(qint64(TK3Record::KindBook))
                               + ") || ' of ' || count(*) FROM EntireInventory";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            read = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            read = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return read;
}

// A library of twelve items, four of them books, in the gallery: Edit > Select All, Item > Bulk
// Edit..., "Change item type to:" ticked (Book). Then, with Bulk Edit open, an item editor's edit
// is saved, by Auto Save's tick or by the editor's own Ctrl+S, which builds the gallery again
// under the dialog and leaves it nothing selected. Change and File > Save make all twelve books.
void tst_ProgramWindow::bulkEditChangesTheItemsSelectedWhenItOpened_data()
{
    QTest::addColumn<bool>("tick"); // Auto Save's tick saves the edit; else the editor's Ctrl+S
    QTest::newRow("Auto Save tick") << true;
    QTest::newRow("editor's Ctrl+S") << false;
}

void tst_ProgramWindow::bulkEditChangesTheItemsSelectedWhenItOpened()
{
    QFETCH(bool, tick);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is needed (scripts/deps.sh installs it).");
    // Auto Save on, every minute, for the tick; the steps after this one find the settings as they were.
    const QString home = dir.filePath(QStringLiteral("home"));
    const KeptHome restore({home + QStringLiteral("/config")}, {}, [this] { stopProgram(); });
    if (tick)
        QVERIFY(autoSaveEveryMinute(home));
    const QString name = tick ? QStringLiteral("Twelve Ticked") : QStringLiteral("Twelve Saved");
    const QString path = dir.filePath(name + QStringLiteral(".tk3"));
    QFile::remove(path);
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (int n = 1; n <= 12; ++n) {
            auto item = std::make_shared<TK3Record>(n <= 4 ? TK3Record::KindBook : TK3Record::KindMovie);
            const QString title = n <= 4 ? QStringLiteral("Book %1") : QStringLiteral("Film %1");
            item->Title = title.arg(n, 2, 10, QLatin1Char('0'));
            item->UniqueID = document.GenerateNewUIDItem();
            document.AddItem(item);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    QCOMPARE(booksBySQLite(path), QStringLiteral("4 of 12"));
    const XWindow library = startOnDocument(path, name);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    showAsList(library);
    // An item's editor, opened from the list and left as it is for now.
    const XWindow editor = openEditorByDoubleClick(library, [](const XWindow& w) {
        return (w.title.startsWith(QLatin1String("Book ")) || w.title.startsWith(QLatin1String("Film ")))
               && w.width >= 559;
    });
    QVERIFY2(!editor.id.isEmpty(), "no item editor opened on a double-click in the item list");

    // The gallery, every item selected (a click in it gives it the keyboard), Bulk Edit over it.
    QVERIFY(xdotool({QStringLiteral("windowraise"), library.id}));
    const auto shelves = [](const QImage& shot) { return shelfPixels(shot) > 500; };
    QVERIFY2(gesture(
                 library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+2")}); },
                 [&] { return shelves(waitForPicture(library.id, shelves, kPerTry)); }),
             "View > as Gallery did not show the gallery");
    XWindow bulk;
    for (int attempt = 0; attempt < 5 && bulk.id.isEmpty(); ++attempt) {
        QVERIFY(xdotool({QStringLiteral("windowraise"), library.id}));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), library.id,
                         QString::number(library.width * 2 / 3), QString::number(library.height / 2),
                         QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(holdFocus(library.id));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
        bulk = bulkEditByItemMenu(library);
    }
    QVERIFY2(!bulk.id.isEmpty(), "Item > Bulk Edit... opened no dialog");
    // "Change item type to:" (the dialog's (20, 44), 155 x 18) ticked; the kind offered first is Book.
    const QRect box(20, 44, 18, 18);
    const QImage unticked = settledPicture(bulk.id).copy(box);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), bulk.id, QStringLiteral("29"),
                     QStringLiteral("53"), QStringLiteral("click"), QStringLiteral("1")}));
    const auto ticked = [&](const QImage& shot) { return shot.copy(box) != unticked; };
    QVERIFY2(ticked(waitForPicture(bulk.id, ticked, kAppears)),
             "the click left \"Change item type to:\" as it was");

    // Beside the dialog, End and "Zq" in the editor's title field (which has the keyboard in a new
    // editor) mark it changed; then its edit is saved.
    QVERIFY(xdotool({QStringLiteral("windowraise"), editor.id}));
    QVERIFY2(typeZqAtTheTitlesEnd(editor), "typing into the title left the editor unchanged");
    if (tick) {
        const auto edited = [&path] {
            const QStringList titles = TestSupport::readBySQLite(path);
            return std::any_of(titles.begin(), titles.end(),
                               [](const QString& t) { return t.endsWith(QLatin1String("Zq")); });
        };
        QVERIFY2(QTest::qWaitFor(judgedOnChange(path, edited), 2 * 60000 + kAppears),
                 qPrintable(TestSupport::readBySQLite(path).join(QLatin1Char('|'))));
    } else {
        QVERIFY2(saveInEditor(editor), "Ctrl+S left the editor marked changed");
    }
    QVERIFY(isShown(bulk.id));

    // Change (the dialog's (450, 360), 80 x 20), then File > Save.
    QVERIFY(xdotool({QStringLiteral("windowraise"), bulk.id}));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), bulk.id, QStringLiteral("490"),
                     QStringLiteral("370"), QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY2(QTest::qWaitFor([&] { return !isShown(bulk.id); }, kAppears), "Change left Bulk Edit open");
    const QString all = QStringLiteral("12 of 12");
    gesture(
        library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
        [&] { return QTest::qWaitFor([&] { return booksBySQLite(path) == all; }, kPerTry); });
    QCOMPARE(booksBySQLite(path), all);
    QVERIFY(program->state() == QProcess::Running);
    stopProgram();
}

// The window of the drag source helper, at the display's lower left corner, away from the windows
// the program opens. It takes no keyboard focus, so that a press in it leaves the program's focus
// and selection where they are.
class DragSourceWindow : public QRasterWindow
{
public:
    explicit DragSourceWindow(const QString& text) : text(text)
    {
        setTitle(QStringLiteral("Drag source"));
        setFlag(Qt::WindowDoesNotAcceptFocus);
        setGeometry(10, 900 - 110, 160, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(text);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, this,
                         [](Qt::DropAction action) { QTextStream(stdout) << "action " << int(action) << Qt::endl; });
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        QTextStream(stdout) << "result " << int(result) << Qt::endl;
        QCoreApplication::quit();
    }

private:
    QString text;
};

int main(int argc, char* argv[])
{
    // The closing helper: asks one window of the display named by DISPLAY to close.
    if (argc == 3 && qstrcmp(argv[1], "--close") == 0) {
        QGuiApplication app(argc, argv);
        bool ok = false;
        const quint32 id = QString::fromLatin1(argv[2]).toUInt(&ok, 16);
        return ok && askWindowToClose(id) ? 0 : 1;
    }
    // The screenshot helper: grabs one window of the display named by DISPLAY into a PNG.
    if (argc == 4 && qstrcmp(argv[1], "--grab") == 0) {
        QGuiApplication app(argc, argv);
        bool ok = false;
        const WId id = QString::fromLatin1(argv[2]).toULongLong(&ok, 16);
        if (!ok || !QGuiApplication::primaryScreen())
            return 1;
        const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(id);
        return pixmap.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    // The clipboard helper: writes the text of the clipboard of the display named by DISPLAY.
    if (argc == 2 && qstrcmp(argv[1], "--clipboard") == 0) {
        QGuiApplication app(argc, argv);
        QTextStream(stdout) << QGuiApplication::clipboard()->text();
        return 0;
    }
    // The clipboard owner: holds data of a kind (ownClipboard) on the clipboard and the PRIMARY
    // selection of the display named by DISPLAY until it is ended.
    if (argc == 3 && qstrcmp(argv[1], "--own-clipboard") == 0) {
        QGuiApplication app(argc, argv);
        const QString kind = QString::fromLocal8Bit(argv[2]);
        const auto data = [&kind] {
            auto* mime = new QMimeData;
            if (kind == QLatin1String("image")) {
                QImage picture(16, 16, QImage::Format_RGB32);
                picture.fill(Qt::red);
                mime->setImageData(picture);
            } else if (kind == QLatin1String("urls")) {
                mime->setUrls({QUrl(QStringLiteral("https://example.com/zeb"))});
            } else if (kind == QLatin1String("html")) {
                mime->setHtml(QStringLiteral("<p><b>Zeb</b></p>"));
            } else if (kind.startsWith(QLatin1String("jpeg:")) || kind.startsWith(QLatin1String("bytes:"))) {
                // A file's own bytes, as a viewer or a browser offers a picture it shows: a JPEG, or
                // under the type given ("bytes:image/png:path").
                const bool jpeg = kind.startsWith(QLatin1String("jpeg:"));
                QFile file(jpeg ? kind.mid(5) : kind.section(QLatin1Char(':'), 2));
                if (file.open(QIODevice::ReadOnly))
                    mime->setData(jpeg ? QStringLiteral("image/jpeg") : kind.section(QLatin1Char(':'), 1, 1), file.readAll());
            } else if (kind.startsWith(QLatin1String("text:"))) {
                mime->setText(kind.mid(5));
            } else {
                mime->setText(QStringLiteral("gone"));
            }
            return mime;
        };
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(data(), QClipboard::Clipboard);
        clipboard->setMimeData(data(), QClipboard::Selection);
        if (!QTest::qWaitFor([clipboard] { return clipboard->ownsClipboard() && clipboard->ownsSelection(); }, 10000))
            return 1;
        if (kind == QLatin1String("none"))
            return 0;
        QTextStream(stdout) << "owned" << Qt::endl;
        return app.exec();
    }
    // The drag source: a window of its own whose press starts a drag of the text, which may be
    // copied or moved; it reports each change of the drag's action and the action it ended with.
    if (argc == 3 && qstrcmp(argv[1], "--drag-text") == 0) {
        QGuiApplication app(argc, argv);
        DragSourceWindow source(QString::fromLocal8Bit(argv[2]));
        source.show();
        return app.exec();
    }
    QApplication app(argc, argv);
    tst_ProgramWindow test;
    return TestSupport::qExecShare(&test, argc, argv);
}

#include "tst_ProgramWindow.moc"
