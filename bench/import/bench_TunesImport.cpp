// Importing an iTunes library file of 100,000 tracks, written as iTunes writes one (tracks in a
// dictionary keyed by track ID, some thirty keys each, playlists after them), into a library of
// 100,000 items through the real iTunes page, which is handed the progress as it moves; the
// take-over into the library is included. Prints the resident memory when the import starts and
// the highest it reaches during the import, beside the times.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "ImportHost.h"
#include "ccImportiTunes.h"
#include "wndImport.h"

#include "CoreBasicUI.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"
#include "ThreadQOZ.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include <sys/resource.h>

namespace {

class BenchLibrary : public QWidget, public ImportHost
{
public:
    LibraryDocument document;
    QWidget* ImportHostWindow() override { return this; }
    LibraryDocument& ImportHostDocument() override { return document; }
    void ImportHostMassiveUpdate(bool, bool, bool) override {}
    void ImportHostSetContentsChanged(bool) override {}
};

// User and system time of the whole process, in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A library file of count tracks, about a dozen per album, with accented and non-Latin names.
QByteArray libraryFile(int count)
{
    static const QStringList artists{QStringLiteral("Björk"), QStringLiteral("Sigur Rós"), QStringLiteral("坂本 龍一"),
                                     QStringLiteral("Mötley Crüe"), QStringLiteral("Зоопарк"), QStringLiteral("The Example Band"),
                                     QStringLiteral("Ensemble Intercontemporain"), QStringLiteral("Café Tacvba")};
    static const QStringList words{QStringLiteral("Night"), QStringLiteral("Été"), QStringLiteral("River"), QStringLiteral("Glass"),
                                   QStringLiteral("Ünder"), QStringLiteral("夜"), QStringLiteral("Sun"), QStringLiteral("Lights"),
                                   QStringLiteral("Paper"), QStringLiteral("Ocean"), QStringLiteral("Winter"), QStringLiteral("Песня")};
    static const QStringList genres{QStringLiteral("Rock"), QStringLiteral("Jazz"), QStringLiteral("Classical"),
                                    QStringLiteral("Electronic"), QStringLiteral("Alternative"), QStringLiteral("World")};
    QRandomGenerator random(7);
    QString xml;
    xml.reserve(count * 1400);
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>Major Version</key><integer>1</integer>\n\t<key>Minor Version</key><integer>1</integer>\n"
                          "\t<key>Application Version</key><string>12.9.5.5</string>\n"
                          "\t<key>Music Folder</key><string>file://localhost/C:/Users/someone/Music/iTunes/iTunes%20Media/</string>\n"
                          "\t<key>Tracks</key>\n\t<dict>\n");
    QString album;
    QString artist;
    QString genre;
    int trackNumber = 0;
    int albumSize = 0;
    for (int i = 0; i < count; ++i) {
        if (trackNumber >= albumSize) {
            artist = artists.at(random.bounded(artists.size()));
            album = words.at(random.bounded(words.size())) + QLatin1Char(' ') + words.at(random.bounded(words.size()))
                + QStringLiteral(" %1").arg(i);
            genre = genres.at(random.bounded(genres.size()));
            albumSize = 8 + random.bounded(9);
            trackNumber = 0;
        }
        ++trackNumber;
        const QString name = words.at(random.bounded(words.size())) + QStringLiteral(" of the ")
            + words.at(random.bounded(words.size())) + QStringLiteral(" (Remastered %1)").arg(1990 + random.bounded(30));
        const int id = 1000 + i * 2;
        xml += QStringLiteral("\t\t<key>%1</key>\n\t\t<dict>\n").arg(id);
        const auto key = [&xml](const char* k, const QString& type, const QString& value) {
            xml += QStringLiteral("\t\t\t<key>") + QLatin1String(k) + QStringLiteral("</key><") + type + QLatin1Char('>') + value
                + QStringLiteral("</") + type + QStringLiteral(">\n");
        };
        const QString integer = QStringLiteral("integer");
        const QString string = QStringLiteral("string");
        const QString date = QStringLiteral("date");
        key("Track ID", integer, QString::number(id));
        key("Size", integer, QString::number(3000000 + random.bounded(9000000)));
        key("Total Time", integer, QString::number(120000 + random.bounded(300000)));
        key("Disc Number", integer, QStringLiteral("1"));
        key("Disc Count", integer, QStringLiteral("1"));
        key("Track Number", integer, QString::number(trackNumber));
        key("Track Count", integer, QString::number(albumSize));
        key("Year", integer, QString::number(1970 + random.bounded(50)));
        key("Date Modified", date, QStringLiteral("2015-03-14T09:26:53Z"));
        key("Date Added", date, QStringLiteral("2014-11-02T18:04:11Z"));
        key("Bit Rate", integer, QStringLiteral("256"));
        key("Sample Rate", integer, QStringLiteral("44100"));
        key("Play Count", integer, QString::number(random.bounded(200)));
        key("Play Date", integer, QStringLiteral("3530000000"));
        key("Play Date UTC", date, QStringLiteral("2016-11-10T12:00:00Z"));
        key("Artwork Count", integer, QStringLiteral("1"));
        key("Persistent ID", string, QStringLiteral("%1").arg(random.generate64(), 16, 16, QLatin1Char('0')).toUpper());
        key("Track Type", string, QStringLiteral("File"));
        key("Name", string, escaped(name));
        key("Artist", string, escaped(artist));
        key("Album Artist", string, escaped(artist));
        key("Album", string, escaped(album));
        key("Genre", string, escaped(genre));
        key("Kind", string, QStringLiteral("AAC audio file"));
        if (random.bounded(10) == 0)
            key("Comment", string, QStringLiteral("Bought at the concert &amp; signed"));
        key("Location", string,
            QStringLiteral("file://localhost/C:/Users/someone/Music/iTunes/iTunes%20Media/Music/")
                + QString::fromLatin1(QUrl::toPercentEncoding(artist)) + QLatin1Char('/')
                + QString::fromLatin1(QUrl::toPercentEncoding(album)) + QStringLiteral("/%1%20").arg(trackNumber, 2, 10, QLatin1Char('0'))
                + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".m4a"));
        key("File Folder Count", integer, QStringLiteral("5"));
        key("Library Folder Count", integer, QStringLiteral("1"));
        xml += QStringLiteral("\t\t</dict>\n");
    }
    xml += QStringLiteral("\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict><key>Name</key><string>Library</string>"
                          "<key>Master</key><true/><key>Playlist Items</key><array>\n");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("\t\t\t<dict><key>Track ID</key><integer>%1</integer></dict>\n").arg(1000 + i * 2);
    xml += QStringLiteral("\t\t</array></dict>\n\t</array>\n</dict>\n</plist>\n");
    return xml.toUtf8();
}

} // namespace

