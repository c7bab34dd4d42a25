#include "ccSoftwareDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccSoftwareDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 4, 20, 12, 253, 14, 0, "Developer E-Mail"},
    {K::Caption, "lblSmallInfo", 5, 285, 12, 254, 14, 1, "Developer URL"},
    {K::MailLink, "txtDeveloperEMail", -1, 20, 30, 253, 22, 2, "", "z_SoftwareDeveloperEMail"},
    {K::WebLink, "txtDeveloperURL", -1, 285, 30, 254, 22, 3, "", "z_SoftwareDeveloperURL"},
    {K::Caption, "lblSmallInfo", 7, 20, 64, 253, 14, 4, "License Key"},
    {K::Caption, "lblSmallInfo", 9, 285, 64, 254, 14, 5, "License Type"},
    {K::Text, "txtLicenseKey", -1, 20, 82, 253, 22, 6, "", "z_SoftwareLicenseKey"},
    {K::Combo, "cmbLicenseType", -1, 285, 82, 254, 20, 7, "", "z_SoftwareLicenseType", "Software License Type"},
    {K::Caption, "lblSmallInfo", 3, 20, 116, 519, 14, 8, "Additional System Requirements"},
    {K::Text, "txtASR", -1, 20, 134, 519, 22, 9, "", "z_SoftwareASR"},
    {K::Caption, "lblSmallInfo", 6, 20, 168, 255, 14, 10, "Features"},
    {K::Area, "txtFeatures", -1, 20, 186, 519, 134, 11, "", "z_SoftwareFeatures"},
    };
    return table;
}

} // namespace

ccSoftwareDetails::ccSoftwareDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccSoftwareDetails"), 559, 340, ccSoftwareDetailsControls())
{
}
