#pragma once

#include "LibraryContents.h"

#include <QString>

#include <memory>

class QWidget;
class TK3Record;

// What an item editor needs of the library window that opened it. The library window implements
// it; the editor holds it for as long as that window lives.
class ItemEditorHost
{
public:
    virtual ~ItemEditorHost() = default;

    // The library window itself: the editor is closed with it and finds it again through this.
    virtual QWidget* ItemEditorHostWindow() = 0;
    // The library's document in memory (its items feed the editor's auto-complete rows, its loans
    // the Borrowing page).
    virtual const LibraryContents& ItemEditorLibrary() const = 0;
    // Whether the document has a file yet (a new document is saved through a dialog first).
    virtual bool ItemEditorDocumentHasFile() const = 0;
    // Stores the editor's working copy in the library: edited against loaded, the copy the editor
    // started from, so that a change made elsewhere meanwhile is kept. It never writes the
    // document. Returns the stored item.
    virtual std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record& loaded, const TK3Record& edited) = 0;
    // Writes the document to its file (asking for one when it has none). The document's save
    // first stores every changed editor, so an editor calls this only once it holds its item's ID
    // and is unchanged.
    virtual void ItemEditorSaveDocument() = 0;
    // Opens the check-out window with this item on its lend list.
    virtual void ItemEditorLend(const QString& itemUID) = 0;
};
