#include "OpenDocumentGuard.h"

#include "CoreBasicUI.h"
#include "DocumentLock.h"

namespace OpenDocumentGuard {

namespace {

Provider& provider()
{
    static Provider installed;
    return installed;
}

// Whether the folder holds the file at any depth: one of the folders that lead to the file, its
// links resolved, is the folder (however the folder is reached).
bool holds(const FolderItem& folder, const FolderItem& file)
{
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (FolderItem above = FolderItem(canonical).parent(); !above.isNull(); above = above.parent()) {
        if (above.isSameDocument(folder))
            return true;
    }
    return false;
}

} // namespace

Provider SetProvider(Provider installed)
{
    Provider previous = std::move(provider());
    provider() = std::move(installed);
    return previous;
}

std::optional<OpenDocument> OpenDocumentAt(const FolderItem& destination, bool holding)
{
    if (destination.isNull() || !provider())
        return std::nullopt;
    const QList<OpenDocument> open = provider()();
    for (const OpenDocument& document : open) {
        if (document.file.isSameDocument(destination))
            return document;
    }
    if (holding) {
        for (const OpenDocument& document : open) {
            if (holds(destination, document.file))
                return document;
        }
    }
    return std::nullopt;
}

bool Refuses(const FolderItem& destination, bool holding, const QString& headline)
{
    const std::optional<OpenDocument> open = OpenDocumentAt(destination, holding);
    if (!open) {
        // A document another running program shows: written over here, it would be lost to
        // that program's next save, or that save would throw this write away.
        if (!DocumentLock::ShownElsewhere(destination))
            return false;
        CoreBasicUI::MsgBoxQOZ(headline + QStringLiteral("\n\n") + DocumentLock::RefusalMessage(destination), false, true,
                               false, nullptr);
        return true;
    }
    const QString where = open->file.isSameDocument(destination)
        ? QStringLiteral("The database \"%1\" is open in the window \"%2\". Close that window first, or choose "
                         "another file.")
              .arg(open->file.displayName(), open->window)
        : QStringLiteral("The folder \"%1\" holds the database \"%2\", which is open in the window \"%3\". Close that "
                         "window first, or choose another folder.")
              .arg(destination.displayName(), open->file.displayName(), open->window);
    CoreBasicUI::MsgBoxQOZ(headline + QStringLiteral("\n\n") + where, false, true, false, nullptr);
    return true;
}

} // namespace OpenDocumentGuard
