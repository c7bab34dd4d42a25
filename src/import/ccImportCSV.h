#pragma once

#include "ccImportDelimitedPane.h"

// The CSV page of the import window: a comma-separated file, read by CSVRecordSetQOZ; every
// record, the first one included, becomes an item.
class ccImportCSV : public ccImportDelimitedPane
{
    Q_OBJECT

public:
    explicit ccImportCSV(QWidget* parent = nullptr);

    bool LoadFile(const FolderItem& file) override;
    // The records of a CSV text, in file order. With unifyLineEnds, line ends inside fields come
    // out as the platform's (see CSVRecordSetQOZ).
    static QList<GenericImportRecord> ReadRecords(const QString& text, bool unifyLineEnds = false);
    // Reads a file into records as the page does. False when the file cannot be read (with
    // showErrors, after saying so); fileWasEmpty tells an empty file from one that gave records.
    static bool ReadFileRecords(const FolderItem& file, const QByteArray& encoding, bool showErrors,
                                QList<GenericImportRecord>& records, bool& fileWasEmpty);

protected:
    QString OpenDialogTitle() const override;
};
