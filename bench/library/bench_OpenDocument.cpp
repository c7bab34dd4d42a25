// Opening a document into a main window, as the program opens one, until the window stands shown
// with its sidebar, counts and list filled: wall and CPU time, resident memory, and each step of
// the way. The library looks like a real one (100,000 items: summaries of several hundred
// characters, web addresses, credits, tracks, reviews, pictures on a tenth, accented and
// non-Latin text), with user and smart collections, borrowers and loans.
//
// The document is written once, then opened in a fresh process, so the resident memory is that of
// a program that has just opened it. Run by hand:
//     TZ=:/etc/localtime QT_QPA_PLATFORM=offscreen build/bench/library_bench_OpenDocument
// STACKHAVEN_BENCH_KEEP=<folder> writes the document there (or reuses the one already there);
// STACKHAVEN_BENCH_OPEN=<file> opens that document instead (another bench's, a real one);
// STACKHAVEN_BENCH_RUNS=<n> opens it n times, each in its own process; STACKHAVEN_BENCH_ITEMS sets
// another count of items; STACKHAVEN_BENCH_GRAB=<prefix> writes pictures of the window;
// STACKHAVEN_BENCH_PROFILE=collector writes the collector's library instead. After the opening,
// the opened document is saved to a new file (its pictures read back from the opened one), as
// a user's save after opening: the "step" lines give each step's wall and CPU time and the load.
//
// STACKHAVEN_BENCH_SCROLL=1 then shows every item's own picture and scrolls the whole library
// through the list, the gallery and the cover flow, a screen at a time, as a user scrolling
// through it would, before the save; it prints the resident memory and its peak (the process's
// high-water mark, the opening included) after each. For the larger profile, the document of
// 120 x 160 JPEG covers on a tenth of the items that bench_TK3RecordStorage leaves:
//     STACKHAVEN_BENCH_KEEP=<folder> build/bench/model_bench_TK3RecordStorage document
//     STACKHAVEN_BENCH_OPEN=<folder>/document.tk3 STACKHAVEN_BENCH_SCROLL=1 build/bench/library_bench_OpenDocument
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "CoreBasicUI.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "RowSet.h"
#include "SettingsStore.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "FlowView.h"
#include "GalleryViewCanvas.h"
#include "ItemBoxArt.h"
#include "ViewLibrary.h"
#include "WindowPrefsMain.h"
#include "ViewLibraryDisplays.h"
#include "wndLibrary.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>

namespace {

using BenchProcess::cpuMs;
using BenchProcess::peakResidentMB;
using BenchProcess::residentMB;

const int kItems = BenchProcess::itemCount();

// Memory the heap holds in use (what was freed but stays resident not counted), in MB.
qint64 heapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64((info.uordblks + info.hblkhd) >> 20);
}

