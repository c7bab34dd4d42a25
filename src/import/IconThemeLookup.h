#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Finds the file of an icon that a desktop entry names without a path, in the icon folders Qt is
// set to (QIcon::themeName(), themeSearchPaths() and fallbackSearchPaths()), by the names of the
// files alone: nothing is decoded here, so that the file found is read by the program's own
// picture rules. The themes are searched in order: the current one, the themes its index.theme
// inherits, then "hicolor"; within a theme, the directories its index.theme lists, the one whose
// size is nearest the size asked first, each in every search folder; then the fallback folders.
// Main thread only.
class IconThemeLookup
{
public:
    // Reads the themes' index files as Qt's icon settings stand now.
    explicit IconThemeLookup(int size);

    // The path of the first "<name>.png" or "<name>.xpm" found (or ".svg" where a reader is
    // registered under "svg"); empty when there is none, and for a name that is empty or holds a "/".
    QString IconFile(const QString& name) const;

private:
    // The folders that may hold a theme's icons, in the order they are searched: each directory
    // of the theme in each search folder.
    QStringList m_folders;
    QStringList m_extensions;
    // The file names in each folder, listed when a name is first looked for there: the folders of
    // a theme run into the hundreds, and an import looks for every program's icon in them.
    mutable QHash<QString, QSet<QString>> m_names;
};
