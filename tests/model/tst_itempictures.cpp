#include "PictureDifference.h"
#include "ExtensionGraphics.h"
#include "ItemBoxArt.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TK3RecordPictures.h"
#include "ThreadGetItemIcons.h"

#include <QPainter>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

class tst_itempictures : public QObject
{
    Q_OBJECT

private slots:
    void boxStyles_data();
    void boxStyles();
    void naturalSizes_data();
    void naturalSizes();
    void scaledNeverEnlarged();
    void smallBoxIsCentredInItsRow();
    void noBoxArt();
    void genericIcons();
    void assignNewImage();
    void productPictureFillsCover();
    void borrowedBand();
    void borrowedFontSizeStops();
    void selectedIsBareBox();
    void retinaPair();
    void drawnAtShownSizeLooksAsScaledDown_data();
    void drawnAtShownSizeLooksAsScaledDown();
    void boxArtCacheStaysSmall();
    void boxArtFromSeveralThreads();
};

namespace {

// A cover as a document holds one: smooth colours and a few large shapes.
QImage coverPicture()
{
    QImage image(120, 160, QImage::Format_RGB32);
    QPainter g(&image);
    QLinearGradient fill(0, 0, 120, 160);
    fill.setColorAt(0, QColor(20, 80, 160));
    fill.setColorAt(1, QColor(230, 190, 40));
    g.fillRect(image.rect(), fill);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(200, 40, 40));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(20, 30, 80, 80));
    return image;
}

// The pictures as they were made before they were drawn at their shown size: the whole artwork
// composed at its own size, then scaled down (the twin to twice the size, the picture from the
// twin); a gallery cell drew the artwork-sized shelf and front onto the twin's cell and halved it.
PictureQOZ scaledDownPair(const QImage& natural, qint64 w, qint64 h)
{
    const QImage twin = ExtensionGraphics::ScaleQOZ(natural, w * 2, h * 2, false, false, false, true);
    return PictureQOZ(ExtensionGraphics::ScaleQOZ(twin, w, h, false, false, false, true), twin);
}

PictureQOZ scaledDownCell(const QImage& front, qint64 w, double h)
{
    QImage c2(int(2 * w), int(2 * h), QImage::Format_ARGB32_Premultiplied);
    c2.fill(Qt::transparent);
    {
        QPainter g(&c2);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QImage& layer : {ItemBoxArt::Shelf(), front}) {
            const double r = double(c2.width()) / layer.width();
            g.drawImage(QRectF(0, 0, layer.width() * r, layer.height() * r), layer);
        }
    }
    QImage c1(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    c1.fill(Qt::transparent);
    QPainter g(&c1);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(0, 0, c2.width() / 2.0, c2.height() / 2.0), c2);
    return PictureQOZ(c1, c2);
}

} // namespace

void tst_itempictures::boxStyles_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<int>("style");
    QTest::newRow("movie") << qint64(0) << int(ItemBoxArt::BoxStyle::DVD);
    QTest::newRow("software") << qint64(5) << int(ItemBoxArt::BoxStyle::DVD);
    QTest::newRow("video game") << qint64(6) << int(ItemBoxArt::BoxStyle::DVD);
    QTest::newRow("electronics") << qint64(4) << int(ItemBoxArt::BoxStyle::General);
    QTest::newRow("misc") << qint64(7) << int(ItemBoxArt::BoxStyle::General);
    QTest::newRow("music") << qint64(3) << int(ItemBoxArt::BoxStyle::Disc);
    QTest::newRow("book") << qint64(1) << int(ItemBoxArt::BoxStyle::Book);
    QTest::newRow("2") << qint64(2) << int(ItemBoxArt::BoxStyle::None);
}

