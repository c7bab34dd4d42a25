#pragma once

#include "FolderItem.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The documents of the libraries open in the program, and the one check made by everything that
// writes or deletes a file or folder the user chose (an export, a saved crash report, a print to a
// file): written over, an open library would be lost while its window still shows it. The library
// windows know their documents; the application installs the provider that asks them at start.
namespace OpenDocumentGuard {

struct OpenDocument {
    FolderItem file;
    // The title of the window that shows it.
    QString window;
};

using Provider = std::function<QList<OpenDocument>()>;

// Installs the provider of the open documents and returns the one it replaces. Without one, no
// document is open.
Provider SetProvider(Provider provider);

// The open document that the destination names, by any path that reaches the same file (a link,
// "..", a hard link); with holding also one that lies in the destination, a folder, at any depth.
std::optional<OpenDocument> OpenDocumentAt(const FolderItem& destination, bool holding);

// Whether the destination is refused because of an open document (see OpenDocumentAt), or
// because it is a document another running program shows. A refusal is said in one message: the
// headline, then which window or program holds the document.
bool Refuses(const FolderItem& destination, bool holding, const QString& headline);

} // namespace OpenDocumentGuard
