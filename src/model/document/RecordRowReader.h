#pragma once

#include <QString>
#include <QStringView>

class RowSet;

// What the record classes share when they read their rows: column names compare without letter
// case, and text columns read NULL (or anything unreadable) as empty text.
namespace RecordRowReader {

bool IsColumn(const QString& name, QStringView known);

// The column at index of the row set's current row as text; NULL gives empty text.
QString Text(const RowSet& rows, int index);

// A stored list sort direction: 1 and -1 stay, anything else is 0 (none).
qint64 SortDirection(qint64 value);

} // namespace RecordRowReader
