#include "wndSaveWarning.h"

#include "ApplicationIconCanvas.h"
#include "ccMsgBox.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>


wndSaveWarning::wndSaveWarning(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QString());
    setFixedSize(466, 186);
    SetHasCloseBoxQOZ(false);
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
        QStringLiteral("This database has been modified since it was opened, are you sure you wish to save?"), content);
    mMessage->setObjectName(QStringLiteral("lblMessage"));
    mMessage->setGeometry(104, 14, 342, 34);
    mMessage->setFont(boldFont);

    mDetails = new QLabel(DetailsTemplate(), content);
    mDetails->setObjectName(QStringLiteral("lblDetails"));
    mDetails->setGeometry(104, 56, 342, 70);
    mDetails->setFont(smallFont);

    for (QLabel* label : {mMessage, mDetails})
        ccMsgBox::SetMessageTextQOZ(label);

    mDoNotSave = new QPushButton(QStringLiteral("Do Not Save"), content);
    mDoNotSave->setObjectName(QStringLiteral("btnDoNotSave"));
    mDoNotSave->setGeometry(206, 146, 112, 20);
    mSaveAnyway = new QPushButton(QStringLiteral("Save Anyway"), content);
    mSaveAnyway->setObjectName(QStringLiteral("btnSaveAnyway"));
    mSaveAnyway->setGeometry(330, 146, 116, 20);
    // Neither choice is made by Return or Escape: both may lose work.
    for (QPushButton* button : {mDoNotSave, mSaveAnyway}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(mDoNotSave, mSaveAnyway);
    connect(mDoNotSave, &QPushButton::clicked, this, &wndSaveWarning::btnDoNotSave_Action);
    connect(mSaveAnyway, &QPushButton::clicked, this, &wndSaveWarning::btnSaveAnyway_Action);
}

QString wndSaveWarning::DetailsTemplate()
{
    const QString lineEnd = QStringLiteral("\r\n");
    return QStringLiteral("This may be the result of another user editing this database. Saving may overwrite any "
                          "changes they have made.") +
           lineEnd + lineEnd + QStringLiteral("This Copy: [OPENMODDATE]") + lineEnd +
           QStringLiteral("Copy on Disk: [CURRENTMODDATE]");
}

void wndSaveWarning::SetModificationDates(const QDateTime& whenOpened, const QDateTime& onDiskNow)
{
    const QLocale locale;
    QString text = DetailsTemplate();
    text.replace(QStringLiteral("[OPENMODDATE]"), locale.toString(whenOpened, QLocale::LongFormat));
    text.replace(QStringLiteral("[CURRENTMODDATE]"), locale.toString(onDiskNow, QLocale::LongFormat));
    mDetails->setText(text);
}

void wndSaveWarning::btnDoNotSave_Action()
{
    iReply = ReplyDoNotSave;
    close();
}

void wndSaveWarning::btnSaveAnyway_Action()
{
    iReply = ReplySaveAnyway;
    close();
}
