#include "AppWindowHooks.h"

#include "App.h"
#include "EngineWidgets.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndWebFinder.h"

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
    // The online lookup window: the menu command and the item editor's lookups open it; its
    // Create command opens a new editor, and Auto-Fill reaches the editor in front.
    Engine::SetWebFinderFactory([] { return new wndWebFinder(); });
    App::Hooks().searchForNewWebItem = [](const QString& search, const QString& provider) {
        Engine::SearchForNewWebItem(search, provider);
    };
    hooks.OpenFoundItemEditor = [](wndLibrary& library, const LibraryContents::ItemPtr& workingCopy, bool loadArtwork) {
        wndItemDetails* editor = wndItemDetails::OpenItemEditor(library, workingCopy, true, false);
        if (editor && loadArtwork)
            editor->LoadArtwork();
    };
    wndWebFinder::ItemEditorHooks& lookup = wndWebFinder::EditorHooks();
    lookup.IsItemEditor = [](QWidget* window) { return qobject_cast<wndItemDetails*>(window) != nullptr; };
    lookup.AutoFillFromWeb = [](QWidget* window, const TK3Record& found) {
        if (auto* editor = qobject_cast<wndItemDetails*>(window))
            editor->AutoFillFromWeb(found);
    };
    lookup.AutoFillArtwork = [](QWidget* window, const QString& artworkURL, const QImage& picture) {
        auto* editor = qobject_cast<wndItemDetails*>(window);
        if (!editor || !editor->item_copy)
            return;
        editor->item_copy->ArtworkURL = artworkURL;
        if (!picture.isNull())
            editor->PasteImageToCorrectContainer(picture);
        else
            editor->LoadArtwork();
    };
    // Before the library saves its document, its changed editors save into it, without starting
    // a document save of their own.
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library) {
        if (library)
            wndItemDetails::CommitChangedEditors(*library);
    };
}

} // namespace AppWindowHooks
