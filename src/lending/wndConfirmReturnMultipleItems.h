#pragma once

#include "AnchoredControlsQOZ.h"
#include "LendingHostLink.h"
#include "PictureQOZ.h"
#include "WindowQOZ.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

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

// The return window: the open loans of the chosen items and loans, each with a tick box, a return
// note and the fee paid. Return closes every ticked loan and credits the fee to its borrower.
class wndConfirmReturnMultipleItems : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndConfirmReturnMultipleItems(QWidget* parent = nullptr);
    ~wndConfirmReturnMultipleItems() override;

    // Opens a new return window of host for the open loans of these items and these loans.
    static wndConfirmReturnMultipleItems* OpenReturnWindow(LendingHost& host, const QStringList& itemUIDs,
                                                           const QStringList& loanUIDs, const QString& notes);
    static QList<wndConfirmReturnMultipleItems*> OpenWindows(const LendingHost* host = nullptr);
    static void ReloadAll();

    QStringList AutoReturnProductUIDs;
    QStringList AutoReturnBorrowRecordUIDs;
    LendingHost* wParentLibrary() const;
    void SetParentLibrary(LendingHost* host);

    // Rebuilds the loan list. A loan keeps the tick the user gave it; a loan new to the list
    // starts ticked.
    void ReloadDetails();

    QPushButton* btnReturn() const { return mReturn; }
    QPushButton* btnCancel() const { return mCancel; }
    QLabel* lblSmallInfo(qint64 index) const { return mLabels.value(index); }
    SidebarListbox* lstBorrowRecords() const { return mList; }
    TextAreaUndo* txtNotes() const { return mNotes; }
    TextFieldUndo* txtFieldPaid() const { return mPaid; }
    ProgressWheel* arwBusy() const { return mBusy; }
    QTimer* tmrThreadLoadItemImages() const;
    bool LoadingPicturesQOZ() const;

    void btnReturn_Action();
    void btnCancel_Action();
    void tmrThreadLoadItemImages_Action();

protected:
    void Close() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void StopThreads();
    void UpdateProgressWheel();
    bool lstBorrowRecords_DropObject(const QMimeData* data);

    LendingHostLink mHostLink;
    AnchoredControlsQOZ mAnchors;
    QWidget* mContent = nullptr;
    QPushButton* mReturn = nullptr;
    QPushButton* mCancel = nullptr;
    QHash<qint64, QLabel*> mLabels;
    SidebarListbox* mList = nullptr;
    TextAreaUndo* mNotes = nullptr;
    TextFieldUndo* mPaid = nullptr;
    ProgressWheel* mBusy = nullptr;
    ListPictureLoad* mItemPictures = nullptr;
};
