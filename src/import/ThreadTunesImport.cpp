#include "ThreadTunesImport.h"

#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"

#include "Dictionary.h"
#include "OutsideFile.h"

#include <QFile>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

using Token = QXmlStreamReader::TokenType;

// An element name that equals a lower-case ASCII name, ASCII letters compared without case and
// other characters never matching: how the names of the file's outer structure ("plist", "dict",
// "array", "key") are told.
bool asciiNameIs(QStringView name, QLatin1String lower)
{
    if (name.size() != lower.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const char16_t folded = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (folded != char16_t(uchar(lower[i].toLatin1())))
            return false;
    }
    return true;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// An element name in lower case, as the property-list reader lower-cases it.
QString lowerName(QStringView name)
{
    if (isAscii(name)) {
        QString lower(name.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            lower[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        }
        return lower;
    }
    return name.toString().toLower();
}

// Whether an element's name, lower-cased as the property-list reader lower-cases it, is lower.
bool nameIs(QStringView name, QLatin1String lower)
{
    return isAscii(name) ? asciiNameIs(name, lower) : name.toString().toLower() == lower;
}

// Whether an element is a "key" as the property-list reader tells keys (without letter case).
bool isKey(QStringView name)
{
    return isAscii(name) ? asciiNameIs(name, QLatin1String("key"))
                         : name.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0;
}

bool isWhiteSpace(QStringView text)
{
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

// The text of the element the reader stands on, as the property-list reader takes it: the text of
// its only child; true when it has one. A child is a run of text that is not white space alone, a
// CDATA section, or an element (whose text is empty); comments and processing instructions are no
// children but end a run. text is empty when there is no only child; a caller reading many texts
// passes the same one, whose room is used again. Leaves the reader on the element's end.
bool onlyChildText(QXmlStreamReader& xml, QString& text)
{
    text.resize(0);
    int children = 0;
    bool inRun = false;
    bool whiteRun = true;
    // Only the first child's text is kept; a run of white space alone is no child.
    const auto runPiece = [&](QStringView piece) {
        inRun = true;
        whiteRun = whiteRun && isWhiteSpace(piece);
        if (children == 0)
            text.append(piece);
    };
    const auto endRun = [&] {
        if (inRun && !whiteRun)
            ++children;
        else if (inRun && children == 0)
            text.resize(0);
        inRun = false;
        whiteRun = true;
    };
    for (;;) {
        switch (xml.readNext()) {
        case Token::Characters:
            if (xml.isCDATA()) {
                endRun();
                if (children++ == 0)
                    text.append(xml.text());
            } else {
                runPiece(xml.text());
            }
            break;
        case Token::EntityReference:
            // A name the file does not declare stays in the text as it is written.
            runPiece(QString(QLatin1Char('&') + xml.name().toString() + QLatin1Char(';')));
            break;
        case Token::StartElement:
            endRun();
            ++children;
            xml.skipCurrentElement();
            break;
        case Token::Comment:
        case Token::ProcessingInstruction:
            endRun();
            break;
        case Token::EndElement:
            endRun();
            if (children != 1)
                text.resize(0);
            return children == 1;
        case Token::Invalid:
        case Token::EndDocument:
            text.resize(0);
            return false;
        default:
            break;
        }
    }
}

// How the keys of a dictionary are told: as those of the file's outer structure (ASCII letters
// without case), or as the property-list reader tells them.
enum class Keys { Outer, PropertyList };

// Reads the children of the dictionary element the reader stands on, to its end. They pair up by
// position: a key, then its value; a pair that does not start with a key is passed over whole.
// key reads a key element, value its value (false: stop reading). False when the last key has no
// value.
template <typename Key, typename Value>
bool readPairs(QXmlStreamReader& xml, Keys keys, Key&& key, Value&& value)
{
    bool pairIsKey = false;
    qsizetype position = 0;
    for (; xml.readNextStartElement(); ++position) {
        if (position % 2 == 0) {
            pairIsKey = keys == Keys::Outer ? asciiNameIs(xml.name(), QLatin1String("key")) : isKey(xml.name());
            if (pairIsKey)
                key(xml);
            else
                xml.skipCurrentElement();
        } else if (!pairIsKey) {
            xml.skipCurrentElement();
        } else if (!value(xml)) {
            return true;
        }
    }
    return !(position % 2 == 1 && pairIsKey);
}

void skip(QXmlStreamReader& xml)
{
    xml.skipCurrentElement();
}

// Whether the property-list reader takes the element the reader stands on, depth levels below
// the element it was asked to read: it refuses a key without a value in a dictionary, and anything
// nested deeper than its limit. Leaves the reader on the element's end.
bool plistValueReadable(QXmlStreamReader& xml, int depth)
{
    if (depth > GlobalMethods::kPlistMaxDepth) {
        xml.skipCurrentElement();
        return false;
    }
    const bool dictionary = nameIs(xml.name(), QLatin1String("dict"));
    if (!dictionary && !nameIs(xml.name(), QLatin1String("array"))) {
        xml.skipCurrentElement();
        return true;
    }
    bool readable = true;
    const auto value = [&readable, depth](QXmlStreamReader& child) {
        readable = plistValueReadable(child, depth + 1) && readable;
        return true;
    };
    if (dictionary)
        return readPairs(xml, Keys::PropertyList, skip, value) && readable;
    while (xml.readNextStartElement())
        value(xml);
    return readable;
}

// The text of a value that is no container, as the property-list reader's value gives it.
QString scalarText(QXmlStreamReader& xml)
{
    const QString name = lowerName(xml.name());
    QString text;
    const bool single = onlyChildText(xml, text);
    // Strings and integers, nearly every value of a real file, directly.
    if (name == QLatin1String("string"))
        return text;
    if (name == QLatin1String("integer"))
        return single ? text : QStringLiteral("0");
    return GlobalMethods::PlistScalarToVariant(name, single ? std::optional<QString>(text) : std::nullopt).toString();
}

qint64 numberOf(const QString& text)
{
    return text.trimmed().toLongLong();
}

// The fields a track entry is read for, by their keys in lower case.
enum TrackField { FieldAlbum, FieldArtist, FieldGenre, FieldName, FieldComment, FieldTrackNumber, FieldDiscNumber,
                  FieldLocation, FieldKind, FieldCount };
constexpr const char* kFieldKeys[FieldCount] = {"album",   "artist",       "genre",       "name", "comment",
                                                "track number", "disc number", "location", "kind"};

// The field a key text names, compared as dictionary keys compare (case-folded); -1 for none.
int fieldOfKey(QStringView key)
{
    if (isAscii(key)) {
        for (int field = 0; field < FieldCount; ++field) {
            if (asciiNameIs(key, QLatin1String(kFieldKeys[field])))
                return field;
        }
        return -1;
    }
    const QString folded = Dictionary::foldKey(key.toString());
    for (int field = 0; field < FieldCount; ++field) {
        if (folded == QLatin1String(kFieldKeys[field]))
            return field;
    }
    return -1;
}

// Trimmed, lower case, without inner spaces: the form in which titles and artists are compared.
QString reduced(const QString& text)
{
    QString result = text.trimmed().toLower();
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace

// What one pass over the library file has found so far.
struct ThreadTunesImport::Reading {
    qint64 fileSize = 1;
    const QIODevice* file = nullptr;
    bool processingShown = false;
    // The last top-level dictionary: whether one was found, whether it lacks a value for a key,
    // and of its last "Tracks" value whether there is one and whether it lacks a value for a key.
    bool top = false;
    bool topBroken = false;
    bool tracks = false;
    bool tracksBroken = false;
    // The albums of that "Tracks" value, in the order of their first track.
    QHash<AlbumKey, qsizetype> albumIndex;
    QList<std::shared_ptr<TK3Record>> albums;

    void startTracks()
    {
        tracks = true;
        tracksBroken = false;
        albumIndex.clear();
        albums.clear();
    }
};

ThreadTunesImport::ThreadTunesImport(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadTunesImport::~ThreadTunesImport()
{
    // Run() uses this class's members, which go before the base destructor would wait.
    StopAndWait();
}

QString ThreadTunesImport::MissingLibraryMessage()
{
    const QString lineEnd = FolderItemExtension::LineEndQOZ();
    return QStringLiteral("Failed to load iTunes playlists.") + lineEnd + lineEnd
        + QStringLiteral("Please ensure the 'Share iTunes Library XML with other applications' checkbox is enabled in the "
                         "Advanced tab of the iTunes preferences window.");
}

QString ThreadTunesImport::NotALibraryMessage()
{
    return QStringLiteral("The chosen file is not an iTunes Music Library file.");
}

QString ThreadTunesImport::ReadFailedMessage(const QString& reason)
{
    return QStringLiteral("Failed to read iTunes XML Library: ") + reason;
}

ThreadTunesImport::AlbumKey ThreadTunesImport::DuplicateKey(const TK3Record& item)
{
    return {reduced(item.Title), reduced(item.Music().z_MusicArtist)};
}

QSet<ThreadTunesImport::AlbumKey> ThreadTunesImport::ExistingAlbumKeys(const QList<std::shared_ptr<TK3Record>>& items)
{
    QSet<AlbumKey> keys;
    for (const std::shared_ptr<TK3Record>& item : items) {
        // Only albums count: a book of the same title is not the album.
        if (item && item->RecordType == TK3Record::KindMusic)
            keys.insert(DuplicateKey(*item));
    }
    return keys;
}

std::optional<ThreadTunesImport::TrackEntry> ThreadTunesImport::ReadTrackEntry(QXmlStreamReader& xml)
{
    QString texts[FieldCount];
    QString keyText;
    bool refused = false;
    int field = -1;
    // The last value of a key wins; a container gives no text, and one the property-list reader
    // refuses refuses the entry.
    const bool paired = readPairs(
        xml, Keys::PropertyList, [&](QXmlStreamReader& key) {
            onlyChildText(key, keyText);
            field = fieldOfKey(keyText);
        },
        [&](QXmlStreamReader& value) {
            if (nameIs(value.name(), QLatin1String("dict")) || nameIs(value.name(), QLatin1String("array"))) {
                refused = !plistValueReadable(value, 1) || refused;
                if (field >= 0)
                    texts[field].clear();
            } else if (field >= 0) {
                texts[field] = scalarText(value);
            } else {
                value.skipCurrentElement();
            }
            return true;
        });
    if (refused || xml.hasError() || !paired)
        return std::nullopt;

    TrackEntry result;
    result.Album = std::move(texts[FieldAlbum]);
    result.Artist = std::move(texts[FieldArtist]);
    result.Genre = std::move(texts[FieldGenre]);
    result.Name = std::move(texts[FieldName]);
    result.Comment = std::move(texts[FieldComment]);
    result.Location = std::move(texts[FieldLocation]);
    result.Kind = std::move(texts[FieldKind]);
    result.TrackNumber = numberOf(texts[FieldTrackNumber]);
    result.DiscNumber = numberOf(texts[FieldDiscNumber]);
    return result;
}

FolderItem ThreadTunesImport::FileOfLocation(const QString& location)
{
    // Read once: a file URL that names no host, or the local host by name, gives its local file.
    QUrl url(location, QUrl::TolerantMode);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.host().isEmpty())
        return {};
    return FolderItem(url.toLocalFile());
}

void ThreadTunesImport::Run()
{
    LastMajorStatus = QStringLiteral("Intializing...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    WindowsImport();

    if (AskedToStop) {
        CleanupEarly();
        return;
    }

    RemoveDuplicates();

    ProgressMaximum = 100;
    ProgressValue = 100;
    LastMajorStatus = QStringLiteral("Finished!");
    RequestGUIUpdate(true);
}

void ThreadTunesImport::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}

void ThreadTunesImport::WindowsImport()
{
    if (FTunesDB.isNull() || !FTunesDB.exists()) {
        HadErrors = true;
        ErrorMessage = MissingLibraryMessage();
        return;
    }
    // Only a regular file: a named pipe would hold the import in open() for ever, and a device
    // never ends.
    OutsideFile source(FTunesDB);
    if (!source.isOpen()) {
        HadErrors = true;
        ErrorMessage = ReadFailedMessage(source.errorString());
        return;
    }
    QFile& file = source.device();
    // The reader fetches nothing a document type declaration names, and expands the entities a
    // file declares only up to its limit. A property list has no namespaces: names are taken as
    // they are written, which also reads a third faster.
    QXmlStreamReader xml(&file);
    xml.setNamespaceProcessing(false);
    Reading reading;
    reading.file = &file;
    reading.fileSize = std::max<qint64>(1, file.size());

    if (xml.readNextStartElement()) {
        if (asciiNameIs(xml.name(), QLatin1String("plist"))) {
            if (!ReadPlist(xml, reading))
                return;
        } else {
            xml.skipCurrentElement();
        }
    }
    // The rest of the file is read too: a file malformed anywhere gives no items. A stop while
    // the file is read drops the albums, as one among the tracks does.
    while (!xml.atEnd() && !AskedToStop)
        xml.readNext();
    if (AskedToStop)
        return;

    if (xml.hasError()) {
        HadErrors = true;
        ErrorMessage = ReadFailedMessage(QString::number(int(xml.error())));
        return;
    }
    if (!reading.top || reading.topBroken || !reading.tracks || reading.tracksBroken) {
        HadErrors = true;
        ErrorMessage = NotALibraryMessage();
        return;
    }
    xNewRecords.append(reading.albums);
}

bool ThreadTunesImport::ReadPlist(QXmlStreamReader& xml, Reading& reading)
{
    // The top-level dictionary is the last of the "dict" elements that open the "plist" element: the
    // first child of another kind (an element, text) ends them.
    bool opening = true;
    for (;;) {
        switch (xml.readNext()) {
        case Token::StartElement:
            if (opening && asciiNameIs(xml.name(), QLatin1String("dict"))) {
                if (!ReadTopDictionary(xml, reading))
                    return false;
            } else {
                opening = false;
                xml.skipCurrentElement();
            }
            break;
        case Token::Characters:
            opening = opening && !xml.isCDATA() && xml.isWhitespace();
            break;
        case Token::EntityReference:
            opening = false;
            break;
        case Token::EndElement:
        case Token::EndDocument:
        case Token::Invalid:
            return true;
        default:
            break;
        }
    }
}

bool ThreadTunesImport::ReadTopDictionary(QXmlStreamReader& xml, Reading& reading)
{
    reading.top = true;
    reading.topBroken = false;
    reading.tracks = false;
    reading.tracksBroken = false;
    reading.albumIndex.clear();
    reading.albums.clear();
    // Only its "Tracks" entry is read; a later entry of the same key replaces an earlier one.
    bool tracksKey = false;
    QString keyText;
    reading.topBroken = !readPairs(
        xml, Keys::Outer,
        [&](QXmlStreamReader& key) {
            onlyChildText(key, keyText);
            tracksKey = keyText.compare(QLatin1String("Tracks"), Qt::CaseInsensitive) == 0;
        },
        [&](QXmlStreamReader& value) {
            if (tracksKey)
                return ReadTracks(value, reading);
            value.skipCurrentElement();
            return true;
        });
    return !AskedToStop;
}

bool ThreadTunesImport::ReadTracks(QXmlStreamReader& xml, Reading& reading)
{
    reading.startTracks();
    if (!reading.processingShown) {
        reading.processingShown = true;
        LastMajorStatus = QStringLiteral("Processing Tracks...");
        ProgressMaximum = 100;
        ProgressValue = 0;
        RequestGUIUpdate(true);
    }
    // The track entries: the elements of an array, or the values of a dictionary keyed by track ID
    // (as iTunes writes them), in file order.
    const auto entry = [this, &reading](QXmlStreamReader& value) { return ReadEntry(value, reading); };
    if (asciiNameIs(xml.name(), QLatin1String("array"))) {
        while (xml.readNextStartElement() && entry(xml)) {
        }
    } else if (asciiNameIs(xml.name(), QLatin1String("dict"))) {
        reading.tracksBroken = !readPairs(xml, Keys::Outer, skip, entry);
    } else {
        xml.skipCurrentElement();
    }
    return !AskedToStop;
}

bool ThreadTunesImport::ReadEntry(QXmlStreamReader& xml, Reading& reading)
{
    // A stop drops the albums gathered so far.
    if (AskedToStop)
        return false;
    if (!asciiNameIs(xml.name(), QLatin1String("dict"))) {
        xml.skipCurrentElement();
        return true;
    }
    // The part of the file read so far; shown whenever it has grown by a hundredth.
    const qint64 progress = std::min<qint64>(100, qint64(double(reading.file->pos()) / double(reading.fileSize) * 100.0));
    if (progress != ProgressValue) {
        ProgressValue = progress;
        RequestGUIUpdate(true);
    }

    const std::optional<TrackEntry> entry = ReadTrackEntry(xml);
    // A broken entry (a key without a value) is passed over like any other non-entry.
    if (!entry)
        return true;
    const QString& album = entry->Album;
    const QString& artist = entry->Artist;
    const QString& genre = entry->Genre;

    const AlbumKey key{album.toLower(), artist.toLower()};
    std::shared_ptr<TK3Record> item;
    if (const auto found = reading.albumIndex.constFind(key); found != reading.albumIndex.cend()) {
        item = reading.albums.at(*found);
    } else {
        item = std::make_shared<TK3Record>(TK3Record::KindMusic);
        reading.albumIndex.insert(key, reading.albums.size());
        reading.albums.append(item);
    }

    if (item->Title.isEmpty() && !album.isEmpty())
        item->Title = album;
    if (item->Title.isEmpty() && !artist.isEmpty())
        item->Title = artist + QStringLiteral("'s Album");
    if (item->Title.isEmpty())
        item->Title = QStringLiteral("Unknown Album by Unknown Artist");
    if (item->Music().z_MusicArtist.isEmpty() && !artist.isEmpty())
        item->EditMusic().z_MusicArtist = artist;
    if (item->Genre.isEmpty() && !genre.isEmpty())
        item->Genre = genre;

    TK3RecordMusicTrack track;
    track.Artist = artist;
    track.Name = entry->Name;
    track.Duration = 0;
    track.Number = entry->TrackNumber;
    track.Disc = entry->DiscNumber;
    if (!entry->Comment.isEmpty())
        track.EditExtras().Comments = entry->Comment;
    if (!entry->Location.isEmpty()) {
        if (std::shared_ptr<SmartFolderItemQOZ> link = SmartFolderItemQOZ::Create(FileOfLocation(entry->Location)))
            track.EditExtras().Link = std::move(link);
    }
    if (!entry->Kind.isEmpty())
        track.EditExtras().LinkComments = entry->Kind;
    item->z_MusicTracks.append(std::move(track));
    return true;
}

void ThreadTunesImport::RemoveDuplicates()
{
    if (!IgnoreDuplicates)
        return;
    ProgressMaximum = 0;
    ProgressValue = 0;
    LastMajorStatus = QStringLiteral("Checking for duplicates...");
    RequestGUIUpdate(true);

    QList<std::shared_ptr<TK3Record>> kept;
    kept.reserve(xNewRecords.size());
    for (const std::shared_ptr<TK3Record>& album : std::as_const(xNewRecords)) {
        if (xExistingAlbumKeys.contains(DuplicateKey(*album)))
            ++SkippedDuplicates;
        else
            kept.append(album);
    }
    xNewRecords = std::move(kept);
}
