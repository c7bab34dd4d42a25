#pragma once

#include "ComboBoxUndo.h"
#include "CoreAutoComplete.h"
#include "CrossToolbarQOZ.h"
#include "DateFieldQOZ.h"
#include "DateIconCanvas.h"
#include "HTTPSocketQOZ.h"
#include "PlToolbarQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProgressWheel.h"
#include "RatingCanvas.h"
#include "SidebarListbox.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3RecordReview.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"
#include "WindowQOZ.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class CrossToolbarItemQOZ;
class ItemEditorHost;
class TK3Record;

// The item editor: one window per edited item, working on a copy of the item (item_copy) that
// goes back to the library window that opened it only when the user saves. A toolbar of page
// buttons switches the eight pages of tabMain: Basics, Details, Reviews, Ownership, Borrowing,
// Additional, Inventory and the kind's own page (Music or Cheats). The content area is fixed at
// 559 by 508; a busy bar of 26 grows it below the pages while an item picture downloads.
//
// Every control is registered under its name (a member of a control set under the set's name and
// its index) and reached through the accessor of that name, typed as its class.
//
// The code is kept in several files by concern:
//   wndItemDetails.cpp        frame, toolbar and page switching, busy bar, registry, opening
//   wndItemDetailsPages.cpp   the fixed controls of the pages
class wndItemDetails : public WindowQOZ, public CoreAutoComplete::ItemEditorContext
{
    Q_OBJECT

public:
    explicit wndItemDetails(QWidget* parent = nullptr);
    ~wndItemDetails() override;

    // The design size of the content area and the busy bar's height.
    static constexpr int kContentWidth = 559;
    static constexpr int kContentHeight = 508;
    static constexpr int kBusyBarHeight = 26;

    // ---- the editor's properties ----
    // True while values are put into the controls (set-up and loading): the change handlers then
    // write nothing into item_copy.
    bool assigning_values = false;
    std::shared_ptr<TK3Record> item_copy;
    // Closing discards the changes without asking.
    bool discard_changes_on_close = false;
    // The kind panes embedded in tabMain, in embedding order.
    QList<QWidget*> xContainers;

    // The library window that opened the editor and receives the saved copy (none once it is gone).
    ItemEditorHost* wParentLibrary() const;
    void SetParentLibrary(ItemEditorHost* host);

    // The editor's unsaved-changes flag (the window's modified mark).
    bool Changed() const { return isWindowModified(); }
    void SetChanged(bool changed);

    // File > Save saves the item; the rest is the window base's.
    bool HandleMenuActionQOZ(const QString& itemName) override;

    // ---- opening, finding and closing editors ----
    // Whether items of this kind can be edited: 0 and 1 and 3 to 7.
    static bool IsEditableKind(qint64 recordType);
    // Opens an editor on a working copy for host: set up, marked changed when isNew, shown on the
    // Borrowing page when showBorrowing. A kind that cannot be edited is reported and no editor
    // opens (nullptr).
    static wndItemDetails* OpenItemEditor(ItemEditorHost& host, const std::shared_ptr<TK3Record>& workingCopy,
                                          bool isNew, bool showBorrowing);
    // Shows host's open editor of that item again (on the Borrowing page when asked); false when
    // none is open.
    static bool BringItemEditorForward(ItemEditorHost& host, const QString& itemUID, bool showBorrowing);
    // Closes host's editors of these items (IDs compared without case) without asking.
    static void CloseItemEditors(ItemEditorHost& host, const QSet<QString>& itemKeys);
    // Before host saves its document: each of its changed editors saves into it, starting no
    // document save of its own. An automatic save (Auto Save) takes the text of a cell being
    // edited as it stands and leaves the edit open; the saves the user asks for end it.
    static void CommitChangedEditors(ItemEditorHost& host, bool automatic = false);
    // Whether CommitChangedEditors would save any editor of host into it.
    static bool HasChangedEditors(const ItemEditorHost& host);
    // The open editors of host (of every host when none is given), oldest first.
    static QList<wndItemDetails*> OpenItemEditors(const ItemEditorHost* host = nullptr);