class bench_TunesImport : public QObject
{
    Q_OBJECT

private slots:
    void importIntoLargeLibrary();
};

void bench_TunesImport::importIntoLargeLibrary()
{
    // STACKHAVEN_BENCH_TRACKS makes a smaller run for profiling: that many tracks into that many items.
    const int count = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_TRACKS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_TRACKS") : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("iTunes Music Library.xml"));
    {
        const QByteArray bytes = libraryFile(count);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        qInfo("library file: %.1f MB, %d tracks", bytes.size() / 1e6, count);
    }
    BenchLibrary library;
    QVERIFY(library.document.LoadFile(FolderItem()));
    library.document.SetItems(RealisticLibrary::make(count, 23));
    const auto previous = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage& m) {
        qInfo("message: %s", qPrintable(m.headline));
    });

    QPointer<wndImport> window = wndImport::OpenImportWindow(library, QStringLiteral("Import"));
    window->ChangeTitle(2);
    auto* pane = static_cast<ccImportiTunes*>(window->myImportiTunes);
    pane->TunesDB = FolderItem(path);
    QElapsedTimer timer;
    const qint64 residentAtStart = BenchProcess::residentMB();
    const bool peakReset = BenchProcess::resetPeakResident();
    const double cpuBefore = processCpuMs();
    timer.start();
    pane->btnImportTunes_Action();
    // When the worker's run ends, read on its own thread: the rest is the take-over.
    std::atomic<qint64> readEnd{-1};
    // When the worker first pauses to show the track progress, read on its own thread: the time
    // before the first track is read.
    std::atomic<qint64> parsed{-1};
    ThreadQOZ* thread = pane->ImportThread();
    QVERIFY(thread);
    connect(thread, &QThread::finished, pane, [&] { readEnd = timer.elapsed(); }, Qt::DirectConnection);
    connect(thread, &ThreadQOZ::Paused, pane, [&, thread] {
        if (parsed.load() < 0 && thread->LastMajorStatus == QLatin1String("Processing Tracks..."))
            parsed = timer.elapsed();
    }, Qt::DirectConnection);
    // A blocking event loop, as the program's own: the page is woken by its worker's pauses and its
    // poll timer, not by a loop that spins. The slow timer only makes sure the end is seen.
    QTimer guard;
    guard.start(100);
    while (window && window->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 elapsed = timer.elapsed();
    const double cpu = processCpuMs() - cpuBefore;
    const qint64 peak = peakReset ? BenchProcess::peakResidentMB() : -1;
    qInfo("resident: %lld MB at the start of the import, %lld MB at its highest during it (%s), %lld MB at its end; "
          "growth to the highest: %lld MB; load %s",
          residentAtStart, peak, peakReset ? "kernel peak" : "peak unknown", BenchProcess::residentMB(),
          peak >= 0 ? peak - residentAtStart : -1, BenchProcess::loadAverage().constData());
    qInfo("reading (worker run): %lld ms wall, of which before the first track %lld ms; take-over: "
          "%lld ms wall; process CPU during the import: %.0f ms",
          readEnd.load(), parsed.load(), elapsed - readEnd.load(), cpu);
    const qsizetype albums = library.document.xInventoryItems().size() - count;
    qInfo("import of %d tracks (%lld albums) into %d items, take-over included: %lld ms", count, qint64(albums), count,
          elapsed);
    QVERIFY(albums > count / 17);
    CoreBasicUI::SetMsgBoxPresenter(previous);
}

QTEST_MAIN(bench_TunesImport)
#include "bench_TunesImport.moc"
