#pragma once

#include "FolderItem.h"

#include <QList>
#include <QString>

#include <memory>

// One file dialog as the file helpers want it shown.
struct FileDialogRequest
{
    enum Kind { OpenFile, SaveFile, SelectFolder };

    Kind kind = OpenFile;
    // Extensions as ".jpg;.png"; empty when no filter is set.
    QString filter;
    QString prompt;
    QString title;
    bool multiSelect = false;
    // Null when the dialog opens where the platform places it.
    FolderItem initialDirectory;
    QString suggestedFileName;
};

// Shows file dialogs and the file manager for the file helpers. The window layer installs one
// that shows real dialogs; tests install one that answers without a window. The base class is
// what runs when nothing is installed: every dialog is cancelled (with a log line), the alert is
// a log line and a folder is opened through the desktop services.
class FileDialogPresenter
{
public:
    virtual ~FileDialogPresenter();

    // The chosen items (several for a multiple selection); empty when cancelled. Application
    // modal: no parent window.
    virtual QList<FolderItem> showDialog(const FileDialogRequest& request);
    // The system's alert sound.
    virtual void beep();
    // Opens a folder in the system's file manager.
    virtual void openFolder(const FolderItem& folder);

    // Installs the presenter used from now on and returns the one it replaces (null for none).
    static std::shared_ptr<FileDialogPresenter> install(std::shared_ptr<FileDialogPresenter> presenter);
    // The installed presenter, or the base behaviour when none is installed. Never null.
    static std::shared_ptr<FileDialogPresenter> current();
};
