#pragma once

#include <QList>
#include <QString>

#include <memory>

class LibraryContents;
class QWidget;
class TK3Record;

// What the export window and its pages need of the library window that opened it. The library
// window implements it; the export window holds it only while that window lives.
class ExportHost
{
public:
    virtual ~ExportHost() = default;

    // The library window itself (the export window's "wParentLibraryQOZ").
    virtual QWidget* ExportHostWindow() = 0;
    // The document in memory: items, loans, borrowers and collections. Main thread only.
    virtual const LibraryContents& ExportHostLibrary() const = 0;
    // The document's name (its title without the file's extension).
    virtual QString ExportHostDatabaseName() const = 0;
    // The items selected in the library view, in view order (borrowers left out).
    virtual QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const = 0;
};
