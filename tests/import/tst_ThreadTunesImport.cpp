#include "ThreadTunesImport.h"

#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"

#include "Dictionary.h"
#include "FolderItem.h"
#include "GlobalMethods.h"
#include "RuntimeException.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>

#include "Bounded.h"

#include <sys/stat.h>

#include <algorithm>

#include <functional>

#include <pugixml.hpp>

namespace {

// One track entry of a property list: key/value pairs, numbers as <integer>.
QString trackEntry(const QList<std::pair<QString, QString>>& fields)
{
    QString xml = QStringLiteral("<dict>");
    for (const auto& [key, value] : fields) {
        const bool number = key.endsWith(QLatin1String("Number")) || key == QLatin1String("Track ID");
        xml += QStringLiteral("<key>%1</key><%2>%3</%2>")
                   .arg(key.toHtmlEscaped(), number ? QStringLiteral("integer") : QStringLiteral("string"),
                        value.toHtmlEscaped());
    }
    return xml + QStringLiteral("</dict>");
}

QString entry(const QString& album, const QString& artist, const QString& name = QStringLiteral("Song"))
{
    QList<std::pair<QString, QString>> fields{{QStringLiteral("Name"), name}};
    if (!album.isNull())
        fields.append({QStringLiteral("Album"), album});
    if (!artist.isNull())
        fields.append({QStringLiteral("Artist"), artist});
    return trackEntry(fields);
}

QString plist(const QString& topDictBody)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n<dict>%1</dict>\n</plist>\n")
        .arg(topDictBody);
}

// Tracks kept as iTunes keeps them: a dictionary keyed by track ID.
QString tracksAsDictionary(const QStringList& entries)
{
    QString body = QStringLiteral("<key>Major Version</key><integer>1</integer><key>Tracks</key><dict>");
    int id = 100;
    for (const QString& e : entries)
        body += QStringLiteral("<key>%1</key>").arg(id++) + e;
    return plist(body + QStringLiteral("</dict><key>Playlists</key><array/>"));
}

QString tracksAsArray(const QStringList& entries)
{
    return plist(QStringLiteral("<key>Tracks</key><array>") + entries.join(QString()) + QStringLiteral("</array>"));
}

// An album as "Title|Artist|Genre|track names".
QString describe(const TK3Record& item)
{
    QStringList names;
    for (const TK3RecordMusicTrack& track : item.z_MusicTracks)
        names << track.Name;
    return item.Title + QLatin1Char('|') + item.Music().z_MusicArtist + QLatin1Char('|') + item.Genre + QLatin1Char('|')
        + names.join(QLatin1Char(','));
}

struct Run {
    QStringList albums;
    QStringList statuses;              // every status handed over, "text value/maximum"
    QList<qint64> trackProgress;       // progress values shown while processing tracks
    QString lastStatus;
};

// Runs the thread to its end, answering every hand-over as the page does.
Run runThread(ThreadTunesImport& thread, const std::function<void(ThreadTunesImport&)>& onPause = {})
{
    Run run;
    thread.start();
    bool firstProcessing = true;
    while (thread.ServicePause([&](qint64) {
        run.statuses << QStringLiteral("%1 %2/%3").arg(thread.LastMajorStatus).arg(thread.ProgressValue).arg(thread.ProgressMaximum);
        run.lastStatus = thread.LastMajorStatus;
        if (thread.LastMajorStatus == QLatin1String("Processing Tracks...")) {
            if (!firstProcessing)
                run.trackProgress << thread.ProgressValue;
            firstProcessing = false;
        }
        if (onPause)
            onPause(thread);
    }) != ThreadQOZ::ServiceResult::Ended)
        QThread::usleep(20);
    for (const auto& item : thread.xNewRecords)
        run.albums << describe(*item);
    return run;
}

