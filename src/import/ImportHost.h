#pragma once

class LibraryDocument;
class QWidget;

// What the import window needs of the library window that opened it. The library window
// implements it; the import window holds it only while that window lives.
class ImportHost
{
public:
    virtual ~ImportHost() = default;

    // The library window itself (the import window's "wParentLibraryQOZ").
    virtual QWidget* ImportHostWindow() = 0;
    // The document the new items go into, through its normal road (GenerateNewUIDItem, AddItem).
    virtual LibraryDocument& ImportHostDocument() = 0;
    // The one refresh after a change of items, borrowers or loans.
    virtual void ImportHostMassiveUpdate(bool borrowersChanged, bool itemsChanged, bool borrowRecordsChanged) = 0;
    // Marks the document changed (unsaved).
    virtual void ImportHostSetContentsChanged(bool changed) = 0;
};
