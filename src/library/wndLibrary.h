#pragma once

#include "AddressBookQOZ.h"
#include "DocumentLock.h"
#include "ExportHost.h"
#include "ImportHost.h"
#include "ItemEditorHost.h"
#include "LendingHost.h"
#include "LibraryRecordRef.h"
#include "OpenDocumentGuard.h"
#include "ViewLibrary.h"
#include "WebFinderHost.h"
#include "WindowPrefsMain.h"
#include "WindowQOZ.h"

#include "FolderItem.h"

#include <QElapsedTimer>
#include <QList>
#include <QLoggingCategory>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CanvasDivider;
class LibraryDocument;
class ModernSidebarButtonQOZ;
class QAction;
class QMenu;
class QPoint;
class QStackedWidget;
class QTimer;
class ViewCollections;
class wndSaveWarning;

// The steps of opening a document into a window, timed: one line per step with its wall and CPU
// time. Off unless enabled, e.g. QT_LOGGING_RULES="stackhaven.opening.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLibraryOpening)

// The main window of one open library document: the collections sidebar, the library view (list,
// gallery, cover flow) and the summary page, the document in memory, its window state, and the
// commands of the main menu bar that act on the document.
//
// The class is large, so its code is kept in several files by concern:
//   wndLibrary.cpp            frame, layout, deferred set-up, closing
//   wndLibraryMenus.cpp       menu binding, enabling and the menu commands
//   wndLibraryDocument.cpp    opening, saving, the per-document window state
//   wndLibraryOperations.cpp  operations on items, collections, borrowers and loans
class wndLibrary : public WindowQOZ,
                   public ItemEditorHost,
                   public WebFinderHost,
                   public LendingHost,
                   public ImportHost,
                   public ExportHost
{
    Q_OBJECT

public:
    explicit wndLibrary(QWidget* parent = nullptr);
    ~wndLibrary() override;

    // The document held in memory; a window always holds one (empty until a file is loaded).
    LibraryDocument& Document() { return *mDocument; }
    const LibraryDocument& Document() const { return *mDocument; }

    // The document's unsaved-changes flag (shown by the window's modified mark).
    bool ContentsChanged() const { return isWindowModified(); }
    void SetContentsChanged(bool changed) { setWindowModified(changed); }
    // Whether a save of this window has work to keep: the document's own changes, or an open item
    // editor of the window with changes a save would take in (a new item's editor included). An
    // editor's edits do not mark the window changed.
    bool HoldsUnsavedWork() const;

    // The per-document window state, read from the settings when the document is opened.
    WindowPrefsMain xConfigWindow;

    // A number unique among the main windows of this run of the program (1 for the first).
    qint64 ThisDocumentCreationCountNumber;

    // True once the document is read; the deferred set-up then runs from tmrFullyLoaded.
    bool FullyLoaded = false;

    // ---- views and frame parts ----
    ViewCollections* wCollections = nullptr;
    ViewLibrary* wLibrary = nullptr;
    QWidget* wSummary = nullptr;
    QStackedWidget* panMain = nullptr; // page 0: wLibrary, page 1: wSummary
    QTimer* tmrFullyLoaded = nullptr;

    // ==== Frame, deferred set-up, menus and closing =============================================

    // The bar under the sidebar: add, remove, actions, a filler, and the divider's grip; the grey
    // line between the sidebar column and the page panel.
    ModernSidebarButtonQOZ* cvsCollectionsAdd = nullptr;
    ModernSidebarButtonQOZ* cvsCollectionsRemove = nullptr;
    ModernSidebarButtonQOZ* cvsCollectionsSpecial = nullptr;
    ModernSidebarButtonQOZ* cvsCollectionsSpacer = nullptr;
    CanvasDivider* cvsDividerVert = nullptr;
    QWidget* cvsGreyBar = nullptr;

    // Deferred set-up: placing is under way; step 1 and step 2 have started.
    bool PositionWindow_Waiting4Resize = false;
    bool HasDoneStep1Finalization = false;
    bool HasDoneStep2Finalization = false;

    // One firing of tmrFullyLoaded: at most one step of the deferred set-up.
    void tmrFullyLoaded_Action();

    // Times one step of opening into lcLibraryOpening while that category is enabled.
    class OpeningStepClock
    {
    public:
        explicit OpeningStepClock(const char* step);
        ~OpeningStepClock();
        OpeningStepClock(const OpeningStepClock&) = delete;
        OpeningStepClock& operator=(const OpeningStepClock&) = delete;

    private:
        const char* mStep;
        QElapsedTimer mWall;
        qint64 mCpuStartUs = -1;
    };

signals:
    // The opened document stands in the window: the deferred set-up has run to its end, the
    // window is shown with its sidebar, its counts and the rows of the viewed collection. Once
    // per load.
    void OpeningFinished();

public:

    // The divider was dragged to position (window coordinates).
    void cvsDividerVert_RequestNewPosition(qint64 position);
    // The shown page of panMain changed (page 1 rebuilds the summary).
    void panMain_Change();

    // The answer to the question asked when a changed document closes.
    enum class SaveQuestionAnswer { Save, DontSave, Cancel };
    // Shows the save question for a window and returns the answer; tests install their own. The
    // default is a window-modal message box.
    using SaveQuestionPresenter = std::function<SaveQuestionAnswer(wndLibrary* window)>;
    static SaveQuestionPresenter SetSaveQuestionPresenter(SaveQuestionPresenter presenter);
    // True while this window's save question is shown.
    bool SaveQuestionShowingQOZ() const { return mSaveQuestionShowing; }
    // True from the start of a load until OpeningFinished, while the window is open: the window
    // is being set up (it may be hidden still), and commands meant for it wait.
    bool IsOpeningQOZ() const { return mOpening && !ClosedForSureQOZ; }

    // Windows of other parts of the program that open from this window register here; each does
    // nothing while unset. A window that works for a library window sets the dynamic property
    // "wParentLibraryQOZ" to that window (so closing the library window closes it); an item or
    // borrower editor also sets "GuardedCloseQOZ" to true and "wMsgQOZ" to true while its own save
    // question is shown.
    struct Hooks {
        std::function<void(wndLibrary*)> ShowBulkEdit;
        std::function<void(wndLibrary*)> ShowPrint;
        // Pops a menu up at a screen point and answers the chosen entry (none when dismissed).
        std::function<QAction*(QMenu* menu, const QPoint& position)> PopUpMenu;
    };
    static Hooks& HooksQOZ();

    // ---- menus ----
    // Runs this window's command bound to the menu item of that name; false when none is bound.
    bool HandleMenuActionQOZ(const QString& itemName) override;
    // The names this window binds, in binding order (the window base's own included).
    static QStringList BoundMenuItemNamesQOZ();
    // The menu item of that name (and index, for a separator group) in the menu bar, or nullptr.
    static QAction* MenuItemNamed(const QString& name, qint64 index = -1);
    // One enabling pass for the given selection (the pass of EnableMenuItems uses the view's
    // summary of its own, made without a list of the selected records).
    void EnableMenuItemsFor(const QList<LibraryRecordRef>& selection);
    void EnableMenuItemsForSummary(const ViewLibrary::SelectionSummary& selection);
    // Brings the menu items in step with the window now: selection, document and view changes
    // call it (coalesced), because shortcuts fire without a menu being opened.
    void UpdateMenuStatesQOZ();
    // The same after a change of the display's selection alone: no pass while the selection holds
    // what the menus were last enabled for (whether there is one, items, borrowers, an item on
    // loan), which gives the same enabling, as an arrow key from one cover to the next does.
    void UpdateMenuStatesForSelectionQOZ();
    // Whether Borrow > Mark as... returns loans (a selected item is out) rather than lends.
    bool SelectionHasItemOnLoanQOZ(const QList<LibraryRecordRef>& selection) const;
    // What these records hold, the loans read from the document.
    ViewLibrary::SelectionSummary SelectionSummaryOf(const QList<LibraryRecordRef>& selection) const;
    // The run-time entries of View > Sort By and View > Columns.
    void MenubarReset();
    void MenuCreate_SortBy();
    void MenuCreate_Columns();

    // The menu commands (true: handled).
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _FileSaveCopyAs_Action();
    bool _BorrowerImportBorrowers_Action();
    bool _ViewShowGridLines_Action();
    bool _ViewShowCategoryCounts_Action();
    bool _ViewUseSmallCollectionIcons_Action();
    bool _ViewShowLinkstoWeb_Action();
    bool _ViewShowDuplicates_Action();
    bool _BorrowNewBorrower_Action();
    bool _FileNewCollection_Action();
    bool _FileNewSmartCollection_Action();
    bool _FileNewCollectionfromSelection_Action();
    bool _ListSizeApplytoAllCollections_Action();
    bool _ListSizeExtraLarge_Action();
    bool _ListSizeLarge_Action();
    bool _ListSizeMedium_Action();
    bool _ListSizeSmall_Action();
    bool _BorrowEditBorrower_Action();
    bool _NewItemBook_Action();
    bool _NewItemMiscellaneous_Action();
    bool _NewItemMovie_Action();
    bool _NewItemMusic_Action();
    bool _NewItemElectronics_Action();
    bool _NewItemSoftware_Action();
    bool _NewItemVideoGame_Action();
    bool _ItemDuplicate_Action();
    bool _ItemDelete_Action();
    bool _BorrowDelete_Action();
    bool _ItemEdit_Action();
    bool _ItemRevealinLibrary_Action();
    bool _ItemSendItemviaEMail_Action();
    bool _ItemRevealBorrower_Action();
    bool _BorrowMarkAsBorrowed_Action();
    bool _ViewNext_Action();
    bool _ViewPrevious_Action();
    bool _ViewAsList_Action();
    bool _ViewAsCoverFlow_Action();
    bool _ViewAsGallery_Action();
    bool _ItemBulkEdit_Action();
    bool _ItemInventory_Action();
    bool _FilePrint_Action();
    bool _ItemImport_Action();
    bool _ItemExport_Action();
    bool _ItemClearItemArtwork_Action();
    bool _ViewItemonAmazon_Action();
    bool _ViewItemonBarnesandNobel_Action();
    bool _ViewItemoneBay_Action();
    bool _ViewItemonBestBuy_Action();
    bool _ViewShowCustomItemImages_Action();

protected:
    void Open() override;
    void Resized() override;
    void PositioningComplete() override;
    void Deactivate() override;
    void Activate() override;
    void Close() override;
    void EnableMenuItems() override;
    bool CancelClose(bool appQuitting) override;
    void changeEvent(QEvent* event) override;

private:
    void createFrame();
    void layoutFrame();
    void cvsCollectionsAdd_Action(qint64 x, qint64 y);
    void cvsCollectionsSpecial_Action(qint64 x, qint64 y);
    void runSetupStep1();
    void runSetupStep2();
    void runSetupCompletion();
    bool closeDependentWindows();
    bool saveThroughDialog(const QString& title, bool copy);
    bool viewItemOn(qint64 store);
    bool setListSize(qint64 size);
    LibraryContents::ItemPtr firstSelectedItem() const;
    bool mSaveQuestionShowing = false;
    bool mOpening = false;
    // The selection the last enabling pass enabled the menus for.
    std::optional<ViewLibrary::SelectionSummary> mMenusEnabledFor;

public:

    // ==== Document load and save, window state ==================================================

    // Loads the document in file into this window (a null file: a new, empty, untitled document).
    // A document that cannot be opened is reported and the window closes itself.
    // The document's lock is taken before it is read (unless HoldDocumentLock gave it already):
    // a document another program shows is not read, that is said, and the window closes itself.
    void LoadFile(const FolderItem& file, bool flag = false);
    // Gives the window the lock of the document it is about to load, taken by whoever asked for
    // the document before the window was made.
    void HoldDocumentLock(DocumentLock lock) { mDocumentLock = std::move(lock); }
    // Saves the whole document to file (as a copy, or adopting the file); true when written.
    // One document has one writer: before anything is written the save asks whether to replace
    // an existing file other than the window's own that the ".tk3" name settles on, shows
    // wndSaveWarning when the window's file was written by someone else since this window read or
    // wrote it, and refuses a file another window shows or one the user may not write.
    bool SaveDocument(const FolderItem& file, bool copy);
    // The auto-save of this window: SaveDocument on its own file, copy false, but never with a
    // question: what the checks above refuse is skipped and the window stays changed. A window
    // with unsaved changes says once in a message box why it was not saved (again when the file
    // changes again or after a save). False when nothing was written.
    bool AutoSaveDocument();
    // The question whether to replace an existing file; true to replace. Tests install their own;
    // the default is a window-modal message box.
    using ReplaceQuestionPresenter = std::function<bool(wndLibrary* window, const FolderItem& existing)>;
    static ReplaceQuestionPresenter SetReplaceQuestionPresenter(ReplaceQuestionPresenter presenter);
    // Shows the filled save warning and returns once it has closed (its iReply then holds the
    // answer). Tests install their own; the default shows it modally over its library window.
    using SaveWarningPresenter = std::function<void(wndSaveWarning* warning)>;
    static SaveWarningPresenter SetSaveWarningPresenter(SaveWarningPresenter presenter);
    // The documents the library windows show (a new document not yet saved has none), each with
    // its window's title: what an export, a saved report or a print to a file must not replace.
    static QList<OpenDocumentGuard::OpenDocument> OpenDocuments();
    // File > Save: to the window's file, or through the save dialog for a new document.
    void PerformSaveDBAction();
    // The document's name: the title without the file's extension.
    QString GetDatabaseName() const;
    // Stores the window state of a document that has a file under the file's path.
    void WindowPrefsUpdate();
    // Takes a copy of the stored window state of the window's file, or a fresh record.
    virtual void WindowPrefsInit();
    // Places the window and its divider as xConfigWindow says; a fresh record leaves the default
    // placement. Called by the deferred set-up.
    void WindowPrefsApplyPlace();
    // The title: the file's display name, or "untitled database" (with the creation number after
    // the first window).
    void SetWindowTitle();
    // The first-open offers, run once by the last pass of the deferred set-up: family members of
    // the address book as borrowers (a new document only), then the offer to import the libraries
    // of other catalogue programs found on the computer.
    void LoadFile_ImportMyFamilyFromAB();
    void LoadFile_CheckFirstImport();

    // Hooks of windows and services not part of this window. Each does nothing while unset.
    // The item editors of window put their pending changes into its document (before a save).
    // An automatic save (Auto Save) leaves a cell edit the user is typing in open.
    static std::function<void(wndLibrary* window, bool automatic)> CommitItemEditorsHook;
    // Whether an open item editor of window holds changes that CommitItemEditorsHook would take in.
    static std::function<bool(const wndLibrary* window)> ItemEditorsChangedHook;
    // The default databases of the other catalogue programs the import reads, in the order they
    // are offered (whether or not they exist); registered by the import layer.
    static std::function<QList<FolderItem>()> FirstImportCandidatesHook;
    // The user's address book; unset, or answering none, where the platform has none.
    static inline std::function<std::optional<AddressBookQOZ>()>& AddressBookHook = AddressBookQOZ::OpenHook;

private:
    // The collections in the order the sidebar shows them (empty when it shows none).
    QList<LibraryContents::CollectionPtr> sidebarCollectionOrder() const;
    // SaveDocument; automatic: the auto-save, which asks nothing and skips what it would ask.
    bool saveDocument(const FolderItem& file, bool copy, bool automatic);
    // Whether the save to the settled target may go on (see SaveDocument); asks or reports when
    // not automatic.
    // The lock of a settled target other than the window's own document is taken into targetLock.
    bool mayReplace(const FolderItem& chosen, const FolderItem& settled, bool automatic, DocumentLock& targetLock);
    // Auto Save skips the save to settled for the reason given: says so once in a message box, when
    // the window holds unsaved work.
    void holdBackAutoSave(const FolderItem& settled, const QString& reason);
    // What the last such message was about (the reason and the file's stamps); empty after a save.
    QString mAutoSaveHeldBackFor;
    // The lock of the document the window shows, for as long as it shows it.
    DocumentLock mDocumentLock;
    // True while a question of this window's own is waiting for an answer.
    bool hasPendingQuestion() const;
public:

    // ==== Operations on items, collections, borrowers and loans =================================

    // The records the library view shows in its display mode (selected ones only, or all).
    QList<LibraryRecordRef> GetCurrentItemRefs(bool selectedOnly) const;
    // What the selection of GetCurrentItemRefs(true) holds, without the list where the display
    // keeps it counted (the gallery): what the enabling of the menus reads.
    ViewLibrary::SelectionSummary CurrentSelectionSummary() const;
    // The one refresh after a change of items, borrowers or loans. After a change of loans alone,
    // loanItems are the items whose loans were made, renewed or returned, where the caller knows
    // them: a list sorted by a loan column then moves only their rows.
    void MassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged,
                       const QList<LibraryContents::ItemPtr>& loanItems = {});
    void ItemAdd(qint64 kind);
    void ItemEdit(const LibraryContents::ItemPtr& item, bool flag);
    void CollectionAdd(bool fromSelection, bool smart);
    void CollectionRemove();
    void BorrowerAdd();
    void BorrowerEdit(const LibraryContents::BorrowerPtr& account);
    void BorrowerImport();
    void Handle_DuplicateItem();
    void Handle_Delete();
    void Handle_ClearItemArtwork();
    void Handle_RevealInLibrary();
    void Handle_RevealBorrowers();
    void Handle_MarkSelectedAsBorrowed();
    void Handle_ReturnSelectedItems();
    void EmptyTrash();
    void ShowImportWindow();
    void ShowExportWindow();
    void ShowInventoryWindow();
    // Display mode of the library view: 0 list, 1 gallery, 2 cover flow.
    void ChangeLibraryView(qint64 mode);
    void SetVertDivider(qint64 position);
    void ResetMinRect();
    void FreshenCalendar(bool closing);

    // Editing: Handle_Edit opens an editor per selected item or borrower.
    void Handle_Edit();
    // The editor's save: a new item (empty UniqueID) receives an ID and is added; an existing
    // item takes only the fields the editor changed (edited against loaded, the copy the editor
    // started from), so a change made meanwhile elsewhere (Trash, picture, rating, bulk edit) is
    // kept. Returns the stored item. The document is not written here.
    LibraryContents::ItemPtr Item_Save(const class TK3Record& loaded, const TK3Record& edited);

    // ---- what the item editors need of this window (ItemEditorHost) ----
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override;
    bool ItemEditorDocumentHasFile() const override;
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record& loaded, const TK3Record& edited) override;
    void ItemEditorSaveDocument() override { PerformSaveDBAction(); }
    void ItemEditorLend(const QString& itemUID) override;
    // ---- what the online lookup window needs of this window (WebFinderHost) ----
    void WebFinderCreateItem(const std::shared_ptr<TK3Record>& copy, bool loadArtwork) override;

    // ---- what the lending windows need of this window (LendingHost) ----
    QWidget* LendingHostWindow() override { return this; }
    LibraryDocument& LendingLibrary() override { return Document(); }
    void LendingMassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged) override
    {
        MassiveUpdate(borrowersChanged, itemsChanged, borrowRecordsChanged);
    }
    void LendingLoansChanged(const QList<std::shared_ptr<TK3Record>>& items) override
    {
        MassiveUpdate(false, false, true, items);
    }
    void LendingSetContentsChanged(bool changed) override { SetContentsChanged(changed); }
    void LendingReturn(const QStringList& itemUIDs, const QStringList& loanUIDs, const QString& notes) override
    {
        BorrowRecord_Return(itemUIDs, loanUIDs, notes);
    }
    void LendingEditLoans(const QStringList& loanUIDs) override { BorrowRecord_Edit(loanUIDs); }
    void LendingBorrowerAdd() override { BorrowerAdd(); }
    qint64 LendingDocumentNumber() const override { return ThisDocumentCreationCountNumber; }
    // the inventory scanner's actions
    void LendingItemEdit(const std::shared_ptr<TK3Record>& item, bool showBorrowing) override
    {
        ItemEdit(item, showBorrowing);
    }
    void LendingReturnItems(const QStringList& itemUIDs, const QString& note) override
    {
        BorrowRecord_Return(itemUIDs, note);
    }
    void LendingReturnItemsNow(const QStringList& itemUIDs, const QString& note) override
    {
        BorrowRecord_ReturnNow(itemUIDs, note);
    }
    void LendingLendItems(const QStringList& itemUIDs) override { BorrowRecord_CreateForItems(itemUIDs, QString()); }

    // ---- what the import and export windows need of this window (ImportHost, ExportHost) ----
    QWidget* ImportHostWindow() override { return this; }
    LibraryDocument& ImportHostDocument() override { return *mDocument; }
    void ImportHostMassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged) override
    {
        MassiveUpdate(borrowersChanged, itemsChanged, borrowRecordsChanged);
    }
    void ImportHostSetContentsChanged(bool changed) override { SetContentsChanged(changed); }
    QWidget* ExportHostWindow() override { return this; }
    const LibraryContents& ExportHostLibrary() const override;
    QString ExportHostDatabaseName() const override { return GetDatabaseName(); }
    QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const override;
    // Removes these items from the document at once (no question).
    void ItemDeleteNow(const QList<LibraryContents::ItemPtr>& items);
    // Empties the Trash, asking first unless alreadyConfirmed.
    void EmptyTrash(bool alreadyConfirmed);
    void CollectionEdit();
    void CollectionDuplicate();
    void CollectionAdd_Row(const LibraryContents::CollectionPtr& collection);
    void BorrowRecord_CreateForItems(const QStringList& productUIDs, const QString& borrowerUID);
    void BorrowRecord_Return(const QStringList& productUIDs, const QString& returnNotes);
    void BorrowRecord_Return(const QStringList& productUIDs, const QStringList& borrowRecordUIDs,
                             const QString& returnNotes);
    void BorrowRecord_ReturnNow(const QStringList& productUIDs, const QString& returnNotes);
    void BorrowRecord_Edit(const QStringList& borrowRecordUIDs);
    // Drags: the payload of the current selection, and the drag itself.
    class TK3DragItemData DragPayloadForSelection() const;
    void Handle_StartDragItems();
    // Lets the library list start drags of the selection, and the library list and the sidebar
    // take drops of the program's own payload. Called once when the frame is built.
    void InstallDragAndDrop();
    // A drop of dragged items onto a collection of this window (the viewed one, or a sidebar row).
    void Handle_LibraryDrop(const class QMimeData* data, const LibraryContents::CollectionPtr& target);
    // The refresh after fields of a few items changed in place (a rating click): counts, the rows
    // repainted, the open windows and the summary; the library view is rebuilt only when the
    // viewed smart collection now takes or drops one of the items.
    void RefreshChangedItems(const QList<LibraryContents::ItemPtr>& items, const QStringList& touchedFields = {});
    // After the setting that writes person names last name first ("ParseHumanNames") changed: the
    // view and the sidebar as after a change of every item's author, editor, illustrator and
    // translator. The document is not changed.
    void PersonNameSettingChanged();
    // Selects in the library view's list the records with these IDs, in one pass over the rows.
    void SelectMatchingRecords(const QStringList& itemUIDs, const QStringList& borrowerUIDs);

    // What the delete question shows; an empty detail or caption keeps the dialog's own.
    struct DeleteQuestion {
        QString headline;
        QString detail;
        bool showRemoveFromCollectionOnly = false;
        QString deleteCaption;
    };
    // The windows of other parts of the program that these operations open. Each window registers
    // its entry once it exists; while an entry is unset the command opens nothing, and a question
    // answers Cancel, so nothing is changed or lost.
    struct OperationWindowHooks {
        // Item editor on a working copy (isNew: a new item, counted as unsaved from the start).
        std::function<void(wndLibrary&, const LibraryContents::ItemPtr& workingCopy, bool isNew, bool showBorrowing)>
            OpenItemEditor;
        // A new item editor on a copy of an online lookup result, unsaved from the start; with
        // loadArtwork the editor downloads the picture at the copy's artwork address itself.
        std::function<void(wndLibrary&, const LibraryContents::ItemPtr& workingCopy, bool loadArtwork)>
            OpenFoundItemEditor;
        // Brings this window's open editor of that item forward; false when none is open.
        std::function<bool(wndLibrary&, const QString& itemUID, bool showBorrowing)> BringItemEditorForward;
        // Closes this window's editors of these items (IDs in upper case) without the save question.
        std::function<void(wndLibrary&, const QSet<QString>& itemKeys)> CloseItemEditors;
        // Borrower editor on a working copy. isNew: a new borrower, selected in this window's
        // check-out windows once saved, the editor shown on its own; otherwise a copy of a stored
        // borrower, the editor shown within the main window with the insertion point after the
        // first name.
        std::function<void(wndLibrary&, const LibraryContents::BorrowerPtr& workingCopy, bool isNew)> OpenBorrowerEditor;
        std::function<bool(wndLibrary&, const QString& borrowerUID)> BringBorrowerEditorForward;
        std::function<void(wndLibrary&, const QSet<QString>& borrowerKeys)> CloseBorrowerEditors;
        // The delete question: 0 cancel, 1 remove from the collection only, 2 the delete button.
        std::function<qint64(wndLibrary&, const DeleteQuestion&)> AskDeleteItems;
        // The hide prompt for a built-in collection: true to hide it.
        std::function<bool(wndLibrary&, const QString& headline)> AskHideCollection;
        std::function<void(wndLibrary&, const LibraryContents::CollectionPtr&)> OpenSmartCollectionEditor;
        std::function<void(wndLibrary&, const QStringList& itemUIDs, const QString& borrowerUID)> OpenCheckOutWindow;
        std::function<void(wndLibrary&, const QStringList& itemUIDs, const QStringList& loanUIDs, const QString& notes)>
            OpenReturnWindow;
        // The IDs of the loans this window's loan viewers show, and a new viewer.
        std::function<QStringList(wndLibrary&)> LoanViewersOnView;
        std::function<void(wndLibrary&, const QString& loanUID)> OpenLoanViewer;
        // Tool windows: create, title, set up and show; the window returned is brought forward
        // on the next request while it is open.
        std::function<QWidget*(wndLibrary&, const QString& title)> OpenImportWindow;
        std::function<QWidget*(wndLibrary&, const QString& title)> OpenExportWindow;
        std::function<QWidget*(wndLibrary&, const QString& title)> OpenBorrowerImportWindow;
        std::function<QWidget*()> OpenInventoryWindow;
        // After a change: each kind of window that shows loans or borrowers (item editors' loans,
        // borrower editors, loan viewers, check-out and return windows) adds its reload here.
        QList<std::function<void()>> ReloadChildWindows;
        std::function<void(wndLibrary&)> RecreateSummary;
    };
    static OperationWindowHooks& ChildWindowHooks();
    // Tests answer the confirmation questions (true: the action button); empty restores the box.
    static void SetQuestionAnswererForTests(std::function<bool(const QString& message)> answerer);

private:
    // Asks a caution question in wMsg; true for the action button. False, without asking, while
    // the window already shows a question.
    bool AskCautionQuestion(const QString& message, const QString& explanation, const QString& actionCaption);
    void DeleteBorrowers(const QList<LibraryContents::BorrowerPtr>& borrowers);
    void DeleteItems(const QList<LibraryContents::ItemPtr>& items, const LibraryContents::CollectionPtr& viewed);
    QWidget* ShowToolWindow(QPointer<QWidget>& open, const QString& titleLiteral,
                            const std::function<QWidget*(wndLibrary&, const QString&)>& opener);

    QPointer<QWidget> wMsg;
    QPointer<QWidget> mImportWindow;
    QPointer<QWidget> mExportWindow;
    QPointer<QWidget> mBorrowerImportWindow;
    // The drop filters on the lists' viewports. They read this window, and the lists outlive its
    // own part (the base window destroys them), so the window removes the filters as it goes.
    QList<QPointer<QObject>> mDropFilters;
    qint64 mDividerPosition = -1;

private:
    std::unique_ptr<LibraryDocument> mDocument;
};
