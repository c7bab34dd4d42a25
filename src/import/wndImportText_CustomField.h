#pragma once

#include "WindowQOZ.h"

#include <QPointer>

class QPushButton;
class TextFieldUndo;

// Asks for the name of a custom destination of one column of a file being imported. Done takes the
// name as typed; every other way of closing leaves TheChoice empty.
class wndImportText_CustomField : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndImportText_CustomField(QWidget* parent = nullptr);

    // The name entered; set only by Done.
    QString TheChoice;
    // The import page that opened the dialog.
    QPointer<QWidget> wParent;

    TextFieldUndo* txtFieldName = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDone = nullptr;

    void btnDone_Action();
};
