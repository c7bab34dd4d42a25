#include "ThreadTunesImport.h"

#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "RuntimeException.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"

#include "Dictionary.h"

#include <QFile>
#include <QHash>
#include <QUrl>

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A file read whole into memory for the parser to work on in place. A library file runs to hundreds
// of megabytes, and memory touched a small page at a time costs a page fault per page, so on Linux
// the buffer asks for huge pages. Null when the file cannot be read so: the caller then lets the
// parser read it (and say why it cannot).
class WholeFile
{
public:
    explicit WholeFile(const QByteArray& path)
    {
#ifdef Q_OS_LINUX
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            constexpr size_t kHugePage = size_t(2) << 20;
            const size_t size = size_t(info.st_size);
            const size_t capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
            void* memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory != MAP_FAILED) {
                ::madvise(memory, capacity, MADV_HUGEPAGE);
                size_t got = 0;
                while (got < size) {
                    const ssize_t n = ::read(fd, static_cast<char*>(memory) + got, size - got);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                        break;
                    got += size_t(n);
                }
                if (got == size) {
                    m_data = memory;
                    m_size = size;
                    m_capacity = capacity;
                } else {
                    ::munmap(memory, capacity);
                }
            }
        }
        ::close(fd);
#else
        Q_UNUSED(path)
#endif
    }
    ~WholeFile()
    {
#ifdef Q_OS_LINUX
        if (m_data)
            ::munmap(m_data, m_capacity);
#endif
    }
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    void* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

bool isElement(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && qstricmp(node.name(), name) == 0;
}

std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            children.push_back(child);
    }
    return children;
}

// The text of a "key" element: its single text child, else empty.
QString keyText(const pugi::xml_node& key)
{
    const pugi::xml_node child = key.first_child();
    if (!child || child.next_sibling())
        return {};
    return QString::fromUtf8(child.value());
}

// The values of a property-list dictionary, in document order; false when a key has no value.
bool dictionaryValues(const pugi::xml_node& dict, std::vector<std::pair<QString, pugi::xml_node>>& values)
{
    const std::vector<pugi::xml_node> children = elementChildren(dict);
    for (size_t i = 0; i < children.size(); i += 2) {
        if (!isElement(children[i], "key"))
            continue;
        if (i + 1 >= children.size())
            return false;
        values.emplace_back(keyText(children[i]), children[i + 1]);
    }
    return true;
}

