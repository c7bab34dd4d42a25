#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace TestSupport {

// Every entry below root, by its path under root: a file with its bytes, a folder with its
// permissions, a link as the link it is (never followed), anything else (a named pipe, a device)
// by its kind alone, never opened. Two calls compare equal when nothing below root changed.
inline QMap<QString, QByteArray> FolderContents(const QString& root)
{
    QMap<QString, QByteArray> entries;
    const auto walk = [&](const auto& self, const QString& folder) -> void {
        const QFileInfoList list =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : list) {
            const QString name = QDir(root).relativeFilePath(entry.filePath());
            if (entry.isSymLink()) {
                entries.insert(name, "link " + QFile::encodeName(entry.symLinkTarget()));
            } else if (entry.isDir()) {
                entries.insert(name, "folder " + QByteArray::number(int(entry.permissions()), 16));
                self(self, entry.filePath());
            } else if (entry.isFile()) {
                QFile file(entry.filePath());
                entries.insert(name, file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : QByteArray("unreadable"));
            } else {
                entries.insert(name, "other");
            }
        }
    };
    walk(walk, root);
    return entries;
}

} // namespace TestSupport
