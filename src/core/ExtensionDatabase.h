#pragma once

#include <QString>
#include <QVariant>

class RowSet;

// Database columns as text.
namespace ExtensionDatabase {

// One column of the current row as text: "" for NULL, a missing column or a set past its end;
// integers as decimal digits; text (and blobs) from their stored bytes, made into proper text
// whatever encoding an older writer used. Never fails.
QString StringValueQOZ(const RowSet& rows, int column);
QString StringValueQOZ(const RowSet& rows, const QString& column);
// The same for a column value already read (QByteArray values are bytes of unknown encoding).
QString StringValueQOZ(const QVariant& columnValue);

} // namespace ExtensionDatabase
