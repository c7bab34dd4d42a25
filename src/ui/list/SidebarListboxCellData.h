#pragma once

#include <QVariant>

// What a styled list keeps for one cell beside its text: whether the cell shows one of the list's
// own check boxes (the check value itself is the cell's check state) and the tag callers see.
struct SidebarListboxCellData
{
    SidebarListboxCellData() = default;
    SidebarListboxCellData(const QVariant& tag, bool hasCheckbox);

    bool HasCheckbox = false;
    QVariant Tag;
};
