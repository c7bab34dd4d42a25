#pragma once

#include <QString>

// A path as the system reaches it. A name the user typed or a dialog handed over may lead
// through a linked folder and then "..": the system follows the link first and goes up from
// where the link leads, while tidying the text ("a/link/.." to "a") goes up from the link
// itself, to another folder. Whatever is checked, asked about and written under such a name
// must be the file the system names, so the name is resolved here once, where it is handed over.
namespace SystemPath {

// The path with each ".." applied as the system applies it: the folders before it are followed
// in order, links included, then the name after it is taken. Only a folder that a ".." leaves
// is resolved, and only as far as needed: the last name (a file, maybe itself a link) is kept as
// written. A path with no ".." comes back as it was; one whose folders before each ".." are real
// folders comes back as the text FolderItem makes of it anyway (absolute, ".." tidied away), so
// titles, recent documents and stored paths keep their text. Where the system would reach
// nothing (a missing folder, a file taken as a folder, links that loop), the path comes back as
// it was.
QString Resolved(const QString& path);

// The file the system reaches by a symbolic link: the link's own text, read against the link's
// folder when relative (joined, not tidied), then resolved as above. Empty when the link cannot
// be read, and when the system reaches nothing by the text (a ".." after a missing folder or a
// file): taking the tidied text instead would name another file.
QString LinkTarget(const QString& link);

} // namespace SystemPath