// A track entry read the plain way: the whole entry through the property-list reader into a
// Dictionary, then each field looked up; the direct reader must give the same.
std::optional<ThreadTunesImport::TrackEntry> readThroughDictionary(const pugi::xml_node& node)
{
    Dictionary entry;
    try {
        entry = Dictionary::fromVariant(GlobalMethods::PlistXMLNodeToVariant(node));
    } catch (const RuntimeException&) {
        return std::nullopt;
    }
    const auto text = [&entry](const char* key) {
        const QVariant value = entry.value(QString::fromLatin1(key));
        return Dictionary::isDictionary(value) || value.typeId() == QMetaType::QVariantList ? QString() : value.toString();
    };
    ThreadTunesImport::TrackEntry result;
    result.Album = text("Album");
    result.Artist = text("Artist");
    result.Genre = text("Genre");
    result.Name = text("Name");
    result.Comment = text("Comment");
    result.Location = text("Location");
    result.Kind = text("Kind");
    result.TrackNumber = text("Track Number").trimmed().toLongLong();
    result.DiscNumber = text("Disc Number").trimmed().toLongLong();
    return result;
}

// A track's location read the plain way: the URL with the local host's name removed, written out
// and read again as a file URL.
FolderItem fileThroughURLText(const QString& location)
{
    QUrl url(location, QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    return FolderItem::fromURLPath(url.toString(QUrl::FullyEncoded));
}

QString describeEntry(const std::optional<ThreadTunesImport::TrackEntry>& entry)
{
    if (!entry)
        return QStringLiteral("(refused)");
    return QStringList{entry->Album, entry->Artist, entry->Genre, entry->Name, entry->Comment, entry->Location, entry->Kind,
                       QString::number(entry->TrackNumber), QString::number(entry->DiscNumber)}
        .join(QLatin1Char('|'));
}

} // namespace

class tst_ThreadTunesImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void albumsFromTracks_data();
    void albumsFromTracks();
    void trackFields();
    void directEntryReadingMatchesDictionary_data();
    void directEntryReadingMatchesDictionary();
    void locationReadOnceMatchesURLText_data();
    void locationReadOnceMatchesURLText();
    void unreadableFiles_data();
    void unreadableFiles();
    void twoTopLevelDictionariesTakeTheLast();
    void progressFollowsTheFile();
    void stopDuringTracksAddsNothing();
    void duplicates_data();
    void duplicates();

private:
    QString write(const QString& text);
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_ThreadTunesImport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QString tst_ThreadTunesImport::write(const QString& text)
{
    const QString path = dir->filePath(QStringLiteral("iTunes Music Library.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text.toUtf8());
    return path;
}

void tst_ThreadTunesImport::albumsFromTracks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("albums");

    const QString first = entry(QStringLiteral("First Album"), QStringLiteral("Some Band"), QStringLiteral("One"));
    const QString second = entry(QStringLiteral("first album"), QStringLiteral("some band"), QStringLiteral("Two"));
    const QStringList sameAlbum{QStringLiteral("First Album|Some Band||One,Two")};
    QTest::newRow("array, letter case ignored") << tracksAsArray({first, second}) << sameAlbum;
    QTest::newRow("dictionary keyed by ID, in document order") << tracksAsDictionary({first, second}) << sameAlbum;
    QTest::newRow("empty Tracks dictionary") << tracksAsDictionary({}) << QStringList();
    QTest::newRow("empty Tracks array") << tracksAsArray({}) << QStringList();
    QTest::newRow("artist without album")
        << tracksAsArray({entry(QString(), QStringLiteral("Strings"))}) << QStringList{QStringLiteral("Strings's Album|Strings||Song")};
    QTest::newRow("neither album nor artist")
        << tracksAsArray({entry(QString(), QString(), QStringLiteral("A")), entry(QString(), QString(), QStringLiteral("B"))})
        << QStringList{QStringLiteral("Unknown Album by Unknown Artist|||A,B")};
    // The album and the artist are a pair: a colon in either does not join two albums.
    QTest::newRow("colon in album or artist")
        << tracksAsArray({entry(QStringLiteral("A:B"), QStringLiteral("C"), QStringLiteral("x")),
                          entry(QStringLiteral("A"), QStringLiteral("B:C"), QStringLiteral("y"))})
        << QStringList{QStringLiteral("A:B|C||x"), QStringLiteral("A|B:C||y")};
    QTest::newRow("first genre wins")
        << tracksAsArray({trackEntry({{QStringLiteral("Album"), QStringLiteral("G")}, {QStringLiteral("Name"), QStringLiteral("1")}}),
                          trackEntry({{QStringLiteral("Album"), QStringLiteral("G")}, {QStringLiteral("Genre"), QStringLiteral("Jazz")},
                                      {QStringLiteral("Name"), QStringLiteral("2")}}),
                          trackEntry({{QStringLiteral("Album"), QStringLiteral("G")}, {QStringLiteral("Genre"), QStringLiteral("Rock")},
                                      {QStringLiteral("Name"), QStringLiteral("3")}})})
        << QStringList{QStringLiteral("G||Jazz|1,2,3")};
    QTest::newRow("elements that are no entries are passed over")
        << tracksAsArray({QStringLiteral("<string>stray</string>"), entry(QStringLiteral("Z"), QStringLiteral("Y")),
                          QStringLiteral("<dict><key>Album</key></dict>")})
        << QStringList{QStringLiteral("Z|Y||Song")};
}

void tst_ThreadTunesImport::albumsFromTracks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, albums);
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(file));
    const Run run = runThread(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(run.albums, albums);
    QCOMPARE(run.lastStatus, QStringLiteral("Finished!"));
    for (const auto& item : thread.xNewRecords) {
        QCOMPARE(item->RecordType, qint64(TK3Record::KindMusic));
        QVERIFY(item->UniqueID.isEmpty());
    }
}

