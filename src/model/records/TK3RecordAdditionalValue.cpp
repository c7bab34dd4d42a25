#include "TK3RecordAdditionalValue.h"

#include "DatabaseRow.h"
#include "RowSet.h"

TK3RecordAdditionalValue::TK3RecordAdditionalValue()
{
    Reset();
}

TK3RecordAdditionalValue::TK3RecordAdditionalValue(TK3DatabaseQOZ& /*db*/, const RowSet& rs)
    : TK3RecordAdditionalValue(rs, Columns(rs))
{
}

TK3RecordAdditionalValue::Columns::Columns(const RowSet& rs)
    : name(rs.columnIndex(QStringLiteral("Name"))), value(rs.columnIndex(QStringLiteral("Value")))
{
}

TK3RecordAdditionalValue::TK3RecordAdditionalValue(const RowSet& rs, const Columns& columns)
{
    Reset();
    Name = rs.text(columns.name);
    Value = rs.text(columns.value);
}

TK3RecordAdditionalValue::TK3RecordAdditionalValue(const QString& name, const QString& value)
{
    Reset();
    Name = name;
    Value = value;
}

DatabaseRow TK3RecordAdditionalValue::ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const
{
    DatabaseRow row;
    row.setText(QStringLiteral("ParentRecordUID"), parentUID);
    row.setInteger(QStringLiteral("FieldOrder"), fieldOrder);
    row.setText(QStringLiteral("Name"), Name);
    row.setText(QStringLiteral("Value"), Value);
    return row;
}

void TK3RecordAdditionalValue::Reset()
{
    Name.clear();
    Value.clear();
}
