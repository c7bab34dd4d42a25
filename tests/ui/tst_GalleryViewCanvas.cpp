#include "PictureDifference.h"
#include "ExtensionGraphics.h"
#include "GalleryViewCanvas.h"
#include "ItemBoxArt.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QPainter>
#include <QtTest>

Q_DECLARE_METATYPE(VMRect)

namespace {

GalleryViewCanvas::ObjectPtr bookObject(const QString& title, qint64 kind = TK3Record::KindBook)
{
    auto object = std::make_shared<GalleryObject>();
    object->xSourceItem = std::make_shared<TK3Record>(kind);
    object->xSourceItem->RecordType = kind;
    object->xSourceItem->Title = title;
    return object;
}

// A gallery of n books in display order (not sorted), w x h points, painted once.
std::unique_ptr<GalleryViewCanvas> makeGallery(int n, int w = 800, int h = 600, qint64 column = 175)
{
    auto canvas = std::make_unique<GalleryViewCanvas>();
    canvas->resize(w, h);
    canvas->SetColumnWidth(column);
    QList<GalleryViewCanvas::ObjectPtr> objects;
    for (int i = 0; i < n; ++i)
        objects.append(bookObject(QStringLiteral("Book %1").arg(i, 3, 10, QLatin1Char('0'))));
    canvas->ReplaceAllInOrder(objects, QStringLiteral("Title"));
    return canvas;
}

void paint(GalleryViewCanvas& canvas)
{
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.render(&image);
}

// The gallery drawn into a picture of the given density, as a screen of that density shows it.
QImage renderAt(GalleryViewCanvas& canvas, int scale)
{
    QImage image(canvas.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    canvas.render(&image);
    return image;
}

// A loaded cell picture of w x h points: a translucent wash with an opaque box in the middle, so
// that it blends with the shelf under it.
PictureQOZ cellPicture(int w, int h, const QColor& colour)
{
    const auto make = [&](int scale) {
        QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(colour.red(), colour.green(), colour.blue(), 90));
        QPainter g(&image);
        g.fillRect(QRect(w * scale / 3, h * scale / 4, w * scale / 3, h * scale / 2), colour);
        return image;
    };
    return PictureQOZ(make(1), make(2));
}

// A gallery of n books whose pictures are loaded (the second one a pixel taller than its shelf,
// as a loader may make it), cells 2 and 5 selected.
std::unique_ptr<GalleryViewCanvas> makeLoadedGallery(int n, int w, int h)
{
    auto canvas = makeGallery(n, w, h);
    const int shelfHeight = canvas->ShelfFull().Pic.height();
    for (qint64 i = 0; i < canvas->ItemCount(); ++i)
        canvas->ItemAtIndex(i)->Picture =
            cellPicture(175, i == 1 ? shelfHeight + 1 : shelfHeight, QColor::fromHsv(int(i * 37 % 360), 200, 220));
    canvas->SetSelected(2, true);
    canvas->SetSelected(5, true);
    return canvas;
}

QPoint centreOf(const GalleryViewCanvas& canvas, qint64 index)
{
    VMRect r;
    if (!canvas.CellRect(index, &r))
        return QPoint(-100, -100);
    return QPoint(int(r.Origin.X + r.Size.Width / 2), int(r.Origin.Y + r.Size.Height / 2));
}

QList<qint64> selection(const GalleryViewCanvas& canvas)
{
    QList<qint64> selected;
    for (qint64 i = 0; i < canvas.ItemCount(); ++i)
        if (canvas.Selected(i))
            selected.append(i);
    return selected;
}

// The shelf and selection pictures as they were made before they were drawn at the column's
// size: drawn at the artwork's size, then scaled down to the column and to twice the column.
PictureQOZ scaledDown(const QImage& art, qint64 w, qint64 h)
{
    return PictureQOZ(ExtensionGraphics::ScaleQOZ(art, w, h, false, false, false, true),
                      ExtensionGraphics::ScaleQOZ(art, 2 * w, 2 * h, false, false, false, true));
}

QImage shelfArtwork()
{
    const QImage shelf = ItemBoxArt::Shelf();
    QImage image(shelf.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    QLinearGradient wall(0, 0, 0, image.height());
    wall.setColorAt(0, QColor(58, 52, 46));
    wall.setColorAt(1, QColor(40, 35, 31));
    g.fillRect(image.rect(), wall);
    g.drawImage(0, 0, shelf);
    return image;
}

QImage selectionRingArtwork(const QRect& cover)
{
    QImage image(ItemBoxArt::LargeSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    const double unit = std::max(1.0, cover.width() / 40.0);
    g.setPen(QPen(QColor(56, 117, 215), 4 * unit));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(cover).adjusted(-5 * unit, -5 * unit, 5 * unit, 5 * unit), 3 * unit, 3 * unit);
    return image;
}

} // namespace

class tst_GalleryViewCanvas : public QObject
{
    Q_OBJECT

private slots:
    void selectionRectPerKind_data();
    void selectionRectPerKind();
    void columnsAndRows_data();
    void columnsAndRows();
    void aGalleryNarrowerThanOneColumnShowsOneCellPerRow();
    void columnWidthIsLimitedByTheArtwork();
    void paintStoresHitRectanglesAndTheVisibleRange();
    void clicks_data();
    void clicks();
    void aPressAndReleaseOnePointApartIsNoClick();
    void dragFromACoverAsksTheOwner();
    void rubberBandSelectsWhatItTouches();
    void arrowKeysMoveTheSelectionInOneStep_data();
    void arrowKeysMoveTheSelectionInOneStep();
    void wheelAndScrollPosition();
    void selectUIDsAnnouncesOnce();
    void editSelectAllSelectsEveryCover();
    void theSelectedCountFollowsEveryRoad_data();
    void theSelectedCountFollowsEveryRoad();
    void sortOrdersByTheKey();
    void paintRequestsCoversOfItemsWithPictures();
    void flattenedCellsLookAsTheirLayers_data();
    void flattenedCellsLookAsTheirLayers();
    void aChangeShowsOnTheNextPaint_data();
    void aChangeShowsOnTheNextPaint();
    void columnPicturesLookAsScaledDown_data();
    void columnPicturesLookAsScaledDown();
};

void tst_GalleryViewCanvas::selectionRectPerKind_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<VMRect>("expected");
    QTest::newRow("book") << qint64(1) << VMRects::VMMakeRect(272, 94, 482, 590);
    QTest::newRow("music") << qint64(3) << VMRects::VMMakeRect(272, 286, 488, 398);
    QTest::newRow("electronics") << qint64(4) << VMRects::VMMakeRect(254, 92, 498, 494);
    QTest::newRow("misc") << qint64(7) << VMRects::VMMakeRect(254, 92, 498, 494);
    QTest::newRow("movie") << qint64(0) << VMRects::VMMakeRect(304, 106, 416, 580);
    QTest::newRow("video game") << qint64(6) << VMRects::VMMakeRect(304, 106, 416, 580);
    QTest::newRow("kind 2 without picture") << qint64(2) << VMRect();
    QTest::newRow("borrower") << qint64(-1) << VMRects::VMMakeRect(114, 70, 792, 618);
    QTest::newRow("nothing") << qint64(-2) << VMRect();
}

