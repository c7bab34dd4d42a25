#include "TK3RecordCredits.h"

#include "DatabaseRow.h"
#include "RowSet.h"

TK3RecordCredits::TK3RecordCredits()
{
    Reset();
}

TK3RecordCredits::TK3RecordCredits(TK3DatabaseQOZ& /*db*/, const RowSet& rs) : TK3RecordCredits(rs, Columns(rs))
{
}

TK3RecordCredits::Columns::Columns(const RowSet& rs)
    : name(rs.columnIndex(QStringLiteral("Name"))), role(rs.columnIndex(QStringLiteral("Role")))
{
}

TK3RecordCredits::TK3RecordCredits(const RowSet& rs, const Columns& columns)
{
    Reset();
    Name = rs.text(columns.name);
    Role = rs.text(columns.role);
}

TK3RecordCredits::TK3RecordCredits(const QString& name, const QString& role)
{
    Reset();
    Name = name;
    Role = role;
}

DatabaseRow TK3RecordCredits::ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("ParentRecordUID"), parentUID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setText(QStringLiteral("Name"), Name);
    row.setText(QStringLiteral("Role"), Role);
    return row;
}

void TK3RecordCredits::Reset()
{
    Name.clear();
    Role.clear();
}
