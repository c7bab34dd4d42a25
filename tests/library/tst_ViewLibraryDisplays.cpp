#include "FlowView.h"
#include "LibraryWindowFixture.h"
#include "GalleryViewCanvas.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "SmartHeaderBarQOZ.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ToolbandQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"
#include "wndLibrary.h"

#include <QAction>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {

LibraryContents::ItemPtr makeItem(const QString& id, const QString& title, const QColor& cover)
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->UniqueID = id;
    item->RecordType = TK3Record::KindBook;
    item->Title = title;
    if (cover.isValid()) {
        QImage picture(60, 80, QImage::Format_RGB32);
        picture.fill(cover);
        item->AssignNewImage(picture);
    }
    return item;
}

// While it lives, the library's delete question and item editor are stood in for: the question is
// answered so and its headline kept, and the titles of the items opened for editing are kept.
class ItemCommandWatch
{
public:
    explicit ItemCommandWatch(qint64 answer) : mSaved(wndLibrary::ChildWindowHooks())
    {
        auto& hooks = wndLibrary::ChildWindowHooks();
        hooks.AskDeleteItems = [this, answer](wndLibrary&, const wndLibrary::DeleteQuestion& question) {
            asked.append(question.headline);
            return answer;
        };
        hooks.OpenItemEditor = [this](wndLibrary&, const LibraryContents::ItemPtr& copy, bool, bool) {
            edited.append(copy->Title);
        };
        hooks.BringItemEditorForward = [](wndLibrary&, const QString&, bool) { return false; };
    }
    ~ItemCommandWatch() { wndLibrary::ChildWindowHooks() = mSaved; }
    ItemCommandWatch(const ItemCommandWatch&) = delete;
    ItemCommandWatch& operator=(const ItemCommandWatch&) = delete;

    QStringList asked;
    QStringList edited;

private:
    const wndLibrary::OperationWindowHooks mSaved;
};

} // namespace

// The library view's gallery and cover flow with their real loaders, in a real main window.
class tst_ViewLibraryDisplays : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    std::unique_ptr<wndLibrary> window;

    ViewLibrary* view() const { return window->wLibrary; }
    ViewLibraryDisplays* displays() const { return view()->findChild<ViewLibraryDisplays*>(); }

    void show(const QString& key, qint64 mode, qint64 listSize = 13)
    {
        auto collection = std::make_shared<TK3Collection>(key);
        collection->FontSize = listSize;
        window->xConfigWindow.LibraryViewMode = mode;
        LibraryWindowFixture::ShowCollection(*window, collection);
    }