    // ---- set-up and pages ----
    // Makes this editor the editor of item_copy: the toolbar of its kind, the first page shown.
    // Runs once per window, after item_copy is set and before the window is shown.
    void Item_SetupWindow(bool startOnBorrowing);
    // Highlights the page's toolbar button and shows the page (0 to 7); the flags do nothing.
    void ChangeTitle(qint64 page, bool flag1, bool flag2);
    // The page shown (tabMain's panel index).
    qint64 CurrentPageQOZ() const;

    // ---- loading and saving ----
    // Puts item_copy into the pages (values are being assigned throughout) and clears Changed.
    // The first load also makes item_copy the copy a save compares against; a later one (a reload
    // after a web fill) leaves that copy as it is.
    void Item_Load(bool firstLoad);
    // Makes item_copy hold everything the window shows that is not written on change. A cell
    // still being edited ends as Return ends it, or, with keepOpenEdits, gives the text typed so
    // far and stays open with its text, selection and caret.
    void EnsureTempItemEqualToGUI(bool keepOpenEdits = false);
    // Hands the working copy to the library window: edited against the copy last loaded or
    // saved. Then, unless noDocumentSave, the document is written when "SaveDBOnItemSave" asks.
    // keepOpenEdits as for EnsureTempItemEqualToGUI.
    void Item_Save(bool noDocumentSave, bool keepOpenEdits = false);

    // ---- pictures and web fill ----
    // Downloads item_copy's artwork address in the background, the busy bar showing meanwhile; a
    // download still under way is dropped. Nothing happens without an address.
    void LoadArtwork();
    // Gives a picture to the item: it becomes the working copy's picture and the editor is changed.
    void PasteImageToCorrectContainer(const QImage& picture);
    // Merges a lookup result into the working copy and shows it; downloads its artwork when the
    // settings ask for it.
    void AutoFillFromWeb(const TK3Record& found);
    // Opens the lookup with the item's first filled identifier (UPC, EAN, ISBN, ISBN-13) or title.
    void ReloadDetailsFromWeb();
    void sktDownloadImage_FileReceived(const QString& address, qint64 httpStatus, const FolderItem& file);
    void sktDownloadImage_Error(const RuntimeException& error);

    // ---- closing ----
    // The answer to the question asked when a changed editor closes.
    enum class SaveQuestionAnswer { Save, DontSave, Cancel };
    // Shows the question for an editor and returns the answer; tests install their own (the
    // default is a window-modal message box). Returns the presenter it replaces.
    using SaveQuestionPresenter = std::function<SaveQuestionAnswer(wndItemDetails* editor)>;
    static SaveQuestionPresenter SetSaveQuestionPresenter(SaveQuestionPresenter presenter);

    // ---- the busy bar ----
    void ShowBusyBarQOZ();
    void HideBusyBarQOZ();
    bool BusyBarShowingQOZ() const { return mBusyBarShowing; }
    // The height of the content area below the toolbar: 508, 534 while the busy bar shows.
    qint64 ContentHeightQOZ() const;

    // ---- the Borrowing page's loans list, made by the lending part of the program ----
    struct BorrowRecordListHooks {
        // A new loans list on parent (the window places and sizes it).
        std::function<QWidget*(QWidget* parent)> Create;
        // Refills a list made by Create with the loans of the item with that ID in host's library.
        std::function<void(QWidget* list, ItemEditorHost& host, const QString& itemUID)> Reload;
    };
    static BorrowRecordListHooks& BorrowRecordListHooksQOZ();
    // Refills the loans list from the library window's loans of this item.
    virtual void ReloadBorrowRecordList();

    // ---- CoreAutoComplete::ItemEditorContext ----
    qint64 EditedRecordType() const override;
    QList<std::shared_ptr<TK3Record>> LibraryItems() const override;
    QString DisplayValueOneLine(const TK3Record& item, const QString& dataProvider) const override;
    std::function<QString(const TK3Record&)> DisplayReaderOneLine(const QString& dataProvider) const override;
    // Kept from the start to the end of each load, so every field key is looked up once per load.
    QHash<QString, QStringList>* OtherItemValuesCacheQOZ() const override;

