#include "RecordRowReader.h"

#include "ExtensionDatabase.h"
#include "RowSet.h"

namespace RecordRowReader {

bool IsColumn(const QString& name, QStringView known)
{
    return QStringView(name).compare(known, Qt::CaseInsensitive) == 0;
}

QString Text(const RowSet& rows, int index)
{
    return ExtensionDatabase::StringValueQOZ(rows, index);
}

qint64 SortDirection(qint64 value)
{
    return (value == 1 || value == -1) ? value : 0;
}

} // namespace RecordRowReader
