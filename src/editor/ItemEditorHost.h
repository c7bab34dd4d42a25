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
    // Saves the editor's working copy into the library: edited against loaded, the copy the editor
    // started from, so that a change made elsewhere meanwhile is kept. noDocumentSave: never start
    // a document save from here (the library's own save gathers its editors this way). Returns the
    // stored item.
    virtual std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record& loaded, const TK3Record& edited,
                                                      bool noDocumentSave) = 0;
    // Opens the check-out window with this item on its lend list.
    virtual void ItemEditorLend(const QString& itemUID) = 0;
};