void tst_GalleryViewCanvas::selectionRectPerKind()
{
    QFETCH(qint64, kind);
    QFETCH(VMRect, expected);
    GalleryObject object;
    if (kind >= 0) {
        object.xSourceItem = std::make_shared<TK3Record>(kind);
        object.xSourceItem->RecordType = kind;
    } else if (kind == -1) {
        object.xSourceBorrower = std::make_shared<TK3BorrowerAccount>();
    }
    for (int pass = 0; pass < 2; ++pass) {
        const VMRect r = object.SelectionRect();
        QCOMPARE(r.Origin.X, expected.Origin.X);
        QCOMPARE(r.Origin.Y, expected.Origin.Y);
        QCOMPARE(r.Size.Width, expected.Size.Width);
        QCOMPARE(r.Size.Height, expected.Size.Height);
        if (kind == 2) {
            QImage p(300, 200, QImage::Format_ARGB32_Premultiplied);
            object.Picture = PictureQOZ(p, QImage());
            expected = VMRects::VMMakeRect(0, 0, 300, 200);
        }
    }
    object.CurrentImageFontSize = 0;
    QCOMPARE(object.GalleryPictureSuffix(), QStringLiteral("GalleryPicture-0"));
    QCOMPARE(object.GalleryPictureSelectedSuffix(), QStringLiteral("GalleryPictureSelected-0"));
}

void tst_GalleryViewCanvas::columnsAndRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cells");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<qint64>("rows");
    QTest::newRow("800 points, 9 cells") << 800 << 9 << qint64(4) << qint64(3);
    QTest::newRow("no cells") << 800 << 0 << qint64(4) << qint64(0);
    QTest::newRow("exact multiple") << 700 << 8 << qint64(4) << qint64(2);
}

void tst_GalleryViewCanvas::columnsAndRows()
{
    QFETCH(int, width);
    QFETCH(int, cells);
    QFETCH(qint64, columns);
    QFETCH(qint64, rows);
    const auto canvas = makeGallery(cells, width);
    QCOMPARE(canvas->ColumnCount(), columns);
    QCOMPARE(canvas->RowCount(), rows);
    QCOMPARE(canvas->RowHeight(), 768.0 / 1024.0 * 175.0);
}

