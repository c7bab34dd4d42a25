#include "wndLibrary.h"

#include "LibraryDocument.h"

void wndLibrary::LoadFile(const FolderItem& file, bool flag)
{
    Q_UNUSED(flag)
    mDocument->LoadFile(file);
    FullyLoaded = true;
}

bool wndLibrary::SaveDocument(const FolderItem& file, bool copy)
{
    Q_UNUSED(file)
    Q_UNUSED(copy)
    return false;
}

void wndLibrary::PerformSaveDBAction() {}

QString wndLibrary::GetDatabaseName() const
{
    return windowTitle();
}

void wndLibrary::WindowPrefsUpdate() {}
