#include "AppWindowHooks.h"

#include "App.h"
#include "CoreWhiteLabel.h"
#include "LibraryDocument.h"
#include "PreferencesHost.h"
#include "SummaryLibraryHost.h"
#include "ViewSummary.h"
#include "wndExport.h"
#include "wndImport.h"
#include "wndPreferences.h"

#include <QVBoxLayout>

#include "wndItemDetails.h"
#include "wndLibrary.h"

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

// The summary page reads the library window's document; it lives as long as the view it serves.
class LibrarySummaryHost : public QObject, public SummaryLibraryHost
{
public:
    LibrarySummaryHost(wndLibrary& library, QObject* parent)
        : QObject(parent),
          mLibrary(&library)
    {
    }
    const LibraryContents* SummaryContents() const override { return mLibrary ? &mLibrary->Document() : nullptr; }

private:
    QPointer<wndLibrary> mLibrary;
};

// The library window's summary view, made on its summary page the first time it is asked for.
ViewSummary* summaryViewOf(wndLibrary& library)
{
    if (!library.wSummary)
        return nullptr;
    if (auto* view = library.wSummary->findChild<ViewSummary*>(QString(), Qt::FindDirectChildrenOnly))
        return view;
    auto* view = new ViewSummary(nullptr, library.wSummary);
    auto* host = new LibrarySummaryHost(library, view);
    view->setHost(host);
    auto* layout = new QVBoxLayout(library.wSummary);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return view;
}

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
    // The summary page: rebuilt once however many refreshes ask for it meanwhile.
    hooks.RecreateSummary = [](wndLibrary& library) {
        if (ViewSummary* view = summaryViewOf(library))
            view->RecreateSummarySoon();
    };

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
