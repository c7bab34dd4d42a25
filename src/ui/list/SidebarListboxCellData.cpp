#include "SidebarListboxCellData.h"

SidebarListboxCellData::SidebarListboxCellData(const QVariant& tag, bool hasCheckbox)
    : HasCheckbox(hasCheckbox)
    , Tag(tag)
{
}
