#pragma once

#include "AnchoredControlsQOZ.h"
#include "EngineWidgets.h"
#include "FolderItem.h"
#include "PictureQOZ.h"
#include "WindowQOZ.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class CanvasQOZ;
class CrossToolbarItemQOZ;
class CrossToolbarQOZ;
class HTTPSocketQOZ;
class PlToolbarQOZ;
class ProgressWheel;
class QLabel;
class RuntimeException;
class SidebarListbox;
class SmartHeaderBarQOZ;
class TK3Record;
class TK3WebFinderQOZ;
class ToolbandSearchBarQOZ;

// The online lookup window ("Dov Arevoz"): a search band at the bottom starts a lookup of its
// text in the chosen scope (keyword, UPC, EAN or ISBN) through the window's own coordinator; the
// records found are listed on the left, the selected one is shown on the right (kind icon, name,
// its non-empty fields, its picture, downloaded when it has none), and the toolbar hands it on: as
// a new item of the library window in front (Create), or merged into the item editor in front
// (Auto-Fill, Auto-Fill Artwork).
//
// The window remembers no caller: a command finds its target among the open windows, front first,
// when it runs. Found records belong to the result list's rows.
class wndWebFinder : public WindowQOZ, public Engine::WebFinderWindow
{
    Q_OBJECT

public:
    explicit wndWebFinder(QWidget* parent = nullptr);
    ~wndWebFinder() override;

    // The design size of the content area.
    static constexpr int kContentWidth = 800;
    static constexpr int kContentHeight = 500;

    // ---- Engine::WebFinderWindow ----
    void ConfigureControls() override;
    void SetCurrentSearchProvider(const QString& scope) override;
    void SetSearchText(const QString& text) override;

    // ---- controls ----
    SidebarListbox* lstData() const { return mData; }
    TK3WebFinderQOZ* xWebFinder() const { return mFinder; }
    SmartHeaderBarQOZ* cvsHeaderBar() const { return mHeader; }
    CanvasQOZ* cvsItemIcon() const { return mItemIcon; }
    QLabel* lblItemTitle() const { return mItemTitle; }
    ToolbandSearchBarQOZ* barSearch() const { return mSearch; }
    ProgressWheel* arwBusy() const { return mBusy; }
    QLabel* lblStatus() const { return mStatus; }
    CrossToolbarQOZ* xToolbar() const { return mToolbar; }
    PlToolbarQOZ* xWinToolbar() const { return mWinToolbar; }
    CanvasQOZ* cvsItemImage() const { return mItemImage; }
    ProgressWheel* arwDownloadImage() const { return mDownloadBusy; }
    HTTPSocketQOZ* sktDownloadImage() const { return mDownload; }
    SidebarListbox* lstFoundItems() const { return mFound; }

    // ---- the search cycle ----
    void barSearch_SearchBegin(const QString& query);
    bool barSearch_PopulateDropDown(QMenu* menu);
    void xWebFinder_StatusUpdate();
    void xWebFinder_LookupProgress();
    void xWebFinder_LookupComplete();

    // ---- the result view and artwork ----
    // The record of the selected row; none without a selection.
    std::shared_ptr<TK3Record> CurrentViewedItem() const;
    // The record of a row of the result list; none outside the list.
    std::shared_ptr<TK3Record> FoundRecordAt(qint64 row) const;
    void ShowThisArtwork();
    void DownloadArtwork();
    void lstFoundItems_Change();
    // The picture the artwork canvas shows: its double-resolution image fits the canvas less a
    // point on each side, twice over; null for "No Image".
    const PictureQOZ& ArtworkBackdropQOZ() const { return mArtwork; }
    // Where the picture is drawn in the canvas, in points.
    QPoint ArtworkOriginQOZ() const;
    void sktDownloadImage_FileReceived(const QString& address, qint64 httpStatus, const FolderItem& file);
    void sktDownloadImage_Error(const RuntimeException& error);
    // The temporary file of the download under way; null when none runs.
    FolderItem ArtworkDownloadFileQOZ() const { return mDownloadFile; }

    // ---- toolbar, commands and menus ----
    void ToolbarInitialize();
    void ToolbarButtonEnabler();
    void ToolbarHandleClickQOZ(const QString& identifier);
    bool _ViewPrevious_Action();
    bool _ViewNext_Action();
    bool HandleMenuActionQOZ(const QString& itemName) override;
    // Whether a toolbar button is enabled (false for an unknown identifier).
    bool ToolbarButtonEnabledQOZ(const QString& identifier) const;

    // What Auto-Fill and Auto-Fill Artwork need of an item editor, which lives in a layer above
    // this one; the application fills these. Unset, no window counts as an item editor.
    struct ItemEditorHooks {
        std::function<bool(QWidget* window)> IsItemEditor;
        // Merges the record into the editor's working copy and shows it.
        std::function<void(QWidget* editor, const TK3Record& found)> AutoFillFromWeb;
        // Gives the editor the record's artwork address, and its picture when it has one (else
        // the editor downloads it from the address).
        std::function<void(QWidget* editor, const QString& artworkURL, const QImage& picture)> AutoFillArtwork;
    };
    static ItemEditorHooks& EditorHooks();

    // The alert of a command without a target; tests count it.
    static void SetBeepHookQOZ(std::function<void()> beep);

protected:
    void EnableMenuItems() override;
    void Close() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void paintContent(QPainter& g);
    void paintArtwork(QPainter& g);
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item);
    void clearFoundItems();
    void abortDownload();
    void discardDownloadFile();
    void layoutControls();
    void fitColumns();
    void beep();
    // The first visible window, front first, that the test accepts.
    QWidget* frontTarget(const std::function<bool(QWidget*)>& accepts) const;

    CanvasQOZ* mContent = nullptr;
    AnchoredControlsQOZ mAnchors;
    AnchoredControlsQOZ mHeaderAnchors;
    SidebarListbox* mData = nullptr;
    TK3WebFinderQOZ* mFinder = nullptr;
    SmartHeaderBarQOZ* mHeader = nullptr;
    CanvasQOZ* mItemIcon = nullptr;
    QLabel* mItemTitle = nullptr;
    ToolbandSearchBarQOZ* mSearch = nullptr;
    ProgressWheel* mBusy = nullptr;
    QLabel* mStatus = nullptr;
    CrossToolbarQOZ* mToolbar = nullptr;
    PlToolbarQOZ* mWinToolbar = nullptr;
    CanvasQOZ* mItemImage = nullptr;
    ProgressWheel* mDownloadBusy = nullptr;
    HTTPSocketQOZ* mDownload = nullptr;
    SidebarListbox* mFound = nullptr;

    // The records of the result list, by the number each row carries as its tag.
    QHash<qint64, std::shared_ptr<TK3Record>> mRecords;
    qint64 mNextRecordNumber = 1;
    PictureQOZ mArtwork;
    // The download under way: the record it was started for and its temporary file.
    std::weak_ptr<TK3Record> mDownloadFor;
    FolderItem mDownloadFile;
    bool mToolbarBuilt = false;
};
