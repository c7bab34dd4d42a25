#pragma once

#include "FolderItem.h"

#include <QString>

// One page template of a web-gallery template folder ("index.html", "books.html", ...): HTML text
// with a settings block, for the kind pages an item block, and the gallery's tags. Load reads and
// checks it; afterwards ParsedData (the text without its settings block) and the cover box sizes
// of its settings are valid. The file itself is never changed.
class ExportHTMLTemplateFile
{
public:
    explicit ExportHTMLTemplateFile(const QString& name);

    // Reads and checks the page template named PageIdentifier inside folder. False, with the
    // reason in message, when it is missing, unreadable or lacks a required block.
    bool Load(const FolderItem& folder, QString& message);
    bool Exists() const { return _Exists; }

    // The contents of the first "[key]" ... "[/key]" block of text; every copy of that block is
    // removed from text. Tags are matched without regard to letter case.
    static QString ExtractString(QString& text, const QString& key);

    qint64 SettingsCoverHeight = 0;
    qint64 SettingsCoverWidth = 0;
    qint64 SettingsBigCoverHeight = 0;
    qint64 SettingsBigCoverWidth = 0;
    FolderItem File;
    QString RawData;
    QString PageIdentifier;
    QString ParsedData;

private:
    bool _Exists = false;
};
