#include "ExportHTMLTemplate.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace {

qint64 copyTemplateTree(const FolderItem& folder, const FolderItem& target, const QString& root)
{
    if (const qint64 error = target.createFolder())
        return error;
    for (const FolderItem& entry : folder.children(false)) {
        const FolderItem copy = target.child(entry.name(), false);
        if (copy.isNull())
            return FolderItem::InvalidName;
        qint64 error = 0;
        if (entry.isSymLink()) {
            const QString resolved = entry.canonicalFilePath();
            if (ExportHTMLTemplate::PathWithin(resolved, root) && QFileInfo(resolved).isFile())
                error = FolderItem(resolved).copyTo(copy, true);
        } else if (entry.isDirectory()) {
            error = copyTemplateTree(entry, copy, root);
        } else {
            error = entry.copyTo(copy, true);
        }
        if (error)
            return error;
    }
    return 0;
}

} // namespace

ExportHTMLTemplate::ExportHTMLTemplate(const FolderItem& folder)
    : FileMainFolder(folder)
{
    if (!folder.isNull())
        FilePreview = folder.child(QStringLiteral("preview.html"));
}

bool ExportHTMLTemplate::Validate(QString& message)
{
    message.clear();
    for (ExportHTMLTemplateFile* page : {&FileIndex, &FileItemDetailsElectronics, &FileItemDetailsBooks,
                                         &FileItemDetailsMiscellaneous, &FileItemDetailsMovies, &FileItemDetailsMusic,
                                         &FileItemDetailsSoftware, &FileItemDetailsVideoGames}) {
        if (!page->Load(FileMainFolder, message))
            return false;
    }
    return true;
}

const ExportHTMLTemplateFile* ExportHTMLTemplate::FileForKind(qint64 kind) const
{
    return const_cast<ExportHTMLTemplate*>(this)->FileForKind(kind);
}

ExportHTMLTemplateFile* ExportHTMLTemplate::FileForKind(qint64 kind)
{
    switch (kind) {
    case 0:
        return &FileItemDetailsMovies;
    case 1:
        return &FileItemDetailsBooks;
    case 3:
        return &FileItemDetailsMusic;
    case 4:
        return &FileItemDetailsElectronics;
    case 5:
        return &FileItemDetailsSoftware;
    case 6:
        return &FileItemDetailsVideoGames;
    case 7:
        return &FileItemDetailsMiscellaneous;
    default:
        return nullptr;
    }
}

const QStringList& ExportHTMLTemplate::PageTemplateNames()
{
    static const QStringList names{QStringLiteral("index.html"),    QStringLiteral("electronics.html"),
                                   QStringLiteral("books.html"),    QStringLiteral("miscellaneous.html"),
                                   QStringLiteral("movies.html"),   QStringLiteral("music.html"),
                                   QStringLiteral("software.html"), QStringLiteral("videogames.html")};
    return names;
}

bool ExportHTMLTemplate::PathWithin(const QString& inner, const QString& outer)
{
    const Qt::CaseSensitivity cs = FolderItem::fileNameCaseSensitivity();
    if (inner.compare(outer, cs) == 0)
        return true;
    const QString prefix = outer.endsWith(u'/') ? outer : outer + u'/';
    return inner.startsWith(prefix, cs);
}

qint64 ExportHTMLTemplate::CopyFolder(const FolderItem& templateFolder, const FolderItem& target)
{
    const QString root = templateFolder.isNull() ? QString() : templateFolder.canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return FolderItem::FileNotFound;
    if (target.isNull())
        return FolderItem::InvalidName;
    // A copy inside what it copies would go on copying itself.
    if (PathWithin(target.canonicalFilePath(), root))
        return FolderItem::OtherErrorBase + EINVAL;
    return copyTemplateTree(FolderItem(root), target, root);
}
