// Reloads of the library view of a shown main window over a library that looks like a real one
// (100,000 items: summaries of several hundred characters, web addresses, credits, tracks,
// accented and non-Latin text): all items sorted by title, a plain collection of half the items, a
// smart collection of three conditions, one of an any-field rule under each method, a search, and
// the list sorted again by a header click, each until the list is painted; and type-ahead over the
// list of all items.
// Run by hand: build/bench/library_bench_ViewLibrary (offscreen by default);
// STACKHAVEN_BENCH_PROFILE=collector fills it with the collector's library. The "steps" slot
// prints each step's median wall and CPU time with the load average: a keystroke (search and list
// painted) and a header sort of every row by Genre, ListPrice, PurchasedDate and RatingPersonal.
// The "pictures" slot prints UpdateIcons in each display mode with every item shown, and one
// hand-over pass of 50 and 500 pictures to the gallery and the cover flow showing 100,000 rows and
// showing 1,000: the pass costs time in the pictures, not in the rows. The "gallerySelection" slot
// prints the Right arrow key and Select All in a gallery of 100,000 and of 1,000,000 items (or the
// counts in STACKHAVEN_BENCH_GALLERY_ITEMS, comma-separated) read back from a document the program
// saved, each until the gallery is painted and the menus' enabling has run, as the user's key
// reaches them.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"
#include "GlobalMethods.h"

#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"
#include "wndLibrary.h"

#include "GalleryViewCanvas.h"
#include "MenuBarMain.h"
#include "SmartHeaderBarQOZ.h"

#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

class BenchViewLibrary : public QObject
{
    Q_OBJECT

private:
    // CPU time of the process in ns, every thread together.
    static qint64 cpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    // One line "step <name>: ..." of the median and the slowest wall time and the median CPU time,
    // in ms to the hundredth.
    static void reportNs(const char* name, std::vector<qint64> walls, std::vector<qint64> cpus)
    {
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        qInfo("step %-44s wall %8.2f ms (slowest %.2f), CPU %8.2f ms, %d runs, load %s", name,
            double(walls[walls.size() / 2]) / 1e6, double(walls.back()) / 1e6, double(cpus[cpus.size() / 2]) / 1e6,
            int(walls.size()), BenchProcess::loadAverage().constData());
    }

    const int kItems = BenchProcess::itemCount();
    std::unique_ptr<wndLibrary> window;
    double ticks = 0; // the type-ahead's clock

    void select(const LibraryContents::CollectionPtr& collection)
    {
        SidebarListbox* sidebar = window->wCollections->lstCollections();
        sidebar->RemoveAllRows();
        sidebar->AddRowSmartQOZ(collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0);
        sidebar->SetSelectedRowIndex(0);
    }

