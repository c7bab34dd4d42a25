#pragma once

#include "FileType.h"
#include "FolderItem.h"

#include <QList>
#include <QString>

// Describes one open, save or folder dialog. AllowOpeningPackages, ShowInvisibleFiles and
// ResolveAliases are carried for callers that set them; the dialogs we show do not apply them.
class FolderDialogOptionsQOZ
{
public:
    FolderDialogOptionsQOZ();

    bool AllowMultipleSelection = false;
    // Takes effect only while AllowFileSelection is false.
    bool AllowFolderSelection = true;
    bool AllowFileSelection = true;
    bool AllowOpeningPackages = false;
    bool ShowInvisibleFiles = false;
    FolderItem StartDirectory;
    QString Title;
    QString Prompt;
    QList<FileType> FilterExtensions;
    bool ResolveAliases = true;
    QString SaveFileName;
};
