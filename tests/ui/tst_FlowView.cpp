#include "AKCore.h"
#include "FlowItem.h"
#include "FlowView.h"
#include "FlowViewModule.h"
#include "TK3Record.h"

#include <QPainter>
#include <QtTest>

using namespace FlowViewModule;

namespace FlowViewModule {
char* toString(const Rect& r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)").arg(r.Origin.X).arg(r.Origin.Y).arg(r.Size.Width).arg(r.Size.Height));
}
} // namespace FlowViewModule

namespace {

// A strip of n titled items, laid out once (as a paint does).
std::unique_ptr<FlowView> makeStrip(int width, int height, int n, qint64 itemWidth, qint64 spacing)
{
    auto view = std::make_unique<FlowView>();
    view->resize(width, height);
    view->SetItemSpacing(spacing);
    view->SetItemWidth(itemWidth);
    QList<FlowView::ItemPtr> items;
    for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<FlowItem>();
        item->xSourceItem = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->xSourceItem->Title = QStringLiteral("Title %1").arg(QChar(QLatin1Char('A' + i)));
        item->FlowName = item->xSourceItem->Title;
        items.append(item);
    }
    view->Append(items);
    view->LayOut();
    return view;
}

PictureQOZ solidPicture(int w, int h, const QColor& colour)
{
    QImage small(w, h, QImage::Format_ARGB32_Premultiplied);
    small.fill(colour);
    QImage twin(2 * w, 2 * h, QImage::Format_ARGB32_Premultiplied);
    twin.fill(colour);
    return PictureQOZ(small, twin);
}

} // namespace

class tst_FlowView : public QObject
{
    Q_OBJECT

private slots:
    void geometryHelpers();
    void scrollWidgetOfTheWorkedExample_data();
    void scrollWidgetOfTheWorkedExample();
    void aStripOfOneItemOrNoneHasAWidgetThatFillsTheTrack_data();
    void aStripOfOneItemOrNoneHasAWidgetThatFillsTheTrack();
    void drawSizes_data();
    void drawSizes();
    void drawGivesTheGroundAloneWhenNoCoverFits_data();
    void drawGivesTheGroundAloneWhenNoCoverFits();
    void drawOnGivesDrawsPixels_data();
    void drawOnGivesDrawsPixels();
    void paintLayoutOfTheWorkedExample_data();
    void paintLayoutOfTheWorkedExample();
    void animationValues_data();
    void animationValues();
    void animationFramesAreDrivenByTheEngine();
    void mouseAndWheel();
    void itemWidthIsLimitedByTheHeight();
    void sortOrdersByTheKeyAndKeepsTies();
    void paintRequestsEachMissingPictureOnce();
    void paintShowsEachCellPixelForPixel();
    void captionShowsLineEndsAsBlanks_data();
    void captionShowsLineEndsAsBlanks();
};

void tst_FlowView::geometryHelpers()
{
    QVERIFY(PointWithin(MakeRect(3, 4, 0, 0), MakePoint(3, 4)));
    QVERIFY(!PointWithin(MakeRect(3, 4, 0, 0), MakePoint(4, 4)));
    QVERIFY(!PointWithin(MakeRect(0, 0, -1, 5), MakePoint(0, 0)));
    QVERIFY(!PointWithin(MakeRect(0, 0, 10, 10), MakePoint(-1, -1)));
    QCOMPARE(VerticalTextCenter(MakeRect(0, 321, 10, 15), 12), qint64(334));
    QCOMPARE(VerticalTextCenter(MakeRect(0, 321, 10, 15), 10), qint64(333));
    QCOMPARE(HorizontalCenter(MakeRect(5, 0, 20, 1), 7), qint64(11));
    QCOMPARE(HorizontalCenter(MakeRect(5, 0, 20, 1), 27), qint64(1));
    QCOMPARE(HorizontalCenter(MakeRect(0, 0, 20, 1), 27), qint64(-3));
    QCOMPARE(Right(MakeRect(5, 321, 608, 15)), qint64(613));
    QCOMPARE(Bottom(MakeRect(5, 321, 608, 15)), qint64(336));
}

void tst_FlowView::scrollWidgetOfTheWorkedExample_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("x");
    QTest::newRow("0") << qint64(0) << qint64(5);
    QTest::newRow("324") << qint64(324) << qint64(279);
    QTest::newRow("648") << qint64(648) << qint64(553);
}

