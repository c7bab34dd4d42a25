#include "ViewLibrary.h"

#include "SidebarListbox.h"

#include <QVBoxLayout>

ViewLibrary::ViewLibrary(wndLibrary* owner, QWidget* parent) : QWidget(parent), mOwner(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mList = new SidebarListbox(this);
    layout->addWidget(mList);
}

ViewLibrary::~ViewLibrary() = default;

void ViewLibrary::Reload(bool saveColumnWidths)
{
    Q_UNUSED(saveColumnWidths)
}

void ViewLibrary::SaveColumnWidths(qint64 column)
{
    Q_UNUSED(column)
}

void ViewLibrary::UpdateIcons() {}

LibraryRecordRef ViewLibrary::RowRecord(qint64 row) const
{
    Q_UNUSED(row)
    return {};
}
