#pragma once

#include "AnchoredControlsQOZ.h"
#include "LendingHostLink.h"
#include "LibraryContents.h"
#include "PictureQOZ.h"
#include "WindowQOZ.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>

class DateFieldQOZ;
class DateIconCanvas;
class LendingHost;
class ListPictureLoad;
class ProgressWheel;
class QLabel;
class QMimeData;
class QPushButton;
class QTimer;
class SidebarListbox;
class TextAreaUndo;
class TextFieldUndo;
class ToolbandSearchBarQOZ;
class UtilityButtonBar;

// The check-out window: the borrowers of the library (with a search and an add button) on the
// left, the items to lend with their copy counts, a note, the late fee per day and the due date on
// the right. Borrow lends every listed item to the chosen borrower, or renews the borrower's open
// loan of it; nothing is lent when any row is refused.
class wndConfirmBorrow : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndConfirmBorrow(QWidget* parent = nullptr);
    ~wndConfirmBorrow() override;

    // Opens a new window of host for these items, with that borrower (may be empty) selected.
    static wndConfirmBorrow* OpenCheckOutWindow(LendingHost& host, const QStringList& itemUIDs,
                                                const QString& borrowerUID);
    // Every open check-out window (of host only, when given), oldest first.
    static QList<wndConfirmBorrow*> OpenWindows(const LendingHost* host = nullptr);
    // Reloads every open check-out window.
    static void ReloadAll();
    // Selects that new borrower in every open check-out window of host.
    static void SelectBorrowerInWindowsOf(const LendingHost& host, const QString& borrowerUID);

    QString AutoSelectBorrowerUID;
    QStringList AutoAddProductUIDs;
    LendingHost* wParentLibrary() const;
    void SetParentLibrary(LendingHost* host);

    void SetupWindow();
    void ReloadDetails();
    void SelectBorrowerUID(const QString& uid);

    // The three tables over the items of AutoAddProductUIDs (keys: the IDs as the items hold them,
    // compared without case): the item, its Quantity, its open loans.
    struct Availability {
        QHash<QString, LibraryContents::ItemPtr> ItemsByUID;
        QHash<QString, qint64> QuantitiesByUID;
        QHash<QString, qint64> OpenLoansByUID;
    };
    Availability CalculateDictionaries() const;

    // The controls.
    QPushButton* btnBorrow() const { return mBorrow; }
    QPushButton* btnCancel() const { return mCancel; }
    SidebarListbox* lstBorrowers() const { return mBorrowers; }
    SidebarListbox* lstItems() const { return mItems; }
    QLabel* lblSmallInfo(qint64 index) const { return mLabels.value(index); }
    TextFieldUndo* txtLateFee() const { return mLateFee; }
    DateFieldQOZ* txtDueDate() const { return mDueDate; }
    TextAreaUndo* txtNotes() const { return mNotes; }
    ProgressWheel* arwBusy() const { return mBusy; }
    UtilityButtonBar* btnBarAdd() const { return mBarAdd; }
    UtilityButtonBar* btnBarSpacer() const { return mBarSpacer; }
    ToolbandSearchBarQOZ* barSearch() const { return mSearch; }
    DateIconCanvas* cvsSetDateDue() const { return mSetDateDue; }
    QTimer* tmrThreadLoadBorrowerImages() const;
    QTimer* tmrThreadLoadItemImages() const;
    bool LoadingPicturesQOZ() const;

    void btnBorrow_Action();
    void btnCancel_Action();
    // The late fee's key filter: true swallows the key.
    bool txtLateFee_KeyDown(const QString& key);
    void tmrThreadLoadBorrowerImages_Action();
    void tmrThreadLoadItemImages_Action();

protected:
    void Close() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void StopThreads();
    void UpdateProgressWheel();
    bool lstItems_DropObject(const QMimeData* data);
    bool lstBorrowers_DropObject(const QMimeData* data);
    PictureQOZ placeholderFor(SidebarListbox* list, qint64 row) const;

    LendingHostLink mHostLink;
    AnchoredControlsQOZ mAnchors;
    QWidget* mContent = nullptr;
    QPushButton* mBorrow = nullptr;
    QPushButton* mCancel = nullptr;
    SidebarListbox* mBorrowers = nullptr;
    SidebarListbox* mItems = nullptr;
    QHash<qint64, QLabel*> mLabels;
    TextFieldUndo* mLateFee = nullptr;
    DateFieldQOZ* mDueDate = nullptr;
    TextAreaUndo* mNotes = nullptr;
    ProgressWheel* mBusy = nullptr;
    UtilityButtonBar* mBarAdd = nullptr;
    UtilityButtonBar* mBarSpacer = nullptr;
    ToolbandSearchBarQOZ* mSearch = nullptr;
    DateIconCanvas* mSetDateDue = nullptr;
    ListPictureLoad* mBorrowerPictures = nullptr;
    ListPictureLoad* mItemPictures = nullptr;
};
