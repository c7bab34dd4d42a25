// Borrower pictures: the generic picture by size, the own picture fitted, and the tiles of the
// list, gallery and cover flow.
#include "ExtensionGraphics.h"
#include "PictureQOZ.h"
#include "ProjectImages.h"
#include "TK3BorrowerAccount.h"

#include <QPainter>
#include <QtTest>

class TestBorrowerPictures : public QObject
{
    Q_OBJECT

private:
    static TK3BorrowerAccount withPicture(int width, int height)
    {
        TK3BorrowerAccount borrower;
        {
            QImage picture(width, height, QImage::Format_ARGB32);
            picture.fill(QColor(255, 0, 0));
            borrower.SetUserIcon(picture);
        }
        return borrower;
    }
    static bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

private slots:
    void genericPictureBySize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("artwork");
        QTest::newRow("16") << 16 << 16 << 16;
        QTest::newRow("17 by 16") << 17 << 16 << 32;
        QTest::newRow("16 by 17") << 16 << 17 << 32;
        QTest::newRow("32") << 32 << 32 << 32;
        QTest::newRow("33 by 1") << 33 << 1 << 128;
        QTest::newRow("33 by 10") << 33 << 10 << 128;
        QTest::newRow("200, not enlarged") << 200 << 200 << 128;
    }
    void genericPictureBySize()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, artwork);
        const auto picture = TK3BorrowerAccount::GetGenericImage(width, height);
        QVERIFY(picture);
        const QSize expected = QSize(artwork, artwork).scaled(QSize(width, height).boundedTo(QSize(artwork, artwork)),
                                                               Qt::KeepAspectRatio);
        QCOMPARE(picture->Pic.size(), expected.expandedTo(QSize(1, 1)));
        QVERIFY(picture->Pic2x.width() <= 2 * artwork);
        // Asked for more than its size, the shared picture itself (never enlarged); at exactly its
        // size a copy.
        if (artwork == 128 && width > artwork)
            QCOMPARE(picture->Pic.cacheKey(), ProjectImages::picBorrowerIcon128px().cacheKey());
        if (artwork == 16)
            QVERIFY(picture->Pic.cacheKey() != ProjectImages::picBorrowerIcon16px().cacheKey());
    }

    void fitScaling()
    {
        QImage source(50, 100, QImage::Format_ARGB32);
        source.fill(Qt::red);
        QVERIFY(ExtensionGraphics::ScaleQOZ(QImage(), 10, 10).isNull());
        const QImage same = ExtensionGraphics::ScaleQOZ(source, 50, 100);
        QCOMPARE(same, source);
        QVERIFY(same.cacheKey() != source.cacheKey()); // a copy
        QCOMPARE(ExtensionGraphics::ScaleQOZ(source, 400, 400).cacheKey(), source.cacheKey()); // never enlarged
        QCOMPARE(ExtensionGraphics::ScaleQOZ(source, 32, 32).size(), QSize(16, 32));
        QCOMPARE(ExtensionGraphics::ScaleQOZ(source, 0, 0).size(), QSize(1, 1));
    }

    void genericPictureShowsAFigure()
    {
        // A figure on a round plate: the middle differs from the plate, the corners are clear.
        const QImage& icon = ProjectImages::picBorrowerIcon128px();
        QCOMPARE(icon.size(), QSize(128, 128));
        QVERIFY(icon.pixelColor(64, 44) != icon.pixelColor(20, 64));
        QCOMPARE(icon.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(ProjectImages::picBorrowerIcon128px2x().size(), QSize(256, 256));
    }

    void ownPicture()
    {
        const TK3BorrowerAccount borrower = withPicture(50, 100);
        const auto picture = borrower.GetBorrowerImage(32, 32, true);
        QCOMPARE(picture->Pic.size(), QSize(16, 32));
        QCOMPARE(picture->Pic2x.size(), QSize(32, 64));

        const TK3BorrowerAccount none;
        QVERIFY(none.GetBorrowerImage(32, 32, true));
        QCOMPARE(none.GetBorrowerImage(32, 32, true)->Pic.size(), QSize(32, 32));
        QVERIFY(!none.GetBorrowerImage(32, 32, false));
    }

    void tileSizes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QSize>("size");
        const QSize tile = ProjectImages::Box_User2x().size();
        const QSize list = ProjectImages::Box_User72px2x().size();
        QTest::newRow("cover flow") << 0 << false << QSize(855, 680);
        QTest::newRow("list") << 1 << false << list;
        QTest::newRow("gallery") << 2 << false << tile;
        QTest::newRow("gallery selected") << 2 << true << tile;
        QTest::newRow("cover flow selected") << 0 << true << QSize(855, 680);
    }
    void tileSizes()
    {
        QFETCH(int, mode);
        QFETCH(bool, selected);
        QFETCH(QSize, size);
        const TK3BorrowerAccount borrower;
        QCOMPARE(borrower.GetItemImageForDisplay(selected, -1, -1, mode).size(), size);
    }

    void pictureFittedIntoContent_data()
    {
        QTest::addColumn<QSize>("icon");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("small icon enlarged") << QSize(10, 10) << QRect(269, 140, 480, 480);
        QTest::newRow("wide icon reduced") << QSize(1300, 480) << QRect(184, 260, 650, 240);
    }
    void pictureFittedIntoContent()
    {
        QFETCH(QSize, icon);
        QFETCH(QRect, drawn);
        const TK3BorrowerAccount borrower = withPicture(icon.width(), icon.height());
        const QImage tile = borrower.GetItemImageForDisplay(false, -1, -1, 2);
        QVERIFY(isRed(tile.pixelColor(drawn.left() + 2, drawn.top() + 2)));
        QVERIFY(isRed(tile.pixelColor(drawn.right() - 2, drawn.bottom() - 2)));
        QVERIFY(!isRed(tile.pixelColor(drawn.left() - 3, drawn.top() + 2)));
        QVERIFY(!isRed(tile.pixelColor(drawn.left() + 2, drawn.bottom() + 3)));

        // In the cover flow the content area lies at 104, 90 of the cropped tile.
        const QImage cover = borrower.GetItemImageForDisplay(false, -1, -1, 0);
        QVERIFY(isRed(cover.pixelColor(drawn.left() - 80 + 2, drawn.top() - 50 + 2)));

        // The selected form is the frame alone.
        const QImage selected = borrower.GetItemImageForDisplay(true, -1, -1, 2);
        QVERIFY(!isRed(selected.pixelColor(drawn.center())));
    }

    void nameWrittenWithoutPicture()
    {
        TK3BorrowerAccount borrower;
        const QImage unnamed = borrower.GetItemImageForDisplay(false, -1, -1, 2);
        const QImage background = ProjectImages::Box_User2x();
        QVERIFY(unnamed != background); // "unnamed borrower" is written on it
        borrower.FirstName = QStringLiteral(" ");
        borrower.LastName = QStringLiteral(" ");
        QCOMPARE(borrower.GetItemImageForDisplay(false, -1, -1, 2).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 background.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void drawExtrasArea_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("area");
        QTest::newRow("list at half size") << 1 << 0.5 << QRect(6, 6, 49, 37);
        QTest::newRow("gallery at half size") << 2 << 0.5 << QRect(92, 70, 325, 240);
        QTest::newRow("cover flow") << 0 << 1.0 << QRect(184, 140, 650, 480);
    }
    void drawExtrasArea()
    {
        QFETCH(int, mode);
        QFETCH(double, scale);
        QFETCH(QRect, area);
        const TK3BorrowerAccount borrower = withPicture(4, 4);
        QImage canvas(1100, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        QCOMPARE(borrower.DrawExtras(painter, scale, mode, false), area);
        // The painter now draws only into the area, with its origin at the area's corner.
        painter.fillRect(-50, -50, 5000, 5000, Qt::blue);
        painter.end();
        QCOMPARE(canvas.pixelColor(area.topLeft()), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(area.bottomRight()), QColor(Qt::blue));
        QCOMPARE(canvas.pixelColor(area.right() + 1, area.top()).alpha(), 0);
        QCOMPARE(canvas.pixelColor(area.left() - 1, area.top()).alpha(), 0);
    }

    void retinaTile()
    {
        const TK3BorrowerAccount borrower;
        const auto tile = borrower.GetItemImageForDisplayRetina(false, 100, 80, 2);
        QVERIFY(tile);
        QVERIFY(tile->Pic2x.width() <= 200 && tile->Pic2x.height() <= 160);
        QVERIFY(tile->Pic2x.width() == 200 || tile->Pic2x.height() == 160);
        QVERIFY(tile->Pic.width() <= 100 && tile->Pic.height() <= 80);
        QVERIFY(tile->Pic.width() == 100 || tile->Pic.height() == 80);
    }
};

QTEST_MAIN(TestBorrowerPictures)
#include "tst_borrowerpictures.moc"
