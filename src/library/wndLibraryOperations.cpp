#include "wndLibrary.h"

#include "LibraryDocument.h"
#include "ViewLibrary.h"


QList<LibraryRecordRef> wndLibrary::GetCurrentItemRefs(bool selectedOnly) const
{
    Q_UNUSED(selectedOnly)
    return {};
}

void wndLibrary::ItemAdd(qint64 kind)
{
    Q_UNUSED(kind)
}

void wndLibrary::ItemEdit(const LibraryContents::ItemPtr& item, bool flag)
{
    Q_UNUSED(item)
    Q_UNUSED(flag)
}

void wndLibrary::CollectionAdd(bool fromSelection, bool smart)
{
    Q_UNUSED(fromSelection)
    Q_UNUSED(smart)
}

void wndLibrary::CollectionRemove()
{
}

void wndLibrary::BorrowerAdd()
{
}

void wndLibrary::BorrowerEdit(const LibraryContents::BorrowerPtr& account)
{
    Q_UNUSED(account)
}

void wndLibrary::BorrowerImport()
{
}

void wndLibrary::Handle_DuplicateItem()
{
}

void wndLibrary::Handle_Delete()
{
}

void wndLibrary::Handle_ClearItemArtwork()
{
}

void wndLibrary::Handle_RevealInLibrary()
{
}

void wndLibrary::Handle_RevealBorrowers()
{
}

void wndLibrary::Handle_MarkSelectedAsBorrowed()
{
}

void wndLibrary::Handle_ReturnSelectedItems()
{
}

void wndLibrary::EmptyTrash()
{
}

void wndLibrary::ShowImportWindow()
{
}

void wndLibrary::ShowExportWindow()
{
}

void wndLibrary::ShowInventoryWindow()
{
}

void wndLibrary::ChangeLibraryView(qint64 mode)
{
    Q_UNUSED(mode)
}

void wndLibrary::SetVertDivider(qint64 position)
{
    Q_UNUSED(position)
}

void wndLibrary::ResetMinRect()
{
}

void wndLibrary::FreshenCalendar(bool closing)
{
    Q_UNUSED(closing)
}

void wndLibrary::MassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged)
{
    Q_UNUSED(borrowersChanged)
    Q_UNUSED(itemsChanged)
    Q_UNUSED(borrowRecordsChanged)
}
