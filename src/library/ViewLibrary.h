#pragma once

#include "LibraryRecordRef.h"

#include <QWidget>

class SidebarListbox;
class wndLibrary;

// The library page of a main window: the records of the viewed collection in a list, a gallery or
// a cover flow, with the search band above them.
class ViewLibrary : public QWidget
{
    Q_OBJECT

public:
    ViewLibrary(wndLibrary* owner, QWidget* parent = nullptr);
    ~ViewLibrary() override;

    wndLibrary* Owner() const { return mOwner; }

    // The collection whose records the view shows, or none.
    LibraryContents::CollectionPtr xCurrentlyViewedCollectionRef;

    SidebarListbox* lstRecords() const { return mList; }

    // Rebuilds the view from the viewed collection (see the implementation for the steps).
    void Reload(bool saveColumnWidths);
    // Writes the list's column widths and sorting back into the viewed collection.
    void SaveColumnWidths(qint64 column);
    // Applies the viewed collection's list size and reloads the pictures of the display mode.
    void UpdateIcons();

    // The record a list row shows; a null ref for a row out of range.
    LibraryRecordRef RowRecord(qint64 row) const;

private:
    wndLibrary* mOwner;
    SidebarListbox* mList = nullptr;
};
