// Saving and loading a generated library of 100,000 items of mixed kinds: the item steps of a
// document save and load, through a real document file. Run by hand, on one core:
//     taskset -c 0 ./bench/model_bench_TK3RecordStorage
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LibraryItemStorage.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <ctime>

namespace {

// STACKHAVEN_BENCH_ITEMS sets another count (for profiling).
const int kItems = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS")
                                                                      : 100000;

// CPU time of the process in ms: on a shared machine the wall clock says little.
qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Resident memory of the process in MB.
qint64 residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

QByteArray samplePicture()
{
    QImage image(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpg").write(image);
    return bytes;
}

QList<std::shared_ptr<TK3Record>> generate()
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    QRandomGenerator random(42);
    const EncodedPicture picture = EncodedPicture::fromEncoded(samplePicture());
    QList<std::shared_ptr<TK3Record>> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<TK3Record>(kinds[i % 7]);
        item->UniqueID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item->Title = QStringLiteral("Item number %1 of the generated library").arg(i);
        item->Summary = QStringLiteral("A summary of some length for item %1, written once. ").repeated(3).arg(i);
        item->Genre = QStringLiteral("Genre %1").arg(i % 40);
        item->Location = QStringLiteral("Shelf %1").arg(i % 200);
        item->Quantity = 1 + i % 3;
        item->ListPrice = 9.99 + i % 50;
        item->PurchasePrice = (i % 70) / 3.0;
        item->RatingPersonal = float(i % 11) / 2;
        item->PurchasedDate = QDateTime::currentDateTime().addDays(-(i % 4000));
        item->EAN = QString::number(4000000000000LL + i);
        item->WasInTrash = i % 97 == 0;
        item->Credits = {TK3RecordCredits(QStringLiteral("Person %1").arg(i % 900), QStringLiteral("Author")),
                         TK3RecordCredits(QStringLiteral("Person %1").arg(i % 700), QStringLiteral("Editor"))};
        if (i % 3 == 0) {
            TK3RecordReview review;
            review.Title = QStringLiteral("Review");
            review.Content = QStringLiteral("Worth having. ").repeated(10);
            review.ReviewDate = QDateTime::currentDateTime().addDays(-(i % 900));
            review.Rating = i % 5;
            item->ProductReviews = {review};
        }
        if (i % 10 == 0)
            item->ProductImage = picture;
        switch (item->RecordType) {
        case TK3Record::KindMusic:
            item->z_MusicArtist = QStringLiteral("Band %1").arg(i % 500);
            for (int t = 0; t < 12; ++t) {
                TK3RecordMusicTrack track;
                track.Name = QStringLiteral("Track %1").arg(t + 1);
                track.Number = t + 1;
                track.Duration = 2 + (random.bounded(300)) / 60.0;
                item->z_MusicTracks.append(track);
            }
            break;
        case TK3Record::KindBook:
            item->z_BookAuthor = QStringLiteral("Author %1").arg(i % 900);
            item->z_BookPages = 100 + i % 600;
            item->z_BookPublisher = QStringLiteral("Publisher %1").arg(i % 60);
            break;
        case TK3Record::KindMovie:
            item->z_MovieDirector = QStringLiteral("Director %1").arg(i % 300);
            item->z_MovieDuration = 80 + i % 90;
            item->z_MovieReleaseTheatre = QDateTime::currentDateTime().addDays(-(i % 9000));
            break;
        case TK3Record::KindMiscellaneous:
            item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Colour"), QStringLiteral("red"))};
            break;
        default:
            item->AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Box"), QString::number(i % 30))};
            break;
        }
        items.append(std::move(item));
    }
    return items;
}

} // namespace

class bench_TK3RecordStorage : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mPath;
    QList<std::shared_ptr<TK3Record>> mItems;

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        mPath = mDir.filePath(QStringLiteral("bench.tk3"));
        mItems = generate();
    }

    void save()
    {
        QBENCHMARK_ONCE {
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = cpuMs();
            TK3DatabaseQOZ db;
            QVERIFY(db.SetupDatabase());
            db.TransactionBegin();
            QVERIFY(LibraryItemStorage::SaveItems(db, mItems));
            QVERIFY(db.TransactionCommit());
            const qint64 rowsMs = timer.elapsed();
            QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(mPath), QString(), true));
            qInfo("save: %lld ms writing rows, %lld ms in all, %lld ms CPU (file %lld bytes)", rowsMs,
                  qint64(timer.elapsed()), cpuMs() - cpu, qint64(QFileInfo(mPath).size()));
        }
    }

    void load()
    {
        QBENCHMARK_ONCE {
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = cpuMs();
            TK3DatabaseQOZ db;
            QCOMPARE(db.LoadFile(FolderItem(mPath), QString()), qint64(0));
            QVERIFY(db.SetupDatabase());
            const qint64 openMs = timer.elapsed();
            const auto items = LibraryItemStorage::LoadItems(db);
            qInfo("load: %lld ms opening the copy, %lld ms reading items, %lld ms in all, %lld ms CPU", openMs,
                  qint64(timer.elapsed() - openMs), qint64(timer.elapsed()), cpuMs() - cpu);
            QCOMPARE(items.size(), kItems);
        }
    }

    // The whole document: written with its collections and configuration, then opened as a window
    // opens it (every table, the repairs), with the resident memory after opening.
    void document()
    {
        const QString path = mDir.filePath(QStringLiteral("document.tk3"));
        {
            LibraryDocument doc;
            QVERIFY(doc.LoadFile(FolderItem()));
            doc.SetItems(mItems);
            QElapsedTimer timer;
            timer.start();
            const qint64 cpu = cpuMs();
            QVERIFY(doc.WriteDocumentFile(FolderItem(path), {}, false));
            qInfo("document save: %lld ms, %lld ms CPU", qint64(timer.elapsed()), cpuMs() - cpu);
        }
        mItems.clear();
        qInfo("resident before opening: %lld MB", residentMB());
        LibraryDocument doc;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        QVERIFY(doc.LoadFile(FolderItem(path)));
        qInfo("document open: %lld ms, %lld ms CPU, resident after opening %lld MB", qint64(timer.elapsed()),
              cpuMs() - cpu, residentMB());
        QCOMPARE(doc.xInventoryItems().size(), kItems);
    }
};

QTEST_MAIN(bench_TK3RecordStorage)
#include "bench_TK3RecordStorage.moc"