void tst_GalleryViewCanvas::aGalleryNarrowerThanOneColumnShowsOneCellPerRow()
{
    const auto canvas = makeGallery(9, 100, 300);
    QCOMPARE(canvas->ColumnCount(), qint64(0));
    QCOMPARE(canvas->RowCount(), qint64(9));
    int raised = 0;
    qint64 maximum = -1;
    canvas->events.SetupScrollbar = [&](qint64 m) {
        ++raised;
        maximum = m;
    };
    paint(*canvas);
    const qint64 pitch = qint64(canvas->RowHeight());
    QCOMPARE(raised, 1);
    QCOMPARE(maximum, 9 * pitch - 300);
    QCOMPARE(canvas->StartAtCell(), qint64(0));
    QCOMPARE(canvas->EndAtCell(), qint64(2)); // three rows show, one cell each
    VMRect second;
    QVERIFY(canvas->CellRect(1, &second));
    QVERIFY(second.Origin.Y >= pitch && second.Origin.X < 100);
    // The covers show: the spare column of empty shelf stands right of them, not over them.
    const QImage plain = renderAt(*canvas, 1);
    const int shelfHeight = canvas->ShelfFull().Pic.height();
    for (qint64 i = 0; i < canvas->ItemCount(); ++i)
        canvas->ItemAtIndex(i)->Picture = cellPicture(175, shelfHeight, Qt::red);
    const QImage covers = renderAt(*canvas, 1);
    QVERIFY(covers.copy(0, 0, 100, int(pitch)) != plain.copy(0, 0, 100, int(pitch)));
    QCOMPARE(covers.pixelColor(70, int(pitch) + shelfHeight / 2), QColor(Qt::red));
}

void tst_GalleryViewCanvas::columnWidthIsLimitedByTheArtwork()
{
    GalleryViewCanvas canvas;
    QCOMPARE(canvas.ColumnWidth(), qint64(100));
    QVERIFY(canvas.ShelfFull().isNull()); // 100 on a new canvas renders nothing
    canvas.SetColumnWidth(100);
    QVERIFY(canvas.ShelfFull().isNull());
    canvas.SetColumnWidth(-5);
    QCOMPARE(canvas.ColumnWidth(), qint64(175));
    canvas.SetColumnWidth(5000);
    QCOMPARE(canvas.ColumnWidth(), GalleryViewCanvas::ArtworkWidth());
    QCOMPARE(canvas.ShelfFull().Pic.width(), int(GalleryViewCanvas::ArtworkWidth()));
    QCOMPARE(canvas.ShelfFull().Pic.height(), int(GalleryViewCanvas::ArtworkHeight()));
    canvas.SetColumnWidth(175);
    QCOMPARE(canvas.ShelfFull().Pic.width(), 175);
    QCOMPARE(canvas.ShelfFull().Pic2x.width(), 350);
    QCOMPARE(canvas.DefaultCover(TK3Record::KindBook, false).Pic.width(), 175);
    QVERIFY(!canvas.DefaultCover(TK3Record::KindBook, true).isNull());
    QVERIFY(canvas.DefaultCover(2, false).isNull());
}

void tst_GalleryViewCanvas::paintStoresHitRectanglesAndTheVisibleRange()
{
    const auto canvas = makeGallery(30, 800, 300);
    paint(*canvas);
    const qint64 pitch = qint64(canvas->RowHeight()); // 131
    QCOMPARE(canvas->StartAtCell(), qint64(0));
    QCOMPARE(canvas->EndAtCell(), qint64(4 * 3 - 1)); // 3 rows show (300 / 131 up)
    QCOMPARE(canvas->ScrollOverflow(), 8 * pitch - 300);
    VMRect r;
    QVERIFY(canvas->CellRect(5, &r));
    // The book's cover, scaled to the column and placed in column 1 of row 1.
    const double ratio = 175.0 / 1024.0;
    QCOMPARE(r.Origin.X, qint64(std::floor(272 * ratio)) + 175);
    QCOMPARE(r.Origin.Y, qint64(std::floor(94 * ratio)) + pitch);
    QCOMPARE(r.Size.Width, qint64(std::ceil(482 * ratio)));
    QVERIFY(!canvas->CellRect(20, &r));
    // Two and a half rows down: row 2 is the first shown, partly above the top.
    canvas->SetScrollPosition(pitch * 5 / 2);
    paint(*canvas);
    QCOMPARE(canvas->StartAtCell(), qint64(8));
}

