#include "TK3DatabaseQOZ.h"

#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DBConfiguration.h"

namespace {

struct ColumnSpec {
    const char* name;
    const char* type;
};

struct TableSpec {
    const char* name;
    std::initializer_list<ColumnSpec> columns; // the first is the indexed key
};

// The tables defined here rather than by a model class; Configuration, Collections and
// BorrowerAccounts come from their records' ExportAsDBSpec.
const TableSpec kEntireInventory{"EntireInventory",
                                 {{"RawID", "INTEGER PRIMARY KEY"}, {"UniqueID", "TEXT"}, {"RecordType", "INTEGER"}}};
const TableSpec kItemGeneralValues{"ItemGeneralValues",
                                   {{"RawID", "INTEGER PRIMARY KEY"},
                                    {"UniqueID", "TEXT"},
                                    {"ParentRecordUID", "TEXT"},
                                    {"FieldOrder", "INTEGER"},
                                    {"Name", "TEXT"},
                                    {"Value", "TEXT"}}};
const TableSpec kItemMusicTracks{"ItemMusicTracks",
                                 {{"RawID", "INTEGER PRIMARY KEY"},
                                  {"UniqueID", "TEXT"},
                                  {"ParentRecordUID", "TEXT"},
                                  {"FieldOrder", "INTEGER"},
                                  {"Artist", "TEXT"},
                                  {"Comments", "TEXT"},
                                  {"Disc", "TEXT"},
                                  {"Duration", "TEXT"},
                                  {"Link", "TEXT"},
                                  {"LinkComments", "TEXT"},
                                  {"TrackName", "TEXT"},
                                  {"TrackNumber", "TEXT"}}};
const TableSpec kItemFields{"ItemFields",
                            {{"RawID", "INTEGER PRIMARY KEY"},
                             {"UniqueID", "TEXT"},
                             {"ParentRecordUID", "TEXT"},
                             {"Name", "TEXT"},
                             {"Value", "TEXT"},
                             {"ValuePicture", "PICTURE"},
                             {"Type", "INTEGER"}}};
const TableSpec kItemCredits{"ItemCredits",
                             {{"RawID", "INTEGER PRIMARY KEY"},
                              {"UniqueID", "TEXT"},
                              {"ParentRecordUID", "TEXT"},
                              {"FieldOrder", "INTEGER"},
                              {"Name", "TEXT"},
                              {"Role", "TEXT"}}};
const TableSpec kItemProperties{"ItemProperties",
                                {{"RawID", "INTEGER PRIMARY KEY"},
                                 {"UniqueID", "TEXT"},
                                 {"ParentRecordUID", "TEXT"},
                                 {"FieldOrder", "INTEGER"},
                                 {"Name", "TEXT"},
                                 {"Value", "TEXT"}}};
const TableSpec kItemReviews{"ItemReviews",
                             {{"RawID", "INTEGER PRIMARY KEY"},
                              {"UniqueID", "TEXT"},
                              {"ParentRecordUID", "TEXT"},
                              {"FieldOrder", "INTEGER"},
                              {"Content", "TEXT"},
                              {"Date", "TEXT"},
                              {"Location", "TEXT"},
                              {"Nickname", "TEXT"},
                              {"Rating", "DOUBLE"},
                              {"Reviewer", "TEXT"},
                              {"Title", "TEXT"}}};
const TableSpec kCollectionConditions{"CollectionConditions",
                                      {{"RawID", "INTEGER PRIMARY KEY"},
                                       {"UniqueID", "TEXT"},
                                       {"ParentRecordUID", "TEXT"},
                                       {"FieldOrder", "INTEGER"},
                                       {"DataProvider", "TEXT"},
                                       {"MatchValue", "TEXT"},
                                       {"Method", "INTEGER"}}};
const TableSpec kCollectionColumns{"CollectionColumns",
                                   {{"RawID", "INTEGER PRIMARY KEY"},
                                    {"UniqueID", "TEXT"},
                                    {"ParentRecordUID", "TEXT"},
                                    {"FieldOrder", "INTEGER"},
                                    {"ColumnDataProvider", "TEXT"},
                                    {"ColumnWidth", "INTEGER"}}};
const TableSpec kBorrowRecords{"BorrowRecords",
                               {{"RawID", "TEXT PRIMARY KEY"},
                                {"UniqueID", "TEXT"},
                                {"DateBorrowed", "DATE"},
                                {"DateDue", "DATE"},
                                {"DateReturned", "DATE"},
                                {"LateFeePerDay", "DOUBLE"},
                                {"NoteAtBorrow", "TEXT"},
                                {"NoteAtReturn", "TEXT"},
                                {"ParentBorrowerUID", "TEXT"},
                                {"ParentItemUID", "TEXT"}}};

std::shared_ptr<TableDef> definitionOf(DatabaseQOZ& db, const TableSpec& spec)
{
    std::shared_ptr<TableDef> def = db.Table(QString::fromLatin1(spec.name), true);
    bool key = true;
    for (const ColumnSpec& column : spec.columns) {
        def->AddColumn(QString::fromLatin1(column.name), QString::fromLatin1(column.type), key);
        key = false;
    }
    return def;
}

} // namespace

