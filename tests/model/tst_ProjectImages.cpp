#include <QtTest>

#include "ExtensionGraphics.h"
#include "PictureQOZ.h"
#include "ProjectImagesCatalogue.h"
#include "TK3Record.h"

#include <QTemporaryDir>

#include <latch>
#include <thread>

namespace {

using ProjectImagesCatalogue::Accessor;
using ProjectImagesCatalogue::Entry;
using ProjectImagesCatalogue::catalogue;

bool anyPixelShows(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// The program's own pictures: every accessor of the catalogue, the rules that pick them, and how
// they behave when shared between callers and threads.
class tst_ProjectImages : public QObject
{
    Q_OBJECT

private slots:
    // First, while no accessor has been called yet in this process.
    void firstCallsFromTwoThreadsGetOnePicture_data();
    void firstCallsFromTwoThreadsGetOnePicture();
    void everyPictureIsDrawnOnceAtItsSize_data();
    void everyPictureIsDrawnOnceAtItsSize();
    void noTwoAccessorsShareAPicture();
    void aCallersChangeLeavesTheSharedPictureAlone();
    void appIconIsNullWhileItsFileIsMissing();
    void recordTypePicksItsBox_data();
    void recordTypePicksItsBox();
    void toolbarPairsAreTheAccessorsPictures_data();
    void toolbarPairsAreTheAccessorsPictures();
};

void tst_ProjectImages::everyPictureIsDrawnOnceAtItsSize_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < catalogue().size(); ++i)
        QTest::newRow(catalogue().at(i).name) << i;
}

void tst_ProjectImages::everyPictureIsDrawnOnceAtItsSize()
{
    QFETCH(int, index);
    const Entry& entry = catalogue().at(index);
    const QImage& picture = entry.get();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), entry.size);
    QVERIFY2(anyPixelShows(picture), "a picture with nothing on it");
    // The same object every time, and nothing changed by asking twice.
    QCOMPARE(&entry.get(), &picture);
    QCOMPARE(entry.get().cacheKey(), picture.cacheKey());
    if (entry.normal)
        QCOMPARE(picture.size(), entry.normal().size() * 2);
}

void tst_ProjectImages::noTwoAccessorsShareAPicture()
{
    QHash<qint64, QByteArray> owners;
    for (const Entry& entry : catalogue()) {
        const qint64 key = entry.get().cacheKey();
        QVERIFY2(!owners.contains(key), qPrintable(QStringLiteral("%1 and %2").arg(QLatin1String(entry.name),
                                                                                    QLatin1String(owners.value(key)))));
        owners.insert(key, entry.name);
    }
}

void tst_ProjectImages::firstCallsFromTwoThreadsGetOnePicture_data()
{
    // This test runs first in its process, so these are first calls: a shelf picture (which the
    // picture loader thread asks for) and pictures drawn from the shared figure tables.
    QTest::addColumn<int>("index");
    for (const char* name : {"shelf_empty_overlay2x", "picToolbarLogsSelected2x", "picGlyphEye2x", "picIconGroups2x"}) {
        for (int i = 0; i < catalogue().size(); ++i)
            if (qstrcmp(catalogue().at(i).name, name) == 0)
                QTest::newRow(name) << i;
    }
}

void tst_ProjectImages::firstCallsFromTwoThreadsGetOnePicture()
{
    QFETCH(int, index);
    const Accessor get = catalogue().at(index).get;
    std::latch start(2);
    const QImage* seen[2] = {nullptr, nullptr};
    qint64 keys[2] = {0, 0};
    auto call = [&](int i) {
        start.arrive_and_wait();
        const QImage& picture = get();
        seen[i] = &picture;
        keys[i] = picture.isNull() ? 0 : picture.cacheKey();
    };
    std::thread first(call, 0);
    std::thread second(call, 1);
    first.join();
    second.join();
    QVERIFY(seen[0] && seen[0] == seen[1]);
    QVERIFY(keys[0] != 0);
    QCOMPARE(keys[0], keys[1]);
    QCOMPARE(&get(), seen[0]);
}

void tst_ProjectImages::aCallersChangeLeavesTheSharedPictureAlone()
{
    // What a drag picture or a picture pair does to the picture it was given stays with its copy.
    const QImage& shared = ProjectImages::picBorrowerIcon128px();
    const int dpmX = shared.dotsPerMeterX();
    const qint64 key = shared.cacheKey();
    QImage drag = shared;
    drag.setDotsPerMeterX(5669); // 144 dots per inch
    drag.setDotsPerMeterY(5669);
    drag.setDevicePixelRatio(2.0);
    QCOMPARE(shared.dotsPerMeterX(), dpmX);
    QCOMPARE(shared.devicePixelRatio(), 1.0);
    QCOMPARE(shared.cacheKey(), key);
    QCOMPARE(&ProjectImages::picBorrowerIcon128px(), &shared);

    // A pair keeps the pictures it is given as they are: no copy, no new resolution.
    const PictureQOZ pair(ProjectImages::picGreyStarFull(), ProjectImages::picGreyStarFull2x());
    QCOMPARE(pair.Pic.cacheKey(), ProjectImages::picGreyStarFull().cacheKey());
    QCOMPARE(pair.Pic2x.cacheKey(), ProjectImages::picGreyStarFull2x().cacheKey());
    PictureQOZ drawnOn = pair;
    drawnOn.FillRectangleQOZ(0, 0, 5, 5);
    QVERIFY(drawnOn.Pic.cacheKey() != ProjectImages::picGreyStarFull().cacheKey());
    QCOMPARE(ProjectImages::picGreyStarFull().pixelColor(1, 1).alpha(), 0);
}