    // ---- the registry ----
    // The control registered under name (a set's member under the set's name and index); nullptr
    // when none is.
    QObject* RegisteredControlQOZ(const QString& name, qint64 index = -1) const;
    // Every registered name, "name" or "name(index)", in registration order.
    QStringList RegisteredNamesQOZ() const { return mRegistrationOrder; }

    // ---- the control accessors ----
#define ITEMEDITOR_CONTROL(Class, name)                                                                       \
    Class* name() const { return controlQOZ<Class>(QStringLiteral(#name)); }
#define ITEMEDITOR_CONTROL_SET(Class, name)                                                                   \
    Class* name(qint64 index) const { return controlQOZ<Class>(QStringLiteral(#name), index); }
    // the window
    ITEMEDITOR_CONTROL(QStackedWidget, tabMain)
    ITEMEDITOR_CONTROL(HTTPSocketQOZ, sktDownloadImage)
    ITEMEDITOR_CONTROL(SmartHeaderBarQOZ, cvsBusyProgress)
    ITEMEDITOR_CONTROL(ProgressWheel, ProgressWheel1)
    ITEMEDITOR_CONTROL(QLabel, Label7)
    ITEMEDITOR_CONTROL(CrossToolbarQOZ, xToolbar)
    ITEMEDITOR_CONTROL(PlToolbarQOZ, xWinToolbar)
    // control sets
    ITEMEDITOR_CONTROL_SET(QLabel, lblSmallInfo)
    ITEMEDITOR_CONTROL_SET(QFrame, sepMain)
    ITEMEDITOR_CONTROL_SET(QLabel, Label1)
    ITEMEDITOR_CONTROL_SET(QLabel, Label2)
    ITEMEDITOR_CONTROL_SET(QLabel, Label3)
    ITEMEDITOR_CONTROL_SET(QLabel, Label4)
    ITEMEDITOR_CONTROL_SET(QLabel, Label5)
    ITEMEDITOR_CONTROL_SET(QLabel, Label6)
    // Details
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbSeries)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtNumberInSeries)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbCountry)
    ITEMEDITOR_CONTROL(QFrame, sepDetails)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbMediaFormat)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbAwards)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbLanguages)
    // Reviews
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnReviewsBar)
    ITEMEDITOR_CONTROL(SidebarListbox, lstReviews)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnReviewRemove)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnReviewAdd)
    ITEMEDITOR_CONTROL(CanvasQOZ, cvsReviewDetails)
    ITEMEDITOR_CONTROL(DateFieldQOZ, txtReviewDate)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtReviewLocation)
    ITEMEDITOR_CONTROL(QLabel, lblReviewRating)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtReviewTitle)
    ITEMEDITOR_CONTROL(TextAreaUndo, txtReview)
    ITEMEDITOR_CONTROL(QPushButton, btnCreateReview)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtReviewReviewer)
    ITEMEDITOR_CONTROL(DateIconCanvas, cvsReviewDateSelect)
    ITEMEDITOR_CONTROL(RatingCanvas, cvsReviewRating)
    // Ownership: purchase and value
    ITEMEDITOR_CONTROL(DateFieldQOZ, txtPurchasedDate)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbPurchasedFrom)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtPurchaseURL)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtListPrice)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbListPriceCurrency)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbPurchasedPriceCurrency)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtPurchasedPrice)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtUsedValue)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbUsedValueCurrency)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtNewValue)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbNewValueCurrency)
    ITEMEDITOR_CONTROL(QCheckBox, chkRental)
    ITEMEDITOR_CONTROL(QCheckBox, chkWanted)
    ITEMEDITOR_CONTROL(DateIconCanvas, cvsPurchasedDateSelect)
    // Ownership: sale and buyer
    ITEMEDITOR_CONTROL(TextFieldUndo, txtTransactionID)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtBuyerAddress)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtSaleURL)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtBuyerEMail)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtBuyerName)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtBuyerPhone)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtSaleLocation)
    ITEMEDITOR_CONTROL(DateFieldQOZ, txtSaleDate)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtSellingPrice)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbSalePriceCurrency)
    ITEMEDITOR_CONTROL(PopupMenuQOZ, popSaleStatus)
    ITEMEDITOR_CONTROL(DateIconCanvas, cvsSaleDate)
    // Borrowing
    ITEMEDITOR_CONTROL(TextFieldUndo, txtQuantity)
    ITEMEDITOR_CONTROL(QPushButton, btnBorrow)
    // The loans list of the lending part (a place of the same size while none is registered).
    ITEMEDITOR_CONTROL(QWidget, myBorrowRecordList)
    // Additional
    ITEMEDITOR_CONTROL(TextAreaUndo, txtAdditionalNotes)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnPropertiesBar)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnPropertiesRemove)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnPropertiesAdd)
    ITEMEDITOR_CONTROL(SidebarListbox, lstProperties)
    ITEMEDITOR_CONTROL(SidebarListbox, lstCredits)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnCreditsAdd)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnCreditsRemove)
    ITEMEDITOR_CONTROL(UtilityButtonBar, btnCreditsBar)
    // Inventory
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbLocation)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtUPC)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtSerialNumber)
    ITEMEDITOR_CONTROL(QFrame, Separator2)
    ITEMEDITOR_CONTROL(QFrame, Separator1)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtURL)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtSKU)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtMPN)
    ITEMEDITOR_CONTROL(TextFieldUndo, txtEAN)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbCondition)
    ITEMEDITOR_CONTROL(ComboBoxUndo, cmbCollection)
    ITEMEDITOR_CONTROL(DateFieldQOZ, txtDateAdded)
    ITEMEDITOR_CONTROL(CanvasQOZ, cvsUPC)
    ITEMEDITOR_CONTROL(CanvasQOZ, cvsEAN)
    ITEMEDITOR_CONTROL(PopupFolderMenuQOZ, popLinkToFile)
