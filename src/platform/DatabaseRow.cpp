#include "DatabaseRow.h"

void DatabaseRow::setText(const QString& name, const QString& value)
{
    // A null QString would bind as NULL; an empty text stays an empty text.
    setColumn(name, value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value));
}

void DatabaseRow::setInteger(const QString& name, qint64 value)
{
    setColumn(name, QVariant(value));
}

void DatabaseRow::setBoolean(const QString& name, bool value)
{
    setColumn(name, QVariant(qint64(value ? 1 : 0)));
}

void DatabaseRow::setDouble(const QString& name, double value)
{
    setColumn(name, QVariant(value));
}

void DatabaseRow::setBlob(const QString& name, const QByteArray& value)
{
    setColumn(name, QVariant(value.isNull() ? QByteArray("") : value));
}

void DatabaseRow::setNull(const QString& name)
{
    setColumn(name, QVariant());
}

void DatabaseRow::setColumn(const QString& name, const QVariant& value)
{
    const int index = indexOf(name);
    if (index >= 0)
        m_columns[size_t(index)].value = value;
    else
        m_columns.push_back(Column{name, value});
}

QVariant DatabaseRow::column(const QString& name) const
{
    const int index = indexOf(name);
    return index >= 0 ? m_columns[size_t(index)].value : QVariant();
}

bool DatabaseRow::hasColumn(const QString& name) const
{
    return indexOf(name) >= 0;
}

int DatabaseRow::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QString& own = m_columns[i].name;
        if (own.size() == name.size() && own.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
