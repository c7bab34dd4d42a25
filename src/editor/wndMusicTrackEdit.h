#pragma once

#include "TK3RecordMusicTrack.h"
#include "WindowQOZ.h"

#include <QPointer>

#include <optional>

class PopupFolderMenuQOZ;
class QLabel;
class QPushButton;
class TextAreaUndo;
class TextFieldUndo;
class ccMusicTracks;

// The sheet in which one track of a music item is added or changed. ConfigureControls puts the
// track (or, for a new one, a proposed disc and number) into the fields; Done builds a new track
// from them, puts it into the item editor's working copy and the track list, and closes; Cancel
// only closes.
class wndMusicTrackEdit : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndMusicTrackEdit(QWidget* parent = nullptr);
    ~wndMusicTrackEdit() override;

    // The track list that opened the sheet.
    QPointer<ccMusicTracks> wParent;
    // The index of the edited track in the working copy's tracks; -1 for a new track.
    qint64 SavedArrayPos = -1;

    // Fills the fields from the track at position (a valid index) or proposes a new one (-1).
    void ConfigureControls(qint64 position);
    void btnUpdate_Action();
    void btnCancel_Action();

    // Splits a duration in minutes into whole minutes and the remaining whole seconds (the sign of
    // the total on both). Counted in 64 bits; a value within a millionth of a whole second counts
    // as that second; a value that is not finite or lies beyond 64 bits is held at the limit.
    static void SplitDurationQOZ(double minutes, qint64& wholeMinutes, qint64& seconds);
    // The number a text begins with (sign, digits, a fraction); 0 when it begins with none.
    static double LeadingNumberQOZ(const QString& text);

    TextFieldUndo* txtName() const { return mName; }
    TextFieldUndo* txtArtist() const { return mArtist; }
    TextFieldUndo* txtTrackNumber() const { return mTrackNumber; }
    TextFieldUndo* txtDiscNumber() const { return mDiscNumber; }
    TextFieldUndo* txtDurationMinutes() const { return mMinutes; }
    TextFieldUndo* txtDurationSeconds() const { return mSeconds; }
    TextAreaUndo* txtComments() const { return mComments; }
    TextAreaUndo* txtLinkComments() const { return mLinkComments; }
    PopupFolderMenuQOZ* popLink() const { return mLink; }
    QPushButton* btnUpdate() const { return mUpdate; }
    QPushButton* btnCancel() const { return mCancel; }
    QLabel* lblBigInfo(qint64 index) const;

private:
    TextFieldUndo* mName = nullptr;
    TextFieldUndo* mArtist = nullptr;
    TextFieldUndo* mTrackNumber = nullptr;
    TextFieldUndo* mDiscNumber = nullptr;
    TextFieldUndo* mMinutes = nullptr;
    TextFieldUndo* mSeconds = nullptr;
    TextAreaUndo* mComments = nullptr;
    TextAreaUndo* mLinkComments = nullptr;
    PopupFolderMenuQOZ* mLink = nullptr;
    QPushButton* mUpdate = nullptr;
    QPushButton* mCancel = nullptr;
    QList<QLabel*> mLabels;
    // The track as it was when the sheet was filled: Done writes over the kept position only
    // while that position still holds it.
    std::optional<TK3RecordMusicTrack> mOpened;
};
