#include "ccElectronicsBasics.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccElectronicsBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
    {K::Caption, "lblSmallInfo", 9, 192, 60, 109, 14, 10, "My Rating"},
    {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
    {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 12, "0"},
    {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new electronics"},
    {K::Caption, "lblSmallInfo", 1, 20, 280, 390, 14, 3, "Classification"},
    {K::Caption, "lblSmallInfo", 4, 20, 332, 520, 14, 8, "Brand"},
    {K::Caption, "lblSmallInfo", 6, 422, 280, 117, 14, 5, "Released"},
    {K::Date, "txtReleased", -1, 422, 298, 94, 22, 6, "", "z_HardwareReleased"},
    {K::DateIcon, "cvsReleaseHomeSelect", -1, 524, 301, 16, 16, 0, "", "txtReleased"},
    {K::Caption, "lblSmallInfo", 10, 192, 109, 347, 14, 13, "Summary"},
    {K::Area, "txtSummary", -1, 192, 127, 348, 125, 14, "", "Summary"},
    {K::Combo, "cmbClassification", -1, 20, 298, 390, 20, 4, "", "Genre", "Electronics Genres"},
    {K::Combo, "cmbBrand", -1, 20, 350, 520, 20, 9, "", "z_HardwareBrand", "Electronics Brands"},
    {K::Separator, "sepMain", -1, 20, 264, 520, 4, 15},
    {K::Combo, "cmbManufacturer", -1, 20, 400, 520, 20, 16, "", "z_HardwareManufacturer", "Electronics Manufacturers"},
    {K::Caption, "lblSmallInfo", 11, 20, 382, 253, 14, 17, "Manufacturer"},
    };
    return table;
}

} // namespace

ccElectronicsBasics::ccElectronicsBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccElectronicsBasics"), 559, 508, ccElectronicsBasicsControls())
{
}