void tst_GalleryViewCanvas::clicks_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("target"); // -1: empty shelf space
    QTest::addColumn<QList<qint64>>("expected");
    QTest::addColumn<int>("announced");
    QTest::newRow("click") << false << 3 << QList<qint64>{3} << 1;
    QTest::newRow("shift-click") << true << 3 << QList<qint64>{2, 3, 5} << 1;
    QTest::newRow("shift-click on a selected cover") << true << 2 << QList<qint64>{5} << 1;
    QTest::newRow("click beside the covers") << false << -1 << QList<qint64>{} << 1;
    QTest::newRow("shift-click beside the covers") << true << -1 << QList<qint64>{2, 5} << 0;
}

void tst_GalleryViewCanvas::clicks()
{
    QFETCH(bool, shift);
    QFETCH(int, target);
    QFETCH(QList<qint64>, expected);
    QFETCH(int, announced);
    const auto canvas = makeGallery(10);
    canvas->SetSelected(2, true);
    canvas->SetSelected(5, true);
    paint(*canvas);
    int changes = 0;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    const QPoint p = target >= 0 ? centreOf(*canvas, target) : QPoint(5, 5);
    QVERIFY(canvas->GalleryMouseDown(p.x(), p.y(), false));
    canvas->GalleryMouseUp(p.x(), p.y(), shift);
    QCOMPARE(selection(*canvas), expected);
    QCOMPARE(changes, announced);
}

void tst_GalleryViewCanvas::aPressAndReleaseOnePointApartIsNoClick()
{
    const auto canvas = makeGallery(10);
    canvas->SetSelected(2, true);
    paint(*canvas);
    int changes = 0;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    const QPoint p(5, 5);
    canvas->GalleryMouseDown(p.x(), p.y(), false);
    canvas->GalleryMouseUp(p.x() + 1, p.y(), false);
    QCOMPARE(selection(*canvas), QList<qint64>{2});
    QCOMPARE(changes, 0);
}

void tst_GalleryViewCanvas::dragFromACoverAsksTheOwner()
{
    const auto canvas = makeGallery(10);
    canvas->SetSelected(4, true);
    canvas->SetSelected(7, true);
    paint(*canvas);
    QList<QList<GalleryViewCanvas::ObjectPtr>> requests;
    QList<int> rectCounts;
    canvas->events.DragRequested = [&](const QList<QRect>& rects, const QList<GalleryViewCanvas::ObjectPtr>& objects) {
        rectCounts.append(int(rects.size()));
        requests.append(objects);
    };
    // An unselected cover: that cover alone, the selection unchanged.
    QPoint p = centreOf(*canvas, 1);
    canvas->GalleryMouseDown(p.x(), p.y(), false);
    canvas->GalleryMouseDrag(p.x() + 3, p.y(), false);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0), QList<GalleryViewCanvas::ObjectPtr>{canvas->ItemPtrAtIndex(1)});
    canvas->GalleryMouseUp(p.x() + 3, p.y(), false);
    QCOMPARE(selection(*canvas), (QList<qint64>{4, 7}));
    // A selected cover: every selected visible cover, in display order, on every drag event.
    canvas->SetSelected(5, true);
    p = centreOf(*canvas, 5);
    canvas->GalleryMouseDown(p.x(), p.y(), false);
    canvas->GalleryMouseDrag(p.x() + 3, p.y(), false);
    canvas->GalleryMouseDrag(p.x() + 6, p.y(), false);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(1), (QList<GalleryViewCanvas::ObjectPtr>{canvas->ItemPtrAtIndex(4), canvas->ItemPtrAtIndex(5),
                                                                  canvas->ItemPtrAtIndex(7)}));
    QCOMPARE(rectCounts.at(1), 3);
}

void tst_GalleryViewCanvas::rubberBandSelectsWhatItTouches()
{
    const auto canvas = makeGallery(40, 800, 300);
    canvas->SetSelected(30, true); // out of view
    paint(*canvas);
    int changes = 0;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    const QPoint a = centreOf(*canvas, 1);
    const QPoint b = centreOf(*canvas, 2);
    // From empty space at the top of the shelf between covers 1 and 2, across both.
    const int top = 2;
    canvas->GalleryMouseDown(a.x(), top, false);
    canvas->GalleryMouseDrag(b.x(), b.y(), false);
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 2}));
    QCOMPARE(changes, 1);
    // Back onto the press point: nothing changes.
    canvas->GalleryMouseDrag(a.x(), top, false);
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 2}));
    QCOMPARE(changes, 1);
    canvas->GalleryMouseUp(b.x(), b.y(), false);
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 2}));

    // Shift inverts against the press: 1 off, 3 on; moving off both restores them.
    const QPoint c = centreOf(*canvas, 3);
    canvas->GalleryMouseDown(b.x(), top, false);
    canvas->GalleryMouseDrag(c.x(), c.y(), true);
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 3}));
    canvas->GalleryMouseDrag(b.x() + 1, top + 1, true);
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 2}));
    canvas->GalleryMouseUp(b.x() + 1, top + 1, true);
}

