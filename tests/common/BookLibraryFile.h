#pragma once

#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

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

} // namespace TestSupport
