#pragma once

#include "PictureQOZ.h"

#include <QColor>
#include <QVariant>

// What a styled list keeps for one row beside its texts. It travels with its row through every
// sort, insertion, removal and reorder, so callers never lose a row's tag or picture.
struct SidebarListboxData
{
    SidebarListboxData() = default;
    SidebarListboxData(bool isHeader, const PictureQOZ& picture, qint64 rowType, const QVariant& tag,
                       bool isListHeader);

    bool RowIsHeader = false;       // a section header ("LIBRARY", "COLLECTIONS")
    PictureQOZ RowPicture;          // drawn at the start of the row; null for none
    qint64 RowType = 0;             // 0 ordinary row, 1 expandable row
    QVariant RowTag;                // the tag callers see
    bool RowShowCount = false;      // the row shows its count badge
    QVariant RowCountBoxValue;      // the value in the badge
    QColor RowTextColor = QColor(0, 0, 0);
    bool UseAltRowTextColor = false; // draw the unselected row's text in RowTextColor
    bool RowIsEntireListHeader = false;
    bool HasCheckBox = false;       // kept for holders; the list keeps its check boxes per cell
    bool IsChecked = false;
    qint64 RowLevel = 0;            // nesting level: 12 pixels of indent per level in column 0
};