// Lets the event loop run (the loaders' hand-overs among it) for about ms milliseconds, or until
// done says so.
template <typename Done> void runEventsFor(qint64 ms, Done&& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Every item of the library shown with its own picture in each display, a screen at a time: the
// list, the gallery, then the cover flow. Each screen is painted and the events that follow it
// handled; every few screens the display's loader is let finish, as a reader's pauses let it.
void scrollEverything(wndLibrary* window)
{
    ViewLibrary* view = window->wLibrary;
    auto* displays = view->findChild<ViewLibraryDisplays*>();
    if (!displays)
        return;
    window->xConfigWindow.ShowCustomItemImages = true;
    SidebarListbox* sidebar = window->wCollections->lstCollections();
    for (qint64 row = 0; row < sidebar->ListCount(); ++row) {
        const auto collection = sidebar->RowTagAt(row).value<LibraryContents::CollectionPtr>();
        if (collection && collection->UniqueID == QLatin1String("MASTERLIBRARY")) {
            sidebar->SetSelectedRowIndex(row);
            break;
        }
    }
    const char* const names[] = {"list", "gallery", "cover flow"};
    // STACKHAVEN_BENCH_SCROLL names the displays to scroll ("gallery,cover flow"); 1 scrolls all.
    const QString chosen = qEnvironmentVariable("STACKHAVEN_BENCH_SCROLL");
    for (qint64 mode = 0; mode <= 2; ++mode) {
        if (chosen != QLatin1String("1") && !chosen.contains(QLatin1String(names[mode])))
            continue;
        window->xConfigWindow.LibraryViewMode = mode;
        view->Reload(false);
        QCoreApplication::processEvents();
        // STACKHAVEN_BENCH_GRAB=<prefix> also writes each scrolled display's first screen, its
        // pictures loaded, as <prefix>-<display>.png.
        const QString grab = qEnvironmentVariable("STACKHAVEN_BENCH_GRAB");
        if (!grab.isEmpty()) {
            window->repaint();
            runEventsFor(20000, [&] { return !displays->LoaderRunning(mode); });
            runEventsFor(500, [] { return false; });
            window->grab().save(grab + QLatin1Char('-') + QString::fromLatin1(names[mode]).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        qint64 screens = 0;
        // Each screen's scroll and paint, the frame a user waits for.
        std::vector<qint64> frameNs;
        const auto screen = [&](const std::function<void()>& scrollAndPaint) {
            QElapsedTimer frame;
            frame.start();
            scrollAndPaint();
            frameNs.push_back(frame.nsecsElapsed());
            QCoreApplication::processEvents();
            if (++screens % 16 == 0)
                runEventsFor(5000, [&] { return !displays->LoaderRunning(mode); });
        };
        if (mode == 0) {
            SidebarListbox* list = view->lstRecords();
            const qint64 page = qMax<qint64>(1, list->VisibleRowCountQOZ());
            for (qint64 row = 0; row < list->ListCount(); row += page)
                screen([&] {
                    list->SetScrollPosition(row);
                    list->viewport()->repaint();
                });
        } else if (mode == 1) {
            GalleryViewCanvas* gallery = displays->Gallery();
            gallery->repaint();
            const qint64 page = qMax<qint64>(1, gallery->height());
            for (qint64 y = 0; y <= gallery->ScrollOverflow(); y += page)
                screen([&] {
                    gallery->SetScrollPosition(y);
                    gallery->repaint();
                });
        } else {
            FlowView* flow = displays->CoverFlow();
            flow->repaint();
            // A few covers on either side of the front one are shown: a screen moves by five.
            const qint64 step = qMax<qint64>(1, flow->ScrollStep() * 5);
            for (qint64 x = 0; x <= flow->ScrollWidth(); x += step)
                screen([&] {
                    flow->SetScrollPosition(x);
                    flow->repaint();
                });
        }
        runEventsFor(30000, [&] { return !displays->LoaderRunning(mode); });
        qInfo("step %-44s wall %6lld ms, CPU %6lld ms, load %s", qPrintable(QStringLiteral("scrolled through the %1 (%2 screens)").arg(QLatin1String(names[mode])).arg(screens)),
              qint64(timer.elapsed()), cpuMs() - cpu, BenchProcess::loadAverage().constData());
        std::sort(frameNs.begin(), frameNs.end());
        const auto frameMs = [&](double share) {
            return frameNs.empty() ? 0.0 : double(frameNs[size_t(share * double(frameNs.size() - 1))]) / 1e6;
        };
        qInfo("step %-44s median %.1f ms, 95th %.1f ms, slowest %.1f ms", qPrintable(QStringLiteral("frame of the %1").arg(QLatin1String(names[mode]))),
              frameMs(0.5), frameMs(0.95), frameMs(1.0));
        qInfo("step %-44s %lld MB now, peak %lld MB; picture cache %lld MB; heap in use %lld MB", qPrintable(QStringLiteral("resident after the %1").arg(QLatin1String(names[mode]))), residentMB(),
              peakResidentMB(), displays->CacheBytes() >> 20, heapInUseMB());
        qInfo("step %-44s %lld KB (bound %lld KB)", qPrintable(QStringLiteral("box art drawn for the %1's sizes").arg(QLatin1String(names[mode]))),
              ItemBoxArt::CacheBytes() >> 10, ItemBoxArt::CacheLimitBytes() >> 10);
    }
    window->xConfigWindow.LibraryViewMode = 0;
    view->Reload(false);
    QCoreApplication::processEvents();
}

// The library of the benches, with what a collector adds to it: items in the Trash, user
// collections of a few hundred to half the items, smart collections, borrowers and loans (some
// returned, some overdue).
bool writeDocument(const QString& path)
{
    LibraryDocument doc;
    if (!doc.LoadFile(FolderItem()))
        return false;
    QList<std::shared_ptr<TK3Record>> items
        = RealisticLibrary::make(kItems, RealisticLibrary::profileFromEnvironment());
    for (int i = 0; i < items.size(); i += 97)
        items[i]->WasInTrash = true;
    doc.SetItems(items);

    const int memberCounts[] = {kItems / 2, kItems / 10, 300, 40};
    const char* const names[] = {"Living room", "To read", "Signed copies", "Lent to family"};
    for (int c = 0; c < 4; ++c) {
        auto collection = std::make_shared<TK3Collection>(QString::fromLatin1(names[c]));
        collection->UniqueID = doc.GenerateNewUIDCollection();
        const int step = qMax(1, kItems / qMax(1, memberCounts[c]));
        for (int i = c; i < items.size() && collection->MemberUIDs.size() < memberCounts[c]; i += step)
            collection->MemberUIDs.append(items.at(i)->UniqueID);
        doc.AddCollection(collection);
    }
    auto smart = [&](const QString& name, bool all, const QList<TK3CollectionCondition>& conditions) {
        auto collection = std::make_shared<TK3Collection>(name);
        collection->UniqueID = doc.GenerateNewUIDCollection();
        collection->SmartCollection = true;
        collection->SmartMatchAllConditions = all;
        collection->Conditions = conditions;
        doc.AddCollection(collection);
    };
    smart(QStringLiteral("Well rated"), true,
          {TK3CollectionCondition(QStringLiteral("RatingPersonal"), TK3CollectionCondition::GreaterThan, QStringLiteral("3")),
           TK3CollectionCondition(QStringLiteral("Genre"), TK3CollectionCondition::DoesNotContain, QStringLiteral("storm"))});
    smart(QStringLiteral("Night and river"), false,
          {TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("night")),
           TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("river"))});
    smart(QStringLiteral("Mentions Straße anywhere"), true,
          {TK3CollectionCondition(QString(), TK3CollectionCondition::Contains, QStringLiteral("Straße"))});

    RealisticLibrary::lendSome(doc, items);
    // As in a document the program has saved before: every ID in use is listed as issued.
    for (const auto& item : std::as_const(items))
        doc.xConfigDatabase.UsedItemUIDs.append(item->UniqueID);
    doc.UsedIDsChanged();
    return doc.WriteDocumentFile(FolderItem(path), {}, false);
}

// The shape of a written document: rows of each item table, the field text, the file's size.
void reportShape(const QString& path)
{
    TK3DatabaseQOZ db;
    if (db.LoadFile(FolderItem(path), QString()) != DatabaseQOZ::LoadOK || !db.WorkingDatabase)
        return;
    QStringList counts;
    for (const char* table : { "EntireInventory", "ItemFields", "ItemMusicTracks", "ItemCredits",
             "ItemReviews", "ItemProperties", "ItemGeneralValues" }) {
        RowSet rows
            = db.WorkingDatabase->select(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        counts.append(
            QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(rows.atEnd() ? -1 : rows.integer(0)));
    }
    RowSet text = db.WorkingDatabase->select(
        QStringLiteral("SELECT sum(length(CAST(Value AS BLOB))), count(ValuePicture), "
                       "avg(length(ValuePicture)) FROM ItemFields"));
    qInfo("shape: %s; field text %.1f MB; %lld pictures of %.0f bytes on average; file %.1f MB",
        qPrintable(counts.join(QStringLiteral(", "))), text.atEnd() ? -1.0 : double(text.integer(0)) / 1e6,
        text.atEnd() ? -1 : text.integer(1), text.atEnd() ? -1.0 : text.real(2),
        double(QFileInfo(path).size()) / 1e6);
}

// The timed steps the window logs while it opens, with the moment each ended.
struct LoggedStep {
    qint64 endedMs;
    QString text;
};
QList<LoggedStep> gSteps;
QElapsedTimer gClock;
QtMessageHandler gPreviousHandler = nullptr;

void captureSteps(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "stackhaven.opening") == 0) {
        gSteps.append({gClock.isValid() ? gClock.elapsed() : -1, message});
        return;
    }
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    qint64 paintedMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedMs < 0)
            paintedMs = gClock.elapsed();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class bench_OpenDocument : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    static QString childPath() { return qEnvironmentVariable("STACKHAVEN_BENCH_CHILD"); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QVERIFY(mDir.isValid());
        CoreFileTypes::_Initialize();
    }

    void open()
    {
        if (!childPath().isEmpty())
            QSKIP("the child opens");
        QString path = qEnvironmentVariable("STACKHAVEN_BENCH_OPEN");
        if (path.isEmpty()) {
            const QString keep = qEnvironmentVariable("STACKHAVEN_BENCH_KEEP");
            const bool collector
                = RealisticLibrary::profileFromEnvironment() == RealisticLibrary::Profile::Collector;
            path = (keep.isEmpty() ? mDir.path() : keep)
                + (collector ? QStringLiteral("/open-document-collector.tk3")
                             : QStringLiteral("/open-document.tk3"));
            if (!QFileInfo::exists(path)) {
                QElapsedTimer timer;
                timer.start();
                QVERIFY(writeDocument(path));
                qInfo("document of %d items (%s profile) written in %lld ms (%lld MB)", kItems,
                    RealisticLibrary::profileName(RealisticLibrary::profileFromEnvironment()),
                    qint64(timer.elapsed()), qint64(QFileInfo(path).size() >> 20));
                reportShape(path);
            }
        }
        const int runs = qMax(1, qEnvironmentVariableIntValue("STACKHAVEN_BENCH_RUNS"));
        for (int run = 0; run < runs; ++run) {
            // Each opening in a fresh process: nothing cached or resident from an earlier one.
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("STACKHAVEN_BENCH_CHILD"), path);
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("openInWindow")});
            // Scrolling the whole library through three displays takes longer than an opening.
            QVERIFY(child.waitForFinished(qEnvironmentVariableIsSet("STACKHAVEN_BENCH_SCROLL") ? 3600000 : 600000));
            QCOMPARE(child.exitCode(), 0);
        }
        struct rusage self {}, children {};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        qInfo("peak resident: this process %lld MB, the opening processes %lld MB", qint64(self.ru_maxrss / 1024),
              qint64(children.ru_maxrss / 1024));
    }

    // In the child: the document opened as the program opens it (a new main window that loads the
    // file; the deferred set-up then places, fills and shows the window).
    void openInWindow()
    {
        const QString path = childPath();
        if (path.isEmpty())
            QSKIP("run by open()");
        QTemporaryDir settings;
        CorePreferences::SetStore(std::make_shared<SettingsStore>(settings.filePath(QStringLiteral("settings.xml"))));
        CorePreferences::Load();
        // No first-open question may wait for an answer: the import has been offered before.
        CorePreferences::SetPrefsValue(QStringLiteral("HasAskedImport"), true, false);
        // The figure is that of the list: the document's window state asks for the list view (a
        // window without a stored state opens on the gallery).
        WindowPrefsMain listState;
        listState.FilePath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        listState.LibraryViewMode = 0;
        LocalPreferences::winMainPrefs.append(listState);
        // A message the opening shows (a repair, a warning) is logged, never left waiting.
        CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage& message) {
            qInfo("message box: %s", qPrintable(message.headline));
        });
        QLoggingCategory::setFilterRules(QStringLiteral("stackhaven.opening.debug=true"));
        gPreviousHandler = qInstallMessageHandler(captureSteps);

        const qint64 residentBefore = residentMB();
        gClock.start();
        const qint64 cpuStart = cpuMs();
        auto* window = new wndLibrary();
        const qint64 constructedMs = gClock.elapsed();
        bool finished = false;
        qint64 finishedMs = -1;
        // STACKHAVEN_BENCH_GRAB=<prefix> writes the window as shown, and once every count is in, as
        // <prefix>-shown.png and <prefix>-counted.png.
        const QString grab = qEnvironmentVariable("STACKHAVEN_BENCH_GRAB");
        connect(window, &wndLibrary::OpeningFinished, this, [&] {
            finished = true;
            finishedMs = gClock.elapsed();
            if (!grab.isEmpty())
                window->grab().save(grab + QStringLiteral("-shown.png"));
        });
        qint64 countedMs = -1;
        connect(window->wCollections, &ViewCollections::CountsUpdated, this, [&] { countedMs = gClock.elapsed(); });
        PaintWatch paint, sidebarPaint, windowPaint;
        window->wLibrary->lstRecords()->viewport()->installEventFilter(&paint);
        window->wCollections->lstCollections()->viewport()->installEventFilter(&sidebarPaint);
        window->installEventFilter(&windowPaint);
        window->LoadFile(FolderItem(path));
        const qint64 loadedMs = gClock.elapsed();
        qInfo("  LoadFile returned at %lld ms, resident %lld MB", loadedMs, residentMB());
        const qint64 loadedCpu = cpuMs() - cpuStart;
        const qint64 residentLoaded = residentMB();
        const qint64 heapLoaded = heapInUseMB();

        {
            // A plain event loop, as the program runs: QTest's waits sleep between their turns.
            QEventLoop loop;
            QTimer check;
            check.setTimerType(Qt::PreciseTimer);
            check.setInterval(1);
            // Scrolling needs only the shown window: it waits at most two minutes for the rest.
            const qint64 cap = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_SCROLL") ? 120000 : 600000;
            connect(&check, &QTimer::timeout, &loop, [&] {
                // A list not painted 20 s after everything else is done will not be.
                if ((finished && paint.paintedMs >= 0 && !window->wCollections->CountsPending()) ||
                    (finished && !window->wCollections->CountsPending() && gClock.elapsed() > finishedMs + 20000) ||
                    gClock.elapsed() > cap)
                    loop.quit();
            });
            check.start();
            loop.exec();
        }
        if (!(finished && paint.paintedMs >= 0 && !window->wCollections->CountsPending()))
            qWarning("not done after %lld ms: set-up %s, list painted at %lld ms (%s, %d x %d), window painted at "
                     "%lld ms (%s), counts %s",
                gClock.elapsed(), finished ? "finished" : "not finished", paint.paintedMs,
                window->wLibrary->lstRecords()->isVisible() ? "visible" : "hidden",
                window->wLibrary->lstRecords()->width(), window->wLibrary->lstRecords()->height(),
                windowPaint.paintedMs, window->isVisible() ? "visible" : "hidden",
                window->wCollections->CountsPending() ? "pending" : "shown");
        if (qEnvironmentVariableIsSet("STACKHAVEN_BENCH_SCROLL") && window->isVisible()) {
            qInfo("step %-44s %lld MB now, peak %lld MB; heap in use %lld MB", "resident after opening", residentMB(), peakResidentMB(), heapInUseMB());
            scrollEverything(window);
            qInfo("step %-44s %lld MB (%s 400 MB)", "peak resident, opened and scrolled", peakResidentMB(),
                  peakResidentMB() < 400 ? "under" : "OVER");
        }
        QVERIFY(finished && paint.paintedMs >= 0 && !window->wCollections->CountsPending());
        // Whatever the event loop still has queued for the opening (menu enabling, a deferred
        // pass) runs before the figures are taken.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        if (!grab.isEmpty())
            window->grab().save(grab + QStringLiteral("-counted.png"));
        const qint64 doneCpu = cpuMs() - cpuStart;
        const qint64 residentShown = residentMB();
        const qint64 heapShown = heapInUseMB();
        const qint64 shownMs = qMax(finishedMs, paint.paintedMs);

        qInstallMessageHandler(gPreviousHandler);
        qInfo("open to a shown window: %lld ms wall, %lld ms CPU (%lld items, %lld rows listed)", shownMs, doneCpu,
              qint64(window->Document().xInventoryItems().size()), window->wLibrary->lstRecords()->ListCount());
        qInfo("step %-44s wall %6lld ms, CPU %6lld ms, load %s", "open, to the painted list", shownMs,
            doneCpu, BenchProcess::loadAverage().constData());
        qInfo("step %-44s %lld MB after the read, %lld MB shown", "resident memory", residentLoaded,
            residentShown);
        qInfo("  window built in %lld ms (the first window of a process: the menu bar, fonts and style)", constructedMs);
        qInfo("  window LoadFile returned at %lld ms (%lld ms CPU); set-up finished at %lld ms; first paint of the "
              "list at %lld ms; every count shown at %lld ms",
              loadedMs, loadedCpu, finishedMs, paint.paintedMs, countedMs);
        qInfo("  first paints: window %lld ms, sidebar %lld ms, list %lld ms", windowPaint.paintedMs,
              sidebarPaint.paintedMs, paint.paintedMs);
        qInfo("  resident: %lld MB before, %lld MB after the document read, %lld MB with the window shown "
              "(window side: %+lld MB)",
              residentBefore, residentLoaded, residentShown, residentShown - residentLoaded);
        qInfo("  heap in use: %lld MB after the document read, %lld MB with the window shown (window side: %+lld MB)",
              heapLoaded, heapShown, heapShown - heapLoaded);
        qInfo("  steps (ended at ms: step: wall, CPU):");
        static const QRegularExpression wallOf(QStringLiteral(": ([0-9.]+) ms, "));
        // The document read and the library view's reload (in the selection of the viewed
        // collection) are not the window's own work.
        double beforeShown = 0, afterShown = 0;
        for (const LoggedStep& step : std::as_const(gSteps)) {
            qInfo("  %7lld  %s", step.endedMs, qPrintable(step.text));
            const QRegularExpressionMatch match = wallOf.match(step.text);
            if (!match.hasMatch() || step.text.startsWith(QLatin1String("document read")) ||
                step.text.startsWith(QLatin1String("viewed collection selected")))
                continue;
            (step.endedMs <= finishedMs ? beforeShown : afterShown) += match.captured(1).toDouble();
        }
        qInfo("  the window's own steps (without the document read and the view's reload): %.1f ms until the "
              "window is shown, %.1f ms after",
              beforeShown, afterShown);

        // The save a user makes next: every row written anew, the pictures read from the opened file.
        qInfo("  memory with every count shown: %s", BenchProcess::memoryBreakdown().constData());
        qInfo("  peak resident before the save: %lld MB", peakResidentMB());
        QTemporaryDir saved;
        QString failure;
        bool savedOK = false;
        BenchProcess::step("save of the opened document", 1, [&] {
            savedOK = window->Document().WriteDocumentFile(
                FolderItem(saved.filePath(QStringLiteral("saved.tk3"))), {}, false, &failure);
        });
        QVERIFY2(savedOK, qPrintable(failure));

        // Auto Save ticks held back by another program's change, with nothing unsaved and with
        // unsaved changes: the window saves itself as a file of its own, which the other program
        // then changes (the bench's document stays as it is).
        QVERIFY(window->SaveDocument(FolderItem(saved.filePath(QStringLiteral("ticks.tk3"))), false));
        {
            Database other;
            QVERIFY(other.open(saved.filePath(QStringLiteral("ticks.tk3")), Database::OpenMode::ReadWrite));
            QVERIFY(other.execute(QStringLiteral("UPDATE ItemFields SET Value = Value || ' (theirs)' "
                                                 "WHERE rowid = (SELECT min(rowid) FROM ItemFields)")));
        }
        bool heldBack = true;
        const auto tick = [&] { heldBack = !window->AutoSaveDocument() && heldBack; };
        window->SetContentsChanged(false);
        BenchProcess::step("held-back Auto Save tick, nothing unsaved", 5, tick);
        window->SetContentsChanged(true);
        BenchProcess::step("held-back Auto Save tick, unsaved, first", 1, tick);
        BenchProcess::step("held-back Auto Save tick, unsaved, later", 5, tick);
        QVERIFY(heldBack);
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        qInfo("  resident after the save: %lld MB, peak %lld MB (%lld MB as the process's accounting has it)", residentMB(),
              peakResidentMB(), qint64(usage.ru_maxrss / 1024));
        delete window;
        getrusage(RUSAGE_SELF, &usage);
        qInfo("  peak resident once the window is closed: %lld MB", qint64(usage.ru_maxrss / 1024));
    }
};

QTEST_MAIN(bench_OpenDocument)
#include "bench_OpenDocument.moc"
