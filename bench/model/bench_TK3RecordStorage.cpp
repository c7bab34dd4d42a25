// Saving and loading a generated library of 100,000 items of mixed kinds: the item steps of a
// document save and load, through a real document file. Run by hand, on one core:
//     taskset -c 0 ./bench/model_bench_TK3RecordStorage
#include "BenchProcess.h"
#include "FolderItem.h"
#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "LibraryItemStorage.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <ctime>

namespace {

using BenchProcess::cpuMs;
using BenchProcess::residentMB;

const int kItems = BenchProcess::itemCount();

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

// Words of a real collector's catalogue: mostly English, with accented and non-Latin titles and
// names mixed in, so the text is neither short nor plain ASCII.
const QStringList& words()
{
    static const QStringList list = [] {
        QStringList w = QStringLiteral(
            "the of and a in to is was for on with as by at from his her their this that an which one "
            "story edition collection remastered complete original journey night city world love war house "
            "music live concert sessions volume deluxe anniversary director's cut special features "
            "interview commentary documentary restored soundtrack chapter season series book novel essays "
            "history science guide introduction handbook practical advanced classic modern early late "
            "river mountain winter summer garden island kingdom shadow light stone fire water glass "
            "Café Crème Ångström Überraschung Måneskin Señorita Français Œuvre naïve façade Zürich São Paulo "
            "Kraków Dvořák Gödel Brontë Saint-Saëns Sibelius Bjørk Þórr Ødegaard "
            "東京 物語 千と千尋の神隠し 音楽 Москва Война и мир Ελληνικά Αθήνα 서울 한국어 ภาษาไทย عربي עברית")
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return w;
    }();
    return list;
}

QString phrase(QRandomGenerator& random, int minChars, int maxChars)
{
    const QStringList& w = words();
    const int target = minChars + int(random.bounded(maxChars - minChars + 1));
    QString text;
    text.reserve(target + 16);
    while (text.size() < target) {
        if (!text.isEmpty())
            text += random.bounded(12) == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
        text += w.at(int(random.bounded(w.size())));
    }
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString name(QRandomGenerator& random)
{
    static const QStringList first = QStringLiteral("Anna José Zoë François Søren Małgorzata Jürgen Chloé Ólafur "
                                                    "Hiroshi Сергей Νίκος Li Priya Kwame Élodie Thomas Mary")
                                         .split(QLatin1Char(' '));
    static const QStringList last = QStringLiteral("Müller García Nørgaard Dubois Kowalski Østergaard Smith "
                                                   "Yamamoto 山田 Иванов Παπαδόπουλος Nguyễn O'Brien Brontë Dvořák")
                                        .split(QLatin1Char(' '));
    return first.at(int(random.bounded(first.size()))) + QLatin1Char(' ') + last.at(int(random.bounded(last.size())));
}

QList<std::shared_ptr<TK3Record>> generate()
{
    static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
    static const QString roles[] = {QStringLiteral("Author"), QStringLiteral("Editor"), QStringLiteral("Actor"),
                                    QStringLiteral("Illustrator"), QStringLiteral("Translator")};
    QRandomGenerator random(42);
    const EncodedPicture picture = EncodedPicture::fromEncoded(samplePicture());
    const QDateTime now = QDateTime::currentDateTime();
    QList<std::shared_ptr<TK3Record>> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<TK3Record>(kinds[i % 7]);
        item->UniqueID = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item->Title = phrase(random, 12, 60);
        // Summaries of several hundred characters, as the online lookups bring them.
        item->Summary = phrase(random, 250, 650);
        if (i % 4 == 0)
            item->AdditionalNotes = phrase(random, 30, 160);
        item->Genre = words().at(int(random.bounded(40)));
        item->Location = QStringLiteral("Shelf %1, room %2").arg(i % 200).arg(i % 7);
        item->Languages = i % 5 == 0 ? QStringLiteral("Français, English") : QStringLiteral("English");
        item->URL = QStringLiteral("https://www.example-store.com/dp/%1/ref=sr_1_%2?keywords=%3")
                        .arg(4000000000LL + i)
                        .arg(i % 20)
                        .arg(words().at(int(random.bounded(words().size()))));
        item->ArtworkURL = QStringLiteral("https://images.example-store.com/images/I/%1.jpg").arg(1000000 + i);
        item->Quantity = 1 + i % 3;
        item->ListPrice = 9.99 + i % 50;
        item->ListPriceCurrency = QStringLiteral("EUR");
        item->PurchasePrice = (i % 70) / 3.0;
        item->PurchasedFrom = i % 2 ? QStringLiteral("Librairie du Marché") : QStringLiteral("Online");
        item->RatingPersonal = float(i % 11) / 2;
        item->PurchasedDate = now.addDays(-(i % 4000));
        item->EAN = QString::number(4000000000000LL + i);
        item->WasInTrash = i % 97 == 0;
        const int credits = 2 + int(random.bounded(2));
        for (int c = 0; c < credits; ++c)
            item->Credits.append(TK3RecordCredits(name(random), roles[(i + c) % 5]));
        if (i % 3 == 0) {
            TK3RecordReview review;
            review.Title = phrase(random, 10, 40);
            review.Content = phrase(random, 150, 500);
            review.ReviewDate = now.addDays(-(i % 900));
            review.Rating = i % 5;
            item->ProductReviews = {review};
        }
        if (i % 10 == 0)
            item->ProductImage = picture;
        switch (item->RecordType) {
        case TK3Record::KindMusic:
            item->EditMusic().z_MusicArtist = name(random);
            item->EditMusic().z_MusicLabel = phrase(random, 5, 20);
            for (int t = 0; t < 12; ++t) {
                TK3RecordMusicTrack track;
                track.Name = phrase(random, 6, 30);
                track.Number = t + 1;
                track.Duration = 2 + (random.bounded(300)) / 60.0;
                item->z_MusicTracks.append(track);
            }
            break;
        case TK3Record::KindBook:
            item->EditBook().z_BookAuthor = name(random);
            item->EditBook().z_BookPages = 100 + i % 600;
            item->EditBook().z_BookPublisher = phrase(random, 6, 24);
            item->ISBN13 = QString::number(9780000000000LL + i);
            break;
        case TK3Record::KindMovie:
            item->EditMovie().z_MovieDirector = name(random);
            item->EditMovie().z_MovieStudio = phrase(random, 6, 24);
            item->EditMovie().z_MovieDuration = 80 + i % 90;
            item->EditMovie().z_MovieReleaseTheatre = now.addDays(-(i % 9000));
            break;
        case TK3Record::KindMiscellaneous:
            item->z_MiscellaneousItemsCustomFields = {
                TK3RecordAdditionalValue(QStringLiteral("Colour"), QStringLiteral("rouge foncé")),
                TK3RecordAdditionalValue(QStringLiteral("Material"), phrase(random, 5, 20))};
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
        if (!openOnlyPath().isEmpty())
            return;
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
        // STACKHAVEN_BENCH_KEEP names a folder where the document is left, to open it again by hand:
        //     STACKHAVEN_BENCH_OPEN=<folder>/document.tk3 ./bench/model_bench_TK3RecordStorage openOnly
        const QString keep = qEnvironmentVariable("STACKHAVEN_BENCH_KEEP");
        const QString path = (keep.isEmpty() ? mDir.path() : keep) + QStringLiteral("/document.tk3");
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
        // STACKHAVEN_BENCH_SAVE_ONLY leaves the opening out (for timing the save alone).
        if (qEnvironmentVariableIsSet("STACKHAVEN_BENCH_SAVE_ONLY"))
            return;
        // Opened in a fresh process, so the resident memory is that of the opened document alone,
        // as in a program that has just opened it.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STACKHAVEN_BENCH_OPEN"), path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("openOnly")});
        QVERIFY(child.waitForFinished(600000));
        QCOMPARE(child.exitCode(), 0);
    }

    void openOnly()
    {
        const QString path = openOnlyPath();
        if (path.isEmpty())
            QSKIP("run by document()");
        qInfo("resident before opening: %lld MB", residentMB());
        LibraryDocument doc;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        QVERIFY(doc.LoadFile(FolderItem(path)));
        qInfo("document open: %lld ms, %lld ms CPU, resident after opening %lld MB (%lld items)",
              qint64(timer.elapsed()), cpuMs() - cpu, residentMB(), qint64(doc.xInventoryItems().size()));
        qInfo("  memory after opening: %s", BenchProcess::memoryBreakdown().constData());
        // STACKHAVEN_BENCH_READ_ONLY stops here, so that a heap profile's peak is the opening's.
        if (qEnvironmentVariableIsSet("STACKHAVEN_BENCH_READ_ONLY"))
            return;
        // Every picture's bytes read once, as a save reads them.
        timer.restart();
        const qint64 readCpu = cpuMs();
        qint64 bytes = 0;
        for (const auto& item : doc.xInventoryItems())
            bytes += item->ProductImage.encoded().size();
        qInfo("every picture's bytes read once: %lld MB, %lld ms, %lld ms CPU", bytes / (1024 * 1024),
              qint64(timer.elapsed()), cpuMs() - readCpu);
        // Every picture shown once, as scrolling through the whole library in a cover view would:
        // each read from the document and decoded.
        timer.restart();
        const qint64 pictureCpu = cpuMs();
        qint64 shown = 0;
        for (const auto& item : doc.xInventoryItems()) {
            if (!item->ProductImage.isNull() && !item->ProductImage.image().isNull())
                ++shown;
        }
        qInfo("every picture read and decoded once: %lld pictures, %lld ms, %lld ms CPU, resident after %lld MB",
              shown, qint64(timer.elapsed()), cpuMs() - pictureCpu, residentMB());
        // The opened document saved: its pictures read back from where the opening left them.
        timer.restart();
        const qint64 saveCpu = cpuMs();
        QVERIFY(doc.WriteDocumentFile(FolderItem(mDir.filePath(QStringLiteral("saved again.tk3"))), {}, false));
        qInfo("opened document saved: %lld ms, %lld ms CPU", qint64(timer.elapsed()), cpuMs() - saveCpu);
    }

private:
    static QString openOnlyPath() { return qEnvironmentVariable("STACKHAVEN_BENCH_OPEN"); }
};

QTEST_MAIN(bench_TK3RecordStorage)
#include "bench_TK3RecordStorage.moc"
