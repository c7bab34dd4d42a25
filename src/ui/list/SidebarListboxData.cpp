#include "SidebarListboxData.h"

SidebarListboxData::SidebarListboxData(bool isHeader, const PictureQOZ& picture, qint64 rowType,
                                       const QVariant& tag, bool isListHeader)
    : RowIsHeader(isHeader)
    , RowPicture(picture)
    , RowType(rowType)
    , RowTag(tag)
    , RowIsEntireListHeader(isListHeader)
{
}
