#pragma once

#include "ccImportDelimitedPane.h"

// The CSV page of the import window: a comma-separated file, read by CSVRecordSetQOZ; every
// record, the first one included, becomes an item.
class ccImportCSV : public ccImportDelimitedPane
{
    Q_OBJECT

public:
    explicit ccImportCSV(QWidget* parent = nullptr);

    void LoadFile(const FolderItem& file) override;
    // The records of a CSV text, in file order.
    static QList<GenericImportRecord> ReadRecords(const QString& text);

protected:
    QString OpenDialogTitle() const override;
};
