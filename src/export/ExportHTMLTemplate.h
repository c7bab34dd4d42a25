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
