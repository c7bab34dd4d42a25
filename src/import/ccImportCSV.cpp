#include "ccImportCSV.h"

#include "CSVRecordSetQOZ.h"

#include "CoreBasicUI.h"
#include "FileType.h"
#include "FolderItemExtension.h"

ccImportCSV::ccImportCSV(QWidget* parent)
    : ccImportDelimitedPane(parent, QStringLiteral("Import from a comma separated values (CSV) database."),
                            QStringLiteral("File & Encoding:"), QStringLiteral("Source"), false)
{
}

QString ccImportCSV::OpenDialogTitle() const
{
    return QStringLiteral("Choose a  File");
}

QList<GenericImportRecord> ccImportCSV::ReadRecords(const QString& text, bool unifyLineEnds)
{
    QList<GenericImportRecord> records;
    CSVRecordSetQOZ reader(text, unifyLineEnds, GenericImportRecord::kMostKeptFields);
    if (!reader.MoveFirst())
        return records;
    do {
        records.append(GenericImportRecord{reader.Fields(), reader.FieldsDropped()});
    } while (reader.MoveNext());
    return records;
}

bool ccImportCSV::ReadFileRecords(const FolderItem& file, const QByteArray& encoding, bool showErrors,
                                  QList<GenericImportRecord>& records, bool& fileWasEmpty)
{
    records.clear();
    fileWasEmpty = false;
    // The line ends are unified by the reader, inside fields only: outside them every kind of line
    // end already counts as one, and a pass over the whole text first cost as much as the reading.
    QString text;
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, encoding, showErrors, false, true))
        return false;
    fileWasEmpty = text.isEmpty();
    records = ReadRecords(text, true);
    return true;
}

bool ccImportCSV::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return false;
    QList<GenericImportRecord> records;
    bool empty = false;
    if (!ReadFileRecords(file, ChosenEncoding(), true, records, empty))
        return false;
    if (empty) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return false;
    }
    // Only a file that gives no record at all is refused; a file of one line is one record.
    if (records.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("This file does not contain any valid records."), false, true, false,
                               nullptr);
        return false;
    }
    FWorkingFile = file;
    ClearDestinations();
    xBasicLoadedRecords = std::move(records);
    ShowRecord(0);
    return true;
}