void tst_ThreadTunesImport::trackFields()
{
    const QString song = dir->filePath(QStringLiteral("My Song.mp3"));
    QFile(song).open(QIODevice::WriteOnly);
    const QString url = QStringLiteral("file://localhost") + QUrl::fromLocalFile(song).toString(QUrl::FullyEncoded).mid(7);
    QVERIFY(url.contains(QLatin1String("My%20Song")));
    const QString file = tracksAsDictionary(
        {trackEntry({{QStringLiteral("Album"), QStringLiteral("A")}, {QStringLiteral("Artist"), QStringLiteral("B")},
                     {QStringLiteral("Name"), QStringLiteral("Linked")}, {QStringLiteral("Comment"), QStringLiteral("live")},
                     {QStringLiteral("Track Number"), QStringLiteral("7")}, {QStringLiteral("Disc Number"), QStringLiteral("2")},
                     {QStringLiteral("Location"), url}, {QStringLiteral("Kind"), QStringLiteral("MPEG audio file")}}),
         trackEntry({{QStringLiteral("Album"), QStringLiteral("A")}, {QStringLiteral("Artist"), QStringLiteral("B")},
                     {QStringLiteral("Name"), QStringLiteral("Bare")}, {QStringLiteral("Location"), QString()},
                     {QStringLiteral("Kind"), QStringLiteral("AAC audio file")}})});
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(file));
    runThread(thread);
    QCOMPARE(thread.xNewRecords.size(), 1);
    const QList<TK3RecordMusicTrack>& tracks = thread.xNewRecords.first()->z_MusicTracks;
    QCOMPARE(tracks.size(), 2);
    const TK3RecordMusicTrack& linked = tracks.at(0);
    QCOMPARE(linked.Artist, QStringLiteral("B"));
    QCOMPARE(linked.Extras().Comments, QStringLiteral("live"));
    QCOMPARE(linked.Number, 7);
    QCOMPARE(linked.Disc, 2);
    QCOMPARE(linked.Duration, 0.0);
    QVERIFY(linked.Extras().Link);
    QCOMPARE(linked.Extras().Link->GetFile().path(), song);
    QCOMPARE(linked.Extras().LinkComments, QStringLiteral("MPEG audio file"));
    const TK3RecordMusicTrack& bare = tracks.at(1);
    QCOMPARE(bare.Number, 0);
    QCOMPARE(bare.Disc, 0);
    QVERIFY(!bare.Extras().Link);
    QCOMPARE(bare.Extras().LinkComments, QStringLiteral("AAC audio file"));
}

