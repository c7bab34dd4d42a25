#include "FileDialogPresenter.h"

#include "Logging.h"

#include <QDesktopServices>
#include <QMutex>

namespace {
QMutex presenterMutex;
std::shared_ptr<FileDialogPresenter>& installedPresenter()
{
    static std::shared_ptr<FileDialogPresenter> presenter;
    return presenter;
}
} // namespace

FileDialogPresenter::~FileDialogPresenter() = default;

QList<FolderItem> FileDialogPresenter::showDialog(const FileDialogRequest& request)
{
    qCWarning(lcStackhaven).noquote() << "No file dialog available; cancelled:" << request.title;
    return {};
}

void FileDialogPresenter::beep()
{
    qCDebug(lcStackhaven) << "Alert sound";
}

void FileDialogPresenter::openFolder(const FolderItem& folder)
{
    if (!folder.isNull())
        QDesktopServices::openUrl(folder.url());
}

std::shared_ptr<FileDialogPresenter> FileDialogPresenter::install(std::shared_ptr<FileDialogPresenter> presenter)
{
    QMutexLocker lock(&presenterMutex);
    std::shared_ptr<FileDialogPresenter> previous = std::move(installedPresenter());
    installedPresenter() = std::move(presenter);
    return previous;
}

std::shared_ptr<FileDialogPresenter> FileDialogPresenter::current()
{
    QMutexLocker lock(&presenterMutex);
    if (!installedPresenter()) {
        static const auto fallback = std::make_shared<FileDialogPresenter>();
        return fallback;
    }
    return installedPresenter();
}
