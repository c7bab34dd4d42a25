#include "TK3DBConfiguration.h"

#include "ExtensionDatabase.h"
#include "ExtensionDate.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"

namespace {

QStringList splitList(const QString& text)
{
    // Entries are kept as they are, empty ones included; the empty text is the empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

} // namespace

TK3DBConfiguration::TK3DBConfiguration()
{
    Reset();
}

TK3DBConfiguration::TK3DBConfiguration(const RowSet& rows)
{
    for (int i = 0; i < rows.columnCount(); ++i) {
        const QString name = rows.columnName(i);
        auto is = [&name](const char* other) { return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0; };
        if (is("CompatibilityVersion"))
            CompatibilityVersion = rows.integer(i);
        else if (is("DateCreated"))
            DateCreated = ExtensionDate::ParseTimeStampQOZ(ExtensionDatabase::StringValueQOZ(rows, i));
        else if (is("DateModified"))
            DateModified = ExtensionDate::ParseTimeStampQOZ(ExtensionDatabase::StringValueQOZ(rows, i));
        else if (is("UsedBorrowerAccountUIDs"))
            UsedBorrowerAccountUIDs = splitList(ExtensionDatabase::StringValueQOZ(rows, i));
        else if (is("UsedBorrowRecordUIDs"))
            UsedBorrowRecordUIDs = splitList(ExtensionDatabase::StringValueQOZ(rows, i));
        else if (is("UsedCollectionUIDs"))
            UsedCollectionUIDs = splitList(ExtensionDatabase::StringValueQOZ(rows, i));
        else if (is("UsedItemUIDs"))
            UsedItemUIDs = splitList(ExtensionDatabase::StringValueQOZ(rows, i));
    }
}

void TK3DBConfiguration::Reset()
{
    CompatibilityVersion = 0;
    // The creation date belongs to the document: it is kept across saves.
    if (!DateCreated.isValid())
        DateCreated = QDateTime::currentDateTime();
    DateModified = QDateTime::currentDateTime();
    UsedBorrowerAccountUIDs.clear();
    UsedBorrowRecordUIDs.clear();
    UsedCollectionUIDs.clear();
    UsedItemUIDs.clear();
}

QString TK3DBConfiguration::SQLDateTimeText(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

DatabaseRow TK3DBConfiguration::ExportAsDBRecord()
{
    DatabaseRow row;
    Reset();
    row.setInteger(QStringLiteral("UniqueID"), 0);
    row.setInteger(QStringLiteral("CompatibilityVersion"), 0);
    row.setText(QStringLiteral("DateModified"), SQLDateTimeText(DateModified));
    row.setText(QStringLiteral("DateCreated"), SQLDateTimeText(DateCreated));
    row.setText(QStringLiteral("UsedBorrowerAccountUIDs"), UsedBorrowerAccountUIDs.join(QLatin1Char(',')));
    row.setText(QStringLiteral("UsedBorrowRecordUIDs"), UsedBorrowRecordUIDs.join(QLatin1Char(',')));
    row.setText(QStringLiteral("UsedCollectionUIDs"), UsedCollectionUIDs.join(QLatin1Char(',')));
    row.setText(QStringLiteral("UsedItemUIDs"), UsedItemUIDs.join(QLatin1Char(',')));
    return row;
}

std::shared_ptr<TableDef> TK3DBConfiguration::ExportAsDBSpec(TK3DatabaseQOZ& database)
{
    std::shared_ptr<TableDef> def = database.Table(QStringLiteral("Configuration"), true);
    def->AddColumn(QStringLiteral("UniqueID"), QStringLiteral("INTEGER PRIMARY KEY"), true);
    def->AddColumn(QStringLiteral("CompatibilityVersion"), QStringLiteral("INTEGER"), false);
    def->AddColumn(QStringLiteral("DateCreated"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("DateModified"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("UsedBorrowerAccountUIDs"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("UsedBorrowRecordUIDs"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("UsedCollectionUIDs"), QStringLiteral("TEXT"), false);
    def->AddColumn(QStringLiteral("UsedItemUIDs"), QStringLiteral("TEXT"), false);
    return def;
}