#undef ITEMEDITOR_CONTROL
#undef ITEMEDITOR_CONTROL_SET

    // ---- handlers of the frame and the pages ----
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item);
    void txtNumberInSeries_TextChange();
    void txtQuantity_TextChange();

    // ---- Reviews page (wndItemDetailsPageHandlers.cpp) ----
    // Fills the review list from item_copy: each row tagged with its review's place in
    // ProductReviews; the stored sort applied when applyStoredSort, else the list's own sort.
    void LoadReviews(bool applyStoredSort);
    // Shows the selected review in the detail area (empty and disabled without a selection).
    void lstReviews_Change();
    bool lstReviews_CompareRows(qint64 row1, qint64 row2, qint64 column, qint64& result);
    bool lstReviews_HeaderPressed(qint64 column);
    bool lstReviews_KeyDown(const QString& key);
    void btnReviewAdd_Action();
    void btnReviewRemove_Action();
    // Applies the detail area to the review it shows ("Modify Review").
    void btnCreateReview_Action();

    // ---- Additional page ----
    // Fills the credits and properties lists (each sorted as stored) and the notes.
    void LoadAdditional();

    // ---- Inventory page ----
    // Draws the bar code of the field's digits into its preview (none when the digits are not
    // 12 for the UPC, 13 for the EAN).
    void UpdateBarcodePreviewQOZ(bool ean);

    // ---- Borrowing page ----
    // Opens the check-out window for a saved item; explains that an unsaved item must be saved.
    void AttemptToAssignBorrower();

signals:
    // The working copy's picture was replaced (the Basics pane shows it).
    void ItemPictureChangedQOZ();

protected:
    bool CancelClose(bool appQuitting) override;
    void Close() override;
    void EnableMenuItems() override;