void tst_FlowView::scrollWidgetOfTheWorkedExample()
{
    QFETCH(qint64, position);
    QFETCH(qint64, x);
    const auto view = makeStrip(618, 336, 10, 128, 8);
    QCOMPARE(view->ScrollStep(), qint64(72));
    QCOMPARE(view->ScrollWidth(), qint64(648));
    QCOMPARE(view->ScrollStart(), qint64(245));
    QCOMPARE(view->ScrollTrack(), MakeRect(5, 321, 608, 15));
    QCOMPARE(view->ScrollWidgetBounds(position), MakeRect(x, 325, 60, 6));
}

void tst_FlowView::aStripOfOneItemOrNoneHasAWidgetThatFillsTheTrack_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
}

void tst_FlowView::aStripOfOneItemOrNoneHasAWidgetThatFillsTheTrack()
{
    QFETCH(int, count);
    const auto view = makeStrip(618, 336, count, 128, 8);
    QCOMPARE(view->ScrollWidgetBounds(-1), MakeRect(5, 325, 608, 6));
    // Taking hold of the widget and dragging it moves nothing.
    QVERIFY(view->MouseDown(300, 327));
    view->MouseDrag(500, 327);
    view->MouseDrag(10, 327);
    QCOMPARE(view->ScrollPosition(), qint64(0));
    view->MouseUp(10, 327);
    QCOMPARE(view->ScrollPosition(), qint64(0));
}

void tst_FlowView::drawSizes_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("scale");
    QTest::addColumn<int>("pictureSide");
    QTest::addColumn<QRect>("cover");
    QTest::newRow("tall picture, 1x") << qint64(200) << qint64(235) << qint64(1) << 150 << QRect(25, 25, 150, 150);
    QTest::newRow("tall picture, 2x") << qint64(200) << qint64(235) << qint64(2) << 150 << QRect(50, 50, 300, 300);
    QTest::newRow("larger than the cell") << qint64(120) << qint64(255) << qint64(1) << 500 << QRect(0, 50, 120, 120);
}

void tst_FlowView::drawSizes()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, scale);
    QFETCH(int, pictureSide);
    QFETCH(QRect, cover);
    const int pictureHeight = pictureSide == 150 ? 300 : pictureSide;
    const QImage p = FlowItem::Draw(solidPicture(pictureSide, pictureHeight, QColor(200, 30, 30)), width, height, 0, true,
                                    scale);
    QCOMPARE(p.size(), QSize(int(width * scale), int(height * scale)));
    // The picture inside the 4-point rim, black around the cover box.
    QCOMPARE(p.pixelColor(cover.center()), QColor(200, 30, 30));
    QCOMPARE(p.pixelColor(cover.left() + int(2 * scale), cover.top() + int(2 * scale)), QColor(0, 0, 0));
    if (cover.left() > 0)
        QCOMPARE(p.pixelColor(cover.left() - 1, cover.center().y()), QColor(0, 0, 0));
    // The reflection right below the cover: the picture, dimmed.
    const QColor mirrored = p.pixelColor(cover.center().x(), cover.bottom() + int(5 * scale));
    QVERIFY(mirrored.red() > 20 && mirrored.red() < 100);
}

void tst_FlowView::drawGivesTheGroundAloneWhenNoCoverFits_data()
{
    QTest::addColumn<qint64>("height");
    QTest::addColumn<int>("pictureSide");
    QTest::newRow("35 points high") << qint64(35) << 100;
    QTest::newRow("20 points high") << qint64(20) << 100;
    QTest::newRow("picture of no size") << qint64(200) << 0;
}

void tst_FlowView::drawGivesTheGroundAloneWhenNoCoverFits()
{
    QFETCH(qint64, height);
    QFETCH(int, pictureSide);
    const PictureQOZ picture = pictureSide > 0 ? solidPicture(pictureSide, pictureSide, Qt::red) : PictureQOZ();
    for (qint64 scale : {1, 2}) {
        const QImage p = FlowItem::Draw(picture, 100, height, 4, true, scale);
        QCOMPARE(p.size(), QSize(int(100 * scale), int(height * scale)));
        for (int y = 0; y < p.height(); y += 3)
            for (int x = 0; x < p.width(); x += 3)
                QCOMPARE(p.pixelColor(x, y), QColor(0, 0, 0));
    }
}

// Drawn straight onto a painter, a cell gives the very pixels of its picture drawn there: every
// style, with and without its reflection, at single and double density, a cover that fits or not.
void tst_FlowView::drawOnGivesDrawsPixels_data()
{
    QTest::addColumn<qint64>("scale");
    QTest::addColumn<qint64>("height");
    for (qint64 scale : {1, 2})
        for (qint64 height : {300, 160, 30})
            QTest::addRow("%lldx, %lld high", scale, height) << scale << height;
}

