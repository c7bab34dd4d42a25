#pragma once

#include <QString>

#include <memory>

class DatabaseRow;
class RowSet;
class SmartFolderItemQOZ;
class TK3DatabaseQOZ;

// One track of a music item, stored one row per track in "ItemMusicTracks".
class TK3RecordMusicTrack
{
public:
    TK3RecordMusicTrack();
    // Fills the track from the current row of rs; the database is not used and rs is not moved.
    TK3RecordMusicTrack(TK3DatabaseQOZ& db, const RowSet& rs);
    // Where the columns it reads stand in a query's rows: found once, then used for every row.
    struct Columns {
        explicit Columns(const RowSet& rs);
        int artist = -1;
        int comments = -1;
        int linkComments = -1;
        int name = -1;
        int disc = -1;
        int number = -1;
        int duration = -1;
        int link = -1;
    };
    TK3RecordMusicTrack(const RowSet& rs, const Columns& columns);
    // A copy has its own link object, so changing one track's link never changes the other's.
    TK3RecordMusicTrack(const TK3RecordMusicTrack& other);
    TK3RecordMusicTrack& operator=(const TK3RecordMusicTrack& other);
    TK3RecordMusicTrack(TK3RecordMusicTrack&& other) noexcept = default;
    TK3RecordMusicTrack& operator=(TK3RecordMusicTrack&& other) noexcept = default;
    ~TK3RecordMusicTrack();

    // A new row for "ItemMusicTracks" owned by parentUID at position fieldOrder (not yet inserted).
    // Refreshes the link's locators (it asks the link for its XML).
    DatabaseRow ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const;
    // The playing time for the track list: "0 seconds", else "<h>hr <m>min <s>sec".
    QString GetDisplayDuration() const;

    QString Artist;
    qint64 Disc = 1;
    double Duration = 0; // minutes, with the seconds as a fraction (3 min 30 s is 3.5)
    QString Name;
    qint64 Number = 1;

    // The fields most tracks leave empty lie in a block made on first write, as an item's do:
    //     track.Extras().Comments           reads (never allocates; no block reads as empty)
    //     track.EditExtras().Comments = x   writes (creates the block)
    struct ExtraFields {
        QString Comments;
        QString LinkComments;
        std::shared_ptr<SmartFolderItemQOZ> Link; // null when the track has no linked file
    };
    const ExtraFields& Extras() const { return mExtras ? *mExtras : NoExtras(); }
    ExtraFields& EditExtras()
    {
        if (!mExtras)
            mExtras = std::make_unique<ExtraFields>();
        return *mExtras;
    }
    bool HasExtras() const { return mExtras != nullptr; }

private:
    std::unique_ptr<ExtraFields> mExtras;
    static const ExtraFields& NoExtras();
    void Reset();
};
