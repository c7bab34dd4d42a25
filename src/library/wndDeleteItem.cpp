#include "wndDeleteItem.h"

#include "ApplicationIconCanvas.h"
#include "ccMsgBox.h"
#include "wndLibrary.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

wndDeleteItem::Presenter& presenter()
{
    static wndDeleteItem::Presenter shown;
    return shown;
}

} // namespace

wndDeleteItem::wndDeleteItem(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Delete Record"));
    setFixedSize(475, 152);
    SetHasCloseBoxQOZ(false);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);

    mAppIcon = new ApplicationIconCanvas(content);
    mAppIcon->setObjectName(QStringLiteral("cvsAppIcon"));
    mAppIcon->setGeometry(20, 14, 64, 64);
    mAppIcon->setFocusPolicy(Qt::NoFocus);

    mBigInfo = new QLabel(QStringLiteral("Are you sure you wish to remove the record RECORDNAME?"), content);
    mBigInfo->setObjectName(QStringLiteral("lblBigInfo"));
    mBigInfo->setGeometry(96, 14, 359, 34);
    mBigInfo->setFont(ccMsgBox::HeadlineFont());
    mSmallInfo = new QLabel(
        QStringLiteral("This action can be recoverd by visiting the Trash and dragging  back out."), content);
    mSmallInfo->setObjectName(QStringLiteral("lblSmallInfo"));
    mSmallInfo->setGeometry(96, 56, 359, 28);
    mSmallInfo->setFont(ccMsgBox::AdviceFont());
    for (QLabel* label : {mBigInfo, mSmallInfo})
        ccMsgBox::SetMessageTextQOZ(label);

    mCancel = new QPushButton(QStringLiteral("&Cancel"), content);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setGeometry(20, 112, 80, 20);
    mRemoveOnly = new QPushButton(QStringLiteral("&Remove from Collection Only"), content);
    mRemoveOnly->setObjectName(QStringLiteral("btnRemoveFromCollectionOnly"));
    mRemoveOnly->setGeometry(112, 112, 216, 20);
    mDelete = new QPushButton(QStringLiteral("&Move to Trash"), content);
    mDelete->setObjectName(QStringLiteral("btnDelete"));
    mDelete->setGeometry(342, 112, 113, 20);
    mDelete->setDefault(true);
    setTabOrder(mCancel, mRemoveOnly);
    setTabOrder(mRemoveOnly, mDelete);
    connect(mCancel, &QPushButton::clicked, this, &wndDeleteItem::btnCancel_Action);
    connect(mRemoveOnly, &QPushButton::clicked, this, &wndDeleteItem::btnRemoveFromCollectionOnly_Action);
    connect(mDelete, &QPushButton::clicked, this, &wndDeleteItem::btnDelete_Action);

    // Return presses the default button and Escape Cancel, wherever the focus is.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, mDelete, &QPushButton::click);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, mCancel, &QPushButton::click);
}

void wndDeleteItem::btnDelete_Action()
{
    iDeleteMode = 2;
    close();
}

void wndDeleteItem::btnRemoveFromCollectionOnly_Action()
{
    iDeleteMode = 1;
    close();
}

void wndDeleteItem::btnCancel_Action()
{
    iDeleteMode = 0;
    close();
}

wndDeleteItem::Presenter wndDeleteItem::SetPresenter(Presenter shown)
{
    Presenter previous = std::move(presenter());
    presenter() = std::move(shown);
    return previous;
}

qint64 wndDeleteItem::Ask(wndLibrary& window, const QString& headline, const QString& detail,
                          bool showRemoveFromCollectionOnly, const QString& deleteCaption)
{
    QPointer<wndDeleteItem> dialog = new wndDeleteItem();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->wParent = &window;
    // Closing the library window closes the question with it (as Cancel).
    dialog->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(&window));
    dialog->lblBigInfo()->setText(headline);
    if (!detail.isEmpty())
        dialog->lblSmallInfo()->setText(detail);
    dialog->btnRemoveFromCollectionOnly()->setVisible(showRemoveFromCollectionOnly);
    if (!deleteCaption.isEmpty())
        dialog->btnDelete()->setText(deleteCaption);
    if (presenter())
        presenter()(dialog);
    else
        dialog->ShowModalWithin(&window);
    const qint64 answer = dialog ? dialog->iDeleteMode : 0;
    delete dialog.data();
    return answer;
}
