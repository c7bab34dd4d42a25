#include "ccSoftwareBasics.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccSoftwareBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
    {K::Caption, "lblSmallInfo", 10, 192, 60, 109, 14, 2, "My Rating"},
    {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
    {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new software"},
    {K::Caption, "lblSmallInfo", 1, 20, 280, 390, 14, 8, "Classification"},
    {K::Combo, "cmbClassification", -1, 20, 298, 390, 20, 10, "", "Genre", "Software Genres"},
    {K::Caption, "lblSmallInfo", 2, 422, 280, 118, 14, 9, "Released"},
    {K::Date, "txtReleased", -1, 422, 298, 94, 22, 11, "", "z_SoftwareReleased"},
    {K::DateIcon, "cvsReleaseSelect", -1, 524, 301, 16, 16, 0, "", "txtReleased"},
    {K::Caption, "lblSmallInfo", 3, 20, 332, 390, 14, 13, "Platform"},
    {K::Combo, "cmbPlatforms", -1, 20, 350, 390, 20, 15, "", "z_SoftwarePlatform", "Software Platforms"},
    {K::Caption, "lblSmallInfo", 7, 20, 382, 520, 14, 17, "Developer"},
    {K::Combo, "cmbDeveloper", -1, 20, 400, 520, 20, 18, "", "z_SoftwareDeveloper", "Software Developer"},
    {K::Caption, "lblSmallInfo", 11, 192, 109, 348, 14, 5, "Summary"},
    {K::Area, "txtSummary", -1, 192, 127, 348, 125, 6, "", "Summary"},
    {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 4, "0"},
    {K::Separator, "sepMain", -1, 20, 264, 520, 4, 7},
    {K::Text, "txtVersion", -1, 422, 350, 94, 22, 16, "", "z_SoftwareVersion"},
    {K::Caption, "lblSmallInfo", 4, 422, 332, 118, 14, 14, "Version"},
    {K::Caption, "lblSmallInfo", 12, 20, 432, 520, 14, 19, "Publisher"},
    {K::Combo, "cmbPublisher", -1, 20, 450, 520, 20, 20, "", "z_SoftwarePublisher", "Software Publisher"},
    };
    return table;
}

} // namespace

ccSoftwareBasics::ccSoftwareBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccSoftwareBasics"), 559, 508, ccSoftwareBasicsControls())
{
}
