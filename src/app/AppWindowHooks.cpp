#include "AppWindowHooks.h"

#include "wndHideCollection.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndSmartCollection.h"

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
    // Before the library saves its document, its changed editors save into it, without starting
    // a document save of their own.
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library) {
        if (library)
            wndItemDetails::CommitChangedEditors(*library);
    };

    // The smart-collection editor (wndSmartCollection) and the hide prompt (wndHideCollection).
    hooks.OpenSmartCollectionEditor = [](wndLibrary& library, const LibraryContents::CollectionPtr& collection) {
        wndSmartCollection::Open(library, collection);
    };
    hooks.AskHideCollection = [](wndLibrary& library, const QString& headline) {
        return wndHideCollection::Ask(library, headline);
    };
}

} // namespace AppWindowHooks
