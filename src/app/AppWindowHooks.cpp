#include "AppWindowHooks.h"

#include "wndExport.h"
#include "wndImport.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

namespace AppWindowHooks {

void Install()
{
    wndLibrary::OperationWindowHooks& hooks = wndLibrary::ChildWindowHooks();

    // The item editor.
    hooks.OpenItemEditor = [](wndLibrary& library, const LibraryContents::ItemPtr& workingCopy, bool isNew,
                              bool showBorrowing) {
        wndItemDetails::OpenItemEditor(library, workingCopy, isNew, showBorrowing);
    };
    hooks.BringItemEditorForward = [](wndLibrary& library, const QString& itemUID, bool showBorrowing) {
        return wndItemDetails::BringItemEditorForward(library, itemUID, showBorrowing);
    };
    hooks.CloseItemEditors = [](wndLibrary& library, const QSet<QString>& itemKeys) {
        wndItemDetails::CloseItemEditors(library, itemKeys);
    };
    // The import window.
    hooks.OpenImportWindow = [](wndLibrary& library, const QString& title) -> QWidget* {
        return wndImport::OpenImportWindow(library, title);
    };
    // The export window.
    hooks.OpenExportWindow = [](wndLibrary& library, const QString& title) -> QWidget* {
        return wndExport::OpenExportWindow(library, title);
    };
    // Before the library saves its document, its changed editors save into it, without starting
    // a document save of their own.
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library) {
        if (library)
            wndItemDetails::CommitChangedEditors(*library);
    };
}

} // namespace AppWindowHooks
