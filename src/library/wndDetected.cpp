#include "wndDetected.h"

#include "ApplicationIconCanvas.h"
#include "ccMsgBox.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>


wndDetected::wndDetected(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Databases Detected!"));
    setFixedSize(466, 165);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);

    mAppIcon = new ApplicationIconCanvas(content);
    mAppIcon->setObjectName(QStringLiteral("cvsAppIcon"));
    mAppIcon->setGeometry(20, 14, 64, 64);
    mAppIcon->setFocusPolicy(Qt::NoFocus);

    const QFont boldFont = ccMsgBox::HeadlineFont();
    const QFont smallFont = ccMsgBox::AdviceFont();

    mMessage = new QLabel(
        QStringLiteral("Stackhaven has detected other media libraries on this computer! Would you like to import them?"),
        content);
    mMessage->setObjectName(QStringLiteral("lblMessage"));
    mMessage->setGeometry(104, 14, 342, 34);
    mMessage->setFont(boldFont);

    mDetails = new QLabel(QStringLiteral("Stackhaven can import from various other databases such as Delicious "
                                         "Library, Bookpedia, CDpedia, DVDpedia, Gamepedia, iTunes, and more!"),
                          content);
    mDetails->setObjectName(QStringLiteral("lblDetails"));
    mDetails->setGeometry(104, 56, 342, 42);
    mDetails->setFont(smallFont);

    for (QLabel* label : {mMessage, mDetails})
        ccMsgBox::SetMessageTextQOZ(label);

    mIgnore = new QPushButton(QStringLiteral("Cancel"), content);
    mIgnore->setObjectName(QStringLiteral("btnIgnore"));
    mIgnore->setGeometry(276, 125, 80, 20);
    mClose = new QPushButton(QStringLiteral("Import"), content);
    mClose->setObjectName(QStringLiteral("btnClose"));
    mClose->setGeometry(368, 125, 78, 20);
    mClose->setDefault(true);
    setTabOrder(mIgnore, mClose);
    connect(mIgnore, &QPushButton::clicked, this, &wndDetected::btnIgnore_Action);
    connect(mClose, &QPushButton::clicked, this, &wndDetected::btnClose_Action);

    // Return presses Import and Escape presses Cancel, wherever the focus is.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, mClose, &QPushButton::click);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, mIgnore, &QPushButton::click);
}

void wndDetected::btnIgnore_Action()
{
    close();
}

void wndDetected::btnClose_Action()
{
    if (wParent)
        wParent->ShowImportWindow();
    close();
}
