#pragma once

#include "LendingHostLink.h"
#include "WindowQOZ.h"

#include <QHash>
#include <QPointer>

class LendingHost;
class QFrame;
class QLabel;
class QPushButton;
class TextAreaUndo;

// The loan viewer: one loan of a library, read-only (item, borrower, the dates, the daily fee and
// the fee owed now, both notes), with a Return Item button that opens the return window for it.
// Every fill looks the loan up again, so it always shows the document as it stands.
class wndBorrowRecord : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndBorrowRecord(QWidget* parent = nullptr);
    ~wndBorrowRecord() override;

    // Opens a viewer of host for that loan.
    static wndBorrowRecord* OpenLoanViewer(LendingHost& host, const QString& loanUID);
    // The IDs of the loans host's viewers show.
    static QStringList LoansOnView(const LendingHost& host);
    static QList<wndBorrowRecord*> OpenWindows(const LendingHost* host = nullptr);
    static void ReloadAll();

    QString BorrowRecordUUID;
    LendingHost* wParentLibrary() const;
    void SetParentLibrary(LendingHost* host);

    void ReloadDetails();
    void btnReturnItem_Action();

    QLabel* lblSmallInfo(qint64 index) const { return mLabels.value(index); }
    QFrame* sepMain(qint64 index) const { return mRules.value(index); }
    QLabel* lblItemName() const { return mItemName; }
    QLabel* lblBorrowerName() const { return mBorrowerName; }
    QLabel* lblDateBorrowed() const { return mDateBorrowed; }
    QLabel* lblDateDue() const { return mDateDue; }
    QLabel* lblDateReturned() const { return mDateReturned; }
    QLabel* lblLateFee() const { return mLateFee; }
    QLabel* lblCurrentLateFee() const { return mCurrentLateFee; }
    TextAreaUndo* txtNotesCheckout() const { return mNotesCheckout; }
    TextAreaUndo* txtNotesReturn() const { return mNotesReturn; }
    QPushButton* btnReturnItem() const { return mReturnItem; }

private:
    void createControls();

    LendingHostLink mHostLink;
    QHash<qint64, QLabel*> mLabels;
    QHash<qint64, QFrame*> mRules;
    QLabel* mItemName = nullptr;
    QLabel* mBorrowerName = nullptr;
    QLabel* mDateBorrowed = nullptr;
    QLabel* mDateDue = nullptr;
    QLabel* mDateReturned = nullptr;
    QLabel* mLateFee = nullptr;
    QLabel* mCurrentLateFee = nullptr;
    TextAreaUndo* mNotesCheckout = nullptr;
    TextAreaUndo* mNotesReturn = nullptr;
    QPushButton* mReturnItem = nullptr;
};
