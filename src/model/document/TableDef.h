#pragma once

#include "ColumnDef.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Database;

// The in-memory definition of one table: its name, its columns and the columns that carry an index.
// Read from a database's schema (Load) or started empty (DatabaseQOZ::Table(name, true)), changed,
// then turned by Save into the statements that create the table, or rebuild it carrying its rows
// over. A definition never runs anything itself: run Save's statements with
// DatabaseQOZ::SQLExecuteMultiple.
//
// Names and types compare without letter case, as SQLite compares identifiers. Table and column
// names are written into SQL unquoted, exactly as given, so that a saved document's CREATE TABLE
// texts read back the same: they must be the program's own names.
//
// Typical use in a model class's ExportAsDBSpec:
//     std::shared_ptr<TableDef> def = db.Table("Collections", true);
//     def->AddColumn("RawID", "INTEGER PRIMARY KEY", true);
//     def->AddColumn("Name", "TEXT", false);
//     return def;
class TableDef
{
public:
    TableDef() = default;

    // The stored definition of the table of that name (tbl_name compared as SQLite does); null when
    // there is no such table or the schema query fails.
    static std::shared_ptr<TableDef> Load(const QString& name, Database& db);

    QString TableName() const { return mTableName; }
    // Another name marks the definition changed; the same name in any letter case does nothing.
    void SetTableName(const QString& name);
    QString OriginalTableName() const { return mOriginalTableName; }
    bool IsModified() const { return mModified; }

    // A new name appends a column (a change); a present one only takes the type (ChangeDatatype).
    // With indexed, the column also gets an index entry (AddIndex).
    void AddColumn(const QString& name, const QString& type, bool indexed);
    // Renames a column, keeping where its values come from; also renames its index entry.
    void RenameColumn(const QString& oldName, const QString& newName);
    // Removes the first column of that name and its index entry.
    void DropColumn(const QString& name);
    void ChangeDatatype(const QString& name, const QString& type);
    // Index entries alone are no change: they only take effect with a change of the columns.
    void AddIndex(const QString& columnName);
    void DropIndex(const QString& columnName);
    // The column itself (changing it directly is not recorded as a change), or null.
    std::shared_ptr<ColumnDef> ColumnWithName(const QString& name) const;

    // The statements, in execution order; empty when nothing was changed.
    QStringList Save() const;

    std::vector<std::shared_ptr<ColumnDef>> Columns;
    QStringList IndexedColumns;

private:
    qint64 IndexForColumn(const QString& name) const;

    QString mOriginalTableName;
    QString mTableName;
    bool mModified = false;
};
