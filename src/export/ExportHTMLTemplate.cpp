#include "ExportHTMLTemplate.h"

#include <QStringList>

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
