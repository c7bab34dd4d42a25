#include "QtFileDialogPresenter.h"

#include "SystemPath.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// A typed name as Qt's dialog reads it on this platform: as typed where the dialog's folder holds
// a file of that name; otherwise a leading "~" alone or before "/" stands for the home folder, and
// "~name" for the home folder of that user where the system knows the user (left as typed where
// it does not).
QString readAsTheDialogReads(const QString& typed, const QString& folder)
{
#ifdef Q_OS_UNIX
    if (!typed.startsWith(QLatin1Char('~')) || QFile::exists(folder + QLatin1Char('/') + typed))
        return typed;
    qsizetype end = typed.indexOf(QLatin1Char('/'));
    if (end < 0)
        end = typed.size();
    if (end == 1)
        return QDir::homePath() + typed.mid(1);
    const QByteArray user = typed.mid(1, end - 1).toLocal8Bit();
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwnam_r(user.constData(), &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found || !found->pw_dir)
        return typed;
    return QString::fromLocal8Bit(found->pw_dir) + typed.mid(end);
#else
    Q_UNUSED(folder)
    return typed;
#endif
}

// Qt's dialog looks a typed name up in its list by the name's text with ".." tidied away, and
// where a file of that tidied name exists it selects that one, asks about it and hands it over:
// through a linked folder, another file than the system names. So a typed name, read as the
// dialog reads it ("~" for a home folder), is resolved as the system resolves it before the
// dialog takes it; any other name is left as typed.
class SystemNamingFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text() : QString();
        if (!typed.isEmpty() && !typed.contains(QLatin1Char('"'))) {
            const QString folder = directory().absolutePath();
            const QString read = readAsTheDialogReads(typed, folder);
            const QString named = QDir::isRelativePath(read) ? folder + QLatin1Char('/') + read : read;
            const QString resolved = SystemPath::Resolved(named);
            if (resolved != named) {
                for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
                    if (view->selectionModel())
                        view->selectionModel()->clearSelection();
                }
                field->setText(resolved);
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QList<FolderItem> QtFileDialogPresenter::showDialog(const FileDialogRequest& request)
{
    SystemNamingFileDialog dialog(nullptr, request.title);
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
    // The dialog asked about the file the system names by the answer (a linked folder and ".."
    // followed as the system follows them); that is the file handed over.
    const QStringList files = dialog.selectedFiles();
    for (const QString& file : files)
        chosen.append(FolderItem(SystemPath::Resolved(file)));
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
