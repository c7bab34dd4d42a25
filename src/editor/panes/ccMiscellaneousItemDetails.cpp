#include "ccMiscellaneousItemDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMiscellaneousItemDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {    };
    return table;
}

} // namespace

ccMiscellaneousItemDetails::ccMiscellaneousItemDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMiscellaneousItemDetails"), 559, 340, ccMiscellaneousItemDetailsControls())
{
}