QString textOf(const Dictionary& entry, const QString& key)
{
    const QVariant value = entry.value(key);
    return Dictionary::isDictionary(value) || value.typeId() == QMetaType::QVariantList ? QString() : value.toString();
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

// A name compared, without letter case, with a lower-case ASCII name, as far as it is ASCII. ASCII
// letters change case one for one, so a difference in the ASCII part settles the answer whatever
// follows; only a name with other characters before any difference needs Qt's Unicode rules.
enum class AsciiMatch { Equal, Different, Unsure };

AsciiMatch asciiMatch(const char* text, const char* lower)
{
    for (;; ++text, ++lower) {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (c >= 0x80)
            return AsciiMatch::Unsure;
        if (!*lower)
            return c == 0 ? AsciiMatch::Equal : AsciiMatch::Different;
        const unsigned char folded = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
        if (folded != static_cast<unsigned char>(*lower))
            return AsciiMatch::Different;
    }
}

// Whether an element's name, lower-cased as the property-list reader lower-cases it, is lower.
bool nameIs(const char* name, const char* lower)
{
    const AsciiMatch match = asciiMatch(name, lower);
    if (match != AsciiMatch::Unsure)
        return match == AsciiMatch::Equal;
    return QString::fromUtf8(name).toLower() == QLatin1String(lower);
}

// Whether an element is a "key" as the property-list reader tells keys (without letter case).
bool isKey(const char* name)
{
    const AsciiMatch match = asciiMatch(name, "key");
    if (match != AsciiMatch::Unsure)
        return match == AsciiMatch::Equal;
    return QString::fromUtf8(name).compare(QLatin1String("key"), Qt::CaseInsensitive) == 0;
}

// The field a "key" element names, compared as dictionary keys compare (case-folded); -1 for none.
int fieldOfKey(const pugi::xml_node& key)
{
    const pugi::xml_node child = key.first_child();
    const char* text = !child || child.next_sibling() ? "" : child.value();
    bool unsure = false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    const char lowerFirst = first >= 'A' && first <= 'Z' ? char(first + ('a' - 'A')) : char(first);
    for (int field = 0; field < FieldCount; ++field) {
        // An ASCII first letter that differs settles it.
        if (first < 0x80 && kFieldKeys[field][0] != lowerFirst)
            continue;
        const AsciiMatch match = asciiMatch(text, kFieldKeys[field]);
        if (match == AsciiMatch::Equal)
            return field;
        unsure = unsure || match == AsciiMatch::Unsure;
    }
    if (!unsure)
        return -1;
    const QString folded = Dictionary::foldKey(QString::fromUtf8(text));
    for (int field = 0; field < FieldCount; ++field) {
        if (folded == QLatin1String(kFieldKeys[field]))
            return field;
    }
    return -1;
}

// The text of a value that is no container, as the property-list reader's value gives it. Strings
// and integers, nearly every value of a real file, are read directly.
QString scalarText(const pugi::xml_node& value)
{
    const char* name = value.name();
    const AsciiMatch isString = asciiMatch(name, "string");
    const AsciiMatch isInteger = isString == AsciiMatch::Equal ? AsciiMatch::Different : asciiMatch(name, "integer");
    if (isString == AsciiMatch::Equal || isInteger == AsciiMatch::Equal) {
        const pugi::xml_node first = value.first_child();
        if (first && !first.next_sibling())
            return QString::fromUtf8(first.value());
        return isString == AsciiMatch::Equal ? QString() : QStringLiteral("0");
    }
    return GlobalMethods::PlistXMLNodeToVariant(value).toString();
}

// Trimmed, lower case, without inner spaces: the form in which titles and artists are compared.
QString reduced(const QString& text)
{
    QString result = text.trimmed().toLower();
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace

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

std::optional<ThreadTunesImport::TrackEntry> ThreadTunesImport::ReadTrackEntry(const pugi::xml_node& entry)
{
    // The values of the fields, the last of each key; an entry that holds a container anywhere is
    // read whole by the property-list reader instead, which also judges its nesting.
    pugi::xml_node values[FieldCount];
    bool simple = true;
    pugi::xml_node child = entry.first_child();
    const auto nextElement = [](pugi::xml_node node) {
        while (node && node.type() != pugi::node_element)
            node = node.next_sibling();
        return node;
    };
    // Elements pair up by position: a key, then its value; a pair that does not start with a key
    // is passed over whole.
    for (pugi::xml_node first = nextElement(child); first && simple;) {
        const pugi::xml_node second = nextElement(first.next_sibling());
        if (isKey(first.name())) {
            if (!second)
                return std::nullopt;
            if (nameIs(second.name(), "dict") || nameIs(second.name(), "array"))
                simple = false;
            else if (const int field = fieldOfKey(first); field >= 0)
                values[field] = second;
        }
        first = second ? nextElement(second.next_sibling()) : pugi::xml_node();
    }

    QString texts[FieldCount];
    if (simple) {
        for (int field = 0; field < FieldCount; ++field) {
            if (values[field])
                texts[field] = scalarText(values[field]);
        }
    } else {
        Dictionary dictionary;
        try {
            dictionary = Dictionary::fromVariant(GlobalMethods::PlistXMLNodeToVariant(entry));
        } catch (const RuntimeException&) {
            return std::nullopt;
        }
        static const QString names[FieldCount] = {
            QStringLiteral("Album"),        QStringLiteral("Artist"),      QStringLiteral("Genre"),
            QStringLiteral("Name"),         QStringLiteral("Comment"),     QStringLiteral("Track Number"),
            QStringLiteral("Disc Number"),  QStringLiteral("Location"),    QStringLiteral("Kind")};
        for (int field = 0; field < FieldCount; ++field)
            texts[field] = textOf(dictionary, names[field]);
    }

    TrackEntry result;
    result.Album = texts[FieldAlbum];
    result.Artist = texts[FieldArtist];
    result.Genre = texts[FieldGenre];
    result.Name = texts[FieldName];
    result.Comment = texts[FieldComment];
    result.Location = texts[FieldLocation];
    result.Kind = texts[FieldKind];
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

    // pugixml reads the document type declaration without fetching anything it names.
    // The buffer outlives the document, whose texts point into it.
    const QByteArray path = QFile::encodeName(FTunesDB.nativePath());
    const WholeFile file(path);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        file.data() ? document.load_buffer_inplace(file.data(), file.size()) : document.load_file(path.constData());
    if (!parsed) {
        HadErrors = true;
        ErrorMessage = QStringLiteral("Failed to read iTunes XML Library: ") + QString::number(int(parsed.status));
        return;
    }

    // The top-level dictionary: the last of the "dict" elements that open a "plist" element.
    pugi::xml_node top;
    for (pugi::xml_node plist = document.first_child(); plist; plist = plist.next_sibling()) {
        if (!isElement(plist, "plist"))
            continue;
        for (pugi::xml_node child = plist.first_child(); child && isElement(child, "dict"); child = child.next_sibling())
            top = child;
    }
    // Only its "Tracks" entry is read, and its track entries one at a time, so a large library is
    // never held whole as values.
    std::vector<std::pair<QString, pugi::xml_node>> topValues;
    if (!top || !dictionaryValues(top, topValues)) {
        HadErrors = true;
        ErrorMessage = NotALibraryMessage();
        return;
    }
    pugi::xml_node tracks;
    for (const auto& [key, value] : topValues) {
        // A later entry of the same key replaces an earlier one.
        if (key.compare(QLatin1String("Tracks"), Qt::CaseInsensitive) == 0)
            tracks = value;
    }
    if (!tracks) {
        HadErrors = true;
        ErrorMessage = NotALibraryMessage();
        return;
    }

    // The track entries: the elements of an array, or the values of a dictionary keyed by track
    // ID (as iTunes writes them), in document order.
    std::vector<pugi::xml_node> entries;
    if (isElement(tracks, "array")) {
        entries = elementChildren(tracks);
    } else if (isElement(tracks, "dict")) {
        std::vector<std::pair<QString, pugi::xml_node>> values;
        if (!dictionaryValues(tracks, values)) {
            HadErrors = true;
            ErrorMessage = NotALibraryMessage();
            return;
        }
        entries.reserve(values.size());
        for (const auto& value : values)
            entries.push_back(value.second);
    }

    LastMajorStatus = QStringLiteral("Processing Tracks...");
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    // The albums in the order of their first track.
    QHash<AlbumKey, qsizetype> albumIndex;
    QList<std::shared_ptr<TK3Record>> albums;
    const qsizetype last = qsizetype(entries.size()) - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (AskedToStop)
            return;
        const pugi::xml_node& node = entries[size_t(i)];
        if (!isElement(node, "dict"))
            continue;
        ProgressValue = last > 0 ? qint64(double(i) / double(last) * 100.0) : 0;
        RequestGUIUpdate(true);

        const std::optional<TrackEntry> entry = ReadTrackEntry(node);
        // A broken entry (a key without a value) is passed over like any other non-entry.
        if (!entry)
            continue;
        const QString& album = entry->Album;
        const QString& artist = entry->Artist;
        const QString& genre = entry->Genre;

        const AlbumKey key{album.toLower(), artist.toLower()};
        std::shared_ptr<TK3Record> item;
        if (const auto found = albumIndex.constFind(key); found != albumIndex.cend()) {
            item = albums.at(*found);
        } else {
            item = std::make_shared<TK3Record>(TK3Record::KindMusic);
            albumIndex.insert(key, albums.size());
            albums.append(item);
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
    }

    xNewRecords.append(albums);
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
