#include "AppWindowHooks.h"

#include "App.h"
#include "ccBorrowRecordList.h"
#include "ccExportHTML.h"
#include "CoreWhiteLabel.h"
#include "EngineWidgets.h"
#include "LibraryDocument.h"
#include "OpenDocumentGuard.h"
#include "PreferencesHost.h"
#include "SummaryLibraryHost.h"
#include "ThreadBrujiImport.h"
#include "ViewSummary.h"
#include "WindowListQOZ.h"
#include "wndBorrowerDetails.h"
#include "wndBorrowRecord.h"
#include "wndBorrowImport.h"
#include "wndBulkEdit.h"
#include "wndConfirmBorrow.h"
#include "wndConfirmReturnMultipleItems.h"
#include "wndDeleteItem.h"
#include "wndExport.h"
#include "wndPrint.h"
#include "wndHideCollection.h"
#include "wndImport.h"
#include "wndInventoryManager.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndPreferences.h"
#include "wndSmartCollection.h"
#include "wndWebFinder.h"

#include <QVBoxLayout>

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
    void PersonNameSettingChanged() override
    {
        for (QWidget* window : WindowListQOZ::Windows())
            if (auto* library = qobject_cast<wndLibrary*>(window); library && !library->ClosedForSureQOZ)
                library->PersonNameSettingChanged();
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
    // The delete question (wndDeleteItem).
    hooks.AskDeleteItems = [](wndLibrary& library, const wndLibrary::DeleteQuestion& question) {
        return wndDeleteItem::Ask(library, question.headline, question.detail, question.showRemoveFromCollectionOnly,
                                  question.deleteCaption);
    };
    // Item > Bulk Edit... (wndBulkEdit).
    wndLibrary::HooksQOZ().ShowBulkEdit = [](wndLibrary* library) {
        if (library)
            wndBulkEdit::Open(*library);
    };
    // The import window.
    hooks.OpenImportWindow = [](wndLibrary& library, const QString& title) -> QWidget* {
        return wndImport::OpenImportWindow(library, title);
    };
    // The inventory scanner (wndInventoryManager): one for the whole program.
    hooks.OpenInventoryWindow = []() -> QWidget* { return wndInventoryManager::OpenInventoryWindow(); };
    // The export window.
    hooks.OpenExportWindow = [](wndLibrary& library, const QString& title) -> QWidget* {
        return wndExport::OpenExportWindow(library, title);
    };
    // The print window (wndPrint): File > Print..., one per library window.
    wndLibrary::HooksQOZ().ShowPrint = [](wndLibrary* library) {
        if (library)
            wndPrint::OpenPrintWindow(*library);
    };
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

    // Before the library saves its document, its changed editors save into it, without starting
    // a document save of their own.
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library, bool automatic) {
        if (library)
            wndItemDetails::CommitChangedEditors(*library, automatic);
    };
    // The edits those editors hold count as the window's unsaved work: Auto Save must not pass
    // over them in silence.
    wndLibrary::ItemEditorsChangedHook = [](const wndLibrary* library) {
        return library && wndItemDetails::HasChangedEditors(*library);
    };

    // The smart-collection editor (wndSmartCollection) and the hide prompt (wndHideCollection).
    hooks.OpenSmartCollectionEditor = [](wndLibrary& library, const LibraryContents::CollectionPtr& collection) {
        wndSmartCollection::Open(library, collection);
    };
    hooks.AskHideCollection = [](wndLibrary& library, const QString& headline) {
        return wndHideCollection::Ask(library, headline);
    };
    // The check-out window wndConfirmBorrow and the return window wndConfirmReturnMultipleItems.
    hooks.OpenCheckOutWindow = [](wndLibrary& library, const QStringList& itemUIDs, const QString& borrowerUID) {
        wndConfirmBorrow::OpenCheckOutWindow(library, itemUIDs, borrowerUID);
    };
    hooks.OpenReturnWindow = [](wndLibrary& library, const QStringList& itemUIDs, const QStringList& loanUIDs,
                                const QString& notes) {
        wndConfirmReturnMultipleItems::OpenReturnWindow(library, itemUIDs, loanUIDs, notes);
    };
    hooks.ReloadChildWindows.append([] { wndConfirmBorrow::ReloadAll(); });
    hooks.ReloadChildWindows.append([] { wndConfirmReturnMultipleItems::ReloadAll(); });

    // The borrower editor wndBorrowerDetails.
    hooks.OpenBorrowerEditor = [](wndLibrary& library, const LibraryContents::BorrowerPtr& workingCopy, bool isNew) {
        wndBorrowerDetails::OpenBorrowerEditor(library, workingCopy, isNew);
    };
    hooks.BringBorrowerEditorForward = [](wndLibrary& library, const QString& borrowerUID) {
        return wndBorrowerDetails::BringBorrowerEditorForward(library, borrowerUID);
    };
    hooks.CloseBorrowerEditors = [](wndLibrary& library, const QSet<QString>& borrowerKeys) {
        wndBorrowerDetails::CloseBorrowerEditors(library, borrowerKeys);
    };
    hooks.ReloadChildWindows.append([] { wndBorrowerDetails::ReloadAll(); });

    // The loan viewer wndBorrowRecord.
    hooks.LoanViewersOnView = [](wndLibrary& library) { return wndBorrowRecord::LoansOnView(library); };
    hooks.OpenLoanViewer = [](wndLibrary& library, const QString& loanUID) {
        wndBorrowRecord::OpenLoanViewer(library, loanUID);
    };
    hooks.ReloadChildWindows.append([] { wndBorrowRecord::ReloadAll(); });

    // The borrower import window wndBorrowImport.
    hooks.OpenBorrowerImportWindow = [](wndLibrary& library, const QString& title) -> QWidget* {
        return wndBorrowImport::OpenBorrowImportWindow(library, title);
    };

    // The loans list ccBorrowRecordList on the item editor's Borrowing page.
    wndItemDetails::BorrowRecordListHooksQOZ().Create = [](QWidget* parent) { return new ccBorrowRecordList(parent); };
    wndItemDetails::BorrowRecordListHooksQOZ().Reload = [](QWidget* list, ItemEditorHost& host, const QString& itemUID) {
        auto* loans = qobject_cast<ccBorrowRecordList*>(list);
        auto* lending = dynamic_cast<LendingHost*>(&host);
        if (!loans || !lending)
            return;
        loans->SetParentLibrary(lending);
        loans->ReloadBorrowRecordList(false, true, QString(), itemUID);
    };
    hooks.ReloadChildWindows.append([] {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            editor->ReloadBorrowRecordList();
    });

    // The import offer when a document opens (wndDetected): the default stores of the Bookpedia,
    // CDpedia, DVDpedia and Gamepedia programs, after whatever is offered before them.
    wndLibrary::FirstImportCandidatesHook = [before = wndLibrary::FirstImportCandidatesHook] {
        QList<FolderItem> candidates = before ? before() : QList<FolderItem>();
        candidates << ThreadBrujiImport::GetFile_Bookpedia() << ThreadBrujiImport::GetFile_CDPedia()
                   << ThreadBrujiImport::GetFile_DVDPedia() << ThreadBrujiImport::GetFile_GamePedia();
        return candidates;
    };
    // What an export, a saved crash report or a print to a file must not write over or delete:
    // the documents the library windows show.
    OpenDocumentGuard::SetProvider(&wndLibrary::OpenDocuments);
    // The HTML page of the export window (ccExportHTML): its help button opens the manual.
    ccExportHTML::SetHelpURLProvider([] { return App::ManualURL(); });
}

} // namespace AppWindowHooks
