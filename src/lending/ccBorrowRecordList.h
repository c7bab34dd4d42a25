#pragma once

#include "AnchoredControlsQOZ.h"
#include "LendingHostLink.h"
#include "LibraryContents.h"

#include <QPointer>
#include <QWidget>

class LendingHost;
class ListPictureLoad;
class QTimer;
class SidebarListbox;
class UtilityButtonBar;

// A list of loans with a small bar under it (view the selected loans, return them) and each
// borrower's picture at the start of the row, loaded in the background. The borrower editor shows
// a borrower's loans in it, the item editor an item's. The list changes no loan itself: View and
// Return go to the library window.
class ccBorrowRecordList : public QWidget
{
    Q_OBJECT

public:
    explicit ccBorrowRecordList(QWidget* parent = nullptr);
    ~ccBorrowRecordList() override;

    LendingHost* wParentLibrary() const;
    void SetParentLibrary(LendingHost* host);

    QString LimitToItemUID;
    QString LimitToBorrowerUID;
    bool assigning_values = false;
    bool HideReturnedItems = false;
    bool HideMissingItems = false;

    // Refills the list: the loans of that borrower (limitToBorrower) and/or that item
    // (limitToItem), every loan when neither; a borrower without an ID has none. The two Hide
    // properties leave out returned loans and loans of items no longer in the library. Opens
    // sorted on "Due", undated loans last.
    void ReloadBorrowRecordList(bool limitToBorrower, bool limitToItem, const QString& borrowerUID,
                                const QString& itemUID);
    // Stops the picture loading; no picture reaches the list afterwards.
    void StopThreads();
    bool LoadingPicturesQOZ() const;

    SidebarListbox* lstBorrowRecords() const { return mList; }
    UtilityButtonBar* btnBorrowRecordBar() const { return mBar; }
    UtilityButtonBar* btnBorrowRecordReturn() const { return mReturn; }
    UtilityButtonBar* btnBorrowRecordEdit() const { return mEdit; }
    QTimer* tmrThreadLoadBorrowerImages() const;

    void lstBorrowRecords_Change();
    void btnBorrowRecordReturn_Action();
    void btnBorrowRecordEdit_Action();
    void tmrThreadLoadBorrowerImages_Action();

    // The loans every live list shows; reloads each list with its own limits.
    static void ReloadAll();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QStringList selectedLoanUIDs() const;

    LendingHostLink mHostLink;
    bool mLimitToBorrower = false;
    bool mLimitToItem = false;
    bool mLoaded = false;
    AnchoredControlsQOZ mAnchors;
    SidebarListbox* mList = nullptr;
    UtilityButtonBar* mBar = nullptr;
    UtilityButtonBar* mReturn = nullptr;
    UtilityButtonBar* mEdit = nullptr;
    ListPictureLoad* mPictures = nullptr;
};
