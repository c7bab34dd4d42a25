#include "FolderDialogOptionsQOZ.h"

FolderDialogOptionsQOZ::FolderDialogOptionsQOZ()
    : Title(QStringLiteral("Open"))
{
}
