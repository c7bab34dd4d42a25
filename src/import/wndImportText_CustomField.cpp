#include "wndImportText_CustomField.h"

#include "TextFieldUndo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

wndImportText_CustomField::wndImportText_CustomField(QWidget* parent)
    : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Advanced Text Import Options"));
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    content->setFixedSize(344, 103);

    auto* caption = new QLabel(QStringLiteral("Field Name:"), content);
    caption->setGeometry(20, 20, 90, 20);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFieldName = new TextFieldUndo(content);
    txtFieldName->setGeometry(118, 19, 206, 22);
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(20, 55, 304, 4);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), content);
    btnCancel->setGeometry(152, 71, 80, 20);
    btnCancel->setShortcut(Qt::Key_Escape);
    btnDone = new QPushButton(QStringLiteral("Done"), content);
    btnDone->setGeometry(244, 71, 80, 20);
    btnDone->setDefault(true);
    // Return in the name field, or wherever the focused control leaves it, presses Done.
    ReturnPressesDefaultQOZ = true;
    QWidget::setTabOrder(btnDone, txtFieldName);
    QWidget::setTabOrder(txtFieldName, btnCancel);
    connect(btnDone, &QPushButton::clicked, this, &wndImportText_CustomField::btnDone_Action);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint());
}

void wndImportText_CustomField::btnDone_Action()
{
    TheChoice = txtFieldName->text();
    close();
}
