#pragma once

#include "DatabaseQOZ.h"

// The export file of Dorrisan (".dqx3"): the document container with Dorrisan's ten tables, each
// with its one index on UniqueID. Saved in the password form under the export password.
class DQXDatabaseQOZ : public DatabaseQOZ
{
public:
    DQXDatabaseQOZ() = default;

    // Creates every missing table with its index, in one transaction, and gives an existing
    // "Records" or "PresetRecords" table the two columns added to it later. Tables present are
    // otherwise left as they are.
    virtual void SetupDatabase();

    // The tables, in the order SetupDatabase handles them.
    static QStringList TableNames();
    // The columns of a table with their declared types, in order (UniqueID first).
    static QList<QPair<QString, QString>> ColumnsOf(const QString& table);
};
