#include "ccVideoGameDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccVideoGameDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 5, 20, 12, 253, 14, 0, "Developer E-Mail"},
    {K::Caption, "lblSmallInfo", 6, 285, 12, 254, 14, 1, "Developer URL"},
    {K::MailLink, "txtDeveloperEMail", -1, 20, 30, 253, 22, 2, "", "z_VideoGameDeveloperEMail"},
    {K::WebLink, "txtDeveloperURL", -1, 285, 30, 254, 22, 3, "", "z_VideoGameDeveloperURL"},
    {K::Caption, "lblSmallInfo", 7, 20, 64, 253, 14, 4, "Achievements"},
    {K::Caption, "lblSmallInfo", 9, 285, 64, 254, 14, 5, "Difficulty"},
    {K::Text, "txtAchievements", -1, 20, 82, 253, 22, 6, "", "z_VideoGameAchievements"},
    {K::Combo, "cmbDifficulty", -1, 285, 82, 254, 20, 7, "", "z_VideoGameDifficulty", "Video Game Difficulty"},
    {K::Caption, "lblSmallInfo", 8, 20, 114, 253, 14, 8, "License Key"},
    {K::Caption, "lblSmallInfo", 13, 285, 114, 254, 14, 9, "License Type"},
    {K::Text, "txtLicenseKey", -1, 20, 132, 253, 22, 10, "", "z_VideoGameLicenseKey"},
    {K::Combo, "cmbLicenseType", -1, 285, 132, 254, 20, 11, "", "z_VideoGameLicenseType", "Video Game License Type"},
    {K::Caption, "lblSmallInfo", 4, 20, 166, 519, 14, 12, "Additional System Requirements"},
    {K::Text, "txtASR", -1, 20, 184, 519, 22, 13, "", "z_VideoGameASR"},
    {K::Caption, "lblSmallInfo", 11, 21, 218, 116, 14, 14, "High Score"},
    {K::Caption, "lblSmallInfo", 12, 149, 218, 124, 14, 15, "Best Time"},
    {K::Text, "txtHighScore", -1, 21, 236, 116, 22, 16, "", "z_VideoGameHighScore"},
    {K::Text, "txtBestTime", -1, 149, 236, 124, 22, 17, "", "z_VideoGameBestTime"},
    {K::Caption, "lblSmallInfo", 15, 20, 270, 117, 14, 18, "Number of Players"},
    {K::Caption, "lblSmallInfo", 16, 149, 270, 124, 14, 19, "Multiplayer Mode"},
    {K::Combo, "cmbNumberPlayers", -1, 20, 288, 117, 20, 20, "", "z_VideoGameNumberPlayers", "Video Game Player Count"},
    {K::Combo, "cmbMultiplayerMode", -1, 149, 288, 124, 20, 21, "", "z_VideoGameMultiplayerMode", "Video Game Multiplayer Modes"},
    {K::Caption, "lblSmallInfo", 10, 285, 218, 254, 14, 22, "Features"},
    {K::Area, "txtFeatures", -1, 285, 236, 254, 84, 23, "", "z_VideoGameFeatures"},
    };
    return table;
}

} // namespace

ccVideoGameDetails::ccVideoGameDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccVideoGameDetails"), 559, 340, ccVideoGameDetailsControls())
{
}