void tst_GalleryViewCanvas::arrowKeysMoveTheSelectionInOneStep_data()
{
    QTest::addColumn<QList<qint64>>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<qint64>>("after");
    QTest::addColumn<int>("announced");
    QTest::newRow("right from 2 and 5") << QList<qint64>{2, 5} << 29 << QList<qint64>{6} << 1;
    QTest::newRow("right at the end") << QList<qint64>{9} << 29 << QList<qint64>{9} << 0;
    QTest::newRow("left from 2 and 5") << QList<qint64>{2, 5} << 28 << QList<qint64>{1} << 1;
    QTest::newRow("left at the start") << QList<qint64>{0} << 28 << QList<qint64>{0} << 0;
    QTest::newRow("nothing selected") << QList<qint64>{} << 29 << QList<qint64>{} << 0;
    QTest::newRow("up") << QList<qint64>{3} << 30 << QList<qint64>{3} << 0;
    QTest::newRow("down") << QList<qint64>{3} << 31 << QList<qint64>{3} << 0;
}

void tst_GalleryViewCanvas::arrowKeysMoveTheSelectionInOneStep()
{
    QFETCH(QList<qint64>, before);
    QFETCH(int, key);
    QFETCH(QList<qint64>, after);
    QFETCH(int, announced);
    const auto canvas = makeGallery(10);
    for (qint64 i : before)
        canvas->SetSelected(i, true);
    int changes = 0;
    QStringList keys;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    canvas->events.KeyDown = [&keys](const QString& k) {
        keys.append(k);
        return false;
    };
    QVERIFY(!canvas->GalleryKeyDown(QString(QChar(key))));
    QCOMPARE(selection(*canvas), after);
    QCOMPARE(changes, announced);
    QCOMPARE(keys, QStringList{QString(QChar(key))});
}

void tst_GalleryViewCanvas::wheelAndScrollPosition()
{
    const auto canvas = makeGallery(40, 800, 300);
    paint(*canvas);
    QList<qint64> scrolled;
    canvas->events.Scroll = [&scrolled](qint64 p) { scrolled.append(p); };
    QVERIFY(canvas->GalleryMouseWheel(0, 3));
    QCOMPARE(canvas->ScrollPosition(), qint64(60));
    QVERIFY(canvas->GalleryMouseWheel(-2, 0));
    QCOMPARE(canvas->ScrollPosition(), qint64(20));
    canvas->SetScrollPosition(-50);
    QCOMPARE(canvas->ScrollPosition(), qint64(0));
    canvas->SetScrollPosition(1000000);
    QCOMPARE(canvas->ScrollPosition(), canvas->ScrollOverflow());
    const int before = int(scrolled.size());
    canvas->SetScrollPosition(canvas->ScrollOverflow());
    QCOMPARE(int(scrolled.size()), before);
}

void tst_GalleryViewCanvas::selectUIDsAnnouncesOnce()
{
    const auto canvas = makeGallery(10);
    int changes = 0;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    canvas->SelectUIDs({canvas->UIDAtIndex(1), canvas->UIDAtIndex(4), canvas->UIDAtIndex(8)});
    QCOMPARE(selection(*canvas), (QList<qint64>{1, 4, 8}));
    QCOMPARE(changes, 1);
    canvas->SelectUIDs({canvas->UIDAtIndex(1), canvas->UIDAtIndex(4), canvas->UIDAtIndex(8)});
    QCOMPARE(changes, 1);
    canvas->SelectUIDs({});
    QCOMPARE(selection(*canvas), QList<qint64>{});
    QCOMPARE(changes, 2);
    QCOMPARE(canvas->UIDAtIndex(0), qint64(1));
    canvas->DeleteAll();
    canvas->Add({bookObject(QStringLiteral("x"))});
    QCOMPARE(canvas->UIDAtIndex(0), qint64(11));
}

// The canvas answers Select All of the Edit menu, announced every time, and leaves every other
// menu item to its window.
void tst_GalleryViewCanvas::editSelectAllSelectsEveryCover()
{
    const auto canvas = makeGallery(10);
    canvas->SetSelected(2, true);
    int changes = 0;
    canvas->events.SelectionChanged = [&changes] { ++changes; };
    for (const char* other : {"EditCopy", "EditClear", "ItemDelete"})
        QVERIFY(!canvas->HandleMenuItemQOZ(QString::fromLatin1(other)));
    QCOMPARE(selection(*canvas), QList<qint64>{2});
    QVERIFY(canvas->HandleMenuItemQOZ(QStringLiteral("EditSelectAll")));
    QCOMPARE(selection(*canvas).size(), 10);
    QCOMPARE(changes, 1);
    QVERIFY(canvas->HandleMenuItemQOZ(QStringLiteral("EditSelectAll")));
    QCOMPARE(changes, 2);
    canvas->DeleteAll();
    QVERIFY(canvas->HandleMenuItemQOZ(QStringLiteral("EditSelectAll")));
    QCOMPARE(changes, 3);
}

