#pragma once

#include "LibraryRecordRef.h"
#include "WindowPrefsMain.h"
#include "WindowQOZ.h"

#include "FolderItem.h"

#include <QList>
#include <memory>

class LibraryDocument;
class QStackedWidget;
class QTimer;
class ViewCollections;
class ViewLibrary;

// The main window of one open library document: the collections sidebar, the library view (list,
// gallery, cover flow) and the summary page, the document in memory, its window state, and the
// commands of the main menu bar that act on the document.
//
// The class is large, so its code is kept in several files by concern:
//   wndLibrary.cpp            frame, layout, deferred set-up, closing
//   wndLibraryMenus.cpp       menu binding, enabling and the menu commands
//   wndLibraryDocument.cpp    opening, saving, the per-document window state
//   wndLibraryOperations.cpp  operations on items, collections, borrowers and loans
class wndLibrary : public WindowQOZ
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

    // ==== Document load and save, window state ==================================================

    // Loads the document in file into this window (a null file: a new, empty, untitled document).
    // A document that cannot be opened is reported and the window closes itself.
    void LoadFile(const FolderItem& file, bool flag = false);
    // Saves the whole document to file (as a copy, or adopting the file); true when written.
    bool SaveDocument(const FolderItem& file, bool copy);
    // File > Save: to the window's file, or through the save dialog for a new document.
    void PerformSaveDBAction();
    // The document's name: the title without the file's extension.
    QString GetDatabaseName() const;
    // Stores the window state of a document that has a file under the file's path.
    void WindowPrefsUpdate();

    // ==== Operations on items, collections, borrowers and loans =================================

    // The records the library view shows in its display mode (selected ones only, or all).
    QList<LibraryRecordRef> GetCurrentItemRefs(bool selectedOnly) const;
    // The one refresh after a change of items, borrowers or loans.
    void MassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged);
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
    // kept. Returns the stored item.
    LibraryContents::ItemPtr Item_Save(const class TK3Record& loaded, const TK3Record& edited);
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
    // A drop of dragged items onto a collection of this window (the viewed one, or a sidebar row).
    void Handle_LibraryDrop(const class QMimeData* data, const LibraryContents::CollectionPtr& target);
    // The refresh after fields of a few items changed in place (a rating click): counts, the rows
    // repainted, the open windows and the summary; the library view is not rebuilt.
    void RefreshChangedItems(const QList<LibraryContents::ItemPtr>& items);
    // Selects in the library view the records with these IDs (list mode), in one pass over the rows.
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
        // Reloads every open item editor's loans, borrower editor, loan viewer, check-out and
        // return window after a change.
        std::function<void()> ReloadChildWindows;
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
    qint64 mDividerPosition = -1;

private:
    std::unique_ptr<LibraryDocument> mDocument;
};