void tst_ThreadTunesImport::directEntryReadingMatchesDictionary_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");
    const QString usual = QStringLiteral(
        "<key>Track ID</key><integer>1000</integer><key>Name</key><string>Night &amp; Day</string>"
        "<key>Artist</key><string>Bj\u00f6rk</string><key>Album</key><string>Gl\u00e4s</string>"
        "<key>Genre</key><string>Rock</string><key>Kind</key><string>AAC audio file</string>"
        "<key>Date Added</key><date>2014-11-02T18:04:11Z</date><key>Track Number</key><integer>7</integer>"
        "<key>Disc Number</key><integer>2</integer><key>Comment</key><string>live</string>"
        "<key>Location</key><string>file://localhost/C:/Music/01%20Night.m4a</string><key>Compilation</key><true/>");
    QTest::newRow("usual") << usual << QStringLiteral("Gl\u00e4s|Bj\u00f6rk|Rock|Night & Day|live|file://localhost/C:/Music/01%20Night.m4a|AAC audio file|7|2");
    QTest::newRow("keys in other case, the later one wins")
        << QStringLiteral("<key>ALBUM</key><string>first</string><key>album</key><string>second</string>"
                          "<key>TRACK NUMBER</key><integer> 12 </integer><KEY>Artist</KEY><STRING>upper</STRING>")
        << QStringLiteral("second|upper||||||12|0");
    QTest::newRow("keys folded beyond ASCII")
        << QStringLiteral("<key>Di\u017fc Number</key><integer>3</integer><key>\u00c5lbum</key><string>no</string>"
                          "<\u212aey>Name</\u212aey><string>kelvin</string>")
        << QString();
    QTest::newRow("pairs by position")
        << QStringLiteral("<string>stray</string><key>Album</key><string>lost</string><key>Name</key><string>kept</string>")
        << QString();
    QTest::newRow("key without a value") << QStringLiteral("<key>Album</key><string>A</string><key>Name</key>") << QString();
    QTest::newRow("values of other kinds")
        << QStringLiteral("<key>Album</key><integer/><key>Name</key><date>2015-03-14T09:26:53Z</date><key>Genre</key><true/>"
                          "<key>Comment</key><data>SGVsbG8=</data><key>Kind</key><real>1.5</real><key>Artist</key><string/>"
                          "<key>Track Number</key><string>x</string><key>Disc Number</key><integer>4<b/></integer>"
                          "<key>Location</key><unknown>here</unknown>")
        << QString();
    QTest::newRow("text in pieces") << QStringLiteral("<key>Album</key><string>a<b/>c</string><key>Name</key><string><![CDATA[x&y]]></string>")
                                    << QString();
    QTest::newRow("a container among the values")
        << usual + QStringLiteral("<key>Artwork</key><dict><key>Size</key><integer>3</integer></dict><key>Location</key><array/>")
        << QString();
    QTest::newRow("a container spelt otherwise") << usual + QStringLiteral("<key>Extra</key><D\u0130CT><key>Size</key></D\u0130CT>")
                                                 << QString();
    QTest::newRow("a broken container") << usual + QStringLiteral("<key>Extra</key><array><dict><key>Size</key></dict></array>")
                                        << QStringLiteral("(refused)");
}

void tst_ThreadTunesImport::directEntryReadingMatchesDictionary()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    // The entry stands among others, as in a file: the reader is left on its end.
    const QByteArray bytes = (QStringLiteral("<array><dict>") + xml + QStringLiteral("</dict><string>next</string></array>")).toUtf8();
    pugi::xml_document document;
    QVERIFY(document.load_buffer(bytes.constData(), size_t(bytes.size())));
    QXmlStreamReader stream(bytes);
    QVERIFY(stream.readNextStartElement() && stream.readNextStartElement());
    const QString direct = describeEntry(ThreadTunesImport::ReadTrackEntry(stream));
    QVERIFY(stream.isEndElement() && stream.name() == QLatin1String("dict"));
    QVERIFY(stream.readNextStartElement() && stream.name() == QLatin1String("string"));
    QCOMPARE(direct, describeEntry(readThroughDictionary(document.first_child().first_child())));
    if (!expected.isNull())
        QCOMPARE(direct, expected);
}

