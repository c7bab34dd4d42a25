#pragma once

#include "MenuItemQOZ.h"

class wndLibrary;

// An entry of View > Sort By, made for the collection the frontmost library window shows. The tag
// (the action's data, as text) is the data provider to sort by, or "kSortByApplytoAllCollections".
class MenuViewSortByItem : public MenuItemQOZ
{
    Q_OBJECT

public:
    explicit MenuViewSortByItem(QObject* parent = nullptr);

    // False when no library window is open; true on every other path.
    bool Action() override;

    // The first library window of the window list (front first), or nullptr.
    static wndLibrary* FrontmostLibraryWindow();
};
