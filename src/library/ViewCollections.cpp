#include "ViewCollections.h"

#include "SidebarListbox.h"

#include <QVBoxLayout>

ViewCollections::ViewCollections(wndLibrary* owner, QWidget* parent) : QWidget(parent), mOwner(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mList = new SidebarListbox(this);
    layout->addWidget(mList);
}

ViewCollections::~ViewCollections() = default;

LibraryContents::CollectionPtr ViewCollections::SelectedCollection() const
{
    return {};
}

void ViewCollections::SelectCollectionWithUID(const QString& uid)
{
    Q_UNUSED(uid)
}

void ViewCollections::UpdateCounts() {}

void ViewCollections::UpdateIcons() {}