void tst_itempictures::boxStyles()
{
    QFETCH(qint64, kind);
    QFETCH(int, style);
    QCOMPARE(int(ItemBoxArt::StyleForKind(kind)), style);
    if (style != int(ItemBoxArt::BoxStyle::None)) {
        const auto s = ItemBoxArt::BoxStyle(style);
        // The rectangles must lie within the artwork.
        QVERIFY(QRect(QPoint(0, 0), ItemBoxArt::SmallBox(s).size()).contains(ItemBoxArt::SmallCoverRect(s)));
        QVERIFY(QRect(QPoint(0, 0), ItemBoxArt::LargeBox(s).size()).contains(ItemBoxArt::LargeCoverRect(s)));
        QVERIFY(QRect(QPoint(0, 0), ItemBoxArt::LargeBox(s).size()).contains(ItemBoxArt::CropRect(s)));
    }
}

void tst_itempictures::naturalSizes_data()
{
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("cover flow: crop") << qint64(0) << ItemBoxArt::CropRect(ItemBoxArt::BoxStyle::DVD).size();
    QTest::newRow("list: small box") << qint64(1) << ItemBoxArt::SmallBox(ItemBoxArt::BoxStyle::DVD).size();
    QTest::newRow("gallery: large box") << qint64(2) << ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::DVD).size();
}

void tst_itempictures::naturalSizes()
{
    QFETCH(qint64, mode);
    QFETCH(QSize, size);
    TK3Record movie(TK3Record::KindMovie);
    QCOMPARE(TK3RecordPictures::GetItemImageForDisplay(movie, false, -1, -1, mode, false).size(), size);
}

void tst_itempictures::scaledNeverEnlarged()
{
    TK3Record movie(TK3Record::KindMovie);
    QCOMPARE(TK3RecordPictures::GetItemImageForDisplay(movie, false, 128, 128, 0, false).size(), QSize(94, 128));
    QCOMPARE(TK3RecordPictures::GetItemImageForDisplay(movie, false, 5000, 5000, 0, false).size(), QSize(462, 626));
    // Only -1, -1 asks for the natural size.
    QCOMPARE(TK3RecordPictures::GetItemImageForDisplay(movie, false, -1, 100, 0, false).isNull()
                 || TK3RecordPictures::GetItemImageForDisplay(movie, false, -1, 100, 0, false).width() <= 1,
             true);
    QVERIFY(TK3RecordPictures::GetItemImageForDisplay(movie, false, 16, 16, 3, false).isNull());
}

void tst_itempictures::smallBoxIsCentredInItsRow()
{
    // A DVD case in a 16 by 16 row picture: as large as fits, and centred, not in the top-left.
    TK3Record movie(TK3Record::KindMovie);
    const QImage row = TK3RecordPictures::GetItemImageForDisplay(movie, false, 16, 16, 1, false);
    QCOMPARE(row.size(), QSize(16, 16));
    int left = 16, right = -1, top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (qAlpha(row.pixel(x, y)) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    QVERIFY2(bottom - top + 1 >= 15, qPrintable(QString("%1..%2").arg(top).arg(bottom)));
    QVERIFY2(qAbs(left - (15 - right)) <= 1, qPrintable(QString("%1..%2").arg(left).arg(right)));
}

void tst_itempictures::noBoxArt()
{
    TK3Record item(TK3Record::KindMovie);
    item.RecordType = 2;
    QVERIFY(TK3RecordPictures::GetItemImageForDisplay(item, false, -1, -1, 1, false).isNull());
    QVERIFY(TK3RecordPictures::GetItemImageForDisplayRetina(item, false, 16, 16, 1, false).isNull());
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&canvas);
    QVERIFY(!TK3RecordPictures::DrawExtras(item, g, 1.0, 1, true, true));
}

void tst_itempictures::genericIcons()
{
    const PictureQOZ movie = TK3RecordPictures::GetGenericIcon(0, true);
    QCOMPARE(movie.Pic.size(), QSize(16, 16));
    QCOMPARE(movie.Pic2x.size(), QSize(32, 32));
    QCOMPARE(TK3RecordPictures::GetGenericIcon(7, false).Pic.size(), QSize(32, 32));
    QVERIFY(TK3RecordPictures::GetGenericIcon(2, true).isNull());
    QVERIFY(TK3RecordPictures::GetGenericIcon(9, true).isNull());
    QVERIFY(TK3RecordPictures::GetGenericIcon(0, true).Pic != TK3RecordPictures::GetGenericIcon(1, true).Pic);
}

