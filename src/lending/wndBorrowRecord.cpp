#include "wndBorrowRecord.h"

#include "Engine.h"
#include "ExtensionDate.h"
#include "ExtensionGraphicsDraw.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "LibraryDocument.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QList<wndBorrowRecord*>& openViewers()
{
    static QList<wndBorrowRecord*> viewers;
    return viewers;
}

const QString kNoValue = QStringLiteral("--");

} // namespace

wndBorrowRecord::wndBorrowRecord(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Borrow Record for %ITEM_NAME%"), false, false);
    createControls();
    openViewers().append(this);
}

wndBorrowRecord::~wndBorrowRecord()
{
    openViewers().removeAll(this);
}

wndBorrowRecord* wndBorrowRecord::OpenLoanViewer(LendingHost& host, const QString& loanUID)
{
    auto* viewer = new wndBorrowRecord();
    viewer->BorrowRecordUUID = loanUID;
    viewer->SetParentLibrary(&host);
    viewer->ReloadDetails();
    viewer->Show(QString(), false);
    return viewer;
}

QList<wndBorrowRecord*> wndBorrowRecord::OpenWindows(const LendingHost* host)
{
    return LendingWindowParts::OpenOf(openViewers(), host, &wndBorrowRecord::wParentLibrary);
}

QStringList wndBorrowRecord::LoansOnView(const LendingHost& host)
{
    QStringList uids;
    for (wndBorrowRecord* viewer : OpenWindows(&host))
        uids.append(viewer->BorrowRecordUUID);
    return uids;
}

void wndBorrowRecord::ReloadAll()
{
    for (wndBorrowRecord* viewer : OpenWindows())
        viewer->ReloadDetails();
}

LendingHost* wndBorrowRecord::wParentLibrary() const
{
    return mHostLink.Host();
}

void wndBorrowRecord::SetParentLibrary(LendingHost* host)
{
    mHostLink.Set(host, this);
}

