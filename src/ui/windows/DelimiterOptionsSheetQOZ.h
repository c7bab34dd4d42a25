#pragma once

#include "WindowQOZ.h"

#include <QList>

class QPushButton;
class QRadioButton;
class TextFieldUndo;

// The sheet of field and record delimiters of a text import or export. Each choice is written to
// "<prefix>FieldDelimter" or "<prefix>RecordDelimter" the moment it is made; showing the stored
// settings writes nothing. Choosing a comma between fields chooses CR LF between records.
class DelimiterOptionsSheetQOZ : public WindowQOZ
{
    Q_OBJECT

public:
    bool assigning_values = false;

    QList<QRadioButton*> radFieldDelimter;
    QList<QRadioButton*> radRecordDelimiter;
    TextFieldUndo* txtTextFieldDelimiter = nullptr;
    TextFieldUndo* txtTextRecordDelimiter = nullptr;
    QPushButton* btnDone = nullptr;

    // Shows the stored settings without writing any.
    virtual void ConfigureControls();

    void radFieldDelimter_Action();
    void radRecordDelimiter_Action();
    void txtTextFieldDelimiter_TextChange();
    void txtTextRecordDelimiter_TextChange();

protected:
    // The sheet's content is height points high; the delimiter choices fill its top 302 points
    // and Done sits at doneTop.
    DelimiterOptionsSheetQOZ(QWidget* parent, const QString& title, const QString& settingsPrefix, int height,
                             int doneTop);

    // A sunken line across the content at y.
    void AddSeparatorLine(int y);

    QWidget* content = nullptr;

private:
    QString mFieldKey;
    QString mRecordKey;
};