    // Timed: the reload and the list painted with its new rows (the events that the reload leaves
    // waiting, the repaint among them, are handled inside the timed block).
    void reload(const LibraryContents::CollectionPtr& collection, const QString& search = QString())
    {
        select(collection);
        window->wLibrary->SetSearchText(search);
        window->wLibrary->Reload(false);
        QCoreApplication::processEvents(); // what the selection and the search text set off
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetSelectedRowIndex(list->ListCount() > 3 ? 3 : -1); // a selection to keep
        QBENCHMARK {
            window->wLibrary->Reload(false);
            list->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        qInfo("%lld rows", qlonglong(list->ListCount()));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        window = std::make_unique<wndLibrary>();
        window->xConfigWindow.LibraryViewMode = 0;
        window->resize(1200, 800);
        window->show();
        const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
        window->Document().SetItems(RealisticLibrary::make(kItems, profile));
        qInfo("%d cores, %d items of the %s profile", QThread::idealThreadCount(), kItems,
            RealisticLibrary::profileName(profile));
    }

    // Each step a user waits for, median of several runs: a keystroke in the search band until the
    // list is painted with its rows, and a header click on each sorted column until painted.
    void steps()
    {
        const int runs = BenchProcess::stepRuns(9);
        auto all = std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"));
        all->Columns = { TK3CollectionColumn("Title", 200), TK3CollectionColumn("Genre", 100),
            TK3CollectionColumn("ListPrice", 80), TK3CollectionColumn("PurchasedDate", 100),
            TK3CollectionColumn("RatingPersonal", 60) };
        select(all);
        window->wLibrary->SetSearchText(QString());
        window->wLibrary->Reload(false);
        QCoreApplication::processEvents();
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetSelectedRowIndex(3);

        // The search band's text set as a keystroke sets it; the reload waits in the event loop.
        const auto keystroke = [&](const QString& text) {
            window->wLibrary->SetSearchText(text);
            QCoreApplication::processEvents();
            list->viewport()->repaint();
            QCoreApplication::processEvents();
        };
        for (const char* word : { "zebra", "river" }) {
            const QString text = QString::fromUtf8(word);
            // Each run a new search: the text one letter short first (not timed), then whole.
            BenchProcess::step(
                qPrintable(QStringLiteral("keystroke, search and paint (%1)").arg(text)), runs,
                [&] { keystroke(text); },
                [&] {
                    window->wLibrary->SetSearchText(text.chopped(1));
                    QCoreApplication::processEvents();
                });
            qInfo("  %lld rows", list->ListCount());
        }
        window->wLibrary->SetSearchText(QString());
        QCoreApplication::processEvents();

        for (int column = 1; column <= 4; ++column) {
            BenchProcess::step(
                qPrintable(QStringLiteral("header sort by %1").arg(all->Columns.at(column).DataProvider)),
                runs,
                [&] {
                    list->SetSortingColumn(column);
                    list->viewport()->repaint();
                },
                [&] {
                    list->SetSortingColumn(0);
                    list->viewport()->repaint();
                });
        }
        qInfo("  %lld rows sorted", list->ListCount());
    }

    void pictures()
    {
        ViewLibrary* view = window->wLibrary;
        auto* displays = view->findChild<ViewLibraryDisplays*>();
        QVERIFY(displays);
        window->xConfigWindow.ShowCustomItemImages = true;
        const int runs = BenchProcess::stepRuns(9);
        const auto all = std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"));
        const char* const modeNames[] = {"list", "gallery", "cover flow"};
        const auto showMode = [&](qint64 mode, const LibraryContents::CollectionPtr& collection) {
            window->xConfigWindow.LibraryViewMode = mode;
            select(collection);
            view->SetSearchText(QString());
            view->Reload(false);
            QCoreApplication::processEvents();
            view->panMain()->currentWidget()->repaint();
        };
        for (qint64 mode = 0; mode <= 2; ++mode) {
            showMode(mode, all);
            BenchProcess::step(qPrintable(QStringLiteral("UpdateIcons, %1 of %2 rows")
                                              .arg(QLatin1String(modeNames[mode]))
                                              .arg(view->CurrentRecordRefs(false).size())),
                runs, [&] { view->UpdateIcons(); },
                [&] {
                    // The shown pictures asked for, as after a paint.
                    view->panMain()->currentWidget()->repaint();
                    QCoreApplication::processEvents();
                });
        }

        // The hand-over: the same pictures given to a display of 100,000 rows and one of 1,000.
        const auto& items = window->Document().xInventoryItems();
        auto thousand = std::make_shared<TK3Collection>(QStringLiteral("A thousand"));
        thousand->UniqueID = QStringLiteral("USER-3");
        for (int i = 0; i < 1000 && i < items.size(); ++i)
            thousand->MemberUIDs.append(items.at(i)->UniqueID);
        QImage cover(175, 132, QImage::Format_ARGB32_Premultiplied);
        cover.fill(QColor(120, 40, 40));
        QImage twin(350, 263, QImage::Format_ARGB32_Premultiplied);
        twin.fill(QColor(120, 40, 40));
        const PictureQOZ picture(cover, twin);
        for (qint64 mode = 1; mode <= 2; ++mode) {
            for (const auto& collection : {all, thousand}) {
                showMode(mode, collection);
                view->UpdateIcons(); // no loader running beside the passes
                const qsizetype rows = view->CurrentRecordRefs(false).size();
                for (int count : {50, 500}) {
                    QHash<QString, PictureQOZ> handed;
                    for (int i = 0; i < count && i < items.size(); ++i)
                        handed.insert(items.at(i * 2)->UniqueID, picture);
                    std::vector<qint64> nanos;
                    for (int r = 0; r < runs; ++r) {
                        QElapsedTimer timer;
                        timer.start();
                        displays->HandOverPictures(mode, handed, {});
                        nanos.push_back(timer.nsecsElapsed());
                    }
                    std::sort(nanos.begin(), nanos.end());
                    qInfo("step %-44s %8.1f us (median of %d), load %s",
                        qPrintable(QStringLiteral("hand-over of %1 pictures, %2 of %3 rows")
                                       .arg(count)
                                       .arg(QLatin1String(modeNames[mode]))
                                       .arg(rows)),
                        double(nanos[nanos.size() / 2]) / 1000.0, runs, BenchProcess::loadAverage().constData());
                }
            }
        }
        window->xConfigWindow.LibraryViewMode = 0;
    }

    // A change of the gallery's selection as the user makes it: the Right arrow key from a cover
    // in the middle, and Select All from one selected cover, each until the gallery has painted
    // and the menus' enabling (which the change asks for) has run. Median and slowest of the runs,
    // wall and CPU time, in a library of its own for each count.
    void gallerySelection()
    {
        QList<int> counts;
        for (const QString& part : qEnvironmentVariable("STACKHAVEN_BENCH_GALLERY_ITEMS", QStringLiteral("100000,1000000"))
                 .split(QLatin1Char(','), Qt::SkipEmptyParts))
            counts.append(part.trimmed().toInt());
        const int runs = BenchProcess::stepRuns(31);
        // The one window of this slot at a time: the other slots' window stays out of the way.
        window->hide();
        for (const int count : std::as_const(counts)) {
            // The library as the program saved it and reads it back.
            QTemporaryDir saved;
            QVERIFY(saved.isValid());
            const FolderItem file(saved.filePath(QStringLiteral("Gallery.tk3")));
            {
                wndLibrary writer;
                writer.LoadFile(FolderItem());
                writer.Document().SetItems(RealisticLibrary::make(count, RealisticLibrary::profileFromEnvironment()));
                QVERIFY(writer.SaveDocument(file, false));
            }
            auto gallery = std::make_unique<wndLibrary>();
            bool opened = false;
            connect(gallery.get(), &wndLibrary::OpeningFinished, this, [&opened] { opened = true; });
            gallery->LoadFile(file);
            QCOMPARE(gallery->Document().xInventoryItems().size(), qsizetype(count));
            gallery->xConfigWindow.LibraryViewMode = 1;
            // No picture loaders at work beside the measured steps.
            gallery->xConfigWindow.ShowCustomItemImages = false;
            gallery->resize(1200, 800);
            gallery->show();
            gallery->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(gallery.get()));
            // The opening's deferred set-up (which shows the library once more) is over.
            QTRY_VERIFY_WITH_TIMEOUT(opened && !gallery->wCollections->CountsPending(), 600000);
            SidebarListbox* sidebar = gallery->wCollections->lstCollections();
            sidebar->RemoveAllRows();
            sidebar->AddRowSmartQOZ(QStringLiteral("Library"), false,
                QVariant::fromValue(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"))), PictureQOZ(), 0);
            sidebar->SetSelectedRowIndex(0);
            gallery->wLibrary->Reload(false);
            auto* canvas = gallery->wLibrary->findChild<GalleryViewCanvas*>(QStringLiteral("cvsGalleryNew"));
            QVERIFY(canvas);
            QCOMPARE(canvas->ItemCount(), qint64(count));
            canvas->setFocus(Qt::OtherFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(canvas));
            QCoreApplication::processEvents();
            const auto caption = [&] { return gallery->wLibrary->cvsHeaderBar()->TinyCaption(); };
            const auto settle = [] {
                // The paint and the menus' enabling the change asked for (a timer of no delay), and
                // the objects let go of later, as the program's event loop deletes them.
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            };

            // The Right arrow key, from the middle cover on.
            canvas->SetSelected(count / 2, true);
            settle();
            std::vector<qint64> walls, cpus;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer timer;
                timer.start();
                const qint64 cpu = cpuNs();
                QTest::keyClick(canvas, Qt::Key_Right);
                settle();
                cpus.push_back(cpuNs() - cpu);
                walls.push_back(timer.nsecsElapsed());
            }
            QVERIFY(canvas->Selected(count / 2 + runs));
            QCOMPARE(caption(), QStringLiteral("%1 items, 1 selected").arg(count));
            reportNs(qPrintable(QStringLiteral("Right arrow key, gallery of %1").arg(count)), walls, cpus);

            // Select All by its key (Ctrl+A), from one selected cover; where the key selects
            // nothing in the gallery, the gallery's own Select All, as a menu item would run it.
            const auto oneSelected = [&] {
                QTest::keyClick(canvas, Qt::Key_Right);
                settle();
            };
            const QString all = QStringLiteral("%1 items, %1 selected").arg(count);
            oneSelected();
            QTest::keySequence(canvas, QKeySequence::SelectAll);
            settle();
            const bool byKey = caption() == all;
            walls.clear();
            cpus.clear();
            for (int r = 0; r < runs; ++r) {
                oneSelected();
                QCOMPARE(caption(), QStringLiteral("%1 items, 1 selected").arg(count));
                QElapsedTimer timer;
                timer.start();
                const qint64 cpu = cpuNs();
                if (byKey)
                    QTest::keySequence(canvas, QKeySequence::SelectAll);
                else
                    canvas->SelectAll();
                settle();
                cpus.push_back(cpuNs() - cpu);
                walls.push_back(timer.nsecsElapsed());
                QCOMPARE(caption(), all);
            }
            reportNs(qPrintable(QStringLiteral("Select All (%1), gallery of %2")
                                    .arg(byKey ? QStringLiteral("Ctrl+A") : QStringLiteral("the gallery's own"))
                                    .arg(count)),
                walls, cpus);
            qInfo("  resident %lld MB", qlonglong(BenchProcess::residentMB()));
        }
        window->show();
    }

    void allItems() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"))); }

    void plainCollection()
    {
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("Half the library"));
        plain->UniqueID = QStringLiteral("USER-1");
        const auto& items = window->Document().xInventoryItems();
        for (int i = 0; i < items.size(); i += 2)
            plain->MemberUIDs.append(items.at(i)->UniqueID);
        reload(plain);
    }

