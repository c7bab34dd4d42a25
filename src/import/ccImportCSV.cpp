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

QList<GenericImportRecord> ccImportCSV::ReadRecords(const QString& text)
{
    QList<GenericImportRecord> records;
    CSVRecordSetQOZ reader(text);
    if (!reader.MoveFirst())
        return records;
    do {
        records.append(GenericImportRecord{reader.Fields()});
    } while (reader.MoveNext());
    return records;
}

void ccImportCSV::LoadFile(const FolderItem& file)
{
    if (file.isNull())
        return;
    QString text;
    if (!FolderItemExtension::ReadContentsSmartQOZ(file, text, ChosenEncoding(), true, true, true))
        return;
    if (text.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."),
                               false, true, false, nullptr);
        return;
    }
    QList<GenericImportRecord> records = ReadRecords(text);
    // Only a file that gives no record at all is refused; a file of one line is one record.
    if (records.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("This file does not contain any valid records."), false, true, false,
                               nullptr);
        return;
    }
    FWorkingFile = file;
    ClearDestinations();
    xBasicLoadedRecords = std::move(records);
    ShowRecord(0);
}