QStringList TK3DatabaseQOZ::TableNames()
{
    return {QStringLiteral("Configuration"),     QStringLiteral("EntireInventory"),
            QStringLiteral("ItemGeneralValues"), QStringLiteral("ItemMusicTracks"),
            QStringLiteral("ItemFields"),        QStringLiteral("ItemCredits"),
            QStringLiteral("ItemProperties"),    QStringLiteral("ItemReviews"),
            QStringLiteral("Collections"),       QStringLiteral("CollectionConditions"),
            QStringLiteral("CollectionColumns"), QStringLiteral("BorrowerAccounts"),
            QStringLiteral("BorrowRecords")};
}

std::shared_ptr<TableDef> TK3DatabaseQOZ::NewTableDefinition(const QString& name)
{
    if (name == QLatin1String("Configuration"))
        return TK3DBConfiguration::ExportAsDBSpec(*this);
    if (name == QLatin1String("Collections"))
        return TK3Collection::ExportAsDBSpec(*this);
    if (name == QLatin1String("BorrowerAccounts"))
        return TK3BorrowerAccount::ExportAsDBSpec(*this);
    for (const TableSpec* spec : {&kEntireInventory, &kItemGeneralValues, &kItemMusicTracks, &kItemFields,
                                  &kItemCredits, &kItemProperties, &kItemReviews, &kCollectionConditions,
                                  &kCollectionColumns, &kBorrowRecords}) {
        if (name == QLatin1String(spec->name))
            return definitionOf(*this, *spec);
    }
    return nullptr;
}

QStringList TK3DatabaseQOZ::TableColumns(const QString& name)
{
    // Built once, from the definitions SetupDatabase writes, on a container without a database:
    // a working database's Table(name, true) would give back that document's own definition.
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> byName;
        TK3DatabaseQOZ blank{WithoutWorkingDatabase{}};
        for (const QString& table : TableNames()) {
            QStringList names;
            if (const std::shared_ptr<TableDef> def = blank.NewTableDefinition(table)) {
                for (const std::shared_ptr<ColumnDef>& column : def->Columns)
                    names.append(column->Name);
            }
            byName.insert(table, names);
        }
        return byName;
    }();
    return columns.value(name);
}

bool TK3DatabaseQOZ::SetupDatabase()
{
    bool ok = true;
    TransactionBegin();
    for (const QString& name : TableNames()) {
        if (Table(name, false))
            continue; // a table the document has is never changed
        const std::shared_ptr<TableDef> def = NewTableDefinition(name);
        if (def && !SQLExecuteMultiple(def->Save()))
            ok = false;
        if (name == QLatin1String("Configuration"))
            CreateDefaultConfig();
    }
    if (!TransactionCommit())
        ok = false;

    if (WorkingDatabase && WorkingDatabase->isOpen()) {
        // Only whether the table can be read: its row holds every used ID, megabytes in a large
        // library, and is read with the document.
        RowSet rows = WorkingDatabase->select(QStringLiteral("SELECT * FROM Configuration LIMIT 0"));
        if (rows.hasError())
            CreateDefaultConfig();
    }
    return ok;
}

void TK3DatabaseQOZ::CreateDefaultConfig()
{
    if (!WorkingDatabase || !WorkingDatabase->isOpen())
        return;
    TK3DBConfiguration config;
    // Refused when a row of key 0 is already there: that row stays, which is what is wanted.
    WorkingDatabase->insertRow(QStringLiteral("Configuration"), config.ExportAsDBRecord());
}