void wndBorrowRecord::createControls()
{
    auto* content = new QWidget(this);
    content->setFixedSize(688, 368);
    setCentralWidget(content);
    auto caption = [&](qint64 index, const QString& text, int x, int y, int w, int h) {
        QLabel* label = LendingWindowParts::SmallInfoLabel(text, content);
        label->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
        label->setGeometry(x, y, w, h);
        mLabels.insert(index, label);
        return label;
    };
    auto value = [&](const char* name, int x, int y, int w) {
        auto* label = new QLabel(kNoValue, content);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 0));
        label->setGeometry(x, y, w, 17);
        return label;
    };
    auto rule = [&](qint64 index, int x, int y, int w, int h, bool vertical) {
        auto* line = new QFrame(content);
        line->setObjectName(QStringLiteral("sepMain(%1)").arg(index));
        line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x, y, w, h);
        mRules.insert(index, line);
    };
    auto notes = [&](const char* name, int y) {
        auto* area = new TextAreaUndo(content);
        area->setObjectName(QString::fromLatin1(name));
        area->setReadOnly(true);
        area->setAcceptRichText(false);
        area->setTabChangesFocus(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setGeometry(329, y, 339, 102);
        return area;
    };
    caption(0, QStringLiteral("Date Borrowed"), 20, 14, 116, 14);
    mDateDue = value("lblDateDue", 20, 101, 110);
    caption(2, QStringLiteral("Date Due"), 20, 81, 110, 14);
    caption(4, QStringLiteral("Daily Late Fee"), 142, 81, 85, 14);
    QLabel* explanation = caption(
        5,
        QStringLiteral("The late fee is the amount to charge borrowers daily this item is overdue. When checking an item "
                       "out, this value is either taken from the default value specified in the preferences window or a "
                       "custom value specified on-the-fly.\n\nIf the global late fee or item late fee value changes "
                       "after this item is checked out, this value does not automatically change out of respect for the "
                       "borrower."),
        20, 134, 281, 140);
    explanation->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption(6, QStringLiteral("Date Returned"), 20, 302, 116, 14);
    rule(0, 20, 62, 281, 4, false);
    rule(1, 20, 286, 281, 4, false);
    rule(2, 313, 14, 4, 334, true);
    caption(1, QStringLiteral("Item"), 329, 14, 339, 14);
    mItemName = value("lblItemName", 329, 33, 339);
    caption(3, QStringLiteral("Notes at Checkout"), 329, 96, 339, 14);
    mNotesCheckout = notes("txtNotesCheckout", 114);
    mNotesReturn = notes("txtNotesReturn", 246);
    caption(7, QStringLiteral("Notes at Return"), 329, 228, 339, 14);
    mDateReturned = value("lblDateReturned", 20, 320, 116);
    mDateBorrowed = value("lblDateBorrowed", 20, 32, 116);
    mReturnItem = new QPushButton(QStringLiteral("Return Item"), content);
    mReturnItem->setObjectName(QStringLiteral("btnReturnItem"));
    mReturnItem->setGeometry(191, 319, 110, 20);
    mReturnItem->setEnabled(false);
    mReturnItem->setAutoDefault(false);
    connect(mReturnItem, &QPushButton::clicked, this, &wndBorrowRecord::btnReturnItem_Action);
    mLateFee = value("lblLateFee", 142, 101, 64);
    mBorrowerName = value("lblBorrowerName", 329, 73, 339);
    caption(8, QStringLiteral("Borrower"), 329, 54, 339, 14);
    mCurrentLateFee = value("lblCurrentLateFee", 237, 101, 64);
    caption(9, QStringLiteral("Late Fee"), 237, 81, 64, 14);
    QWidget::setTabOrder(mNotesCheckout, mNotesReturn);
    QWidget::setTabOrder(mNotesReturn, mReturnItem);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void wndBorrowRecord::ReloadDetails()
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    const LibraryDocument& doc = host->LendingLibrary();
    const qint64 pos = doc.ReturnBorrowRecordArrayPosFromUID(BorrowRecordUUID);
    if (pos < 0) {
        // The loan left the document: nothing is left to return.
        mReturnItem->setEnabled(false);
        return;
    }
    const TK3BorrowRecord loan(*doc.xBorrowRecords().at(pos));
    const LibraryContents::ItemPtr item = doc.ItemWithID(loan.ParentItemUID);
    const qint64 borrowerPos = doc.ReturnBorrowerArrayPosFromUID(loan.ParentBorrowerUID);
    // A loan without a date keeps "--": a date that is not there has no text.
    auto show = [](QLabel* label, const QDateTime& date) {
        label->setText(date.isValid() ? ExtensionDate::NiceDateQOZ(date, false, false) : kNoValue);
    };
    show(mDateBorrowed, loan.DateBorrowed);
    show(mDateDue, loan.DateDue);
    mLateFee->setText(Engine::GetPriceWithCurrency(QStringLiteral("USD"), loan.LateFeePerDay));
    mCurrentLateFee->setText(Engine::GetPriceWithCurrency(QStringLiteral("USD"), loan.CalculateOverdueFee()));
    show(mDateReturned, loan.DateReturned);
    mReturnItem->setEnabled(loan.IsOpen());
    mItemName->setText(item ? item->GetItemName() : QStringLiteral("unknown item"));
    mBorrowerName->setText(borrowerPos >= 0 ? doc.xBorrowers().at(borrowerPos)->GetFullName()
                                            : QStringLiteral("unknown borrower"));
    mNotesCheckout->setPlainText(loan.NotesBorrowed);
    mNotesReturn->setPlainText(loan.NotesReturned);
    setWindowTitle(QStringLiteral("Borrow Record for ") + mItemName->text());
}

void wndBorrowRecord::btnReturnItem_Action()
{
    if (LendingHost* host = wParentLibrary())
        host->LendingReturn({}, {BorrowRecordUUID}, QString());
}
