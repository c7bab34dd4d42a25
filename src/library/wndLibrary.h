#pragma once

#include "LibraryRecordRef.h"
#include "WindowPrefsMain.h"
#include "WindowQOZ.h"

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

    // A number unique among the main windows of this run of the program.
    const qint64 ThisDocumentCreationCountNumber;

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

    // ==== Operations on items, collections, borrowers and loans =================================

private:
    std::unique_ptr<LibraryDocument> mDocument;
};
