#pragma once

#include "DelimiterOptionsSheetQOZ.h"

#include <QPointer>

// The delimiters of the text export: each choice is written to "ExportTextFieldDelimter" or
// "ExportTextRecordDelimter" the moment it is made; opening the dialog writes nothing.
class wndExportText_Advanced : public DelimiterOptionsSheetQOZ
{
    Q_OBJECT

public:
    explicit wndExportText_Advanced(QWidget* parent = nullptr);

    // The text page that opened the dialog.
    QPointer<QWidget> wParent;
};
