#include "ccElectronicsDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccElectronicsDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 2, 20, 62, 253, 14, 4, "Width"},
    {K::Text, "txtDimWidth", -1, 20, 80, 253, 22, 5, "", "z_HardwareDimWidth"},
    {K::Caption, "lblSmallInfo", 3, 285, 62, 254, 14, 6, "Height"},
    {K::Text, "txtDimHeight", -1, 285, 80, 254, 22, 7, "", "z_HardwareDimHeight"},
    {K::Caption, "lblSmallInfo", 4, 20, 114, 253, 14, 8, "Length"},
    {K::Text, "txtDimLength", -1, 20, 132, 253, 22, 9, "", "z_HardwareDimLength"},
    {K::Caption, "lblSmallInfo", 5, 285, 114, 254, 14, 10, "Weight"},
    {K::Text, "txtDimWeight", -1, 285, 132, 254, 22, 11, "", "z_HardwareDimWeight"},
    {K::Caption, "lblSmallInfo", 6, 20, 216, 253, 14, 14, "Features"},
    {K::Area, "txtFeatures", -1, 20, 234, 253, 74, 15, "", "z_HardwareFeatures"},
    {K::Caption, "lblSmallInfo", 9, 285, 216, 254, 14, 16, "Warranty"},
    {K::Area, "txtWarranty", -1, 285, 234, 254, 74, 17, "", "z_HardwareWarranty"},
    {K::Caption, "lblSmallInfo", 7, 20, 12, 519, 14, 2, "Platform(s)"},
    {K::Combo, "cmbPlatforms", -1, 20, 30, 519, 20, 3, "", "z_HardwarePlatform", "Electronics Platforms"},
    {K::Caption, "lblSmallInfo", 10, 20, 166, 253, 14, 12, "Main Color"},
    {K::Combo, "cmbMainColor", -1, 20, 184, 253, 20, 13, "", "z_HardwareMainColor", "Electronics Colors"},
    };
    return table;
}

} // namespace

ccElectronicsDetails::ccElectronicsDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccElectronicsDetails"), 559, 340, ccElectronicsDetailsControls())
{
}
