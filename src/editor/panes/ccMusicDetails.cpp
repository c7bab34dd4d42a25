#include "ccMusicDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMusicDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 0, 20, 12, 253, 14, 0, "Producer"},
    {K::Text, "txtProducer", -1, 20, 30, 253, 22, 1, "", "z_MusicProducer"},
    {K::Caption, "lblSmallInfo", 1, 285, 12, 254, 14, 2, "Conductor"},
    {K::Text, "txtConductor", -1, 285, 30, 254, 22, 3, "", "z_MusicConductor"},
    {K::Caption, "lblSmallInfo", 2, 20, 64, 253, 14, 4, "Composer"},
    {K::Text, "txtComposer", -1, 20, 82, 253, 22, 5, "", "z_MusicComposer"},
    {K::Caption, "lblSmallInfo", 3, 285, 64, 254, 14, 6, "Mixer"},
    {K::Text, "txtMixer", -1, 285, 82, 254, 22, 7, "", "z_MusicMixer"},
    {K::Caption, "lblSmallInfo", 7, 20, 116, 253, 14, 8, "Audio Format"},
    {K::Combo, "cmbAudioFormat", -1, 20, 134, 253, 20, 9, "", "z_MusicAudioFormat", "Music Audio Formats"},
    {K::Caption, "lblSmallInfo", 4, 285, 116, 254, 14, 10, "Label"},
    {K::Combo, "cmbLabel", -1, 285, 134, 254, 20, 11, "", "z_MusicLabel", "Music Labels"},
    {K::Caption, "lblSmallInfo", 8, 20, 166, 253, 14, 12, "Orchestra"},
    {K::Combo, "cmbAudioOrchestra", -1, 20, 184, 253, 20, 13, "", "z_MusicOrchestra", "Music Orchestra"},
    {K::Caption, "lblSmallInfo", 10, 20, 216, 519, 14, 14, "Special Remarks"},
    {K::Text, "txtSpecialRemarks", -1, 20, 234, 519, 22, 15, "", "z_MusicSpecialRemarks"},
    };
    return table;
}

} // namespace

ccMusicDetails::ccMusicDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMusicDetails"), 559, 340, ccMusicDetailsControls())
{
}