void tst_ThreadTunesImport::locationReadOnceMatchesURLText_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local host") << QStringLiteral("file://localhost/C:/Music/01%20Night.m4a") << QStringLiteral("/C:/Music/01 Night.m4a");
    QTest::newRow("local host in capitals") << QStringLiteral("file://LocalHost/home/a/b.mp3") << QStringLiteral("/home/a/b.mp3");
    QTest::newRow("no host") << QStringLiteral("file:///home/a/Bj%C3%B6rk/%E5%A4%9C.m4a") << QStringLiteral("/home/a/Bj\u00f6rk/\u591c.m4a");
    QTest::newRow("other host") << QStringLiteral("file://server/share/a.mp3") << QString();
    QTest::newRow("not a file") << QStringLiteral("http://localhost/a.mp3") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("raw spaces and accents") << QStringLiteral("file://localhost/home/a/Caf\u00e9 Tacvba/x y.m4a") << QString();
    QTest::newRow("encoded slash, percent and hash") << QStringLiteral("file://localhost/a%2Fb/c%25d/e%23f.m4a") << QString();
    QTest::newRow("query and fragment") << QStringLiteral("file://localhost/a/b.m4a?x=1#y") << QString();
    QTest::newRow("dot segments") << QStringLiteral("file://localhost/a/./b/../c.m4a") << QString();
    QTest::newRow("encoded nul") << QStringLiteral("file://localhost/a%00b.m4a") << QString();
    QTest::newRow("relative") << QStringLiteral("file:a/b.m4a") << QString();
    QTest::newRow("broken escapes") << QStringLiteral("file://localhost/a%zz%/b.m4a") << QString();
    QTest::newRow("port") << QStringLiteral("file://localhost:80/a.m4a") << QString();
    QTest::newRow("user") << QStringLiteral("file://me@localhost/a.m4a") << QString();
}

void tst_ThreadTunesImport::locationReadOnceMatchesURLText()
{
    QFETCH(QString, location);
    QFETCH(QString, expected);
    const FolderItem direct = ThreadTunesImport::FileOfLocation(location);
    QCOMPARE(direct.path(), fileThroughURLText(location).path());
    if (!expected.isNull())
        QCOMPARE(direct.path(), expected);
}

