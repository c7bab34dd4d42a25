#include "TK3RecordCredits.h"

#include "DatabaseRow.h"
#include "RowSet.h"

TK3RecordCredits::TK3RecordCredits()
{
    Reset();
}

TK3RecordCredits::TK3RecordCredits(TK3DatabaseQOZ& /*db*/, const RowSet& rs)
{
    Reset();
    const QStringList names = rs.columnNames();
    for (int i = 0; i < names.size(); ++i) {
        const QStringView name(names.at(i));
        if (name.compare(u"Name", Qt::CaseInsensitive) == 0)
            Name = rs.text(i);
        else if (name.compare(u"Role", Qt::CaseInsensitive) == 0)
            Role = rs.text(i);
    }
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