void tst_itempictures::assignNewImage()
{
    TK3Record item(TK3Record::KindBook);
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::red);
    TK3RecordPictures::AssignNewImage(item, big);
    QCOMPARE(item.ProductImage.image().size(), QSize(1024, 512));
    QImage fits(800, 600, QImage::Format_RGB32);
    fits.fill(Qt::blue);
    TK3RecordPictures::AssignNewImage(item, fits);
    QCOMPARE(item.ProductImage.image(), fits);
    TK3RecordPictures::AssignNewImage(item, QImage());
    QVERIFY(item.ProductImage.isNull());
}

void tst_itempictures::productPictureFillsCover()
{
    TK3Record item(TK3Record::KindMovie);
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(QColor(0, 200, 0));
    item.ProductImage = EncodedPicture(wide);
    const QImage large = TK3RecordPictures::GetItemImageForDisplay(item, false, -1, -1, 2, false);
    const QRect cover = ItemBoxArt::LargeCoverRect(ItemBoxArt::BoxStyle::DVD);
    // Enlarged to the cover width, centred vertically: the middle is green, the top of the cover is not.
    QCOMPARE(QColor(large.pixel(cover.center())), QColor(0, 200, 0));
    QCOMPARE(QColor(large.pixel(cover.left() + 2, cover.center().y())), QColor(0, 200, 0));
    QVERIFY(QColor(large.pixel(cover.center().x(), cover.top() + 2)) != QColor(0, 200, 0));
}

void tst_itempictures::borrowedBand()
{
    TK3Record item(TK3Record::KindMovie);
    // The cover's own proportions, so the picture covers the whole cover area.
    QImage white(101, 139, QImage::Format_RGB32);
    white.fill(Qt::white);
    item.ProductImage = EncodedPicture(white);
    const QImage plain = TK3RecordPictures::GetItemImageForDisplay(item, false, -1, -1, 2, false);
    const QImage lent = TK3RecordPictures::GetItemImageForDisplay(item, false, -1, -1, 2, true);
    const QRect cover = ItemBoxArt::LargeCoverRect(ItemBoxArt::BoxStyle::DVD);
    const QPoint bottomLeft(cover.left() + 1, cover.bottom() - 1);
    const QPoint bottomRight(cover.right() - 1, cover.bottom() - 1);
    QCOMPARE(QColor(plain.pixel(bottomLeft)), QColor(Qt::white));
    const QColor left(lent.pixel(bottomLeft));
    const QColor right(lent.pixel(bottomRight));
    QVERIFY(left.red() > 80 && left.green() < 20 && left.blue() < 20);
    QVERIFY(right.red() > 240 && right.green() < 20);
    QVERIFY(left.red() < right.red());
    // The top of the cover is untouched by the band.
    QCOMPARE(QColor(lent.pixel(cover.center().x(), cover.top() + 3)), QColor(Qt::white));
    // White text somewhere on the band's centre line.
    const int size = TK3RecordPictures::BorrowedFontSize(cover.width(), cover.height());
    const double th = QFontMetricsF(TK3RecordPictures::CoverFont(size)).height();
    const int textRow = cover.top() + int(cover.height() - th * 0.75);
    int whites = 0;
    for (int x = cover.left(); x < cover.right(); ++x)
        whites += QColor(lent.pixel(x, textRow)).lightness() > 200 ? 1 : 0;
    QVERIFY2(whites > 5, "the band carries white text");
}

