#pragma once

#include <QList>

#include <functional>
#include <memory>

class SmartFolderItemQOZ;

// The application's recent-document list (File > Open Recent), oldest first, and the one way of
// adding to it. The application object owns one and gives it to LocalPreferences, which loads and
// saves it with the settings.
class AppRecentFiles
{
public:
    // Adds a reference: a reference to a file already listed takes that entry's place; otherwise it
    // is appended after the oldest entries beyond ten are dropped, so at most eleven are held.
    // Entries whose file is gone are dropped on the way. A null reference or a missing file shows a
    // message and changes nothing; an unreadable file changes nothing.
    void AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& ref);

    QList<std::shared_ptr<SmartFolderItemQOZ>> RecentFiles;
    // Rebuilds the Open Recent menu after an entry was appended; may be empty.
    std::function<void()> RebuildRecentMenu;

    // Hands this list to LocalPreferences for loading and saving.
    void InstallAsRecentFiles();
};