private:
    template <class T>
    T* controlQOZ(const QString& name, qint64 index = -1) const
    {
        return qobject_cast<T*>(RegisteredControlQOZ(name, index));
    }
    // The registry's key of a name and index.
    static QString controlKey(const QString& name, qint64 index);
    void registerControl(QObject* control, const QString& name, qint64 index = -1);

    void createFrame();
    // The pages, in the order their controls are created (wndItemDetailsPages.cpp).
    void createDetailsPage(QWidget* page);
    void createReviewsPage(QWidget* page);
    void createOwnershipPage(QWidget* page);
    void createBorrowingPage(QWidget* page);
    void createAdditionalPage(QWidget* page);
    void createInventoryPage(QWidget* page);
    void buildToolbar();
    void discardArtworkFile();
    void connectFieldHandlers();
    void connectPageHandlers();
    // The Additional page's two lists share their handlers.
    // credits: the list of credits (else of additional properties), whose sort it stores.
    void connectEditableList(SidebarListbox* list, UtilityButtonBar* add, UtilityButtonBar* remove, bool credits);
    void removeSelectedRows(SidebarListbox* list);
    // The Additional page's lists whose open edit an automatic save stored as typed so far: the
    // end of that edit is a change however it ends (Escape puts back the text before it, which
    // the next save must store).
    QSet<const SidebarListbox*> mEditsStoredOpen;

    // The Reviews page's detail area: the review it was filled from (its place in ProductReviews,
    // -1 for none), what its controls read right after that filling, and whether the user has
    // edited them since (a draft not yet applied).
    qint64 mReviewShown = -1;
    TK3RecordReview mReviewShownReadings;
    bool mReviewEdited = false;
    // The detail controls read as a review.
    TK3RecordReview readReviewDetails() const;
    // Writes the detail area into the review it was filled from, and that review's row.
    void writeReviewDetails();
    // Applies an edited detail area to its review, as Modify Review would; nothing when unedited.
    void ApplyReviewDraftQOZ();

    // Tab order of a page: its controls by their tab index, as created.
    struct TabStop {
        qint64 tab;
        QWidget* widget;
    };
    void orderTabs(QList<TabStop> stops);

    // Placing the controls of the pages (wndItemDetailsPages.cpp). Positions are given in window
    // coordinates as designed; mOrigin is where the parent of the controls being placed lies.
    QPoint mOrigin;
    QList<TabStop> mTabStops;
    void placeControl(QWidget* control, const QString& name, qint64 index, int x, int y, int width, int height,
                      qint64 tab = -1);
    QLabel* makeLabel(QWidget* parent, const QString& set, qint64 index, const QString& caption, int x, int y,
                      int width, int height, bool bold = true);
    TextFieldUndo* makeTextField(QWidget* parent, const QString& name, int x, int y, int width, int height,
                                 qint64 tab);
    ComboBoxUndo* makeComboBox(QWidget* parent, const QString& name, int x, int y, int width, int height,
                               qint64 tab);
    DateFieldQOZ* makeDateField(QWidget* parent, const QString& name, int x, int y, qint64 tab);
    QFrame* makeSeparator(QWidget* parent, const QString& name, qint64 index, int x, int y, int width, int height);
    UtilityButtonBar* makeBarSegment(QWidget* parent, const QString& name, int x, int y, int width, bool button,
                                     bool enabled, bool add);
    SidebarListbox* makeList(QWidget* parent, const QString& name, int x, int y, int width, int height, qint64 tab);
    void finishTabs();

    QHash<QString, QPointer<QObject>> mControls;
    QStringList mRegistrationOrder;
    // The copy of the item as last loaded or saved.
    std::shared_ptr<TK3Record> mLoaded;
    QPointer<QWidget> mHostWindow;
    // The temporary file of the running artwork download (null when none runs).
    FolderItem mArtworkFile;
    ItemEditorHost* mHost = nullptr;
    QWidget* mContent = nullptr;
    bool mBusyBarShowing = false;
    bool mSetUp = false;
    // The other items' values per field key, while a load fills the suggestion lists.
    // The field keys of the editor's own pages' suggestion lists.
    static QStringList PageSuggestionKeysQOZ();
    // Keeps the other items' values of these keys for the suggestion lists until the matching
    // End; nested calls share the outer one's cache. Answers whether this call started it.
    bool BeginOtherValuesCacheQOZ(const QStringList& fieldKeys);
    void EndOtherValuesCacheQOZ(bool started);
    mutable QHash<QString, QStringList> mOtherItemValues;
    bool mCachingOtherItemValues = false;
};
