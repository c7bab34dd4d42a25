#pragma once

#include "DelimiterOptionsSheetQOZ.h"

#include <QPointer>

class QCheckBox;
class ccImportText;

// The delimiters of the text import: each choice is written to the settings the moment it is made
// ("ImportTextFieldDelimter", "ImportTextRecordDelimter", "ImportTextRemoveQuotes"); Done has the
// text page cut its file again with them.
class wndImportText_Advanced : public DelimiterOptionsSheetQOZ
{
    Q_OBJECT

public:
    explicit wndImportText_Advanced(QWidget* parent = nullptr);

    QPointer<ccImportText> wParent;

    QCheckBox* chkStripQuotes = nullptr;

    // Shows the stored settings without writing any.
    void ConfigureControls() override;

    void chkStripQuotes_Action();
    void btnDone_Action();
};
