#include <QtTest>

#include "GalleryViewCanvas.h"
#include "ProjectImages.h"
#include "ProjectImagesControls.h"
#include "SidebarListbox.h"

// The controls that pick the program's pictures: which picture a list's check box shows in each
// background style, and how the gallery's cells follow the shelf picture.
class tst_ProjectImagesInControls : public QObject
{
    Q_OBJECT

private slots:
    void checkboxFollowsTheBackgroundStyle_data()
    {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<qint64>("picture");
        QTest::addColumn<qint64>("twin");
        using namespace ProjectImages;
        const auto row = [](const char* tag, qint64 style, bool checked, const QImage& pic, const QImage& pic2x) {
            QTest::newRow(tag) << style << checked << pic.cacheKey() << pic2x.cacheKey();
        };
        row("style 3, ticked", 3, true, picFlatCheckboxOn(), picFlatCheckboxOn2x());
        row("style 3, empty", 3, false, picFlatCheckboxOff(), picFlatCheckboxOff2x());
        row("style 4, ticked", 4, true, imgDarkCheckboxCheckedNormal(), imgDarkCheckboxCheckedNormal2x());
        row("style 5, empty", 5, false, imgDarkCheckboxUnCheckedNormal(), imgDarkCheckboxUnCheckedNormal2x());
        row("style 6, ticked", 6, true, picFlatCheckboxOn(), picFlatCheckboxOn2x());
        row("style 0, empty", 0, false, picFlatCheckboxOff(), picFlatCheckboxOff2x());
    }
    void checkboxFollowsTheBackgroundStyle()
    {
        QFETCH(qint64, style);
        QFETCH(bool, checked);
        QFETCH(qint64, picture);
        QFETCH(qint64, twin);
        SidebarListbox list;
        list.SetBackgroundStyle(style);
        const PictureQOZ box = list.GetCheckboxImage(checked);
        QCOMPARE(box.Pic.cacheKey(), picture);
        QCOMPARE(box.Pic2x.cacheKey(), twin);
    }

    void galleryColumnsFollowTheShelf_data()
    {
        QTest::addColumn<qint64>("set"); // -1: nothing set
        QTest::addColumn<qint64>("column");
        const qint64 shelfWidth = ProjectImages::shelf2x().width();
        QTest::newRow("unset") << qint64(-1) << qint64(100);
        QTest::newRow("0") << qint64(0) << qint64(175);
        QTest::newRow("240") << qint64(240) << qint64(240);
        QTest::newRow("wider than the shelf") << shelfWidth + 1 << shelfWidth;
    }
    void galleryColumnsFollowTheShelf()
    {
        QFETCH(qint64, set);
        QFETCH(qint64, column);
        GalleryViewCanvas gallery;
        if (set >= 0)
            gallery.SetColumnWidth(set);
        QCOMPARE(gallery.ColumnWidth(), column);
        const QImage& shelf = ProjectImages::shelf2x();
        QCOMPARE(gallery.RowHeight(), double(column) * shelf.height() / shelf.width());
        if (set >= 0) {
            // The rendered shelf of a cell is the column wide and the row high (within a pixel: the
            // shelf keeps its proportions).
            QCOMPARE(gallery.ShelfFull().Pic.width(), int(column));
            QVERIFY(std::abs(gallery.ShelfFull().Pic.height() - gallery.RowHeight()) < 1);
        }
    }
};

QTEST_MAIN(tst_ProjectImagesInControls)
#include "tst_ProjectImagesInControls.moc"
