#pragma once

#include "LibraryContents.h"

#include <QMetaType>
#include <QWidget>

class SidebarListbox;
class wndLibrary;

Q_DECLARE_METATYPE(LibraryContents::CollectionPtr)

// The collections sidebar of a main window: the built-in and user collections, with their counts.
// The rows are three sections, "LIBRARY", "COLLECTIONS" and "BORROWING", each a header row followed
// by one row per shown collection; a collection row's tag is the document's own collection.
class ViewCollections : public QWidget
{
    Q_OBJECT

public:
    ViewCollections(wndLibrary* owner, QWidget* parent = nullptr);
    ~ViewCollections() override;

    wndLibrary* Owner() const { return mOwner; }
    SidebarListbox* lstCollections() const { return mList; }

    // Rebuilds the rows from the document's collections (no row is selected afterwards), then the
    // counts and icons.
    void Setup();
    // The collection of the selected row, or none.
    LibraryContents::CollectionPtr SelectedCollection() const;
    // The collection of a row, or none for a header row or a row out of range.
    LibraryContents::CollectionPtr RowCollection(qint64 row) const;
    // Selects the row of the collection with that ID; the selection stays when none matches.
    void SelectCollectionWithUID(const QString& uid);
    // Recomputes the count badge of every row.
    void UpdateCounts();
    // Small or large row icons by the window state.
    void UpdateIcons();
    // The collection actions menu at a screen point (with the entries for new collections and
    // borrowers first when withNewEntries).
    void ShowCollectionsActions(qint64 x, qint64 y, bool withNewEntries);

    // The selection changed: the page of the window, the library view, the remove button and the
    // collection viewed last follow it.
    void lstCollections_Change();

private:
    wndLibrary* mOwner;
    SidebarListbox* mList = nullptr;
};
