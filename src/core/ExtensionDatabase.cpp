#include "ExtensionDatabase.h"

#include "RowSet.h"
#include "UniversalExtension.h"

namespace ExtensionDatabase {

QString StringValueQOZ(const RowSet& rows, int column)
{
    if (rows.atEnd() || column < 0 || column >= rows.columnCount())
        return QString();
    switch (rows.type(column)) {
    case RowSet::ColumnType::Null:
        return QString();
    case RowSet::ColumnType::Text:
    case RowSet::ColumnType::Blob:
        // The stored bytes, so that text written in another encoding is still read correctly.
        return UniversalExtension::EnsureUTF8EncodingQOZ(rows.blob(column));
    case RowSet::ColumnType::Integer:
    case RowSet::ColumnType::Double:
        break;
    }
    return StringValueQOZ(rows.value(column));
}

QString StringValueQOZ(const RowSet& rows, const QString& column)
{
    return StringValueQOZ(rows, rows.columnIndex(column));
}

QString StringValueQOZ(const QVariant& columnValue)
{
    if (!columnValue.isValid() || columnValue.isNull())
        return QString();
    if (columnValue.typeId() == QMetaType::QByteArray)
        return UniversalExtension::EnsureUTF8EncodingQOZ(columnValue.toByteArray());
    if (!columnValue.canConvert<QString>())
        return QString();
    return UniversalExtension::EnsureUTF8EncodingQOZ(columnValue.toString());
}

} // namespace ExtensionDatabase
