#pragma once

#include "WindowQOZ.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QPushButton;
class QRadioButton;
class TextFieldUndo;
class ccImportText;

// The delimiters of the text import: each choice is written to the settings the moment it is made
// ("ImportTextFieldDelimter", "ImportTextRecordDelimter", "ImportTextRemoveQuotes"); Done has the
// text page cut its file again with them.
class wndImportText_Advanced : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndImportText_Advanced(QWidget* parent = nullptr);

    QPointer<ccImportText> wParent;
    bool assigning_values = false;

    QList<QRadioButton*> radFieldDelimter;
    QList<QRadioButton*> radRecordDelimiter;
    TextFieldUndo* txtTextFieldDelimiter = nullptr;
    TextFieldUndo* txtTextRecordDelimiter = nullptr;
    QCheckBox* chkStripQuotes = nullptr;
    QPushButton* btnDone = nullptr;

    // Shows the stored settings without writing any.
    void ConfigureControls();

    void radFieldDelimter_Action();
    void radRecordDelimiter_Action();
    void txtTextFieldDelimiter_TextChange();
    void txtTextRecordDelimiter_TextChange();
    void chkStripQuotes_Action();
    void btnDone_Action();
};