void tst_FlowView::drawOnGivesDrawsPixels()
{
    QFETCH(qint64, scale);
    QFETCH(qint64, height);
    QImage picture(90, 130, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor::fromHsv((x * 3 + y) % 360, 180, 60 + (y % 190)));
    const PictureQOZ pic(picture, picture.scaled(180, 260));
    for (qint64 style = 0; style <= 5; ++style)
        for (bool reflection : {false, true}) {
            const QImage cell = FlowItem::Draw(pic, 150, height, style, reflection, scale);
            // A strip already drawn on, with the cell at x 30: the cell replaces what it covers.
            QImage strip(int(260 * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
            strip.setDevicePixelRatio(double(scale));
            strip.fill(QColor(10, 120, 230));
            {
                QPainter g(&strip);
                FlowItem::DrawOn(g, 30, pic, 150, height, style, reflection, scale);
            }
            const QRect shown(int(30 * scale), 0, cell.width(), cell.height());
            QImage part = strip.copy(shown);
            part.setDevicePixelRatio(1.0);
            QCOMPARE(part, cell);
            QCOMPARE(strip.pixelColor(int(30 * scale) - 1, 0), QColor(10, 120, 230));
        }
}

void tst_FlowView::paintLayoutOfTheWorkedExample_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QList<qint64>>("xs");
    QTest::addColumn<QList<qint64>>("widths");
    QTest::addColumn<int>("current");
    QTest::newRow("0") << qint64(0) << QList<qint64>{300, 510, 620, 730} << QList<qint64>{200, 100, 100, 100} << 0;
    QTest::newRow("80") << qint64(80) << QList<qint64>{220, 350, 510, 620, 730} << QList<qint64>{120, 150, 100, 100, 100}
                        << 1;
    QTest::newRow("110") << qint64(110) << QList<qint64>{190, 300, 510, 620, 730} << QList<qint64>{100, 200, 100, 100, 100}
                         << 1;
    QTest::newRow("330") << qint64(330) << QList<qint64>{-30, 80, 190, 300, 510, 620, 730}
                         << QList<qint64>{100, 100, 100, 200, 100, 100, 100} << 3;
}

void tst_FlowView::paintLayoutOfTheWorkedExample()
{
    QFETCH(qint64, position);
    QFETCH(QList<qint64>, xs);
    QFETCH(QList<qint64>, widths);
    QFETCH(int, current);
    const auto view = makeStrip(800, 300, 10, 200, 10);
    view->SetScrollPosition(position);
    QImage canvas(800, 300, QImage::Format_ARGB32_Premultiplied);
    view->render(&canvas);
    for (int i = 0; i < xs.size(); ++i) {
        QCOMPARE(view->ItemAtIndex(i)->Bounds, MakeRect(xs.at(i), 0, widths.at(i), 285));
    }
    QCOMPARE(view->CurrentItem(), view->ItemAtIndex(current));
    // The layout pass finds the same item as a search of the laid-out strip.
    QCOMPARE(view->LayOut(), view->ItemAtIndex(current));
    // Changed after its paint, the strip never names an item it no longer holds.
    const FlowView::ItemPtr front = view->ItemPtrAtIndex(current);
    view->RemoveItem(front.get());
    QVERIFY(view->CurrentItem() != front.get());
    QVERIFY(view->IndexOf(view->CurrentItem()) >= 0);
    view->RemoveAllItems();
    QCOMPARE(view->CurrentItem(), nullptr);
}

void tst_FlowView::animationValues_data()
{
    QTest::addColumn<qint64>("distance");
    QTest::addColumn<QList<qint64>>("values");
    QTest::newRow("1") << qint64(1) << QList<qint64>{};
    QTest::newRow("2") << qint64(2) << QList<qint64>{0, 1, 2};
    QTest::newRow("3") << qint64(3) << QList<qint64>{0, 1, 2, 3};
    QTest::newRow("4") << qint64(4) << QList<qint64>{0, 2, 4};
    QTest::newRow("5") << qint64(5) << QList<qint64>{0, 5};
    QTest::newRow("6") << qint64(6) << QList<qint64>{0, 3, 6};
    QTest::newRow("72") << qint64(72) << QList<qint64>{0, 72};
}

void tst_FlowView::animationValues()
{
    QFETCH(qint64, distance);
    QFETCH(QList<qint64>, values);
    for (int sign : {1, -1}) {
        const auto view = makeStrip(618, 336, 10, 128, 8);
        const qint64 start = 300;
        view->SetScrollPosition(start);
        view->AnimateScrollChange(start + sign * distance);
        if (values.isEmpty()) {
            QVERIFY(!view->AnimationRunning());
            QCOMPARE(view->ScrollPosition(), start);
            continue;
        }
        QList<qint64> expected;
        for (qint64 v : values)
            expected.append(start + sign * v);
        QCOMPARE(view->AnimationScrollValues(), expected);
        view->CancelAnimation();
    }
}

void tst_FlowView::animationFramesAreDrivenByTheEngine()
{
    const auto view = makeStrip(618, 336, 10, 128, 8);
    QList<qint64> seen;
    view->SetScrollPosition(100);
    view->AnimateScrollChange(106);
    QVERIFY(view->AnimationRunning());
    QElapsedTimer timer;
    timer.start();
    while (view->AnimationRunning() && timer.elapsed() < 5000) {
        AKCore::Tick();
        if (seen.isEmpty() || seen.last() != view->ScrollPosition())
            seen.append(view->ScrollPosition());
        QTest::qSleep(5);
    }
    QVERIFY(!view->AnimationRunning());
    QCOMPARE(seen.last(), qint64(106));
    QVERIFY(seen.contains(103));
    // A second change cancels the first: it delivers nothing more.
    view->AnimateScrollChange(106 + 72);
    view->AnimateScrollChange(106 - 72);
    while (view->AnimationRunning() && timer.elapsed() < 10000) {
        AKCore::Tick();
        QTest::qSleep(5);
    }
    QCOMPARE(view->ScrollPosition(), qint64(34));
}

void tst_FlowView::mouseAndWheel()
{
    const auto view = makeStrip(618, 336, 10, 128, 8);
    // A press on the track beside the widget jumps, animated, a quarter of the way.
    QVERIFY(!view->MouseDown(157, 328));
    QCOMPARE(view->AnimationScrollValues().last(), qint64(162));
    view->CancelAnimation();
    view->SetScrollPosition(0);
    QVERIFY(!view->MouseDown(613, 328));
    QCOMPARE(view->AnimationScrollValues().last(), qint64(648));
    view->CancelAnimation();
    view->SetScrollPosition(0);

    // The widget taken 10 pixels from its left edge follows the pointer.
    QVERIFY(view->MouseDown(15, 327));
    view->MouseDrag(289, 327);
    QCOMPARE(view->ScrollPosition(), qint64(324));
    view->MouseDrag(600, 327);
    QCOMPARE(view->ScrollPosition(), qint64(648));
    view->MouseDrag(15, 327);
    QCOMPARE(view->ScrollPosition(), qint64(0));
    view->MouseUp(15, 327);

    // The wheel: 5 pixels per unit, within 0 and ScrollWidth.
    view->MouseWheel(0, 3);
    QCOMPARE(view->ScrollPosition(), qint64(15));
    view->MouseWheel(0, -6);
    QCOMPARE(view->ScrollPosition(), qint64(0));
    view->SetScrollPosition(646);
    view->MouseWheel(0, 3);
    QCOMPARE(view->ScrollPosition(), qint64(648));

    // A release over a cover brings it to the front and reports it.
    view->SetScrollPosition(0);
    view->LayOut();
    FlowItem* clicked = nullptr;
    view->events.ItemClicked = [&clicked](FlowItem* item) { clicked = item; };
    const Rect second = view->ItemAtIndex(1)->Bounds;
    QVERIFY(view->MouseDown(second.Origin.X + 5, 100));
    view->MouseDrag(second.Origin.X + 9, 100);
    QCOMPARE(view->ScrollPosition(), qint64(0));
    view->MouseUp(second.Origin.X + 5, 100);
    QCOMPARE(clicked, view->ItemAtIndex(1));
    QCOMPARE(view->AnimationScrollValues().last(), qint64(72));
    view->CancelAnimation();
    view->MouseExit();
    QCOMPARE(view->MousePoint(), MakePoint(-1, -1));
}

void tst_FlowView::itemWidthIsLimitedByTheHeight()
{
    FlowView view;
    view.resize(618, 336);
    view.SetItemWidth(500);
    QCOMPARE(view.ItemWidth(), qint64(291));
    view.resize(618, 46);
    QCOMPARE(view.ItemWidth(), qint64(1));
    view.resize(618, 336);
    view.SetItemWidth(0);
    QCOMPARE(view.ItemWidth(), qint64(1));
}

void tst_FlowView::sortOrdersByTheKeyAndKeepsTies()
{
    const auto view = makeStrip(618, 336, 0, 128, 8);
    const QStringList titles = {QStringLiteral("pear"), QStringLiteral("Apple"), QStringLiteral("fig"), QStringLiteral("apple")};
    QList<FlowView::ItemPtr> items;
    for (const QString& title : titles) {
        auto item = std::make_shared<FlowItem>();
        item->xSourceItem = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->xSourceItem->Title = title;
        items.append(item);
    }
    view->Append(items);
    view->SetSortBy(QStringLiteral("Title"));
    QStringList order;
    for (qint64 i = 0; i < view->Count(); ++i)
        order.append(view->ItemAtIndex(i)->xSourceItem->Title);
    QCOMPARE(order, (QStringList{QStringLiteral("Apple"), QStringLiteral("apple"), QStringLiteral("fig"), QStringLiteral("pear")}));
    QCOMPARE(view->IndexOf(items.at(2).get()), qint64(2));
    QCOMPARE(view->IndexOf(nullptr), qint64(-1));
}

void tst_FlowView::paintRequestsEachMissingPictureOnce()
{
    const auto view = makeStrip(800, 300, 10, 200, 10);
    QList<FlowItem*> requested;
    view->events.LazyRequestImage = [&requested](FlowItem* item) { requested.append(item); };
    QImage canvas(800, 300, QImage::Format_ARGB32_Premultiplied);
    view->render(&canvas);
    QCOMPARE(requested.size(), 4); // the drawn slots at position 0
    view->render(&canvas);
    QCOMPARE(requested.size(), 4);
    QVERIFY(!view->ItemAtIndex(5)->HasRequestedLazyLoad);
}

void tst_FlowView::paintShowsEachCellPixelForPixel()
{
    // Drawn at the density it was made for, a cell's picture reaches the strip unchanged.
    const auto view = makeStrip(800, 300, 10, 200, 10);
    for (qint64 i = 0; i < view->Count(); ++i)
        view->ItemAtIndex(i)->Icon = solidPicture(150, 150, QColor::fromHsv(int(i * 35), 200, 220));
    view->SetScrollPosition(80);
    QImage strip(800, 300, QImage::Format_ARGB32_Premultiplied);
    view->render(&strip);
    for (qint64 i = 0; i < 5; ++i) {
        const FlowItem* item = view->ItemAtIndex(i);
        const Rect& b = item->Bounds;
        const qint64 style = item == view->CurrentItem() ? 3 : 0;
        const QImage cell = FlowItem::Draw(item->Icon, b.Size.Width, 300, style, true, 1);
        // Above the caption band, where nothing else is drawn over the cells.
        const int left = int(std::max<qint64>(b.Origin.X, 0));
        const QRect shown = QRect(left, 0, int(b.Origin.X + b.Size.Width) - left, 300 - 35).intersected(strip.rect());
        QCOMPARE(strip.copy(shown), cell.copy(shown.translated(-int(b.Origin.X), 0)));
    }
}

void tst_FlowView::captionShowsLineEndsAsBlanks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line"); // the same name written on one line
    QTest::newRow("LF") << "North\nSouth" << "North South";
    QTest::newRow("CR LF") << "East\r\nWest" << "East West";
    QTest::newRow("lone CR") << "Up\rDown" << "Up Down";
}

// The caption under the front cover draws the name on one line, each line end a blank.
void tst_FlowView::captionShowsLineEndsAsBlanks()
{
    QFETCH(QString, name);
    QFETCH(QString, line);
    const auto caption = [](const QString& text) {
        const auto view = makeStrip(600, 300, 3, 128, 8);
        for (qint64 i = 0; i < view->Count(); ++i)
            view->ItemAtIndex(i)->FlowName = text;
        QImage strip(600, 300, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::black);
        view->render(&strip);
        // The caption band, under the covers and above the scroll bar.
        return strip.copy(0, 300 - 35, 600, 20);
    };
    const QImage drawn = caption(name);
    QCOMPARE(drawn, caption(line));
    // Not a caption that shows nothing: the words run together look otherwise.
    QVERIFY(drawn != caption(QString(line).remove(QLatin1Char(' '))));
}

QTEST_MAIN(tst_FlowView)
#include "tst_FlowView.moc"
