#include "ccVideoGameBasics.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccVideoGameBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
    {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new video game"},
    {K::DateIcon, "cvsReleaseSelect", -1, 524, 301, 16, 16, 0, "", "txtReleased"},
    {K::Caption, "lblSmallInfo", 13, 192, 60, 104, 14, 2, "My Rating"},
    {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
    {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 4, "0"},
    {K::Caption, "lblSmallInfo", 14, 192, 109, 348, 14, 5, "Summary"},
    {K::Area, "txtSummary", -1, 192, 127, 348, 125, 6, "", "Summary"},
    {K::Separator, "sepMain", -1, 20, 264, 520, 4, 7},
    {K::Caption, "lblSmallInfo", 2, 20, 280, 264, 14, 8, "Genre"},
    {K::Caption, "lblSmallInfo", 3, 296, 280, 114, 14, 9, "ESRB Rating"},
    {K::Caption, "lblSmallInfo", 1, 422, 280, 116, 14, 10, "Released"},
    {K::Combo, "cmbGenre", -1, 20, 298, 264, 20, 11, "", "Genre", "Video Game Genres"},
    {K::Combo, "cmbESRB", -1, 296, 298, 114, 20, 12, "", "z_VideoGameESRB", "Video Game ESRB Ratings"},
    {K::Date, "txtReleased", -1, 422, 298, 94, 22, 13, "", "z_VideoGameReleased"},
    {K::Caption, "lblSmallInfo", 4, 20, 332, 390, 14, 15, "Platform"},
    {K::Check, "chkSpecailEdition", -1, 423, 344, 117, 20, 16, "Special Edition", "z_VideoGameSpecialEdition"},
    {K::Combo, "cmbPlatforms", -1, 20, 350, 390, 20, 17, "", "z_VideoGamePlatform", "Video Game Platforms"},
    {K::Check, "chkCompleted", -1, 423, 372, 117, 20, 18, "Completed", "z_VideoGameCompleted"},
    {K::Caption, "lblSmallInfo", 8, 20, 382, 390, 14, 19, "Developer"},
    {K::Combo, "cmbDeveloper", -1, 20, 400, 390, 20, 20, "", "z_VideoGameDeveloper", "Video Game Developer"},
    {K::Check, "chkNowPlaying", -1, 423, 400, 117, 20, 21, "Now Playing", "z_VideoGameNowPlaying"},
    {K::Caption, "lblSmallInfo", 15, 20, 432, 520, 14, 22, "Publisher"},
    {K::Combo, "cmbPublisher", -1, 20, 450, 520, 20, 23, "", "z_VideoGamePublisher", "Video Game Publisher"},
    };
    return table;
}

} // namespace

ccVideoGameBasics::ccVideoGameBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccVideoGameBasics"), 559, 508, ccVideoGameBasicsControls())
{
}
