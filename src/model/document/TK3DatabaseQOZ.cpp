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

bool TK3DatabaseQOZ::SetupDatabase()
{
    bool ok = true;
    TransactionBegin();
    for (const QString& name : TableNames()) {
        if (Table(name, false))
            continue; // a table the document has is never changed
        std::shared_ptr<TableDef> def;
        if (name == QLatin1String("Configuration"))
            def = TK3DBConfiguration::ExportAsDBSpec(*this);
        else if (name == QLatin1String("Collections"))
            def = TK3Collection::ExportAsDBSpec(*this);
        else if (name == QLatin1String("BorrowerAccounts"))
            def = TK3BorrowerAccount::ExportAsDBSpec(*this);
        else if (name == QLatin1String("EntireInventory"))
            def = definitionOf(*this, kEntireInventory);
        else if (name == QLatin1String("ItemGeneralValues"))
            def = definitionOf(*this, kItemGeneralValues);
        else if (name == QLatin1String("ItemMusicTracks"))
            def = definitionOf(*this, kItemMusicTracks);
        else if (name == QLatin1String("ItemFields"))
            def = definitionOf(*this, kItemFields);
        else if (name == QLatin1String("ItemCredits"))
            def = definitionOf(*this, kItemCredits);
        else if (name == QLatin1String("ItemProperties"))
            def = definitionOf(*this, kItemProperties);
        else if (name == QLatin1String("ItemReviews"))
            def = definitionOf(*this, kItemReviews);
        else if (name == QLatin1String("CollectionConditions"))
            def = definitionOf(*this, kCollectionConditions);
        else if (name == QLatin1String("CollectionColumns"))
            def = definitionOf(*this, kCollectionColumns);
        else if (name == QLatin1String("BorrowRecords"))
            def = definitionOf(*this, kBorrowRecords);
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
