#include "ApplicationIconCanvas.h"
#include "ProjectImagesWidgets.h"

#include <QTemporaryDir>
#include <QtTest>

class TestApplicationIconCanvas : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ProjectImages::SetImageFolderQOZ(QString()); }

    void opensAtSixtyFour()
    {
        QWidget host;
        auto* canvas = new ApplicationIconCanvas(&host);
        canvas->setGeometry(16, 15, 100, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(canvas->size(), QSize(64, 64));
    }

    void programPictureFirst()
    {
        QTemporaryDir dir;
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(QColor(10, 120, 200));
        QVERIFY(picture.save(dir.filePath(QStringLiteral("picAppIcon.png"))));
        ProjectImages::SetImageFolderQOZ(dir.path());
        const PictureQOZ icon = ApplicationIconCanvas::IconPictureQOZ(QString());
        QCOMPARE(icon.Pic.size(), QSize(64, 64));
        QCOMPARE(icon.Pic2x.size(), QSize(128, 128));

        ApplicationIconCanvas canvas;
        canvas.resize(64, 64);
        QCOMPARE(canvas.grab().toImage().pixelColor(32, 32), QColor(10, 120, 200));
        canvas.grab().save(QDir::temp().filePath(QStringLiteral("appicon.png")));
    }

    void nothingWithoutExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("no executable") << QString();
        QTest::newRow("missing executable") << QStringLiteral("/nonexistent/stackhaven");
    }

    void nothingWithoutExecutable()
    {
        QFETCH(QString, executable);
        QTemporaryDir empty;
        ProjectImages::SetImageFolderQOZ(empty.path());
        QVERIFY(ApplicationIconCanvas::IconPictureQOZ(executable).isNull());
    }

    void paintHandlerDrawsOver()
    {
        QTemporaryDir empty;
        ProjectImages::SetImageFolderQOZ(empty.path());
        ApplicationIconCanvas canvas;
        canvas.resize(64, 64);
        int painted = 0;
        canvas.PaintHandler = [&](QPainter&) { ++painted; };
        canvas.grab();
        QCOMPARE(painted, 1);
    }
};

QTEST_MAIN(TestApplicationIconCanvas)
#include "tst_ApplicationIconCanvas.moc"
