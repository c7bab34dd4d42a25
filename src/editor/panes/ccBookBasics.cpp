#include "ccBookBasics.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccBookBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
    {K::Caption, "lblSmallInfo", 13, 192, 60, 109, 14, 3, "My Rating"},
    {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
    {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 5, "0"},
    {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new book"},
    {K::Check, "chkSigned", -1, 184, 403, 70, 20, 23, "Signed", "z_BookSigned"},
    {K::Caption, "lblSmallInfo", 1, 20, 280, 390, 14, 9, "Genre"},
    {K::Combo, "cmbGenre", -1, 20, 298, 390, 20, 10, "", "Genre", "Book Genres"},
    {K::Caption, "lblSmallInfo", 2, 20, 384, 70, 14, 19, "Total Pages"},
    {K::Digits, "txtPages", -1, 20, 402, 70, 22, 20, "", "z_BookPages", "", 6},
    {K::Caption, "lblSmallInfo", 3, 102, 384, 70, 14, 21, "Bookmark"},
    {K::Digits, "txtPageCurrent", -1, 102, 402, 70, 22, 22, "", "z_BookCurrentPage", "", 6},
    {K::Caption, "lblSmallInfo", 6, 20, 332, 390, 14, 14, "Author"},
    {K::Caption, "lblSmallInfo", 7, 422, 280, 118, 14, 11, "First Read"},
    {K::Date, "txtFirstRead", -1, 422, 298, 94, 22, 12, "", "z_BookFirstRead"},
    {K::DateIcon, "cvsFirstRead", -1, 524, 301, 16, 16, 0, "", "txtFirstRead"},
    {K::Caption, "lblSmallInfo", 9, 422, 332, 118, 14, 16, "Last Read"},
    {K::Date, "txtLastRead", -1, 422, 350, 94, 22, 17, "", "LastUsed"},
    {K::DateIcon, "cvsLastReadSelect", -1, 524, 353, 16, 16, 0, "", "txtLastRead"},
    {K::Caption, "lblSmallInfo", 11, 422, 384, 118, 14, 24, "Publication Date"},
    {K::Date, "txtReleasePublication", -1, 422, 402, 94, 22, 25, "", "z_BookReleasePublication"},
    {K::DateIcon, "cvsReleaseThreatreSelect", -1, 524, 405, 16, 16, 0, "", "txtReleasePublication"},
    {K::Caption, "lblSmallInfo", 14, 192, 109, 348, 14, 7, "Summary"},
    {K::Area, "txtSummary", -1, 192, 127, 348, 125, 6, "", "Summary"},
    {K::Combo, "cmbAuthor", -1, 20, 350, 390, 20, 15, "", "z_BookAuthor", "Book Authors"},
    {K::Separator, "sepMain", -1, 20, 264, 520, 4, 8},
    };
    return table;
}

} // namespace

ccBookBasics::ccBookBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccBookBasics"), 559, 508, ccBookBasicsControls())
{
}
