#include "DQXDatabaseQOZ.h"

namespace {

using Columns = QList<QPair<QString, QString>>;

Columns dqxRecordColumns()
{
    return {{"UniqueID", "INTEGER PRIMARY KEY"},
            {"SortOrder", "INTEGER"},
            {"AddressBookUID", "TEXT"},
            {"Agile1PasswordUUID", "TEXT"},
            {"KeychainUID", "TEXT"},
            {"RecordName", "TEXT"},
            {"NamePreset", "TEXT"},
            {"DateCreated", "TIMESTAMP"},
            {"DateModified", "TIMESTAMP"},
            {"DateSync", "TIMESTAMP"},
            {"IsPrivate", "BOOLEAN"},
            {"IsLocked", "BOOLEAN"},
            {"UseLabelColor", "BOOLEAN"},
            {"UseIcon", "BOOLEAN"},
            {"LabelColor", "INTEGER"}};
}

Columns dqxFieldColumns()
{
    return {{"UniqueID", "INTEGER PRIMARY KEY"}, {"ParentRecordUID", "INTEGER"}, {"Name", "TEXT"},
            {"Type", "INTEGER"},                 {"BinaryValue", "Binary"},     {"DisplayValue", "TEXT"},
            {"FieldOrder", "INTEGER"}};
}

Columns dqxFileColumns()
{
    return {{"UniqueID", "INTEGER PRIMARY KEY"}, {"ParentRecordUID", "INTEGER"}, {"FieldOrder", "INTEGER"},
            {"Creator", "TEXT"},                 {"FileData", "Binary"},        {"Name", "TEXT"},
            {"IconData", "Binary"},              {"Type", "TEXT"},              {"FileSize", "DOUBLE"}};
}

} // namespace

QStringList DQXDatabaseQOZ::TableNames()
{
    return {QStringLiteral("Configuration"), QStringLiteral("Records"),       QStringLiteral("Fields"),
            QStringLiteral("Files"),         QStringLiteral("PresetRecords"), QStringLiteral("PresetFields"),
            QStringLiteral("PresetFiles"),   QStringLiteral("Collections"),   QStringLiteral("CollectionConditions"),
            QStringLiteral("CollectionColumns")};
}

QList<QPair<QString, QString>> DQXDatabaseQOZ::ColumnsOf(const QString& table)
{
    if (table == QLatin1String("Configuration"))
        return {{"UniqueID", "INTEGER PRIMARY KEY"},   {"CompatibilityVersion", "INTEGER"},
                {"LastModified", "TIMESTAMP"},         {"DefaultPresetUID", "INTEGER"},
                {"MasterCollectionCount", "INTEGER"}, {"MasterPresetCount", "INTEGER"},
                {"MasterRecordCount", "INTEGER"}};
    if (table == QLatin1String("Records") || table == QLatin1String("PresetRecords"))
        return dqxRecordColumns();
    if (table == QLatin1String("Fields") || table == QLatin1String("PresetFields"))
        return dqxFieldColumns();
    if (table == QLatin1String("Files") || table == QLatin1String("PresetFiles"))
        return dqxFileColumns();
    if (table == QLatin1String("Collections"))
        return {{"UniqueID", "INTEGER PRIMARY KEY"}, {"ParentRecordUID", "INTEGER"}, {"FieldOrder", "INTEGER"},
                {"FontSize", "INTEGER"},             {"MemberUIDs", "TEXT"},        {"Name", "TEXT"},
                {"SmartCollection", "BOOLEAN"},      {"SmartMatchAllConditions", "BOOLEAN"},
                {"SortedColumn", "INTEGER"},         {"SortedColumnDirection", "INTEGER"}};
    if (table == QLatin1String("CollectionConditions"))
        return {{"UniqueID", "INTEGER PRIMARY KEY"}, {"ParentRecordUID", "INTEGER"}, {"FieldOrder", "INTEGER"},
                {"DataProvider", "TEXT"},            {"MatchValue", "TEXT"},        {"Method", "INTEGER"}};
    if (table == QLatin1String("CollectionColumns"))
        return {{"UniqueID", "INTEGER PRIMARY KEY"}, {"ParentRecordUID", "INTEGER"}, {"FieldOrder", "INTEGER"},
                {"ColumnDataProvider", "TEXT"},      {"ColumnWidth", "INTEGER"}};
    return {};
}

void DQXDatabaseQOZ::SetupDatabase()
{
    TransactionBegin();
    for (const QString& name : TableNames()) {
        if (!Table(name, false)) {
            std::shared_ptr<TableDef> def = Table(name, true);
            for (const auto& [column, type] : ColumnsOf(name))
                def->AddColumn(column, type, column == QLatin1String("UniqueID"));
            SQLExecuteMultiple(def->Save());
        } else if (name == QLatin1String("Records") || name == QLatin1String("PresetRecords")) {
            // Files of an older layout lack the two columns added since.
            TransactionBegin();
            std::shared_ptr<TableDef> def = Table(name, true);
            if (!def->ColumnWithName(QStringLiteral("Agile1PasswordUUID")))
                def->AddColumn(QStringLiteral("Agile1PasswordUUID"), QStringLiteral("TEXT"), false);
            if (!def->ColumnWithName(QStringLiteral("SortOrder")))
                def->AddColumn(QStringLiteral("SortOrder"), QStringLiteral("INTEGER"), false);
            const QStringList statements = def->Save();
            if (!statements.isEmpty())
                SQLExecuteMultiple(statements);
            TransactionCommit();
        }
    }
    TransactionCommit();
}
