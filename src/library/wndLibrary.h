#pragma once

#include "AddressBookQOZ.h"
#include "LibraryRecordRef.h"
#include "WindowPrefsMain.h"
#include "WindowQOZ.h"

#include "FolderItem.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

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
    static std::function<void(wndLibrary* window)> CommitItemEditorsHook;
    // The default databases of the other catalogue programs the import reads, in the order they
    // are offered (whether or not they exist); registered by the import layer.
    static std::function<QList<FolderItem>()> FirstImportCandidatesHook;
    // The user's address book; unset, or answering none, where the platform has none.
    static std::function<std::optional<AddressBookQOZ>()> AddressBookHook;

private:
    // The collections in the order the sidebar shows them (empty when it shows none).
    QList<LibraryContents::CollectionPtr> sidebarCollectionOrder() const;
    // True while a question of this window's own is waiting for an answer.
    bool hasPendingQuestion() const;
public:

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

private:
    std::unique_ptr<LibraryDocument> mDocument;
};
