#pragma once

#include "LibraryContents.h"

#include <QWidget>

class SidebarListbox;
class wndLibrary;

// The collections sidebar of a main window: the built-in and user collections, with their counts.
class ViewCollections : public QWidget
{
    Q_OBJECT

public:
    ViewCollections(wndLibrary* owner, QWidget* parent = nullptr);
    ~ViewCollections() override;

    wndLibrary* Owner() const { return mOwner; }
    SidebarListbox* lstCollections() const { return mList; }

    // The collection of the selected row, or none.
    LibraryContents::CollectionPtr SelectedCollection() const;
    // Selects the row of the collection with that ID; the selection stays when none matches.
    void SelectCollectionWithUID(const QString& uid);
    // Recomputes the count badge of every row.
    void UpdateCounts();
    // Small or large row icons by the window state.
    void UpdateIcons();

private:
    wndLibrary* mOwner;
    SidebarListbox* mList = nullptr;
};
