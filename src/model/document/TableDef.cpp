#include "TableDef.h"

#include "Database.h"

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString doubledQuotes(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

} // namespace

std::shared_ptr<TableDef> TableDef::Load(const QString& name, Database& db)
{
    // The table name is bound, not pasted: a name with quotes cannot change the query.
    RowSet rows = db.select(QStringLiteral("SELECT type,sql FROM sqlite_master WHERE tbl_name=?"), {name});
    if (rows.hasError() || rows.atEnd())
        return nullptr;

    auto def = std::make_shared<TableDef>();
    // Only the length of this prefix matters: it is cut off the stored CREATE TABLE text.
    const qsizetype prefixLength =
        (QStringLiteral("CREATE TABLE ") + doubledQuotes(name) + QStringLiteral(" (")).size();
    for (; !rows.atEnd(); rows.next()) {
        const QString type = rows.text("type");
        const QString sql = rows.text("sql");
        if (sameName(type, QStringLiteral("table"))) {
            QString body = sql.mid(prefixLength);
            body.chop(1);
            def->Columns.clear();
            for (const QString& part : body.split(QLatin1Char(',')))
                def->Columns.push_back(std::make_shared<ColumnDef>(part.trimmed()));
        } else if (sameName(type, QStringLiteral("index"))) {
            // An automatic index (TEXT PRIMARY KEY, UNIQUE) has no SQL text; it comes back by itself
            // with the table, so it gets no entry that a rebuild would turn into a failing statement.
            if (sql.isEmpty())
                continue;
            QString entry;
            const qsizetype open = sql.indexOf(QLatin1Char('('));
            if (open >= 0) {
                const QString rest = sql.mid(open + 1);
                qsizetype end = rest.size();
                for (qsizetype i = 0; i < rest.size(); ++i) {
                    if (rest.at(i) == QLatin1Char('(') || rest.at(i) == QLatin1Char(')')) {
                        end = i;
                        break;
                    }
                }
                entry = rest.left(end);
            }
            def->IndexedColumns.append(entry);
        }
    }
    if (rows.hasError())
        return nullptr;
    def->mModified = false;
    def->mTableName = name;
    def->mOriginalTableName = name;
    return def;
}

void TableDef::SetTableName(const QString& name)
{
    if (sameName(name, mTableName))
        return;
    mTableName = name;
    mModified = true;
}

void TableDef::AddColumn(const QString& name, const QString& type, bool indexed)
{
    if (IndexForColumn(name) < 0) {
        Columns.push_back(std::make_shared<ColumnDef>(name, type));
        mModified = true;
    } else {
        ChangeDatatype(name, type);
    }
    if (indexed)
        AddIndex(name);
}

void TableDef::RenameColumn(const QString& oldName, const QString& newName)
{
    const qint64 index = IndexForColumn(oldName);
    if (index >= 0) {
        ColumnDef& column = *Columns[size_t(index)];
        if (!sameName(column.Name, newName)) {
            column.Name = newName;
            mModified = true;
        }
    }
    for (QString& entry : IndexedColumns) {
        if (sameName(entry, oldName)) {
            entry = newName;
            break;
        }
    }
}

void TableDef::DropColumn(const QString& name)
{
    const qint64 index = IndexForColumn(name);
    if (index < 0)
        return;
    Columns.erase(Columns.begin() + index);
    mModified = true;
    // An index on a column that is gone would make the rebuild's CREATE INDEX fail.
    DropIndex(name);
}

void TableDef::ChangeDatatype(const QString& name, const QString& type)
{
    const qint64 index = IndexForColumn(name);
    if (index < 0)
        return;
    ColumnDef& column = *Columns[size_t(index)];
    if (!sameName(column.DataType, type)) {
        column.DataType = type;
        mModified = true;
    }
}

void TableDef::AddIndex(const QString& columnName)
{
    for (const QString& entry : IndexedColumns) {
        if (sameName(entry, columnName))
            return;
    }
    IndexedColumns.append(columnName);
}

void TableDef::DropIndex(const QString& columnName)
{
    for (qsizetype i = 0; i < IndexedColumns.size(); ++i) {
        if (sameName(IndexedColumns.at(i), columnName)) {
            IndexedColumns.removeAt(i);
            return;
        }
    }
}

std::shared_ptr<ColumnDef> TableDef::ColumnWithName(const QString& name) const
{
    const qint64 index = IndexForColumn(name);
    return index >= 0 ? Columns[size_t(index)] : nullptr;
}

qint64 TableDef::IndexForColumn(const QString& name) const
{
    for (size_t i = 0; i < Columns.size(); ++i) {
        if (sameName(Columns[i]->Name, name))
            return qint64(i);
    }
    return -1;
}

QStringList TableDef::Save() const
{
    QStringList statements;
    if (!mModified || mTableName.isEmpty())
        return statements;

    const QString source = sameName(mTableName, mOriginalTableName) && !mOriginalTableName.isEmpty()
                               ? mOriginalTableName + QStringLiteral("_original")
                               : mOriginalTableName;
    if (!source.isEmpty() && !sameName(source, mOriginalTableName))
        statements << QStringLiteral("ALTER TABLE ") + mOriginalTableName + QStringLiteral(" RENAME TO ") + source;

    QStringList definitions;
    QStringList targets;
    QStringList sources;
    for (const auto& column : Columns) {
        definitions << column->Name + QLatin1Char(' ') + column->DataType;
        if (!column->OriginalName().isEmpty()) {
            targets << column->Name;
            sources << column->OriginalName();
        }
    }
    statements << QStringLiteral("CREATE TABLE ") + mTableName + QStringLiteral(" (") +
                      definitions.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!source.isEmpty()) {
        statements << QStringLiteral("INSERT INTO ") + mTableName + QStringLiteral(" (") +
                          targets.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") +
                          sources.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + source;
        statements << QStringLiteral("DROP TABLE ") + source;
    }
    for (const QString& column : IndexedColumns) {
        statements << QStringLiteral("CREATE INDEX idx_") + mTableName + QLatin1Char('_') + column +
                          QStringLiteral(" ON ") + mTableName + QStringLiteral(" (") + column + QLatin1Char(')');
    }
    return statements;
}