void tst_itempictures::borrowedFontSizeStops()
{
    const int size = TK3RecordPictures::BorrowedFontSize(404, 556);
    QVERIFY(size > 1 && size < 556);
    QVERIFY(QFontMetricsF(TK3RecordPictures::CoverFont(size)).horizontalAdvance(QStringLiteral("BORROWED")) >= 0.9 * 404);
    QVERIFY(QFontMetricsF(TK3RecordPictures::CoverFont(size - 1)).horizontalAdvance(QStringLiteral("BORROWED")) < 0.9 * 404);
    // A width no text can reach stops at the limit instead of searching forever.
    QCOMPARE(TK3RecordPictures::BorrowedFontSize(1e12, 50), 50);
    QCOMPARE(TK3RecordPictures::BorrowedFontSize(1e12, 0), 1);
}

void tst_itempictures::selectedIsBareBox()
{
    TK3Record item(TK3Record::KindBook);
    item.Title = QStringLiteral("Something");
    const QImage bare = TK3RecordPictures::GetItemImageForDisplay(item, true, -1, -1, 1, true);
    QImage box = ItemBoxArt::SmallBox(ItemBoxArt::BoxStyle::Book).convertToFormat(bare.format());
    QCOMPARE(bare, box);
    const QImage titled = TK3RecordPictures::GetItemImageForDisplay(item, false, -1, -1, 1, false);
    QVERIFY(titled != bare);
}

void tst_itempictures::retinaPair()
{
    TK3Record item(TK3Record::KindMusic);
    const PictureQOZ pair = TK3RecordPictures::GetItemImageForDisplayRetina(item, false, 32, 32, 1, false);
    QVERIFY(pair.Pic.width() <= 32 && pair.Pic.height() <= 32);
    QVERIFY(pair.Pic2x.width() <= 64 && pair.Pic2x.height() <= 64);
    QVERIFY(pair.Pic2x.width() > 32 || pair.Pic2x.height() > 32);
}

void tst_itempictures::drawnAtShownSizeLooksAsScaledDown_data()
{
    // kind 8 is a borrower's tile; width and height as the displays ask (the gallery's row height
    // is three quarters of its column).
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("borrowed");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("gallery 100, movie with picture") << qint64(0) << qint64(2) << false << true << false << qint64(100) << 75.0;
    QTest::newRow("gallery 175, book titled, lent") << qint64(1) << qint64(2) << false << false << true << qint64(175) << 131.25;
    QTest::newRow("gallery 240, music selected") << qint64(3) << qint64(2) << true << false << false << qint64(240) << 180.0;
    QTest::newRow("gallery 350, electronics with picture, lent") << qint64(4) << qint64(2) << false << true << true << qint64(350) << 262.5;
    QTest::newRow("gallery 175, borrower") << qint64(8) << qint64(2) << false << false << false << qint64(175) << 131.25;
    QTest::newRow("cover flow 128, movie with picture, lent") << qint64(0) << qint64(0) << false << true << true << qint64(128) << 128.0;
    QTest::newRow("cover flow 175, music titled") << qint64(3) << qint64(0) << false << false << false << qint64(175) << 175.0;
    QTest::newRow("cover flow 240, book with picture") << qint64(1) << qint64(0) << false << true << false << qint64(240) << 240.0;
    QTest::newRow("cover flow 350, miscellaneous selected") << qint64(7) << qint64(0) << true << false << false << qint64(350) << 350.0;
    QTest::newRow("cover flow 240, borrower with picture") << qint64(8) << qint64(0) << false << true << false << qint64(240) << 240.0;
}

