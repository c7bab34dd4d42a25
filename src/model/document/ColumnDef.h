#pragma once

#include <QString>

// One column of a table definition (TableDef): its name and everything of its definition after the
// name (declared type and constraint words, e.g. "INTEGER PRIMARY KEY").
class ColumnDef
{
public:
    // A column the table does not have yet.
    ColumnDef(const QString& name, const QString& type);
    // One column definition cut out of a stored CREATE TABLE text: the name is the text before the
    // first blank, the type everything after it. The column counts as one the table already has.
    explicit ColumnDef(const QString& definition);

    // The name the column had in the table as loaded; empty for a column added since.
    QString OriginalName() const { return mOriginalName; }

    // Written into SQL as it stands (no quoting): names come from the program's own schema.
    QString Name;
    QString DataType;

private:
    QString mOriginalName;
};
