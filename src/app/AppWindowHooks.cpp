#include "AppWindowHooks.h"

#include "App.h"
#include "CoreWhiteLabel.h"
#include "EngineWidgets.h"
#include "PreferencesHost.h"
#include "wndPreferences.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndWebFinder.h"

namespace AppWindowHooks {

namespace {

// The preferences window reaches the application through this.
class AppPreferencesHost : public PreferencesHost
{
public:
    void AdjustAutoSave() override
    {
        if (App* app = App::Instance())
            app->AdjustAutoSave();
    }
    QList<std::shared_ptr<SmartFolderItemQOZ>> RecentFiles() const override
    {
        App* app = App::Instance();
        return app ? app->RecentFiles().RecentFiles : QList<std::shared_ptr<SmartFolderItemQOZ>>();
    }
    void FreshenOpenCalendars() override
    {
        if (App* app = App::Instance())
            app->FreshenOpenCalendars();
    }
    void DeleteAllCalendars() override
    {
        if (App* app = App::Instance())
            app->DeleteAllCalendars();
    }
};

} // namespace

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
    // The preferences window: Edit > Preferences.
    CoreWhiteLabel::SetPreferencesWindowHook([] {
        static AppPreferencesHost host;
        wndPreferences::ShowPreferencesWindow(&host);
    });

    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library) {
        if (library)
            wndItemDetails::CommitChangedEditors(*library);
    };
}

} // namespace AppWindowHooks
