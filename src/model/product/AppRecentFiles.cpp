#include "AppRecentFiles.h"

#include "CoreBasicUI.h"
#include "FolderItemExtension.h"
#include "LocalPreferences.h"
#include "SmartFolderItemQOZ.h"

void AppRecentFiles::AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& ref)
{
    if (!ref || !ref->GetFileExists()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral(
            "Could not add the requested file to the Recent menu as it could no longer be found."));
        return;
    }
    const FolderItem file = ref->GetFile();
    if (!file.isReadable())
        return;

    for (qsizetype i = RecentFiles.size() - 1; i >= 0; --i) {
        const std::shared_ptr<SmartFolderItemQOZ> entry = RecentFiles.at(i);
        if (!entry || !entry->GetFileExists()) {
            RecentFiles.removeAt(i);
            continue;
        }
        // A document reached through a link is the same entry as its target.
        if (entry->GetFile().isSameDocument(file)) {
            RecentFiles[i] = ref;
            return;
        }
    }
    while (RecentFiles.size() > 10)
        RecentFiles.removeFirst();
    RecentFiles.append(ref);
    if (RebuildRecentMenu)
        RebuildRecentMenu();
}

void AppRecentFiles::InstallAsRecentFiles()
{
    LocalPreferences::RecentFilesHooks hooks;
    hooks.RecentFiles = [this] { return RecentFiles; };
    hooks.AddFileToRecent = [this](const std::shared_ptr<SmartFolderItemQOZ>& ref) { AddFileToRecent(ref); };
    LocalPreferences::SetRecentFilesHooks(hooks);
}