void tst_itempictures::drawnAtShownSizeLooksAsScaledDown()
{
    QFETCH(qint64, kind);
    QFETCH(qint64, mode);
    QFETCH(bool, selected);
    QFETCH(bool, picture);
    QFETCH(bool, borrowed);
    QFETCH(qint64, width);
    QFETCH(double, height);
    TK3Record item(kind == 8 ? TK3Record::KindMovie : kind);
    item.Title = QStringLiteral("The Long Title of Something Else");
    TK3BorrowerAccount borrower;
    borrower.FirstName = QStringLiteral("Alma");
    borrower.LastName = QStringLiteral("Vester");
    if (picture) {
        item.ProductImage = EncodedPicture(coverPicture());
        borrower.SetUserIcon(coverPicture());
    }
    const QImage natural = kind == 8 ? borrower.GetItemImageForDisplay(selected, -1, -1, mode)
                                     : TK3RecordPictures::GetItemImageForDisplay(item, selected, -1, -1, mode, borrowed);
    PictureQOZ expected;
    PictureQOZ drawn;
    if (mode == TK3RecordPictures::ModeGallery && !selected) {
        // The loader's gallery cell: shelf and front.
        expected = scaledDownCell(natural, width, height);
        drawn = ThreadGetItemIcons::MakeGalleryPicture(
            natural.size(),
            [&](QPainter& g, const QSize& size) {
                if (kind == 8)
                    borrower.PaintItemImage(g, size, mode, false);
                else
                    TK3RecordPictures::PaintItemImage(item, item.ProductImage.image(), g, size, mode, false, borrowed);
            },
            width, height);
    } else {
        expected = scaledDownPair(natural, width, qint64(std::ceil(height)));
        if (kind == 8) {
            const auto pair = borrower.GetItemImageForDisplayRetina(selected, width, qint64(std::ceil(height)), mode);
            QVERIFY(pair);
            drawn = *pair;
        } else {
            drawn = TK3RecordPictures::GetItemImageForDisplayRetina(item, selected, width, qint64(std::ceil(height)), mode,
                                                                    borrowed);
        }
    }
    QCOMPARE(drawn.Pic.size(), expected.Pic.size());
    QCOMPARE(drawn.Pic2x.size(), expected.Pic2x.size());
    const double single = TestSupport::MeanPictureDifference(drawn.Pic, expected.Pic);
    const double twin = TestSupport::MeanPictureDifference(drawn.Pic2x, expected.Pic2x);
    // Boxes, shelves and product pictures differ by the filtering alone; text is drawn with its
    // own glyphs at the shown size where it used to be a scaled-down drawing of larger glyphs, so
    // its edges differ more (the same words in the same places still).
    const bool text = !selected && (!picture || borrowed);
    const double tolerance = text ? 8.0 : 2.0;
    QVERIFY2(single >= 0 && single < tolerance, qPrintable(QStringLiteral("%1 at 1x").arg(single)));
    QVERIFY2(twin >= 0 && twin < tolerance, qPrintable(QStringLiteral("%1 at 2x").arg(twin)));
}

void tst_itempictures::boxArtCacheStaysSmall()
{
    // A display's sizes are kept; sizes of many other widths push the oldest out within the bound;
    // the artwork's own size is never kept.
    for (int width = 100; width <= 700; width += 20) {
        const QImage box = ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::DVD, QSize(width, width * 3 / 4));
        QCOMPARE(box.size(), QSize(width, width * 3 / 4));
        QVERIFY(ItemBoxArt::CacheBytes() <= ItemBoxArt::CacheLimitBytes());
    }
    const QImage shelf = ItemBoxArt::Shelf(QSize(175, 131));
    QCOMPARE(ItemBoxArt::Shelf(QSize(175, 131)).cacheKey(), shelf.cacheKey());
    const qint64 before = ItemBoxArt::CacheBytes();
    const QImage whole = ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::Book);
    QCOMPARE(whole.size(), ItemBoxArt::LargeSize());
    QCOMPARE(ItemBoxArt::CacheBytes(), before);
    QVERIFY(ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::Book).cacheKey() != whole.cacheKey());
}

void tst_itempictures::boxArtFromSeveralThreads()
{
    // The loaders ask for the same and for different sizes at once: each gets its picture whole.
    const QImage reference = ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::Disc, QSize(350, 262));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const QSize size(100 + 10 * ((i + t) % 12), 75 + 10 * ((i + t) % 12));
                if (ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::Book, size).size() != size
                    || ItemBoxArt::Shelf(size).size() != size)
                    ++wrong;
                if (ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::Disc, QSize(350, 262)) != reference)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);
    QVERIFY(ItemBoxArt::CacheBytes() <= ItemBoxArt::CacheLimitBytes());
}

QTEST_MAIN(tst_itempictures)
#include "tst_itempictures.moc"
