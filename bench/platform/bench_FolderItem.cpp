#include "FolderItem.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Names made into items by the thousand, as an import makes them from the paths and file URLs it
// reads: most hold no "..", and those cost no look at the disk.
class BenchFolderItem : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("paths") << QStringLiteral("path");
        QTest::newRow("file URLs") << QStringLiteral("url");
        QTest::newRow("paths with .. after a real folder") << QStringLiteral("up");
    }

    void names()
    {
        QFETCH(QString, shape);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Music/Covers"))));
        QStringList names;
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("Artist %1/Album %2/%3 Track.m4a").arg(i % 300).arg(i % 40).arg(i);
            if (shape == QLatin1String("path"))
                names << dir.filePath(QStringLiteral("Music/") + name);
            else if (shape == QLatin1String("url"))
                names << QUrl::fromLocalFile(dir.filePath(QStringLiteral("Music/") + name)).toString();
            else
                names << dir.filePath(QStringLiteral("Music/Covers/../") + name);
        }
        const bool urls = shape == QLatin1String("url");
        qsizetype total = 0;
        QBENCHMARK {
            for (const QString& name : names)
                total += (urls ? FolderItem::fromURLPath(name) : FolderItem(name)).path().size();
        }
        QVERIFY(total > 0);
    }
};

QTEST_GUILESS_MAIN(BenchFolderItem)
#include "bench_FolderItem.moc"
