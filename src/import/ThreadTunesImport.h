#pragma once

#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QXmlStreamReader;
class TK3Record;

// Reads the music library file that iTunes shares with other programs (an XML property list) into
// new music items, one per album and artist, each with a track per song of that album, and drops
// the albums the library already holds when asked to. It never touches the interface or the
// library: the page that started it takes xNewRecords once it has ended.
//
// The file, often hundreds of megabytes, is read in one pass as a stream: only the albums being
// made are held, never the document. Its progress is the position in the file, and a file found
// malformed part-way gives its message and no items.
//
// The duplicate test works on keys the page builds on the main thread before the start, so the
// worker never reads the library's items while the library window may change them.
class ThreadTunesImport : public ThreadQOZ
{
    Q_OBJECT

public:
    // An album as a pair (album, artist): the two texts are never joined, so the album "A:B" by
    // "C" and the album "A" by "B:C" stay apart.
    using AlbumKey = std::pair<QString, QString>;

    explicit ThreadTunesImport(QObject* parent = nullptr);
    ~ThreadTunesImport() override;

    // Inputs, set before start().
    FolderItem FTunesDB;
    // Whether albums the library holds are dropped, and the keys of the library's music items.
    bool IgnoreDuplicates = true;
    QSet<AlbumKey> xExistingAlbumKeys;

    // Results, read after the thread has ended.
    QList<std::shared_ptr<TK3Record>> xNewRecords;
    // How many new albums were dropped because the library holds them.
    qint64 SkippedDuplicates = 0;

    // The duplicate key of a music item: its title and artist, each trimmed, lower-cased and
    // without inner spaces.
    static AlbumKey DuplicateKey(const TK3Record& item);
    // The duplicate keys of the music items among items. Main thread, before the start.
    static QSet<AlbumKey> ExistingAlbumKeys(const QList<std::shared_ptr<TK3Record>>& items);

    // What the import reads of one track entry.
    struct TrackEntry {
        QString Album;
        QString Artist;
        QString Genre;
        QString Name;
        QString Comment;
        QString Location;
        QString Kind;
        qint64 TrackNumber = 0;
        qint64 DiscNumber = 0;
    };
    // A track entry (a "dict" element) as the property-list reader gives it: keys compare without
    // letter case, a later key replaces an earlier one, containers give no text. None for an
    // entry the reader refuses (a key without a value, there or in a container it holds). The
    // reader stands on the entry's start and is left on its end.
    static std::optional<TrackEntry> ReadTrackEntry(QXmlStreamReader& xml);

    // The file a track's "Location" names: a "file:" URL without a host, or naming the local
    // host, as library files written on other systems do ("file://localhost/..."); else none.
    static FolderItem FileOfLocation(const QString& location);

    // The messages of a failed read; ReadFailedMessage follows the reader's error code, or the
    // reason a file could not be opened.
    static QString MissingLibraryMessage();
    static QString NotALibraryMessage();
    static QString ReadFailedMessage(const QString& reason);

protected:
    void Run() override;

private:
    // What one pass over the file has found so far: a later top-level dictionary, or a later
    // "Tracks" key in it, replaces what an earlier one gave, since the last of each counts.
    struct Reading;
    void WindowsImport();
    // Each reads the element the reader stands on, to its end; false once a stop was asked for.
    bool ReadPlist(QXmlStreamReader& xml, Reading& reading);
    bool ReadTopDictionary(QXmlStreamReader& xml, Reading& reading);
    bool ReadTracks(QXmlStreamReader& xml, Reading& reading);
    bool ReadEntry(QXmlStreamReader& xml, Reading& reading);
    void RemoveDuplicates();
    void CleanupEarly();
};
