#pragma once

#include "TK3Record.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

// The item editors of a real library window, as the application wires them at start.
namespace LibraryItemEditors {

// Lets library windows open their item editors and bring an open one forward.
inline void SetHooks()
{
    auto& hooks = wndLibrary::ChildWindowHooks();
    hooks.OpenItemEditor = [](wndLibrary& library, const LibraryContents::ItemPtr& copy, bool isNew, bool borrowing) {
        wndItemDetails::OpenItemEditor(library, copy, isNew, borrowing);
    };
    hooks.BringItemEditorForward = [](wndLibrary& library, const QString& uid, bool borrowing) {
        return wndItemDetails::BringItemEditorForward(library, uid, borrowing);
    };
}

// Lets a library's save take in the pending edits of its item editors, and count them as its
// unsaved work, as the application does. ClearSaveHooks undoes it.
inline void SetSaveHooks()
{
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library, bool automatic) {
        wndItemDetails::CommitChangedEditors(*library, automatic);
    };
    wndLibrary::ItemEditorsChangedHook = [](const wndLibrary* library) {
        return wndItemDetails::HasChangedEditors(*library);
    };
}

inline void ClearSaveHooks()
{
    wndLibrary::CommitItemEditorsHook = {};
    wndLibrary::ItemEditorsChangedHook = {};
}

// The item's editor, opened by the library's edit command; nullptr when none opened.
inline wndItemDetails* EditorOf(wndLibrary& window, const LibraryContents::ItemPtr& item)
{
    window.ItemEdit(item, false);
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors(&window))
        if (editor->item_copy->UniqueID == item->UniqueID)
            return editor;
    return nullptr;
}

} // namespace LibraryItemEditors