void tst_ThreadTunesImport::unreadableFiles_data()
{
    QTest::addColumn<QString>("file"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("tracksBegun"); // the file's tracks were being read when it failed

    QStringList entries;
    for (int i = 0; i < 40; ++i)
        entries << entry(QStringLiteral("Album %1").arg(i), QStringLiteral("Artist"));
    const QString whole = tracksAsDictionary(entries);
    const QString failed = QStringLiteral("Failed to read iTunes XML Library: %1");
    QTest::newRow("missing file") << QString() << ThreadTunesImport::MissingLibraryMessage() << false;
    QTest::newRow("malformed XML") << QStringLiteral("<plist><dict><key>Tracks</dict></plist>")
                                   << failed.arg(int(QXmlStreamReader::NotWellFormedError)) << false;
    // Malformed only after its tracks: no items all the same.
    QTest::newRow("malformed after the tracks") << QString(whole).replace(QStringLiteral("<array/>"), QStringLiteral("<array>"))
                                                << failed.arg(int(QXmlStreamReader::NotWellFormedError)) << true;
    QTest::newRow("cut short") << whole.left(whole.size() * 2 / 3)
                               << failed.arg(int(QXmlStreamReader::PrematureEndOfDocumentError)) << true;
    QTest::newRow("no plist") << QStringLiteral("<?xml version=\"1.0\"?><library><dict/></library>")
                              << ThreadTunesImport::NotALibraryMessage() << false;
    QTest::newRow("plist without dict") << QStringLiteral("<plist><array/></plist>") << ThreadTunesImport::NotALibraryMessage()
                                        << false;
    QTest::newRow("no Tracks") << plist(QStringLiteral("<key>Playlists</key><array/>")) << ThreadTunesImport::NotALibraryMessage()
                               << false;
    QTest::newRow("Tracks without a value") << plist(QStringLiteral("<key>Playlists</key><array/><key>Tracks</key>"))
                                            << ThreadTunesImport::NotALibraryMessage() << false;
    // Refused unread: a named pipe held the import in open() for ever.
    QTest::newRow("named pipe") << QStringLiteral("<fifo>") << failed.arg(QStringLiteral("Not a regular file")) << false;
    QTest::newRow("link to /dev/zero") << QStringLiteral("<zero>") << failed.arg(QStringLiteral("Not a regular file")) << false;
}

void tst_ThreadTunesImport::unreadableFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, tracksBegun);
    const QString special = dir->filePath(QStringLiteral("iTunes Library.xml"));
    if (file == QLatin1String("<fifo>"))
        QCOMPARE(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    else if (file == QLatin1String("<zero>"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), special));
    const bool bounded = file == QLatin1String("<fifo>") || file == QLatin1String("<zero>");
    const auto importAndCheck = [&] {
        ThreadTunesImport thread;
        thread.FTunesDB = bounded ? FolderItem(special)
                                  : file.isEmpty() ? FolderItem(dir->filePath(QStringLiteral("gone.xml"))) : FolderItem(write(file));
        const Run run = runThread(thread);
        QVERIFY(thread.HadErrors);
        QCOMPARE(thread.ErrorMessage, message);
        QVERIFY(thread.xNewRecords.isEmpty());
        // The run still ends normally, through the duplicate check.
        QCOMPARE(run.statuses.last(), QStringLiteral("Finished! 100/100"));
        QCOMPARE(run.statuses.join(QLatin1Char(';')).contains(QLatin1String("Processing Tracks")), tracksBegun);
    };
    if (bounded)
        QVERIFY(TestSupport::RunBounded(importAndCheck));
    else
        importAndCheck();
}

void tst_ThreadTunesImport::twoTopLevelDictionariesTakeTheLast()
{
    const QString twoDicts = QStringLiteral("<plist><dict><key>Tracks</key><array>%1</array></dict>"
                                            "<dict><key>Tracks</key><array>%2</array></dict>"
                                            "<string>x</string><dict><key>Tracks</key><array>%3</array></dict></plist>")
                                 .arg(entry(QStringLiteral("First"), QString()), entry(QStringLiteral("Second"), QString()),
                                      entry(QStringLiteral("AfterOther"), QString()));
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(twoDicts));
    const Run run = runThread(thread);
    QVERIFY(!thread.HadErrors);
    QCOMPARE(run.albums, QStringList{QStringLiteral("Second|||Song")});
}

void tst_ThreadTunesImport::progressFollowsTheFile()
{
    QStringList entries;
    for (int i = 0; i < 3000; ++i)
        entries << entry(QStringLiteral("Album %1").arg(i / 12), QStringLiteral("Artist"), QString::number(i));
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(tracksAsDictionary(entries)));
    const Run run = runThread(thread);
    QCOMPARE(thread.xNewRecords.size(), 250);
    // From the start of the tracks to the end of the file, never back, one hand-over a hundredth at most.
    QVERIFY2(run.trackProgress.size() >= 10 && run.trackProgress.size() <= 100,
             qPrintable(QString::number(run.trackProgress.size())));
    QVERIFY(run.trackProgress.first() < 10);
    QCOMPARE(run.trackProgress.last(), qint64(100));
    QVERIFY(std::is_sorted(run.trackProgress.cbegin(), run.trackProgress.cend()));
}

