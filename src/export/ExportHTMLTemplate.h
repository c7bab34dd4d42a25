#pragma once

#include "ExportHTMLTemplateFile.h"

#include "FolderItem.h"

#include <QString>

// A web-gallery template: a folder holding the main page template "index.html", one page template
// per item kind, an optional "preview.html" and whatever else its author adds. Constructed on a
// folder without reading anything; Validate loads the eight page templates, after which the
// gallery run only reads them.
class ExportHTMLTemplate
{
public:
    explicit ExportHTMLTemplate(const FolderItem& folder);
    ExportHTMLTemplate(const ExportHTMLTemplate&) = delete;
    ExportHTMLTemplate& operator=(const ExportHTMLTemplate&) = delete;

    // Loads every page template; false at the first that fails, with its reason in message.
    bool Validate(QString& message);

    // The page template of an item kind (RecordType); null for any other value.
    const ExportHTMLTemplateFile* FileForKind(qint64 kind) const;
    ExportHTMLTemplateFile* FileForKind(qint64 kind);

    // The eight page template names, in the order Validate loads them.
    static const QStringList& PageTemplateNames();

    // Copies a template folder, wherever links put it, to target, a new folder (the web gallery, or
    // the installed copy). No link is made: a link to a file inside the template is copied as that
    // file, and any other link (out of the template, to a folder, or nowhere) is left out, so that
    // nothing written into the copy later can be led out of it. A target inside the template is
    // refused (OtherErrorBase + EINVAL) before anything is copied. 0, or the first error.
    static qint64 CopyFolder(const FolderItem& templateFolder, const FolderItem& target);
    // Whether the canonical path inner is the canonical folder outer or lies inside it.
    static bool PathWithin(const QString& inner, const QString& outer);

    FolderItem FilePreview;
    ExportHTMLTemplateFile FileIndex{QStringLiteral("index.html")};
    ExportHTMLTemplateFile FileItemDetailsMiscellaneous{QStringLiteral("miscellaneous.html")};
    ExportHTMLTemplateFile FileItemDetailsBooks{QStringLiteral("books.html")};
    ExportHTMLTemplateFile FileItemDetailsMovies{QStringLiteral("movies.html")};
    ExportHTMLTemplateFile FileItemDetailsMusic{QStringLiteral("music.html")};
    ExportHTMLTemplateFile FileItemDetailsSoftware{QStringLiteral("software.html")};
    ExportHTMLTemplateFile FileItemDetailsElectronics{QStringLiteral("electronics.html")};
    FolderItem FileMainFolder;
    ExportHTMLTemplateFile FileItemDetailsVideoGames{QStringLiteral("videogames.html")};
};
