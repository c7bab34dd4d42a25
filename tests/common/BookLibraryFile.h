#pragma once

#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"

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

} // namespace TestSupport