// What the selected cells hold, counted as the selection, the cells and the lent marks change,
// equals a count over every cell after each road that changes them.
void tst_GalleryViewCanvas::theSelectedCountFollowsEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    for (const char* road :
         {"as made", "a cover deselected", "a click", "a Shift-click on a selected cover", "a click beside the covers",
          "a rubber band", "a Shift rubber band", "Right", "Left", "Right twice", "Select All",
          "Select All, then Right", "SelectUIDs", "sorted, then a selected cover lent", "a selected cover returned",
          "an unselected cover lent", "covers added", "replaced, then a former cover lent",
          "replaced in order, then Select All", "emptied, then a former cover lent"})
        QTest::newRow(road) << QString::fromLatin1(road);
}

void tst_GalleryViewCanvas::theSelectedCountFollowsEveryRoad()
{
    QFETCH(QString, road);
    // Ten cells in reverse title order: borrowers at 2 and 6, the items at 3 and 5 lent.
    QList<GalleryViewCanvas::ObjectPtr> objects;
    for (int i = 0; i < 10; ++i) {
        GalleryViewCanvas::ObjectPtr object = bookObject(QStringLiteral("Book %1").arg(9 - i));
        if (i == 2 || i == 6) {
            object->xSourceItem.reset();
            object->xSourceBorrower = std::make_shared<TK3BorrowerAccount>();
            object->xSourceBorrower->FirstName = QStringLiteral("Book %1").arg(9 - i);
        }
        object->DrawAsBorrowed = i == 3 || i == 5;
        objects.append(object);
    }
    GalleryViewCanvas canvas;
    canvas.resize(800, 600);
    canvas.SetColumnWidth(175);
    canvas.ReplaceAllInOrder(objects, QStringLiteral("Title"));
    for (qint64 i : {2, 3, 5, 8})
        canvas.SetSelected(i, true);
    paint(canvas);
    const auto click = [&](const QPoint& p, bool shift) {
        QVERIFY(canvas.GalleryMouseDown(p.x(), p.y(), false));
        canvas.GalleryMouseUp(p.x(), p.y(), shift);
    };
    const auto band = [&](bool shift) {
        canvas.GalleryMouseDown(centreOf(canvas, 1).x(), 2, false);
        canvas.GalleryMouseDrag(centreOf(canvas, 2).x(), centreOf(canvas, 2).y(), shift);
        canvas.GalleryMouseUp(centreOf(canvas, 2).x(), centreOf(canvas, 2).y(), shift);
    };
    QList<GalleryViewCanvas::ObjectPtr> others;
    for (int i = 0; i < 4; ++i)
        others.append(bookObject(QStringLiteral("Other %1").arg(i)));
    others.at(1)->DrawAsBorrowed = true;

    if (road == QLatin1String("a cover deselected"))
        canvas.SetSelected(3, false);
    else if (road == QLatin1String("a click"))
        click(centreOf(canvas, 7), false);
    else if (road == QLatin1String("a Shift-click on a selected cover"))
        click(centreOf(canvas, 5), true);
    else if (road == QLatin1String("a click beside the covers"))
        click(QPoint(5, 5), false);
    else if (road == QLatin1String("a rubber band"))
        band(false);
    else if (road == QLatin1String("a Shift rubber band"))
        band(true);
    else if (road == QLatin1String("Right"))
        canvas.GalleryKeyDown(QString(QChar(29)));
    else if (road == QLatin1String("Left"))
        canvas.GalleryKeyDown(QString(QChar(28)));
    else if (road == QLatin1String("Right twice")) {
        canvas.GalleryKeyDown(QString(QChar(29)));
        canvas.GalleryKeyDown(QString(QChar(29)));
    } else if (road == QLatin1String("Select All"))
        canvas.SelectAll();
    else if (road == QLatin1String("Select All, then Right")) {
        canvas.SelectAll();
        canvas.GalleryKeyDown(QString(QChar(29)));
        QCOMPARE(selection(canvas), QList<qint64>{9});
    } else if (road == QLatin1String("SelectUIDs"))
        canvas.SelectUIDs({canvas.UIDAtIndex(0), canvas.UIDAtIndex(6), canvas.UIDAtIndex(5)});
    else if (road == QLatin1String("sorted, then a selected cover lent")) {
        canvas.Sort();
        QVERIFY(canvas.ItemAtIndex(8) != objects.at(8).get()); // the cover moved
        canvas.SetDrawAsBorrowed(*objects.at(8), true);
    } else if (road == QLatin1String("a selected cover returned"))
        canvas.SetDrawAsBorrowed(*objects.at(3), false);
    else if (road == QLatin1String("an unselected cover lent"))
        canvas.SetDrawAsBorrowed(*objects.at(4), true);
    else if (road == QLatin1String("covers added"))
        canvas.Add(others);
    else if (road == QLatin1String("replaced, then a former cover lent")) {
        canvas.ReplaceAll(others);
        canvas.SetSelected(1, true);
        canvas.SetDrawAsBorrowed(*objects.at(8), true);
        QVERIFY(objects.at(8)->DrawAsBorrowed);
    } else if (road == QLatin1String("replaced in order, then Select All")) {
        canvas.ReplaceAllInOrder(others, QString());
        canvas.SelectAll();
    } else if (road == QLatin1String("emptied, then a former cover lent")) {
        canvas.DeleteAll();
        canvas.SetDrawAsBorrowed(*objects.at(8), true);
    }

    GalleryViewCanvas::Tally counted;
    for (qint64 i = 0; i < canvas.ItemCount(); ++i) {
        if (!canvas.Selected(i))
            continue;
        const GalleryObject* object = canvas.ItemAtIndex(i);
        ++counted.cells;
        counted.items += object->xSourceItem != nullptr;
        counted.borrowers += object->xSourceBorrower != nullptr;
        counted.lentItems += object->xSourceItem && object->DrawAsBorrowed;
    }
    const GalleryViewCanvas::Tally& kept = canvas.SelectedTally();
    QCOMPARE(kept.cells, counted.cells);
    QCOMPARE(kept.items, counted.items);
    QCOMPARE(kept.borrowers, counted.borrowers);
    QCOMPARE(kept.lentItems, counted.lentItems);
    QCOMPARE(canvas.SelectedCount(), qint64(selection(canvas).size()));
    // Select All after the road takes every cell, counted as the whole.
    canvas.SelectAll();
    QCOMPARE(canvas.SelectedCount(), canvas.ItemCount());
    qint64 lent = 0;
    for (qint64 i = 0; i < canvas.ItemCount(); ++i)
        lent += canvas.ItemAtIndex(i)->xSourceItem && canvas.ItemAtIndex(i)->DrawAsBorrowed;
    QCOMPARE(canvas.SelectedTally().lentItems, lent);
}