void tst_ThreadTunesImport::stopDuringTracksAddsNothing()
{
    QStringList entries;
    for (int i = 0; i < 3000; ++i)
        entries << entry(QStringLiteral("Album %1").arg(i), QStringLiteral("Artist"));
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(tracksAsArray(entries)));
    const Run run = runThread(thread, [](ThreadTunesImport& t) {
        if (t.LastMajorStatus == QLatin1String("Processing Tracks...") && t.ProgressValue >= 50)
            t.AskToStop();
    });
    QVERIFY(run.trackProgress.last() >= 50);
    QVERIFY(thread.xNewRecords.isEmpty());
    QVERIFY(!thread.HadErrors);
    QVERIFY(!run.statuses.join(QLatin1Char(';')).contains(QLatin1String("Finished!")));
}

void tst_ThreadTunesImport::duplicates_data()
{
    QTest::addColumn<qint64>("existingKind");
    QTest::addColumn<QString>("existingTitle");
    QTest::addColumn<QString>("existingArtist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<bool>("ignoreDuplicates");
    QTest::addColumn<bool>("skipped");

    const qint64 music = TK3Record::KindMusic;
    QTest::newRow("spaces and case") << music << QStringLiteral("Greatest Hits") << QStringLiteral("The Example Band")
                                     << QStringLiteral(" greatest  hits ") << QStringLiteral("THE EXAMPLE BAND") << true << true;
    QTest::newRow("option off") << music << QStringLiteral("Greatest Hits") << QStringLiteral("The Example Band")
                                << QStringLiteral("Greatest Hits") << QStringLiteral("The Example Band") << false << false;
    QTest::newRow("other artist") << music << QStringLiteral("Greatest Hits") << QStringLiteral("Example Band")
                                  << QStringLiteral("Greatest Hits") << QStringLiteral("The Example Band") << true << false;
    QTest::newRow("tab inside stays") << music << QStringLiteral("Greatest\tHits") << QString() << QStringLiteral("Greatest Hits")
                                      << QString() << true << false;
    QTest::newRow("tabs around go") << music << QStringLiteral("\tGreatest Hits\t") << QString()
                                    << QStringLiteral("Greatest Hits") << QString() << true << true;
    // Only albums count, and the pair is not joined with a colon.
    QTest::newRow("a book of the title") << qint64(TK3Record::KindBook) << QStringLiteral("Greatest Hits") << QString()
                                         << QStringLiteral("Greatest Hits") << QString() << true << false;
    QTest::newRow("an album of the title, no artist") << music << QStringLiteral("Greatest Hits") << QString()
                                                      << QStringLiteral("Greatest Hits") << QString() << true << true;
    QTest::newRow("colon split differently") << music << QStringLiteral("a:b") << QStringLiteral("c") << QStringLiteral("a")
                                             << QStringLiteral("b:c") << true << false;
}

void tst_ThreadTunesImport::duplicates()
{
    QFETCH(qint64, existingKind);
    QFETCH(QString, existingTitle);
    QFETCH(QString, existingArtist);
    QFETCH(QString, album);
    QFETCH(QString, artist);
    QFETCH(bool, ignoreDuplicates);
    QFETCH(bool, skipped);

    auto existing = std::make_shared<TK3Record>(existingKind);
    existing->Title = existingTitle;
    if (!existingArtist.isEmpty())
        existing->EditMusic().z_MusicArtist = existingArtist;
    ThreadTunesImport thread;
    thread.FTunesDB = FolderItem(write(tracksAsArray({entry(album, artist.isEmpty() ? QString() : artist, QStringLiteral("1")),
                                                      entry(QStringLiteral("Other"), QStringLiteral("Band"), QStringLiteral("2"))})));
    thread.IgnoreDuplicates = ignoreDuplicates;
    thread.xExistingAlbumKeys = ThreadTunesImport::ExistingAlbumKeys({existing});
    const Run run = runThread(thread);
    QCOMPARE(thread.xNewRecords.size(), skipped ? 1 : 2);
    QCOMPARE(thread.xNewRecords.last()->Title, QStringLiteral("Other"));
    QCOMPARE(thread.SkippedDuplicates, skipped ? 1 : 0);
    QCOMPARE(run.statuses.join(QLatin1Char(';')).contains(QLatin1String("Checking for duplicates...")), ignoreDuplicates);
}

QTEST_MAIN(tst_ThreadTunesImport)
#include "tst_ThreadTunesImport.moc"
