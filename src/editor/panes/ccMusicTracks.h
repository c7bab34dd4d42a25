#pragma once

#include "ItemDetailsContainer.h"

#include <QPointer>

class SidebarListbox;
class TK3RecordMusicTrack;
class ToolbandQOZ;
class ToolbandSearchBarQOZ;
class wndMusicTrackEdit;

// The Music page of a music item: the item's tracks as a list (one row per track, its tag the
// track's index in the working copy), a search band that selects the matching rows, and the
// Create, Edit and Delete commands. Every command writes the working copy at once; before a save
// only the column widths are given back.
class ccMusicTracks : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccMusicTracks(QWidget* parent = nullptr);
    ~ccMusicTracks() override;

    SidebarListbox* lstTracks() const;
    ToolbandSearchBarQOZ* barSearch() const;
    ToolbandQOZ* cvsBandAdd() const;
    ToolbandQOZ* cvsBandEdit() const;
    ToolbandQOZ* cvsBandDelete() const;

    // The default widths of Disc, Track, Name, Artist and Duration.
    static QString DefaultColumnWidthsQOZ() { return QStringLiteral("50,50,203,125,100"); }
    // The disc-count choices stop here, whatever disc number a track holds.
    static constexpr qint64 kMaxDiscChoices = 999;
    // The column of the track lengths, which sorts by length rather than by its text.
    static constexpr qint64 kDurationColumn = 4;

    // Writes the five cells of a row from a track (nothing else).
    void UpdateTrackRow(const TK3RecordMusicTrack& track, qint64 row);
    // Refills the disc-count choices of the music Basics pane: "1" up to the highest disc in the
    // list (at least 1, at most kMaxDiscChoices), its text kept.
    void RepopulateDiscCount();

    // The commands of the band.
    void cvsBandAdd_Action();
    void cvsBandEdit_Action();
    void cvsBandDelete_Action();
    // Selects the rows whose track matches the band's text in its scope.
    void barSearch_SearchBegin();
    // Whether a track matches a query in a scope ("Artist", "Disc", ... ; any other: everywhere).
    static bool TrackMatchesQOZ(const TK3RecordMusicTrack& track, const QString& scope, const QString& query);

    // The track editors this pane opened and that are still open.
    QList<wndMusicTrackEdit*> OpenTrackEditorsQOZ() const;

protected:
    void LoadValues() override;
    void ManualSaveOperations(bool keepOpenEdits) override;

private:
    // The length in minutes of the track a row shows (0 for a row without one).
    double TrackLengthAtRow(qint64 row) const;
    wndMusicTrackEdit* openTrackEditor(qint64 position);
    QList<QPointer<wndMusicTrackEdit>> mEditors;
};
