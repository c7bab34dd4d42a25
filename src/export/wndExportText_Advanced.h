#pragma once

#include "WindowQOZ.h"

#include <QList>
#include <QPointer>

class QPushButton;
class QRadioButton;
class TextFieldUndo;

// The delimiters of the text export: each choice is written to "ExportTextFieldDelimter" or
// "ExportTextRecordDelimter" the moment it is made; opening the dialog writes nothing.
class wndExportText_Advanced : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndExportText_Advanced(QWidget* parent = nullptr);

    // The text page that opened the dialog.
    QPointer<QWidget> wParent;
    bool assigning_values = false;

    QList<QRadioButton*> radFieldDelimter;
    QList<QRadioButton*> radRecordDelimiter;
    TextFieldUndo* txtTextFieldDelimiter = nullptr;
    TextFieldUndo* txtTextRecordDelimiter = nullptr;
    QPushButton* btnDone = nullptr;

    void ConfigureControls();
    void radFieldDelimter_Action();
    void radRecordDelimiter_Action();
    void txtTextFieldDelimiter_TextChange();
    void txtTextRecordDelimiter_TextChange();
};