void tst_GalleryViewCanvas::sortOrdersByTheKey()
{
    GalleryViewCanvas canvas;
    canvas.SetSortBy(QStringLiteral("Title"));
    canvas.Add({bookObject(QStringLiteral("pear")), bookObject(QStringLiteral("Apple")), bookObject(QStringLiteral("fig"))});
    canvas.SetSelected(0, true);
    QStringList order;
    for (qint64 i = 0; i < canvas.ItemCount(); ++i)
        order.append(canvas.ItemAtIndex(i)->xSourceItem->Title);
    QCOMPARE(order, (QStringList{QStringLiteral("Apple"), QStringLiteral("fig"), QStringLiteral("pear")}));
    // A fill in the owner's order is shown as it comes.
    canvas.ReplaceAllInOrder({bookObject(QStringLiteral("pear")), bookObject(QStringLiteral("Apple"))}, QStringLiteral("Title"));
    QCOMPARE(canvas.ItemAtIndex(0)->xSourceItem->Title, QStringLiteral("pear"));
}

void tst_GalleryViewCanvas::paintRequestsCoversOfItemsWithPictures()
{
    const auto canvas = makeGallery(3);
    QImage cover(20, 30, QImage::Format_RGB32);
    cover.fill(Qt::red);
    canvas->ItemAtIndex(1)->xSourceItem->AssignNewImage(cover);
    QList<GalleryObject*> requested;
    canvas->events.LazyRequestImage = [&requested](GalleryObject* o) { requested.append(o); };
    paint(*canvas);
    paint(*canvas);
    QCOMPARE(requested, QList<GalleryObject*>{canvas->ItemAtIndex(1)});
}

void tst_GalleryViewCanvas::flattenedCellsLookAsTheirLayers_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<qint64>("scroll");
    QTest::newRow("scale 1") << 1 << qint64(0);
    QTest::newRow("scale 2") << 2 << qint64(0);
    QTest::newRow("scale 2, scrolled part of a row") << 2 << qint64(70);
}