private slots:
    void init()
    {
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        MenuBarMain::Shared();
        window = std::make_unique<wndLibrary>();
        window->resize(900, 600);
        window->LoadFile(FolderItem());
        window->tmrFullyLoaded->stop();
        window->wCollections->lstCollections()->events.Change = nullptr;
        QList<LibraryContents::ItemPtr> items;
        const QList<QColor> colours = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200), QColor()};
        for (int i = 0; i < 12; ++i)
            items << makeItem(QStringLiteral("i%1").arg(i), QStringLiteral("Title %1").arg(QChar(QLatin1Char('L' - i))),
                              colours.at(i % colours.size()));
        window->Document().SetItems(items);
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = QStringLiteral("LOAN1");
        loan->ParentItemUID = QStringLiteral("i1");
        loan->DateBorrowed = QDateTime::currentDateTime();
        window->Document().SetBorrowRecords({loan});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        window.reset();
        MenuBarMain::DestroyShared();
        m_prefs.reset();
    }

    // The displays are there from the start: the View menu offers them and the stored mode shows.
    void theModesAreOfferedAndShown_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void theModesAreOfferedAndShown()
    {
        QFETCH(qint64, mode);
        QVERIFY(view()->DisplayModeAvailable(1));
        QVERIFY(view()->DisplayModeAvailable(2));
        show(QStringLiteral("BOOKS"), mode);
        window->EnableMenuItemsFor({});
        QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("ViewAsGallery"))->isEnabled());
        QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("ViewAsCoverFlow"))->isEnabled());
        QCOMPARE(view()->DisplayMode(), mode);
        QWidget* page = view()->panMain()->currentWidget();
        QVERIFY(mode == 1 ? page->isAncestorOf(displays()->Gallery()) : page == displays()->CoverFlow());
        // Shown in the order of the collection's sort key (by title), as the view handed them.
        const QList<LibraryRecordRef> shown = view()->CurrentRecordRefs(false);
        QCOMPARE(shown.size(), 12);
        QCOMPARE(shown.first().item->Title, QStringLiteral("Title A"));
        QCOMPARE(shown.last().item->Title, QStringLiteral("Title L"));
        // The count line counts what the display shows and selects (the cover flow's front cover,
        // known once a paint has laid the strip out).
        if (mode == 2)
            displays()->CoverFlow()->repaint();
        QCOMPARE(displays()->CoverFlow()->CurrentItem() != nullptr, mode == 2);
        const QString selectedPart = mode == 2 ? QStringLiteral(", 1 selected") : QString();
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("12 items") + selectedPart);
        if (mode == 1) {
            displays()->Gallery()->SetSelected(3, true);
            displays()->Gallery()->SetSelected(7, true);
            QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("12 items, 2 selected"));
        }
        QCOMPARE(view()->CurrentRecordRefs(true).size(), mode == 1 ? 2 : 1);
    }

    // Every shown cover with a picture of its own gets it from the loader, at the shown size.
    void theLoadersDeliverThePictures_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void theLoadersDeliverThePictures()
    {
        QFETCH(qint64, mode);
        show(QStringLiteral("BOOKS"), mode);
        QWidget* canvas = mode == 1 ? static_cast<QWidget*>(displays()->Gallery()) : displays()->CoverFlow();
        canvas->repaint();
        const auto loaded = [&] {
            qint64 n = 0;
            if (mode == 1) {
                GalleryViewCanvas* g = displays()->Gallery();
                for (qint64 i = g->StartAtCell(); i <= g->EndAtCell(); ++i)
                    n += !g->ItemAtIndex(i)->Picture.isNull();
            } else {
                FlowView* f = displays()->CoverFlow();
                for (qint64 i = 0; i < f->Count(); ++i)
                    n += !f->ItemAtIndex(i)->Icon.isNull();
            }
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loaded() >= 3, 10000);
        // "Title A" has no picture of its own; "Title B" has.
        if (mode == 1) {
            QVERIFY(displays()->Gallery()->ItemAtIndex(0)->Picture.isNull());
            const PictureQOZ& p = displays()->Gallery()->ItemAtIndex(1)->Picture;
            QCOMPARE(p.Pic.width(), 175);
            // The double-density picture is kept only where the screen shows it.
            if (canvas->devicePixelRatioF() > 1.0)
                QCOMPARE(p.Pic2x.width(), 350);
            else
                QVERIFY(p.Pic2x.isNull());
        } else {
            const PictureQOZ& p = displays()->CoverFlow()->ItemAtIndex(1)->Icon;
            QCOMPARE(p.Pic.width(), 175);
            QCOMPARE(p.Pic.height(), 175);
            QCOMPARE(p.Pic2x.isNull(), canvas->devicePixelRatioF() <= 1.0);
        }
        // The loader is let go once it has nothing left to do.
        QTRY_VERIFY_WITH_TIMEOUT(!displays()->LoaderRunning(mode), 10000);

        // UpdateIcons lets every cover go of its picture and ask again when painted.
        view()->UpdateIcons();
        QCOMPARE(displays()->CacheBytes(), qint64(0));
        const auto requested = [&] {
            qint64 n = 0;
            if (mode == 1) {
                for (qint64 i = 0; i < displays()->Gallery()->ItemCount(); ++i)
                    n += displays()->Gallery()->ItemAtIndex(i)->HasRequestedLazyLoad;
            } else {
                for (qint64 i = 0; i < displays()->CoverFlow()->Count(); ++i)
                    n += displays()->CoverFlow()->ItemAtIndex(i)->HasRequestedLazyLoad;
            }
            return n;
        };
        QCOMPARE(loaded(), qint64(0));
        QCOMPARE(requested(), qint64(0));
        canvas->repaint();
        QVERIFY(requested() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(loaded() >= 3, 10000);
    }

    // Stopping the loaders mid-run joins them: no picture arrives afterwards. Closing the view
    // mid-run does the same (run under TSan, a picture written after the close shows as a race).
    void closingStopsTheLoaders_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("list") << qint64(0);
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void closingStopsTheLoaders()
    {
        QFETCH(qint64, mode);
        // Enough large covers that the loader is still at work when it is stopped (one picture
        // shared by all, so the fixture stays small).
        QImage picture(768, 1024, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 200));
        QList<LibraryContents::ItemPtr> items;
        for (int i = 0; i < 300; ++i) {
            auto item = makeItem(QStringLiteral("c%1").arg(i), QStringLiteral("Cover %1").arg(i, 3, 10, QLatin1Char('0')),
                                 QColor());
            item->AssignNewImage(picture);
            items << item;
        }
        window->Document().SetItems(items);
        window->resize(1600, 1200);
        show(QStringLiteral("BOOKS"), mode);
        const auto held = [&] {
            qint64 n = 0;
            if (mode == 1) {
                for (qint64 i = 0; i < displays()->Gallery()->ItemCount(); ++i)
                    n += !displays()->Gallery()->ItemAtIndex(i)->Picture.isNull();
            } else if (mode == 2) {
                for (qint64 i = 0; i < displays()->CoverFlow()->Count(); ++i)
                    n += !displays()->CoverFlow()->ItemAtIndex(i)->Icon.isNull();
            }
            return n + displays()->CacheBytes();
        };
        const auto request = [&] {
            if (mode == 0) {
                for (qint64 row = 0; row < view()->lstRecords()->ListCount(); ++row)
                    view()->lstRecords()->RowPictureRetina(row, true);
            } else if (mode == 1) {
                GalleryViewCanvas* gallery = displays()->Gallery();
                for (qint64 y = 0; y <= gallery->ScrollOverflow(); y += gallery->height()) {
                    gallery->SetScrollPosition(y);
                    gallery->repaint();
                }
            } else {
                displays()->CoverFlow()->repaint();
            }
        };
        request();
        QVERIFY(displays()->LoaderRunning(mode));
        QTest::qWait(20); // some pictures handed over, most not yet made
        displays()->KillLoaders();
        QVERIFY(!displays()->LoaderRunning(mode));
        const qint64 before = held();
        QTest::qWait(200);
        QCOMPARE(held(), before);

        // Closed mid-run: the window goes with its view, the loaders stopped and joined first.
        view()->UpdateIcons(); // every picture asked for anew
        request();
        QVERIFY(displays()->LoaderRunning(mode));
        QTest::qWait(5);
        window.reset();
        QTest::qWait(100);
    }

    // The lent marks follow the loans without a reload: a return and a new loan, reported as the
    // window's operations report them, change the view's one set of lent items, the gallery's marks
    // and the list's pictures. Loans may name their items in another letter case.
    void lentItemsFollowLoanChanges()
    {
        show(QStringLiteral("BOOKS"), 1);
        GalleryViewCanvas* gallery = displays()->Gallery();
        const auto markOf = [&](const QString& id) {
            for (qint64 i = 0; i < gallery->ItemCount(); ++i)
                if (gallery->ItemAtIndex(i)->xSourceItem->UniqueID == id)
                    return gallery->ItemAtIndex(i)->DrawAsBorrowed;
            return false;
        };
        QCOMPARE(view()->LentItemKeys(), QSet<QString>{QStringLiteral("i1")});
        QVERIFY(markOf(QStringLiteral("i1")));
        QVERIFY(!markOf(QStringLiteral("i2")));
        const GalleryObject* first = gallery->ItemAtIndex(0);

        window->BorrowRecord_ReturnNow({QStringLiteral("I1")}, QString());
        QVERIFY(view()->LentItemKeys().isEmpty());
        QVERIFY(!markOf(QStringLiteral("i1")));

        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = QStringLiteral("LOAN2");
        loan->ParentItemUID = QStringLiteral("I2");
        loan->DateBorrowed = QDateTime::currentDateTime();
        window->Document().AddBorrowRecord(loan);
        window->MassiveUpdate(false, false, true);
        QCOMPARE(view()->LentItemKeys(), QSet<QString>{QStringLiteral("i2")});
        QVERIFY(markOf(QStringLiteral("i2")));
        QVERIFY(gallery->ItemAtIndex(0) == first); // the same covers: no reload

        // The list's pictures are made again with the new set: a lent cover shows it, a returned
        // one no longer does.
        show(QStringLiteral("BOOKS"), 0);
        SidebarListbox* list = view()->lstRecords();
        qint64 row = -1;
        for (qint64 r = 0; r < list->ListCount(); ++r)
            if (view()->RowRecord(r).item->UniqueID == QLatin1String("i2"))
                row = r;
        QVERIFY(row >= 0);
        const auto loaded = [&] {
            const qint64 blank = list->RowPictureRetina(row, true).Pic.cacheKey();
            if (!QTest::qWaitFor([&] { return !displays()->LoaderRunning(0); }, 10000))
                return QImage();
            const QImage picture = list->RowPictureRetina(row, true).Pic;
            return picture.cacheKey() == blank ? QImage() : picture;
        };
        const QImage lent = loaded();
        QVERIFY(!lent.isNull());
        window->BorrowRecord_ReturnNow({QStringLiteral("i2")}, QString());
        QVERIFY(view()->LentItemKeys().isEmpty());
        const QImage returned = loaded();
        QVERIFY(!returned.isNull());
        QCOMPARE(returned.size(), lent.size());
        QVERIFY(returned != lent);
    }

    // A bounded cache: the covers beyond it let go of their pictures, and ask again when painted.
    void theCacheIsBoundedInBytes()
    {
        show(QStringLiteral("BOOKS"), 1);
        GalleryViewCanvas* gallery = displays()->Gallery();
        gallery->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!displays()->LoaderRunning(1) && displays()->CacheBytes() > 0, 10000);
        const qint64 one = qint64(gallery->ItemAtIndex(1)->Picture.Pic.sizeInBytes() +
                                  gallery->ItemAtIndex(1)->Picture.Pic2x.sizeInBytes());
        QVERIFY(one > 0);
        // The covers in view keep their pictures whatever the budget: dropped, they would ask
        // again at once. Only one shelf row in view, the others beyond it go.
        window->resize(900, 260);
        QCoreApplication::processEvents();
        gallery->repaint();
        const qint64 inView = gallery->EndAtCell() - gallery->StartAtCell() + 1;
        QVERIFY(inView < gallery->ItemCount());
        displays()->SetCacheBudget(2 * one);
        qint64 held = 0, heldInView = 0;
        for (qint64 i = 0; i < gallery->ItemCount(); ++i) {
            const bool has = !gallery->ItemAtIndex(i)->Picture.isNull();
            held += has;
            heldInView += has && i >= gallery->StartAtCell() && i <= gallery->EndAtCell();
        }
        QVERIFY(heldInView > 0);
        // Beyond those in view only the newest picture may stay.
        QVERIFY(held - heldInView <= 1);
        QCOMPARE(displays()->CacheBytes(), held * one);
    }

    // Scrolling a display of many covers through keeps the cache within its budget, counting the
    // bytes the covers really hold; the covers beyond it hold nothing and ask again when shown.
    void theBoundHoldsWhileScrolling_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void theBoundHoldsWhileScrolling()
    {
        QFETCH(qint64, mode);
        QImage picture(120, 160, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 200));
        QList<LibraryContents::ItemPtr> items;
        for (int i = 0; i < 200; ++i) {
            auto item = makeItem(QStringLiteral("s%1").arg(i), QStringLiteral("Cover %1").arg(i, 3, 10, QLatin1Char('0')),
                                 QColor());
            item->AssignNewImage(picture);
            items << item;
        }
        window->Document().SetItems(items);
        show(QStringLiteral("BOOKS"), mode);
        GalleryViewCanvas* gallery = displays()->Gallery();
        FlowView* flow = displays()->CoverFlow();
        const auto held = [&] {
            qint64 bytes = 0;
            const qint64 n = mode == 1 ? gallery->ItemCount() : flow->Count();
            for (qint64 i = 0; i < n; ++i) {
                const PictureQOZ& p = mode == 1 ? gallery->ItemAtIndex(i)->Picture : flow->ItemAtIndex(i)->Icon;
                bytes += p.Pic.sizeInBytes() + p.Pic2x.sizeInBytes();
            }
            return bytes;
        };
        (mode == 1 ? static_cast<QWidget*>(gallery) : flow)->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(!displays()->LoaderRunning(mode) && held() > 0, 10000);
        // A budget of a screen of covers and a few more.
        const qint64 perScreen = mode == 1 ? gallery->EndAtCell() - gallery->StartAtCell() + 1
                                           : qint64(flow->ItemsInView().size());
        QVERIFY(perScreen > 0);
        const qint64 one = mode == 1 ? gallery->ItemAtIndex(0)->Picture.Pic.sizeInBytes() +
                                           gallery->ItemAtIndex(0)->Picture.Pic2x.sizeInBytes()
                                     : flow->ItemAtIndex(0)->Icon.Pic.sizeInBytes() +
                                           flow->ItemAtIndex(0)->Icon.Pic2x.sizeInBytes();
        QVERIFY(one > 0);
        const qint64 budget = (perScreen + 4) * one;
        displays()->SetCacheBudget(budget);
        const qint64 end = mode == 1 ? gallery->ScrollOverflow() : flow->ScrollWidth();
        const qint64 step = mode == 1 ? qMax<qint64>(1, gallery->height()) : qMax<qint64>(1, flow->ScrollStep() * 3);
        for (qint64 position = 0; position <= end; position += step) {
            if (mode == 1) {
                gallery->SetScrollPosition(position);
                gallery->repaint();
            } else {
                flow->SetScrollPosition(position);
                flow->repaint();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!displays()->LoaderRunning(mode), 10000);
            QVERIFY(displays()->CacheBytes() <= budget);
            QVERIFY2(held() <= budget, qPrintable(QStringLiteral("%1 > %2").arg(held()).arg(budget)));
            // Only the covers that hold a picture are still counted as asking: the set does not
            // grow with every cover scrolled past.
            QVERIFY2(displays()->RequestedCount(mode) <= budget / one,
                     qPrintable(QString::number(displays()->RequestedCount(mode))));
        }
        // The first covers were dropped on the way and are asked for again when shown.
        if (mode == 1) {
            gallery->SetScrollPosition(0);
            QVERIFY(gallery->ItemAtIndex(0)->Picture.isNull());
            gallery->repaint();
            QTRY_VERIFY_WITH_TIMEOUT(!gallery->ItemAtIndex(0)->Picture.isNull(), 10000);
        } else {
            flow->SetScrollPosition(0);
            QVERIFY(flow->ItemAtIndex(0)->Icon.isNull());
            flow->repaint();
            QTRY_VERIFY_WITH_TIMEOUT(!flow->ItemAtIndex(0)->Icon.isNull(), 10000);
        }
    }

    // A display whose page is hidden lets go of its pictures and stops its loader; shown again,
    // its covers ask for them anew and get them.
    void aHiddenDisplayLetsGoOfItsPictures_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void aHiddenDisplayLetsGoOfItsPictures()
    {
        QFETCH(qint64, mode);
        show(QStringLiteral("BOOKS"), mode);
        QWidget* canvas = mode == 1 ? static_cast<QWidget*>(displays()->Gallery()) : displays()->CoverFlow();
        const auto loaded = [&] {
            qint64 n = 0;
            if (mode == 1) {
                for (qint64 i = 0; i < displays()->Gallery()->ItemCount(); ++i)
                    n += !displays()->Gallery()->ItemAtIndex(i)->Picture.isNull();
            } else {
                for (qint64 i = 0; i < displays()->CoverFlow()->Count(); ++i)
                    n += !displays()->CoverFlow()->ItemAtIndex(i)->Icon.isNull();
            }
            return n;
        };
        canvas->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(loaded() >= 3 && !displays()->LoaderRunning(mode), 10000);
        QVERIFY(displays()->CacheBytes() > 0);
        // Another page of the view comes to the front: the display is hidden, not reloaded.
        view()->panMain()->setCurrentIndex(mode == 1 ? 2 : 1);
        QVERIFY(!canvas->isVisible());
        QCOMPARE(loaded(), qint64(0));
        QCOMPARE(displays()->CacheBytes(), qint64(0));
        QVERIFY(!displays()->LoaderRunning(mode));
        view()->panMain()->setCurrentIndex(int(mode));
        canvas->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(loaded() >= 3, 10000);
    }

    // The list size sets the gallery's column and the cover flow's cover width.
    void sizesFollowTheListSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<qint64>("cover");
        QTest::newRow("11") << qint64(11) << qint64(100) << qint64(128);
        QTest::newRow("13") << qint64(13) << qint64(175) << qint64(175);
        QTest::newRow("24") << qint64(24) << qint64(240) << qint64(240);
        QTest::newRow("48") << qint64(48) << qint64(350) << qint64(350);
        QTest::newRow("12") << qint64(12) << qint64(240) << qint64(240);
    }
    void sizesFollowTheListSize()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, column);
        QFETCH(qint64, cover);
        QCOMPARE(ViewLibraryDisplays::GalleryColumnWidth(size), column);
        QCOMPARE(ViewLibraryDisplays::CoverFlowItemWidth(size), cover);
        show(QStringLiteral("BOOKS"), 1, size);
        QCOMPARE(displays()->Gallery()->ColumnWidth(), column);
        QCOMPARE(displays()->Gallery()->ItemAtIndex(0)->CurrentImageFontSize, size);
    }

    void rowHeightFromTheTextHeight_data()
    {
        QTest::addColumn<double>("text");
        QTest::addColumn<qint64>("row");
        QTest::newRow("15") << 15.0 << qint64(26);
        QTest::newRow("10") << 10.0 << qint64(20);
        QTest::newRow("9") << 9.0 << qint64(20);
        QTest::newRow("14.5") << 14.5 << qint64(25);
    }
    void rowHeightFromTheTextHeight()
    {
        QFETCH(double, text);
        QFETCH(qint64, row);
        QCOMPARE(ViewLibraryDisplays::RowHeightForTextHeight(text), row);
    }

    // A stored list size far out of range sizes neither the rows nor the default pictures: both
    // follow the bounded list font. The stored value is kept.
    void anOutOfRangeListSizeIsBounded_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("font");
        QTest::addColumn<qint64>("column");
        QTest::addColumn<qint64>("cover");
        QTest::newRow("100000") << qint64(100000) << qint64(48) << qint64(240) << qint64(240);
        QTest::newRow("-5") << qint64(-5) << qint64(8) << qint64(240) << qint64(240);
        QTest::newRow("11") << qint64(11) << qint64(11) << qint64(100) << qint64(128);
        QTest::newRow("12") << qint64(12) << qint64(12) << qint64(240) << qint64(240);
        QTest::newRow("13") << qint64(13) << qint64(13) << qint64(175) << qint64(175);
        QTest::newRow("24") << qint64(24) << qint64(24) << qint64(240) << qint64(240);
        QTest::newRow("48") << qint64(48) << qint64(48) << qint64(350) << qint64(350);
    }
    void anOutOfRangeListSizeIsBounded()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, font);
        QFETCH(qint64, column);
        QFETCH(qint64, cover);
        window->xConfigWindow.ShowCustomItemImages = false;
        show(QStringLiteral("BOOKS"), 0, size);
        QCOMPARE(view()->xCurrentlyViewedCollectionRef->FontSize, size);
        QCOMPARE(qint64(view()->lstRecords()->FontSize()), font);
        const qint64 row = view()->lstRecords()->DefaultRowHeight();
        QCOMPARE(row, ViewLibraryDisplays::RowHeightForTextHeight(QFontMetricsF(view()->lstRecords()->font()).height()));
        QVERIFY(row <= 100);
        const PictureQOZ book = displays()->ListDefaultPicture(TK3Record::KindBook);
        QCOMPARE(qint64(book.Pic.width()), row - 4);
        QCOMPARE(qint64(book.Pic2x.width()), 2 * (row - 4));
        // With the items' own pictures off, a row shows its kind's default picture.
        const PictureQOZ shown = view()->lstRecords()->RowPictureRetina(0, true);
        QCOMPARE(shown.Pic.cacheKey(), book.Pic.cacheKey());
        // The widths follow the stored value by the table.
        QCOMPARE(ViewLibraryDisplays::CoverFlowItemWidth(size), cover);
        show(QStringLiteral("BOOKS"), 1, size);
        QCOMPARE(view()->xCurrentlyViewedCollectionRef->FontSize, size);
        QCOMPARE(displays()->Gallery()->ColumnWidth(), column);
        QCOMPARE(qint64(view()->lstRecords()->FontSize()), font);
    }

    // The list's rows get their own pictures from the list's loader, at the row's size.
    void listRowsGetTheirPictures()
    {
        show(QStringLiteral("BOOKS"), 0);
        SidebarListbox* list = view()->lstRecords();
        const qint64 e = list->DefaultRowHeight() - 4;
        PictureQOZ first = list->RowPictureRetina(1, true); // a blank placeholder while it loads
        QCOMPARE(qint64(first.Pic.width()), e);
        QTRY_VERIFY_WITH_TIMEOUT(displays()->CacheBytes() > 0 && !displays()->LoaderRunning(0), 10000);
        const PictureQOZ loaded = list->RowPictureRetina(1, true);
        QCOMPARE(qint64(loaded.Pic.width()), e);
        QVERIFY(loaded.Pic.cacheKey() != first.Pic.cacheKey());

        // The rows have a twelfth of the cache's budget: beyond it the least recently used go, and
        // are asked for again when painted.
        for (qint64 row = 0; row < list->ListCount(); ++row)
            list->RowPictureRetina(row, true);
        QTRY_VERIFY_WITH_TIMEOUT(!displays()->LoaderRunning(0), 10000);
        const qint64 one = qint64(loaded.Pic.sizeInBytes() + loaded.Pic2x.sizeInBytes());
        QVERIFY(displays()->CacheBytes() >= 5 * one);
        displays()->SetCacheBudget(12 * 3 * one);
        QCOMPARE(displays()->CacheBytes(), 3 * one);
        qint64 blanks = 0;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            blanks += list->RowPictureRetina(row, true).Pic.cacheKey() == first.Pic.cacheKey();
        QCOMPARE(blanks, list->ListCount() - 3);
        QVERIFY(displays()->LoaderRunning(0));
        // More rows are shown than this budget holds: they come and go, the cache stays bounded.
        QTest::qWait(300);
        QVERIFY(displays()->CacheBytes() <= 3 * one);
    }

    // The gallery and its scroll bar follow each other; an arrow key changes the count once.
    void scrollBarAndSelection()
    {
        window->resize(900, 300);
        show(QStringLiteral("BOOKS"), 1);
        GalleryViewCanvas* gallery = displays()->Gallery();
        gallery->repaint();
        QScrollBar* bar = displays()->GalleryScrollBar();
        QCOMPARE(qint64(bar->maximum()), gallery->ScrollOverflow());
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->singleStep(), int(gallery->RowHeight()));
        bar->setValue(40);
        QCOMPARE(gallery->ScrollPosition(), qint64(40));
        gallery->GalleryMouseWheel(0, 1);
        QCOMPARE(bar->value(), 60);

        gallery->SetSelected(2, true);
        gallery->SetSelected(5, true);
        QVERIFY(view()->cvsHeaderBar()->TinyCaption().contains(QStringLiteral("2 selected")));
        gallery->GalleryKeyDown(QString(QChar(29)));
        QVERIFY(view()->cvsHeaderBar()->TinyCaption().contains(QStringLiteral("1 selected")));
        QCOMPARE(view()->CurrentRecordRefs(true).size(), 1);
    }

    // A gallery scrolled down to its last shelf whose shelves then shrink (fewer covers, more
    // columns, more height) shows its new last shelf with the bar at the same place, the program
    // running on; a click at once after a wheel notch selects the cover drawn under the pointer.
    void shrinkingBelowTheScrollPosition_data()
    {
        QTest::addColumn<bool>("scrolled"); // down to the last shelf before the change
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("shown"); // covers shown after the change
        QTest::newRow("a smaller collection") << true << "Trash" << qint64(3);
        QTest::newRow("a search leaving fewer") << true << "search Clock" << qint64(5);
        QTest::newRow("a search leaving none") << true << "search qqq" << qint64(0);
        QTest::newRow("a wider window") << true << "width 1600" << qint64(40);
        QTest::newRow("a taller window") << true << "height 950" << qint64(40);
        QTest::newRow("not scrolled, a taller window") << false << "height 950" << qint64(40);
        QTest::newRow("a wheel notch, then a click") << true << "wheel and click" << qint64(40);
    }
    void shrinkingBelowTheScrollPosition()
    {
        QFETCH(bool, scrolled);
        QFETCH(QString, change);
        QFETCH(qint64, shown);
        // A paint started inside a paint is what ended the program here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Rr]ecursive repaint")));

        QList<LibraryContents::ItemPtr> items;
        for (int i = 0; i < 40; ++i)
            items << makeItem(QStringLiteral("b%1").arg(i),
                              (i % 8 == 3 ? QStringLiteral("Clock %1") : QStringLiteral("Book %1")).arg(i, 2, 10, QLatin1Char('0')),
                              i % 3 == 0 ? QColor(40 + 5 * i, 90, 160) : QColor());
        for (int i = 0; i < 3; ++i) {
            items << makeItem(QStringLiteral("t%1").arg(i), QStringLiteral("Thrown away %1").arg(i), QColor());
            items.last()->WasInTrash = true;
        }
        window->Document().SetItems(items);
        window->resize(1300, 700);
        show(QStringLiteral("BOOKS"), 1);
        GalleryViewCanvas* gallery = displays()->Gallery();
        QScrollBar* bar = displays()->GalleryScrollBar();
        QTRY_VERIFY(gallery->ScrollOverflow() > 0);
        QCOMPARE(gallery->ItemCount(), qint64(40));
        // Wheeled down to the last shelf, as the user does.
        const auto wheel = [&](int notches) {
            const QPointF at(gallery->width() / 2.0, gallery->height() / 2.0);
            QWheelEvent event(at, gallery->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(gallery, &event);
        };
        while (scrolled && gallery->ScrollPosition() < gallery->ScrollOverflow())
            wheel(-1);
        const qint64 bottom = gallery->ScrollPosition();
        QCOMPARE(qint64(bar->value()), bottom);
        // The paints the fill asked for are done before the change.
        QTest::qWait(20);

        if (change == QLatin1String("Trash")) {
            show(QStringLiteral("TRASH"), 1);
        } else if (change.startsWith(QLatin1String("search "))) {
            QLineEdit* field = view()->barSearch()->txtSearch();
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, change.mid(7));
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_COMPARE(view()->CurrentRecordRefs(false).size(), shown);
        } else if (change.startsWith(QLatin1String("width "))) {
            window->resize(change.mid(6).toInt(), 700);
        } else if (change.startsWith(QLatin1String("height "))) {
            window->resize(1300, change.mid(7).toInt());
        } else {
            // One notch up and at once a click: the click reads the layout the notch drew. The
            // cover under the pointer is worked out from the new position, not from that layout.
            wheel(1);
            const qint64 position = gallery->ScrollPosition();
            QCOMPARE(position, bottom - 60);
            const qint64 cw = gallery->ColumnWidth();
            const qint64 pitch = qint64(gallery->RowHeight());
            const qint64 row = position / pitch + 1; // the second shelf in view
            const qint64 target = row * gallery->ColumnCount() + 1;
            const GalleryObject* object = gallery->ItemAtIndex(target);
            QVERIFY(object);
            VMRect r = VMRects::Scale(object->SelectionRect(), double(cw) / double(GalleryViewCanvas::ArtworkWidth()));
            const QPoint centre(int(cw + r.Origin.X + r.Size.Width / 2),
                                int(row * pitch - position + r.Origin.Y + r.Size.Height / 2));
            QTest::mouseClick(gallery, Qt::LeftButton, {}, centre);
            QCOMPARE(view()->CurrentRecordRefs(true).size(), 1);
            QVERIFY(gallery->Selected(target));
        }
        // Let every paint the change asked for run.
        QTest::qWait(50);
        QCoreApplication::processEvents();

        QVERIFY(window->isVisible());
        QCOMPARE(gallery->ItemCount(), shown);
        QCOMPARE(qint64(bar->value()), gallery->ScrollPosition());
        QCOMPARE(qint64(bar->maximum()), gallery->ScrollOverflow());
        if (change == QLatin1String("wheel and click")) {
            QCOMPARE(gallery->ScrollPosition(), bottom - 60);
            return;
        }
        if (!scrolled) {
            QCOMPARE(gallery->ScrollPosition(), qint64(0));
            QCOMPARE(gallery->StartAtCell(), qint64(0));
            return;
        }
        // The shelves shrank below where the gallery stood: it stands at its new end.
        QVERIFY(gallery->ScrollOverflow() < bottom);
        QCOMPARE(gallery->ScrollPosition(), gallery->ScrollOverflow());
        QCOMPARE(gallery->EndAtCell(), shown - 1);
        if (shown == 0) {
            QCOMPARE(view()->EmptyStateMessage(), QStringLiteral("No items found."));
            return;
        }
        // The last cover is drawn, inside the gallery.
        VMRect last;
        QVERIFY(gallery->CellRect(shown - 1, &last));
        QVERIFY(last.Origin.Y >= 0);
        QVERIFY(last.Origin.Y + last.Size.Height <= gallery->height());
    }

    // Edit > Select All and Ctrl+A select every item the list or the gallery shows while it has the
    // focus, as clicking the first and Shift-clicking each other one does; a focused text field
    // keeps them for its text, and the cover flow has no Select All.
    void selectAll_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<bool>("search"); // "Alpha" searched for: two of the three shown
        QTest::addColumn<bool>("firstClicked"); // else nothing selected
        QTest::addColumn<QString>("focus"); // "view", "search field" or "sidebar"
        QTest::addColumn<QString>("gesture"); // "Ctrl+A", "Edit > Select All" or "Shift-clicks"
        QTest::addColumn<QString>("caption");
        for (const auto& [name, mode] : {std::pair{"list", qint64(0)}, std::pair{"gallery", qint64(1)}}) {
            for (const char* gesture : {"Ctrl+A", "Edit > Select All"}) {
                QTest::addRow("%s, %s", name, gesture)
                    << mode << false << true << "view" << gesture << "3 items, 3 selected";
                QTest::addRow("%s, nothing selected, %s", name, gesture)
                    << mode << false << false << "view" << gesture << "3 items, 3 selected";
                QTest::addRow("%s, a search, %s", name, gesture)
                    << mode << true << true << "view" << gesture << "2 items, 2 selected";
                QTest::addRow("%s, search field focused, %s", name, gesture)
                    << mode << false << true << "search field" << gesture << "3 items, 1 selected";
                QTest::addRow("%s, a search, search field focused, %s", name, gesture)
                    << mode << true << true << "search field" << gesture << "2 items, 1 selected";
            }
            // What Select All is measured against: Shift extends the list's selection and toggles
            // one cover at a time in the gallery.
            QTest::addRow("%s, Shift-clicks", name)
                << mode << false << true << "view" << "Shift-clicks" << "3 items, 3 selected";
            QTest::addRow("%s, a search, Shift-clicks", name)
                << mode << true << true << "view" << "Shift-clicks" << "2 items, 2 selected";
        }
        // The cover flow takes no focus; its selection is the cover in front.
        for (const char* gesture : {"Ctrl+A", "Edit > Select All"})
            QTest::addRow("cover flow, %s", gesture)
                << qint64(2) << false << true << "sidebar" << gesture << "3 items, 1 selected";
    }
    void selectAll()
    {
        QFETCH(qint64, mode);
        QFETCH(bool, search);
        QFETCH(bool, firstClicked);
        QFETCH(QString, focus);
        QFETCH(QString, gesture);
        QFETCH(QString, caption);

        window->Document().SetItems({makeItem(QStringLiteral("a"), QStringLiteral("Alpha"), QColor()),
                                     makeItem(QStringLiteral("b"), QStringLiteral("Beta"), QColor()),
                                     makeItem(QStringLiteral("c"), QStringLiteral("Alphabet"), QColor())});
        show(QStringLiteral("BOOKS"), mode);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QLineEdit* field = view()->barSearch()->txtSearch();
        if (search) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("Alpha"));
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_COMPARE(view()->CurrentRecordRefs(false).size(), 2);
        }
        const qint64 shown = view()->CurrentRecordRefs(false).size();

        SidebarListbox* list = view()->lstRecords();
        GalleryViewCanvas* gallery = displays()->Gallery();
        // Where the user clicks on the item of a display position, in the display's own widget.
        const auto clickItem = [&](qint64 index, Qt::KeyboardModifiers modifiers) {
            if (mode == 0) {
                const QRect row = list->visualRect(list->model()->index(int(index), 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, row.center());
            } else {
                gallery->repaint();
                VMRect r;
                QVERIFY(gallery->CellRect(index, &r));
                const QPoint centre(int(r.Origin.X + r.Size.Width / 2), int(r.Origin.Y + r.Size.Height / 2));
                QTest::mouseClick(gallery, Qt::LeftButton, modifiers, centre);
            }
        };
        if (mode == 2) {
            displays()->CoverFlow()->repaint();
        } else if (firstClicked) {
            clickItem(0, {});
        } else {
            if (mode == 0)
                list->SetSelectedRowIndex(-1);
            else
                gallery->SelectUIDs({});
            // The enabling pass that the focus asks for runs before the gesture: it turns Delete,
            // set on here, off for the empty selection.
            QAction* deleteItem = MenuBarMain::Shared()->Item(QStringLiteral("ItemDelete"));
            deleteItem->setEnabled(true);
            (mode == 0 ? static_cast<QWidget*>(list) : gallery)->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(!deleteItem->isEnabled());
        }
        if (focus == QLatin1String("search field")) {
            QTest::mouseClick(field, Qt::LeftButton);
            if (field->text().isEmpty())
                QTest::keyClicks(field, QStringLiteral("Alpha")); // typed, not searched for
            QTRY_VERIFY(field->hasFocus());
        } else if (focus == QLatin1String("sidebar")) {
            window->wCollections->lstCollections()->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(window->wCollections->lstCollections()->hasFocus());
        } else {
            QCOMPARE(QApplication::focusWidget(), mode == 0 ? static_cast<QWidget*>(list) : gallery);
        }
        const QList<LibraryRecordRef> before = view()->CurrentRecordRefs(true);

        if (gesture == QLatin1String("Ctrl+A")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        } else if (gesture == QLatin1String("Edit > Select All")) {
            // The focused list, gallery or search field answers it; the cover flow has none.
            const bool handled = MenuBarMain::Shared()->Dispatch(QStringLiteral("EditSelectAll"));
            QCOMPARE(handled, focus != QLatin1String("sidebar"));
        } else {
            for (qint64 index = 1; index < shown; ++index)
                clickItem(index, Qt::ShiftModifier);
        }

        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), caption);
        const QList<LibraryRecordRef> selected = view()->CurrentRecordRefs(true);
        if (selected.size() == 1)
            QVERIFY(selected.first().item == before.value(0).item);
        else
            QCOMPARE(selected.size(), shown);
        if (mode != 2) {
            QVERIFY(view()->cvsBandEdit()->isEnabled());
            QVERIFY(view()->cvsBandDelete()->isEnabled());
        }
        if (focus == QLatin1String("search field"))
            QCOMPARE(field->selectedText(), field->text());

        // The Item commands, their shortcuts included, act on what is selected now.
        QTRY_VERIFY(MenuBarMain::Shared()->Item(QStringLiteral("ItemDelete"))->isEnabled());
        QStringList asked;
        auto& hooks = wndLibrary::ChildWindowHooks();
        const auto saved = hooks.AskDeleteItems;
        hooks.AskDeleteItems = [&](wndLibrary&, const wndLibrary::DeleteQuestion& question) {
            asked.append(question.headline);
            return qint64(0);
        };
        QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("ItemDelete")));
        hooks.AskDeleteItems = saved;
        const QString expected =
            selected.size() == 1
                ? QStringLiteral("Are you sure you wish to remove the item \"%1\"?").arg(before.value(0).item->Title)
                : QStringLiteral("Are you sure you wish to remove the selected items?");
        QCOMPARE(asked, QStringList{expected});
        QCOMPARE(window->Document().xInventoryItems().size(), 3);
    }

    // The Item commands, their keys and the gallery's own keys act on exactly the covers that a
    // click, an arrow key or Shift-clicks selected, once the event loop has turned (no menu opened).
    // A deletion then leaves nothing selected: the count, the tool bands and the menu say so.
    void itemCommandsActOnTheCoversSelected_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<qint64>>("covers");
        for (const char* command : {"Ctrl+Backspace", "Ctrl+D", "Item > Delete", "Item > Edit", "Return", "Delete"}) {
            QTest::addRow("click, %s", command) << "click" << command << QList<qint64>{2};
            QTest::addRow("arrow key, %s", command) << "arrow key" << command << QList<qint64>{2};
            QTest::addRow("Shift-clicks, %s", command) << "Shift-clicks" << command << QList<qint64>{1, 3, 4};
        }
    }
    void itemCommandsActOnTheCoversSelected()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, command);
        QFETCH(QList<qint64>, covers);
        show(QStringLiteral("BOOKS"), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GalleryViewCanvas* gallery = displays()->Gallery();
        const auto click = [&](qint64 index, Qt::KeyboardModifiers modifiers) {
            gallery->repaint();
            VMRect r;
            QVERIFY(gallery->CellRect(index, &r));
            QTest::mouseClick(gallery, Qt::LeftButton, modifiers,
                              QPoint(int(r.Origin.X + r.Size.Width / 2), int(r.Origin.Y + r.Size.Height / 2)));
        };
        QAction* deleteItem = MenuBarMain::Shared()->Item(QStringLiteral("ItemDelete"));
        QAction* duplicateItem = MenuBarMain::Shared()->Item(QStringLiteral("ItemDuplicate"));
        gallery->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!deleteItem->isEnabled());
        if (gesture == QLatin1String("click")) {
            click(2, {});
        } else if (gesture == QLatin1String("arrow key")) {
            click(1, {});
            QCoreApplication::processEvents();
            QTest::keyClick(gallery, Qt::Key_Right);
        } else {
            click(1, {});
            for (qint64 index : {3, 4, 5, 5})
                click(index, Qt::ShiftModifier);
        }
        QCoreApplication::processEvents(); // the one enabling pass the changes asked for
        QStringList selected;
        for (qint64 index : covers)
            selected.append(gallery->ItemAtIndex(index)->xSourceItem->Title);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("12 items, %1 selected").arg(covers.size()));
        QVERIFY(deleteItem->isEnabled());
        QVERIFY(duplicateItem->isEnabled());
        QVERIFY(view()->cvsBandDelete()->isEnabled());

        ItemCommandWatch watch(2); // into the Trash
        const qsizetype itemsBefore = window->Document().xInventoryItems().size();
        if (command == QLatin1String("Ctrl+Backspace"))
            QTest::keySequence(gallery, QKeySequence(Qt::CTRL | Qt::Key_Backspace));
        else if (command == QLatin1String("Ctrl+D"))
            QTest::keySequence(gallery, QKeySequence(Qt::CTRL | Qt::Key_D));
        else if (command == QLatin1String("Item > Delete"))
            QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("ItemDelete")));
        else if (command == QLatin1String("Item > Edit"))
            QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("ItemEdit")));
        else if (command == QLatin1String("Return"))
            QTest::keyClick(gallery, Qt::Key_Return);
        else
            QTest::keyClick(gallery, Qt::Key_Delete);

        QStringList acted;
        if (command == QLatin1String("Ctrl+D")) {
            const auto& items = window->Document().xInventoryItems();
            QCOMPARE(items.size(), itemsBefore + covers.size());
            for (qsizetype i = itemsBefore; i < items.size(); ++i)
                acted.append(items.at(i)->Title.chopped(int(qstrlen(" copy"))));
        } else if (command == QLatin1String("Item > Edit")) {
            // Item > Edit edits the first selected item; Return edits each.
            QCOMPARE(watch.edited, QStringList{selected.first()});
            return;
        } else if (command == QLatin1String("Return")) {
            acted = watch.edited;
        } else {
            QCOMPARE(watch.asked.size(), 1);
            QCOMPARE(watch.asked.first(),
                     covers.size() == 1
                         ? QStringLiteral("Are you sure you wish to remove the item \"%1\"?").arg(selected.first())
                         : QStringLiteral("Are you sure you wish to remove the selected items?"));
            for (const auto& item : window->Document().xInventoryItems())
                if (item->WasInTrash)
                    acted.append(item->Title);
            // The covers were replaced: nothing is selected any more, and the commands know it.
            QVERIFY(!view()->cvsHeaderBar()->TinyCaption().contains(QStringLiteral("selected")));
            QVERIFY(!view()->cvsBandDelete()->isEnabled());
            QVERIFY(!view()->cvsBandEdit()->isEnabled());
            QTRY_VERIFY(!deleteItem->isEnabled());
            QVERIFY(!duplicateItem->isEnabled());
        }
        acted.sort();
        selected.sort();
        QCOMPARE(acted, selected);
    }

    // Whether a selected cover is on loan follows the loans while the covers stay selected: Borrow
    // > Mark as Returned... and Item > Reveal Borrower, and the covers' own menu, after a return or
    // a new loan reported as the window's operations report them.
    void loanChangesReachTheSelectedCovers_data()
    {
        QTest::addColumn<QString>("selection"); // i1 is lent
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("lentBefore");
        QTest::addColumn<bool>("lentAfter");
        QTest::newRow("the lent cover, returned") << "i1" << "return i1" << true << false;
        QTest::newRow("the lent cover and another, returned") << "i1 i4" << "return i1" << true << false;
        QTest::newRow("every cover, returned") << "all" << "return i1" << true << false;
        QTest::newRow("a free cover, lent") << "i4" << "lend i4" << false << true;
        QTest::newRow("every cover, one more lent, one returned") << "all" << "lend i4, return i1" << true << true;
        QTest::newRow("a free cover, another returned") << "i4" << "return i1" << false << false;
        QTest::newRow("a free cover, another lent") << "i4" << "lend i6" << false << false;
    }
    void loanChangesReachTheSelectedCovers()
    {
        QFETCH(QString, selection);
        QFETCH(QString, change);
        QFETCH(bool, lentBefore);
        QFETCH(bool, lentAfter);
        show(QStringLiteral("BOOKS"), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GalleryViewCanvas* gallery = displays()->Gallery();
        gallery->setFocus(Qt::OtherFocusReason);
        if (selection == QLatin1String("all")) {
            QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("EditSelectAll")));
        } else {
            const QStringList ids = selection.split(QLatin1Char(' '));
            for (qint64 i = 0; i < gallery->ItemCount(); ++i)
                if (ids.contains(gallery->ItemAtIndex(i)->xSourceItem->UniqueID))
                    gallery->SetSelected(i, true);
        }
        const auto check = [&](bool lent) {
            MenuBarMain::Shared()->RefreshMenuEnabling();
            QCOMPARE(MenuBarMain::Shared()->Item(QStringLiteral("BorrowMarkAsBorrowed"))->text(),
                     lent ? QStringLiteral("Mark as Returned...") : QStringLiteral("Mark as Borrowed..."));
            QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("BorrowMarkAsBorrowed"))->isEnabled());
            QCOMPARE(MenuBarMain::Shared()->Item(QStringLiteral("ItemRevealBorrower"))->isEnabled(), lent);
            QMenu menu;
            view()->ShowListPopupMenu(false, 0, 0, &menu);
            QStringList entries;
            for (const QAction* action : menu.actions())
                entries.append(action->text());
            QCOMPARE(entries.contains(QStringLiteral("Mark as Returned...")), lent);
            QCOMPARE(entries.contains(QStringLiteral("Mark as Borrowed...")), !lent);
        };
        check(lentBefore);
        for (const QString& step : change.split(QStringLiteral(", "))) {
            const QString id = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("return"))) {
                window->BorrowRecord_ReturnNow({id}, QString());
            } else {
                auto loan = std::make_shared<TK3BorrowRecord>();
                loan->UniqueID = QStringLiteral("LOAN-") + id;
                loan->ParentItemUID = id.toUpper(); // loans may name their item in another case
                loan->DateBorrowed = QDateTime::currentDateTime();
                window->Document().AddBorrowRecord(loan);
                window->MassiveUpdate(false, false, true);
            }
        }
        check(lentAfter);
    }

    // The arrow keys onto a lent cover and off it again bring Borrow > Mark as... and Item > Reveal
    // Borrower in step without a menu opened, each once the event loop has turned.
    void arrowKeysOnAndOffALentCover()
    {
        show(QStringLiteral("BOOKS"), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GalleryViewCanvas* gallery = displays()->Gallery();
        gallery->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(gallery));
        qint64 lent = -1;
        for (qint64 i = 0; i < gallery->ItemCount(); ++i)
            if (gallery->ItemAtIndex(i)->xSourceItem->UniqueID == QLatin1String("i1"))
                lent = i;
        QVERIFY(lent >= 2 && lent + 1 < gallery->ItemCount());
        QAction* mark = MenuBarMain::Shared()->Item(QStringLiteral("BorrowMarkAsBorrowed"));
        QAction* reveal = MenuBarMain::Shared()->Item(QStringLiteral("ItemRevealBorrower"));
        gallery->SetSelected(lent - 2, true);
        // Each key, and the selection it leaves: on the lent cover or not.
        const QList<std::pair<Qt::Key, bool>> steps = {
            {Qt::Key_Right, false}, {Qt::Key_Right, true}, {Qt::Key_Right, false},
            {Qt::Key_Left, true},   {Qt::Key_Left, false}, {Qt::Key_Left, false}};
        for (const auto& [key, onLent] : steps) {
            QTest::keyClick(gallery, key);
            QCoreApplication::processEvents();
            QCOMPARE(mark->text(), onLent ? QStringLiteral("Mark as Returned...") : QStringLiteral("Mark as Borrowed..."));
            QVERIFY(mark->isEnabled());
            QCOMPARE(reveal->isEnabled(), onLent);
        }
        QVERIFY(gallery->Selected(lent - 2));
    }

    // With borrower covers selected, by a click, an arrow key or Select All, Borrow > Edit Borrower
    // and Delete are enabled and the item commands are not; nothing selected, neither.
    void borrowerCoversEnableTheBorrowerItems()
    {
        QList<LibraryContents::BorrowerPtr> borrowers;
        for (const char* name : {"Ada", "Bea", "Cy"}) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QStringLiteral("B-") + QLatin1String(name);
            borrower->FirstName = QString::fromLatin1(name);
            borrowers.append(borrower);
        }
        window->Document().SetBorrowers(borrowers);
        show(QStringLiteral("BORROWERS"), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GalleryViewCanvas* gallery = displays()->Gallery();
        QCOMPARE(gallery->ItemCount(), qint64(3));
        gallery->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(gallery));
        const auto expect = [&](bool borrowerSelected) {
            QCoreApplication::processEvents();
            for (const char* name : {"BorrowEditBorrower", "BorrowDelete"})
                QVERIFY2(MenuBarMain::Shared()->Item(QString::fromLatin1(name))->isEnabled() == borrowerSelected, name);
            for (const char* name : {"ItemDelete", "ItemEdit", "ItemDuplicate", "BorrowMarkAsBorrowed"})
                QVERIFY2(!MenuBarMain::Shared()->Item(QString::fromLatin1(name))->isEnabled(), name);
            QCOMPARE(view()->cvsBandDelete()->isEnabled(), borrowerSelected);
        };
        expect(false);
        gallery->repaint();
        VMRect r;
        QVERIFY(gallery->CellRect(0, &r));
        QTest::mouseClick(gallery, Qt::LeftButton, {}, QPoint(int(r.Origin.X + 10), int(r.Origin.Y + 10)));
        expect(true);
        QTest::keyClick(gallery, Qt::Key_Right);
        QVERIFY(gallery->Selected(1));
        expect(true);
        QTest::keySequence(gallery, QKeySequence::SelectAll);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("3 items, 3 selected"));
        expect(true);
        gallery->SelectUIDs({});
        expect(false);
    }

    // A search or another collection replaces the covers: what was selected is gone, and the count,
    // the tool bands and the menu's Item commands say so.
    void replacedCoversLeaveNothingSelected_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a search that keeps none of them") << "search" << "1 item";
        QTest::newRow("a search that keeps them") << "search keeping" << "12 items";
        QTest::newRow("another collection") << "collection" << "12 items";
    }
    void replacedCoversLeaveNothingSelected()
    {
        QFETCH(QString, change);
        QFETCH(QString, caption);
        show(QStringLiteral("BOOKS"), 1);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GalleryViewCanvas* gallery = displays()->Gallery();
        gallery->setFocus(Qt::OtherFocusReason);
        QAction* deleteItem = MenuBarMain::Shared()->Item(QStringLiteral("ItemDelete"));
        // Every cover but "Title A", selected.
        for (qint64 i = 1; i < gallery->ItemCount(); ++i)
            gallery->SetSelected(i, true);
        QTRY_VERIFY(deleteItem->isEnabled());
        QVERIFY(view()->cvsBandDelete()->isEnabled());
        if (change == QLatin1String("collection")) {
            show(QStringLiteral("MASTERLIBRARY"), 1);
        } else {
            view()->SetSearchText(change == QLatin1String("search") ? QStringLiteral("Title A") : QStringLiteral("Title"));
            QTRY_COMPARE(view()->cvsHeaderBar()->TinyCaption(), caption);
        }
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), caption);
        QVERIFY(view()->CurrentRecordRefs(true).isEmpty());
        QVERIFY(!view()->cvsBandDelete()->isEnabled());
        QVERIFY(!view()->cvsBandEdit()->isEnabled());
        QTRY_VERIFY(!deleteItem->isEnabled());
        // And a new selection counts from nothing.
        gallery->SetSelected(0, true);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), caption + QStringLiteral(", 1 selected"));
        QTRY_VERIFY(deleteItem->isEnabled());
        QVERIFY(view()->cvsBandDelete()->isEnabled());
    }

    // In the cover flow the front cover is the selection for every control: the Edit and Delete
    // bands act on it as the Item menu does, and the shortcuts follow it without a menu opened.
    void coverFlowFrontCoverIsTheSelection_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("front"); // the title in front; empty for an empty collection
        for (const char* control : {"Edit band", "Delete band", "Reveal Borrower"}) {
            QTest::addRow("just shown, %s", control) << "shown" << control << "Title A";
            QTest::addRow("another cover clicked, %s", control) << "click" << control << "Title B";
            QTest::addRow("a lent cover in front, %s", control) << "lent" << control << "Title K";
            QTest::addRow("empty collection, %s", control) << "empty" << control << "";
        }
    }
    void coverFlowFrontCoverIsTheSelection()
    {
        QFETCH(QString, moment);
        QFETCH(QString, control);
        QFETCH(QString, front);
        if (moment == QLatin1String("empty"))
            window->Document().SetItems({});
        show(QStringLiteral("BOOKS"), 2);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        FlowView* flow = displays()->CoverFlow();
        flow->repaint();
        const auto settle = [&](const QString& title) {
            QTRY_VERIFY(!flow->AnimationRunning());
            flow->repaint();
            QTRY_VERIFY(flow->CurrentItem() && flow->CurrentItem()->xSourceItem->Title == title);
        };
        if (moment == QLatin1String("click")) {
            settle(QStringLiteral("Title A"));
            const FlowViewModule::Rect r = flow->ItemAtIndex(1)->Bounds;
            QTest::mouseClick(flow, Qt::LeftButton, {},
                              QPoint(int(r.Origin.X + r.Size.Width / 2), int(r.Origin.Y + r.Size.Height / 2)));
            settle(front);
        } else if (moment == QLatin1String("lent")) {
            settle(QStringLiteral("Title A"));
            flow->SetCurrentItem(flow->ItemAtIndex(10));
            settle(front);
        } else if (!front.isEmpty()) {
            settle(front);
        }
        QCoreApplication::processEvents(); // the one enabling pass the change asked for
        const QString count = front.isEmpty() ? QStringLiteral("0 items") : QStringLiteral("12 items, 1 selected");
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), count);
        QCOMPARE(view()->cvsBandEdit()->isEnabled(), !front.isEmpty());
        QCOMPARE(view()->cvsBandDelete()->isEnabled(), !front.isEmpty());
        QAction* reveal = MenuBarMain::Shared()->Item(QStringLiteral("ItemRevealBorrower"));
        QCOMPARE(reveal->isEnabled(), moment == QLatin1String("lent"));

        ItemCommandWatch watch(0); // cancelled
        if (control == QLatin1String("Edit band")) {
            QTest::mouseClick(view()->cvsBandEdit(), Qt::LeftButton);
            QCOMPARE(watch.edited, front.isEmpty() ? QStringList() : QStringList{front});
        } else if (control == QLatin1String("Delete band")) {
            QTest::mouseClick(view()->cvsBandDelete(), Qt::LeftButton);
            QCOMPARE(watch.asked, front.isEmpty() ? QStringList()
                                                  : QStringList{QStringLiteral("Are you sure you wish to remove the item \"%1\"?").arg(front)});
        } else {
            QSignalSpy triggered(reveal, &QAction::triggered);
            QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
            QCoreApplication::processEvents();
            QCOMPARE(triggered.size(), moment == QLatin1String("lent") ? 1 : 0);
        }
    }
};

QTEST_MAIN(tst_ViewLibraryDisplays)
#include "tst_ViewLibraryDisplays.moc"
