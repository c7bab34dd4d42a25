#include "wndHideCollection.h"

#include "ApplicationIconCanvas.h"
#include "ccMsgBox.h"
#include "wndLibrary.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

wndHideCollection::wndHideCollection(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Delete Record"));
    setFixedSize(475, 172);
    SetHasCloseBoxQOZ(false);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);

    mAppIcon = new ApplicationIconCanvas(content);
    mAppIcon->setObjectName(QStringLiteral("cvsAppIcon"));
    mAppIcon->setGeometry(20, 14, 64, 64);
    mAppIcon->setFocusPolicy(Qt::NoFocus);

    mBigInfo = new QLabel(HeadlineTemplate(), content);
    mBigInfo->setObjectName(QStringLiteral("lblBigInfo"));
    mBigInfo->setGeometry(96, 14, 359, 34);
    mBigInfo->setFont(ccMsgBox::HeadlineFont());

    mSmallInfo = new QLabel(QStringLiteral("\"Special\" smart collections that come by default with every database can "
                                           "only be hidden. If desired, they can be unhidden by choosing \"Show hidden "
                                           "collections\" from the \"cog\" icon at the bottom of the navigation panel."),
                            content);
    mSmallInfo->setObjectName(QStringLiteral("lblSmallInfo"));
    mSmallInfo->setGeometry(96, 56, 359, 56);
    mSmallInfo->setFont(ccMsgBox::AdviceFont());

        // A collection's name is the user's text: never read as markup.
    for (QLabel* label : {mBigInfo, mSmallInfo})
        ccMsgBox::SetMessageTextQOZ(label);

    mCancel = new QPushButton(QStringLiteral("&Cancel"), content);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setGeometry(96, 132, 80, 20);
    mHide = new QPushButton(QStringLiteral("Hide Collection"), content);
    mHide->setObjectName(QStringLiteral("btnHideCollection"));
    mHide->setGeometry(327, 132, 128, 20);
    mHide->setDefault(true);
    setTabOrder(mCancel, mHide);
    connect(mCancel, &QPushButton::clicked, this, &wndHideCollection::btnCancel_Action);
    connect(mHide, &QPushButton::clicked, this, &wndHideCollection::btnHideCollection_Action);
}

QString wndHideCollection::HeadlineTemplate()
{
    return QStringLiteral("The collection ^0 cannot be deleted. Would you like to hide it instead?");
}

void wndHideCollection::btnHideCollection_Action()
{
    HasAgreed = true;
    close();
}

void wndHideCollection::btnCancel_Action()
{
    HasAgreed = false;
    close();
}

void wndHideCollection::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            mHide->click();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            mCancel->click();
            return;
        }
    }
    WindowQOZ::keyPressEvent(event);
}

bool wndHideCollection::Ask(wndLibrary& library, const QString& headline)
{
    QPointer<wndHideCollection> prompt = new wndHideCollection();
    prompt->setAttribute(Qt::WA_DeleteOnClose, false);
    prompt->wParent = &library;
    // Closing the library window closes its prompt with it (the answer is then no).
    prompt->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(&library));
    prompt->lblBigInfo()->setText(headline);
    prompt->ShowModalWithin(&library);
    const bool agreed = prompt && prompt->HasAgreed;
    delete prompt.data();
    return agreed;
}