    void smartCollection()
    {
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Smart"));
        smart->UniqueID = QStringLiteral("USER-2");
        smart->SmartCollection = true;
        smart->SmartMatchAllConditions = true;
        smart->Conditions = {TK3CollectionCondition(QStringLiteral("Genre"), TK3CollectionCondition::DoesNotContain, QStringLiteral("storm")),
                             TK3CollectionCondition(QStringLiteral("RatingPersonal"), TK3CollectionCondition::GreaterThan, QStringLiteral("1")),
                             TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("e"))};
        reload(smart);
    }

    // A smart collection of one any-field rule, under each method: the rules other than "contains"
    // judge field by field.
    void smartCollectionAnyField_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        using C = TK3CollectionCondition;
        QTest::newRow("contains river") << qint64(C::Contains) << "river";
        QTest::newRow("is Jazz") << qint64(C::Is) << "Jazz";
        QTest::newRow("is not Jazz") << qint64(C::IsNot) << "Jazz";
        QTest::newRow("starts with river") << qint64(C::StartsWith) << "river";
        QTest::newRow("greater than 5") << qint64(C::GreaterThan) << "5";
    }

    void smartCollectionAnyField()
    {
        QFETCH(qint64, method);
        QFETCH(QString, match);
        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Anywhere"));
        smart->UniqueID = QStringLiteral("USER-3");
        smart->SmartCollection = true;
        smart->Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"), method, match)};
        reload(smart);
    }

    void search() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")), QStringLiteral("river")); }

    void searchMiss() { reload(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")), QStringLiteral("zebra")); }

    // Type-ahead in the list of all items: two letters that find a row, and two that find none
    // (every row's title read).
    void typeAhead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("found") << QStringLiteral("th");
        QTest::newRow("none") << QStringLiteral("zq");
    }
    void typeAhead()
    {
        QFETCH(QString, typed);
        select(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")));
        window->wLibrary->SetSearchText(QString());
        window->wLibrary->Reload(false);
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetTickSourceQOZ([this] { return ticks; });
        QBENCHMARK {
            ticks += 100; // a new search each time
            for (const QChar c : typed) {
                list->Event_KeyDown(QString(c));
                ticks += 5;
            }
        }
        qInfo("%lld rows, row %lld selected", qlonglong(list->ListCount()), qlonglong(list->SelectedRowIndex()));
    }

    void headerSortByGenre()
    {
        select(std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY")));
        window->wLibrary->SetSearchText(QString());
        window->wLibrary->Reload(false);
        SidebarListbox* list = window->wLibrary->lstRecords();
        QBENCHMARK_ONCE {
            list->SetSortingColumn(1);
            list->viewport()->repaint();
        }
    }
};

QTEST_MAIN(BenchViewLibrary)
#include "bench_ViewLibrary.moc"
