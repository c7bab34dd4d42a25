#pragma once

#include "DatabaseQOZ.h"

// The library document (".tk3"): the document container with the library's thirteen tables.
//
// Opening: LoadFile, then SetupDatabase (adds the tables the document lacks, empty; tables it has
// are never changed), then read the tables. A new document or a save: construct, SetupDatabase,
// write the rows, SaveAndCloseDatabase.
class TK3DatabaseQOZ : public DatabaseQOZ
{
public:
    TK3DatabaseQOZ() = default;

    // Creates every missing table of the library schema with its key index, in one transaction;
    // a Configuration table it creates gets the default row. False when a statement was refused
    // (the failure is logged and kept, so a save of this container is refused too).
    virtual bool SetupDatabase();
    // Adds one default row to "Configuration"; a refused insert (a row of key 0 is there) is ignored.
    virtual void CreateDefaultConfig();

    // The names of the library's tables, in the order SetupDatabase handles them.
    static QStringList TableNames();
    // The columns of the library table of that name (as TableNames gives it) as SetupDatabase
    // creates it, in their order; empty for any other name.
    static QStringList TableColumns(const QString& name);

private:
    explicit TK3DatabaseQOZ(WithoutWorkingDatabase tag) : DatabaseQOZ(tag) {}
    // The definition SetupDatabase creates for the library table of that name; null for another.
    std::shared_ptr<TableDef> NewTableDefinition(const QString& name);
};
