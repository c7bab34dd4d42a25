#pragma once

#include "ccImportDelimitedPane.h"

class wndImportText_Advanced;

// The text page of the import window: a file cut into records and fields at the delimiters of
// the settings ("ImportTextRecordDelimter", "ImportTextFieldDelimter"), optionally removing the
// quotes that enclose a field.
class ccImportText : public ccImportDelimitedPane
{
    Q_OBJECT

public:
    explicit ccImportText(QWidget* parent = nullptr);

    void LoadFile(const FolderItem& file) override;
    // Cuts the loaded text into rows with the delimiters as stored now and shows the first row.
    // The destinations stay.
    virtual void ParseFileData();
    void PaneClosing() override;
    void btnAdvanced_Action();

    // The rows of a text: cut at every record delimiter (a final one starts no row), each row at
    // every field delimiter, both literal; removeQuotes drops one pair of enclosing quotes.
    static QList<GenericImportRecord> ParseText(const QString& text, const QString& recordDelimiter,
                                                const QString& fieldDelimiter, bool removeQuotes);

    // The loaded text, line ends as CR LF.
    QString sFileData;

protected:
    QString OpenDialogTitle() const override;

private:
    QList<QPointer<wndImportText_Advanced>> mAdvancedDialogs;
};