void tst_ProjectImages::appIconIsNullWhileItsFileIsMissing()
{
    QTemporaryDir dir;
    ProjectImages::SetImageFolderQOZ(dir.path());
    QVERIFY(ProjectImages::picAppIcon().isNull());
    QVERIFY(ProjectImages::picAppIcon2x().isNull());

    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(200, 40, 40));
    QVERIFY(icon.save(dir.filePath(QStringLiteral("picAppIcon.png"))));
    QCOMPARE(ProjectImages::picAppIcon().size(), QSize(64, 64));
    // The twin is a file of its own and is still missing.
    QVERIFY(ProjectImages::picAppIcon2x().isNull());
    QVERIFY(icon.scaled(128, 128).save(dir.filePath(QStringLiteral("picAppIcon@2x.png"))));
    QCOMPARE(ProjectImages::picAppIcon2x().size(), QSize(128, 128));

    // Once loaded it is kept, even when the file goes away again.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("picAppIcon.png"))));
    QCOMPARE(ProjectImages::picAppIcon().pixelColor(10, 10), QColor(200, 40, 40));
    ProjectImages::SetImageFolderQOZ(QString());
}

void tst_ProjectImages::recordTypePicksItsBox_data()
{
    QTest::addColumn<qint64>("recordType");
    QTest::addColumn<QString>("box");
    QTest::newRow("movie") << qint64(0) << "Box_DVD_Selected2x";
    QTest::newRow("book") << qint64(1) << "Box_Book_Selected2x";
    QTest::newRow("2, no kind") << qint64(2) << QString();
    QTest::newRow("music") << qint64(3) << "Box_Disc_Selected2x";
    QTest::newRow("electronics") << qint64(4) << "Box_General_Selected2x";
    QTest::newRow("software") << qint64(5) << "Box_DVD_Selected2x";
    QTest::newRow("video game") << qint64(6) << "Box_DVD_Selected2x";
    QTest::newRow("miscellaneous") << qint64(7) << "Box_General_Selected2x";
    QTest::newRow("-1") << qint64(-1) << QString();
}

void tst_ProjectImages::recordTypePicksItsBox()
{
    QFETCH(qint64, recordType);
    QFETCH(QString, box);
    TK3Record item(recordType);
    item.RecordType = recordType;
    // The gallery's selected form is the selected box alone, at the plain box's size.
    const QImage shown = item.GetItemImageForDisplay(true, -1, -1, 2, false);
    if (box.isEmpty()) {
        QVERIFY(shown.isNull());
        return;
    }
    const auto entry = std::find_if(catalogue().begin(), catalogue().end(),
                                    [&](const Entry& e) { return box == QLatin1String(e.name); });
    QVERIFY(entry != catalogue().end());
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied), entry->get());
}

void tst_ProjectImages::toolbarPairsAreTheAccessorsPictures_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("twin");
    using ProjectImages::ToolbarBase;
    QTest::newRow("CSV selected, capital X") << int(ToolbarBase::CSV) << true << "picToolbarCSVSelected"
                                             << "picToolbarCSVSelected2X";
    QTest::newRow("CSV normal") << int(ToolbarBase::CSV) << false << "picToolbarCSVNormal" << "picToolbarCSVNormal2x";
    QTest::newRow("Debug selected") << int(ToolbarBase::Debug) << true << "picToolbarDebugSelected"
                                    << "picToolbarDebugSelected2x";
    QTest::newRow("Text normal") << int(ToolbarBase::Text) << false << "picToolbarTextNormal" << "picToolbarTextNormal2x";
    QTest::newRow("Next, one state") << int(ToolbarBase::Next) << true << "picToolbarNext" << "picToolbarNext2x";
}

void tst_ProjectImages::toolbarPairsAreTheAccessorsPictures()
{
    QFETCH(int, base);
    QFETCH(bool, selected);
    QFETCH(QString, normal);
    QFETCH(QString, twin);
    const PictureQOZ pair = ProjectImages::ToolbarPairQOZ(ProjectImages::ToolbarBase(base), selected);
    const auto find = [](const QString& name) {
        for (const Entry& e : catalogue())
            if (name == QLatin1String(e.name))
                return e.get().cacheKey();
        return qint64(-1);
    };
    QCOMPARE(pair.Pic.cacheKey(), find(normal));
    QCOMPARE(pair.Pic2x.cacheKey(), find(twin));
    // A selected picture differs from its normal one.
    if (base != int(ProjectImages::ToolbarBase::Next))
        QVERIFY(ProjectImages::ToolbarPairQOZ(ProjectImages::ToolbarBase(base), !selected).Pic != pair.Pic);
}

QTEST_MAIN(tst_ProjectImages)
#include "tst_ProjectImages.moc"
