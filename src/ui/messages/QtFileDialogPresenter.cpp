#include "QtFileDialogPresenter.h"

#include <QApplication>
#include <QFileDialog>

QList<FolderItem> QtFileDialogPresenter::showDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(nullptr, request.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setObjectName(QStringLiteral("FileDialogQOZ"));
    switch (request.kind) {
    case FileDialogRequest::OpenFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case FileDialogRequest::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case FileDialogRequest::SelectFolder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, request.prompt);
    if (!request.initialDirectory.isNull())
        dialog.setDirectory(request.initialDirectory.path());
    if (request.kind == FileDialogRequest::SaveFile)
        dialog.selectFile(request.suggestedFileName);

    QList<FolderItem> chosen;
    if (dialog.exec() != QDialog::Accepted)
        return chosen;
    const QStringList files = dialog.selectedFiles();
    for (const QString& file : files)
        chosen.append(FolderItem(file));
    return chosen;
}

void QtFileDialogPresenter::beep()
{
    QApplication::beep();
}

void QtFileDialogPresenter::installAsDefault()
{
    FileDialogPresenter::install(std::make_shared<QtFileDialogPresenter>());
}

QStringList QtFileDialogPresenter::nameFilters(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    QStringList patterns;
    const QStringList extensions = filter.split(QLatin1Char(';'));
    for (const QString& extension : extensions) {
        if (extension.size() > 1)
            patterns.append(QLatin1Char('*') + extension);
    }
    if (patterns.isEmpty())
        return {};
    patterns.removeDuplicates();
    return {patterns.join(QLatin1Char(' '))};
}
