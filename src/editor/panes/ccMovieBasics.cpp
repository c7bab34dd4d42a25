#include "ccMovieBasics.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMovieBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
    {K::Caption, "lblSmallInfo", 13, 192, 60, 109, 14, 3, "My Rating"},
    {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
    {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 5, "0"},
    {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new movie"},
    {K::Caption, "lblSmallInfo", 1, 20, 280, 390, 14, 9, "Genre"},
    {K::Caption, "lblSmallInfo", 2, 422, 280, 118, 14, 11, "Theatrical Release"},
    {K::Date, "txtReleaseTheatre", -1, 422, 298, 94, 22, 12, "", "z_MovieReleaseTheatre"},
    {K::DateIcon, "cvsReleaseThreatreSelect", -1, 524, 301, 16, 16, 0, "", "txtReleaseTheatre"},
    {K::Caption, "lblSmallInfo", 4, 422, 332, 118, 14, 16, "Home Release"},
    {K::Date, "txtReleaseDVD", -1, 422, 350, 94, 22, 17, "", "z_MovieReleaseHome"},
    {K::DateIcon, "cvsReleaseHomeSelect", -1, 524, 353, 16, 16, 0, "", "txtReleaseDVD"},
    {K::Caption, "lblSmallInfo", 6, 422, 384, 118, 14, 21, "Last Watched"},
    {K::Date, "txtLastWatched", -1, 422, 402, 94, 22, 22, "", "LastUsed"},
    {K::DateIcon, "cvsLastWatchedSelect", -1, 524, 405, 16, 16, 0, "", "txtLastWatched"},
    {K::Caption, "lblSmallInfo", 7, 20, 332, 390, 14, 14, "Stars"},
    {K::Text, "txtStars", -1, 20, 350, 390, 22, 15, "", "z_MovieStars"},
    {K::Caption, "lblSmallInfo", 14, 192, 109, 348, 14, 6, "Summary"},
    {K::Area, "txtSummary", -1, 192, 127, 348, 125, 7, "", "Summary"},
    {K::Combo, "cmbGenre", -1, 20, 298, 390, 20, 10, "", "Genre", "Movie Genres"},
    {K::Digits, "txtDuration", -1, 20, 402, 74, 22, 20, "", "z_MovieDuration", "", 8},
    {K::Caption, "lblSmallInfo", 15, 20, 384, 74, 14, 19, "Duration"},
    {K::Separator, "sepMain", -1, 20, 264, 520, 4, 8},
    {K::Label, "lblBigInfo", -1, 102, 405, 58, 17, 24, "minutes"},
    };
    return table;
}

} // namespace

ccMovieBasics::ccMovieBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMovieBasics"), 559, 508, ccMovieBasicsControls())
{
    SetPrepareMarkersQOZ(QStringLiteral("ccMovieBasics.PerformPrepareWindow.Pre"),
                         {QStringLiteral("ccMovieBasics.PerformPrepareWindowPost")});
}
