#pragma once

#include "TK3CollectionColumn.h"
#include "TK3CollectionCondition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DatabaseRow;
struct PictureQOZ;
class RowSet;
class TableDef;
class TK3DatabaseQOZ;

// One collection of a library document: a plain collection whose items are listed by ID, a smart
// collection whose items are those that match its rules, or one of the fifteen built-in
// collections every document has (keyed by a fixed upper-case UniqueID). Besides its membership it
// carries how the library list looks while it is shown: columns, sort column and direction, text
// size.
//
// Stored as one "Collections" row plus one "CollectionConditions" row per rule and one
// "CollectionColumns" row per column; every save writes them all anew.
class TK3Collection
{
public:
    // Reads the current "Collections" row (not its rules or columns: the document load appends
    // those). The row set is not moved and the document is not used.
    TK3Collection(TK3DatabaseQOZ& db, const RowSet& rows);
    // The built-in collection of a key (compared without letter case), or a plain collection named
    // after any other text. UniqueID is the text exactly as passed.
    explicit TK3Collection(const QString& text);
    // An equal collection with its own member list, columns and rules; the UniqueID is copied too.
    TK3Collection(const TK3Collection& source);
    TK3Collection& operator=(const TK3Collection& source) = default;
    virtual ~TK3Collection();

    // The fifteen built-in keys, in the order a document load creates the missing ones.
    static const QStringList& BuiltInKeys();

    // True for the fifteen built-in collections.
    virtual bool IsStatic() const;
    // False for the six built-in collections the user may not hide.
    virtual bool CanHide() const;

    // The "Collections" row with the given field order; "RawID" is left unset. Not added anywhere.
    virtual DatabaseRow ExportAsDBRecord_Basics(qint64 fieldOrder) const;
    // Adds the rule rows, then the column rows, to the document's working database. A refused row
    // shows the database's message and answers false at once (rows added before it stay).
    virtual bool ExportAsDBRecord_Fields(TK3DatabaseQOZ& db) const;
    // The definition of "Collections" (creates nothing; the schema set-up does).
    static std::shared_ptr<TableDef> ExportAsDBSpec(TK3DatabaseQOZ& db);

    // The collection's icon: 20 pixels when small, else 32, with its double-resolution twin.
    virtual std::shared_ptr<PictureQOZ> GetIcon(bool small) const;

    // Appends an item ID unless it is there already (letter case ignored); true when appended.
    virtual bool AddNewMember(const QString& uid);
    // Removes every occurrence of an item ID (letter case ignored); true when one was removed.
    virtual bool RemoveUID(const QString& uid);

    QString UniqueID;
    QString Name;
    bool Hidden = false;
    qint64 FontSize = 13;
    // Item IDs of a plain collection, in the order they were added. No ID contains a comma.
    QStringList MemberUIDs;
    bool SmartCollection = false;
    bool SmartMatchAllConditions = true;
    QString SortedColumnProvider = QStringLiteral("Title");
    // 1 ascending, -1 descending, 0 none.
    qint64 SortedColumnDirection = 1;
    QList<TK3CollectionColumn> Columns;
    QList<TK3CollectionCondition> Conditions;
    // Legacy numeric identity and members: never stored, never read here.
    qint64 Legacy_UniqueID = -1;
    QList<qint64> Legacy_MemberUIDs;

private:
    TK3Collection();
    void Reset();
};
