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

    bool LoadFile(const FolderItem& file) override;
    // Cuts the loaded text into rows with the delimiters as stored now and shows the first row.
    // The destinations stay.
    virtual void ParseFileData();
    void PaneClosing() override;
    void btnAdvanced_Action();

    // The rows of a text: cut at every record delimiter (a final one starts no row), each row at
    // every field delimiter, both literal; removeQuotes drops one pair of enclosing quotes.
    static QList<GenericImportRecord> ParseText(const QString& text, const QString& recordDelimiter,
                                                const QString& fieldDelimiter, bool removeQuotes);
    // The delimiter that cuts the loaded text where the setting asks: a line break (CR, LF or
    // CR LF) is any line end of the file, which the loaded text holds as CR LF; others as they are.
    static QString DelimiterInLoadedText(const QString& delimiter);
    // Every line end of a text (CR LF, a lone CR, a lone LF) as CR LF.
    static QString WithCRLFLineEnds(const QString& text);
    // Reads a file as the page does, its line ends as CR LF. False when the file cannot be read
    // (with showErrors, after saying so).
    static bool ReadFileText(const FolderItem& file, const QByteArray& encoding, bool showErrors, QString& text);

    // The loaded text, line ends as CR LF.
    QString sFileData;

protected:
    QString OpenDialogTitle() const override;

private:
    QList<QPointer<wndImportText_Advanced>> mAdvancedDialogs;
};