void tst_GalleryViewCanvas::flattenedCellsLookAsTheirLayers()
{
    QFETCH(int, scale);
    QFETCH(qint64, scroll);
    const auto canvas = makeLoadedGallery(11, 800, 300);
    paint(*canvas);
    canvas->SetScrollPosition(scroll);
    const QImage flattened = renderAt(*canvas, scale);
    // Every cell in view but the two rows' empty places and the spare column is flattened.
    QCOMPARE(canvas->FlattenedCellCount(), canvas->EndAtCell() - canvas->StartAtCell() + 1 + 1);
    canvas->SetFlattenCells(false);
    const QImage layered = renderAt(*canvas, scale);
    QCOMPARE(canvas->FlattenedCellCount(), qint64(0));
    QCOMPARE(flattened, layered);
}

void tst_GalleryViewCanvas::aChangeShowsOnTheNextPaint_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("scale");
    for (int scale : {1, 2}) {
        for (const char* change : {"picture", "picture painted over", "selection", "column width", "borrowed",
                                   "title of a cell without a picture"})
            QTest::addRow("%s, scale %d", change, scale) << QString::fromLatin1(change) << scale;
    }
}

void tst_GalleryViewCanvas::aChangeShowsOnTheNextPaint()
{
    QFETCH(QString, change);
    QFETCH(int, scale);
    const auto canvas = makeLoadedGallery(6, 800, 300);
    canvas->ItemAtIndex(4)->Picture = PictureQOZ();
    const QImage before = renderAt(*canvas, scale);
    renderAt(*canvas, scale);
    GalleryObject* object = canvas->ItemAtIndex(0);
    if (change == QLatin1String("picture")) {
        object->Picture = cellPicture(175, canvas->ShelfFull().Pic.height(), Qt::yellow);
    } else if (change == QLatin1String("picture painted over")) {
        object->Picture.Pic.fill(Qt::green);
        object->Picture.Pic2x.fill(Qt::green);
    } else if (change == QLatin1String("selection")) {
        canvas->SetSelected(0, true);
        canvas->SetSelected(2, false);
    } else if (change == QLatin1String("column width")) {
        canvas->SetColumnWidth(150);
    } else if (change == QLatin1String("borrowed")) {
        canvas->ItemAtIndex(4)->DrawAsBorrowed = true;
    } else {
        canvas->ItemAtIndex(4)->xSourceItem->Title = QStringLiteral("A quite different title");
    }
    const QImage after = renderAt(*canvas, scale);
    QVERIFY(after != before);
    canvas->SetFlattenCells(false);
    QCOMPARE(after, renderAt(*canvas, scale));
}

void tst_GalleryViewCanvas::columnPicturesLookAsScaledDown_data()
{
    QTest::addColumn<qint64>("column");
    for (qint64 column : {100, 175, 240, 350})
        QTest::newRow(qPrintable(QString::number(column))) << column;
}

void tst_GalleryViewCanvas::columnPicturesLookAsScaledDown()
{
    // The shelf, a selection ring and the borrower's placeholder, drawn at the column's size, look
    // as the artwork-sized drawings scaled down to it did.
    QFETCH(qint64, column);
    GalleryViewCanvas canvas;
    // Pictures are rendered when the width changes (from the first width of 100).
    canvas.SetColumnWidth(column + 1);
    canvas.SetColumnWidth(column);
    const qint64 h = qint64(std::ceil(canvas.RowHeight()));
    TK3BorrowerAccount placeholder;
    placeholder.FirstName = QStringLiteral(" ");
    placeholder.LastName = QStringLiteral(" ");
    const QList<QPair<PictureQOZ, PictureQOZ>> pairs = {
        {canvas.ShelfFull(), scaledDown(shelfArtwork(), column, h)},
        {canvas.DefaultCover(TK3Record::KindMovie, true),
         scaledDown(selectionRingArtwork(ItemBoxArt::LargeCoverRect(ItemBoxArt::BoxStyle::DVD)), column, h)},
        {canvas.DefaultCover(8, false), scaledDown(placeholder.GetItemImageForDisplay(false, -1, -1, 2), column, h)},
    };
    for (const auto& [drawn, expected] : pairs) {
        QCOMPARE(drawn.Pic.size(), expected.Pic.size());
        QCOMPARE(drawn.Pic2x.size(), expected.Pic2x.size());
        QVERIFY2(TestSupport::MeanPictureDifference(drawn.Pic, expected.Pic) < 2.0, qPrintable(QString::number(TestSupport::MeanPictureDifference(drawn.Pic, expected.Pic))));
        QVERIFY2(TestSupport::MeanPictureDifference(drawn.Pic2x, expected.Pic2x) < 2.0,
                 qPrintable(QString::number(TestSupport::MeanPictureDifference(drawn.Pic2x, expected.Pic2x))));
    }
}

QTEST_MAIN(tst_GalleryViewCanvas)
#include "tst_GalleryViewCanvas.moc"
