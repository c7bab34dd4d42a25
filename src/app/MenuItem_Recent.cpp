#include "MenuItem_Recent.h"

#include "App.h"
#include "SmartFolderItemQOZ.h"

MenuItem_Recent::MenuItem_Recent(QObject* parent)
    : MenuItemQOZ(parent)
{
    setProperty("AutoEnable", false);
}

void MenuItem_Recent::SetFileReference(const std::shared_ptr<SmartFolderItemQOZ>& ref)
{
    reference = ref;
    clearEntry = false;
    setData(QVariant());
}

void MenuItem_Recent::SetClearEntry(qint64 lastIndex)
{
    reference.reset();
    clearEntry = true;
    clearTag = lastIndex;
    setData(lastIndex);
}

bool MenuItem_Recent::Action()
{
    App* app = App::Instance();
    if (clearEntry) {
        if (app) {
            app->RecentFiles().RecentFiles.clear();
            app->RebuildRecentMenu();
        }
        return true;
    }
    if (reference && app)
        app->Event_OpenDocument(reference->GetFile());
    return true;
}

void MenuItem_Recent::EnableMenu()
{
    if (reference)
        setEnabled(true);
    if (clearEntry && clearTag != -1)
        setEnabled(true);
}
