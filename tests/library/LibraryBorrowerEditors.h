#pragma once

#include "wndBorrowerDetails.h"
#include "wndLibrary.h"

// The borrower editors of a real library window, as the application wires them at start.
namespace LibraryBorrowerEditors {

// Lets library windows open their borrower editors, bring an open one forward and reload the
// open ones after a change.
inline void SetHooks()
{
    auto& hooks = wndLibrary::ChildWindowHooks();
    hooks.OpenBorrowerEditor = [](wndLibrary& library, const LibraryContents::BorrowerPtr& copy, bool isNew) {
        wndBorrowerDetails::OpenBorrowerEditor(library, copy, isNew);
    };
    hooks.BringBorrowerEditorForward = [](wndLibrary& library, const QString& uid) {
        return wndBorrowerDetails::BringBorrowerEditorForward(library, uid);
    };
    hooks.ReloadChildWindows.append([] { wndBorrowerDetails::ReloadAll(); });
}

} // namespace LibraryBorrowerEditors
