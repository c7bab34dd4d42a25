#pragma once

#include "FileDialogPresenter.h"

#include <QStringList>

// Shows the file helpers' dialogs as Qt file dialogs, application modal, and the alert as the
// system's beep.
class QtFileDialogPresenter : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest& request) override;
    void beep() override;

    // Makes this the presenter of every file dialog.
    static void installAsDefault();
    // The dialog's name filters for a filter text such as ".jpg;.png"; empty for none.
    static QStringList nameFilters(const QString& filter);
};
