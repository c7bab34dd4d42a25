#include "ccVideoGameCheats.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccVideoGameCheatsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 0, 20, 14, 519, 14, 0, "Cheats, Walkthroughs, Hints, Codes"},
    {K::Area, "txtCheats", -1, 20, 32, 519, 456, 1, "", "z_VideoGameCheats"},
    };
    return table;
}

} // namespace

ccVideoGameCheats::ccVideoGameCheats(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccVideoGameCheats"), 559, 508, ccVideoGameCheatsControls())
{
}
