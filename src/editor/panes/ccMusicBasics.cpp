#include "ccMusicBasics.h"

#include "ComboBoxUndo.h"
#include "ccMusicTracks.h"
#include "wndItemDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMusicBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
        {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
        {K::Caption, "lblSmallInfo", 12, 192, 60, 109, 14, 3, "My Rating"},
        {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
        {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 5, "0"},
        {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new music"},
        {K::Caption, "lblSmallInfo", 1, 20, 280, 390, 14, 9, "Artist"},
        {K::Combo, "cmbArtist", -1, 20, 298, 390, 20, 10, "", "z_MusicArtist", "Music Artists"},
        {K::Caption, "lblSmallInfo", 3, 20, 332, 390, 14, 14, "Genre"},
        {K::Combo, "cmbGenre", -1, 20, 350, 390, 20, 15, "", "Genre", "Music Genres"},
        {K::Caption, "lblSmallInfo", 4, 422, 280, 116, 14, 11, "Release Date"},
        {K::Date, "txtReleaseOriginal", -1, 422, 298, 94, 22, 12, "", "z_MusicReleaseOriginal"},
        {K::DateIcon, "cvsReleaseThreatreSelect", -1, 524, 301, 16, 16, 0, "", "txtReleaseOriginal"},
        {K::Caption, "lblSmallInfo", 6, 422, 332, 116, 14, 16, "Rerelease"},
        {K::Date, "txtReleaseAgain", -1, 422, 350, 94, 22, 17, "", "z_MusicReleaseAgain"},
        {K::DateIcon, "cvsReleaseHomeSelect", -1, 524, 353, 16, 16, 0, "", "txtReleaseAgain"},
        {K::Caption, "lblSmallInfo", 7, 20, 384, 75, 14, 19, "Duration"},
        {K::Digits, "txtDuration", -1, 20, 402, 75, 22, 20, "", "z_MusicDuration", "", 8},
        {K::Caption, "lblSmallInfo", 8, 170, 384, 77, 14, 21, "Discs"},
        {K::ComboNumber, "cmbDiscCount", -1, 170, 402, 77, 20, 22, "", "z_MusicDiscCount"},
        {K::Caption, "lblSmallInfo", 9, 422, 384, 116, 14, 23, "Last Listened"},
        {K::Date, "txtLastListened", -1, 422, 402, 94, 22, 24, "", "LastUsed"},
        {K::DateIcon, "cvsLastListenedSelect", -1, 524, 405, 16, 16, 0, "", "txtLastListened"},
        {K::Caption, "lblSmallInfo", 13, 192, 109, 347, 14, 7, "Summary"},
        {K::Area, "txtSummary", -1, 192, 127, 348, 125, 6, "", "Summary"},
        {K::Separator, "sepMain", -1, 20, 264, 520, 4, 8},
        {K::Label, "Label1", -1, 103, 405, 55, 17, 26, "minutes"},
    };
    return table;
}

} // namespace

ccMusicBasics::ccMusicBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMusicBasics"), 559, 508, ccMusicBasicsControls())
{
}

ComboBoxUndo* ccMusicBasics::cmbDiscCount() const
{
    return ControlQOZ<ComboBoxUndo>(QStringLiteral("cmbDiscCount"));
}

void ccMusicBasics::LoadValues()
{
    // The disc-count choices follow the track list of every track pane of the editor.
    if (wndItemDetails* editor = wItemParent()) {
        for (QWidget* pane : editor->xContainers) {
            if (auto* tracks = qobject_cast<ccMusicTracks*>(pane))
                tracks->RepopulateDiscCount();
        }
    }
}
