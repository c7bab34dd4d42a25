#include "TK3RecordAdditionalValue.h"

#include "DatabaseRow.h"
#include "RowSet.h"

TK3RecordAdditionalValue::TK3RecordAdditionalValue()
{
    Reset();
}

TK3RecordAdditionalValue::TK3RecordAdditionalValue(TK3DatabaseQOZ& /*db*/, const RowSet& rs)
{
    Reset();
    const QStringList names = rs.columnNames();
    for (int i = 0; i < names.size(); ++i) {
        const QStringView name(names.at(i));
        if (name.compare(u"Name", Qt::CaseInsensitive) == 0)
            Name = rs.text(i);
        else if (name.compare(u"Value", Qt::CaseInsensitive) == 0)
            Value = rs.text(i);
    }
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
