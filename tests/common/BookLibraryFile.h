#pragma once

#include "Database.h"
#include "EncodedPicture.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "PictureFixtures.h"
#include "RowSet.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"

#include <QDateTime>
#include <QTimeZone>

#include <QString>
#include <QStringList>

#include <memory>

namespace TestSupport {

// Writes a library file of books with these titles, by the document code itself: a document as
// the program writes it, for a test that starts the program on it.
inline bool writeBooks(const QString& path, const QStringList& titles)
{
    LibraryDocument document;
    if (!document.LoadFile(FolderItem()))
        return false;
    for (const QString& title : titles) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = title;
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
    }
    return document.WriteDocumentFile(FolderItem(path), {}, false);
}

// Adds "Antique Tin Robot" to the document: a miscellaneous item with two custom fields,
// Material "Wood" and Size "33 x 25 cm", in that order. Its ID.
inline QString addTinRobot(LibraryDocument& document)
{
    auto robot = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    robot->Title = QStringLiteral("Antique Tin Robot");
    robot->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Material"), QStringLiteral("Wood")),
                                               TK3RecordAdditionalValue(QStringLiteral("Size"), QStringLiteral("33 x 25 cm"))};
    robot->UniqueID = document.GenerateNewUIDItem();
    document.AddItem(robot);
    return robot->UniqueID;
}

// Adds "Island of the River" to the document: a Drama movie added 3 February 2001 04:05:06 UTC,
// list price 12.5, quantity 3, with a banded 40 x 30 cover: a value of each kind of field row.
inline std::shared_ptr<TK3Record> addIsland(LibraryDocument& document)
{
    auto island = std::make_shared<TK3Record>(TK3Record::KindMovie);
    island->UniqueID = document.GenerateNewUIDItem();
    island->Title = QStringLiteral("Island of the River");
    island->Genre = QStringLiteral("Drama");
    island->DateAdded = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc());
    island->ListPrice = 12.5;
    island->Quantity = 3;
    island->ProductImage = EncodedPicture(PictureFixtures::banded(40, 30));
    document.AddItem(island);
    return island;
}

// Each field row the library file holds for that item, by name: "name|storage class of its
// type|type|value|picture bytes in hex"; the error alone when the file does not open.
inline QStringList fieldRowsOf(const QString& path, const QString& owner)
{
    QStringList rows;
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return QStringList{db.errorMessage()};
    for (RowSet rs = db.select(QStringLiteral("SELECT Name || '|' || typeof(Type) || '|' || ifnull(Type, '') "
                                              "|| '|' || ifnull(Value, '') || '|' || ifnull(hex(ValuePicture), '') "
                                              "FROM ItemFields WHERE ParentRecordUID = ? ORDER BY Name"),
                               {owner});
         !rs.atEnd(); rs.next())
        rows << rs.text(0);
    return rows;
}

// How rebuiltTable makes a table anew: with its columns' types, with every type but the key's
// ANY (as a STRICT table needs), or as an FTS5 table of its columns.
enum class Rebuilt { Typed, AnyTypes, Fts5 };

// Statements that make table anew of its own columns, in the form given, with tail after the
// parenthesis that closes them, and copy its rows in: as another program rebuilds a table of the
// library file at path.
inline QString rebuiltTable(const QString& path, const QString& table, const QString& tail,
                            Rebuilt form = Rebuilt::Typed)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadOnly))
        return QString();
    QStringList columns;
    for (RowSet info = db.select(QStringLiteral("PRAGMA table_info(%1)").arg(table)); !info.atEnd(); info.next()) {
        const QString name = Database::quoteIdentifier(info.text(QStringLiteral("name")));
        if (form == Rebuilt::Fts5)
            columns << name;
        else if (info.integer(QStringLiteral("pk")) > 0)
            columns << name + QStringLiteral(" INTEGER PRIMARY KEY");
        else
            columns << name + QLatin1Char(' ')
                           + (form == Rebuilt::AnyTypes ? QStringLiteral("ANY") : info.text(QStringLiteral("type")));
    }
    // The line break ends a "--" comment in tail.
    return QStringLiteral("ALTER TABLE %1 RENAME TO %1_old; CREATE %4 %1 %5(%2)%3\n;"
                          "INSERT INTO %1 SELECT * FROM %1_old; DROP TABLE %1_old;")
        .arg(table, columns.join(QStringLiteral(", ")), tail,
             form == Rebuilt::Fts5 ? QStringLiteral("VIRTUAL TABLE") : QStringLiteral("TABLE"),
             form == Rebuilt::Fts5 ? QStringLiteral("USING fts5") : QString());
}

} // namespace TestSupport
