#pragma once

// A crash-log folder for the tests of the crash log's reader and writer, holding under the log's
// name ("Stackhaven crash.log") a regular log or something else: a link to a file of the user's,
// a dangling link, a link to a folder, a named pipe or a folder. The folder may be reached through
// a linked folder, as under a linked data folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

namespace CrashLogFixture {

inline const QByteArray kNotes = "PRIVATE NOTES\n";
inline const QByteArray kLog = "------> VM Stack: Begin <------\nException Type: SIGSEGV @ 0x0000000000000010\n\n"
                               "------> VM Stack: End <------";

struct Layout {
    QString folder; // the crash-log folder, as the program names it
    QString log;    // the log's name in it
    QString notes;  // a file of the user's beside it, which the links name
    QString target; // what the link names ("" for none)
};

// The kinds of thing that may stand under the log's name, besides a real log and nothing.
inline const QStringList kStanding = {QStringLiteral("nothing"),        QStringLiteral("real log"),
                                      QStringLiteral("empty file"),     QStringLiteral("link to a file"),
                                      QStringLiteral("dangling link"),  QStringLiteral("link to a folder"),
                                      QStringLiteral("named pipe"),     QStringLiteral("folder")};

// Lays the folder out in root; an empty folder path on failure.
inline Layout Make(const QString& root, const QString& standing, bool throughLink)
{
    Layout layout;
    layout.notes = root + QStringLiteral("/notes.txt");
    QFile notes(layout.notes);
    if (!notes.open(QIODevice::WriteOnly) || notes.write(kNotes) != kNotes.size())
        return {};
    notes.close();
    QString real = root + QStringLiteral("/data/Crash Logs");
    if (!QDir().mkpath(real))
        return {};
    layout.folder = real;
    if (throughLink) {
        if (!QFile::link(root + QStringLiteral("/data"), root + QStringLiteral("/linked data")))
            return {};
        layout.folder = root + QStringLiteral("/linked data/Crash Logs");
    }
    layout.log = layout.folder + QStringLiteral("/Stackhaven crash.log");
    const QByteArray log = QFile::encodeName(layout.log);
    bool made = true;
    if (standing == QLatin1String("real log") || standing == QLatin1String("empty file")) {
        QFile file(layout.log);
        made = file.open(QIODevice::WriteOnly) && (standing == QLatin1String("empty file") || file.write(kLog) == kLog.size());
    } else if (standing == QLatin1String("link to a file")) {
        layout.target = layout.notes;
        made = QFile::link(layout.target, layout.log);
    } else if (standing == QLatin1String("dangling link")) {
        layout.target = root + QStringLiteral("/not yet there.txt");
        made = QFile::link(layout.target, layout.log);
    } else if (standing == QLatin1String("link to a folder")) {
        layout.target = root + QStringLiteral("/a folder");
        made = QDir().mkpath(layout.target) && QFile::link(layout.target, layout.log);
    } else if (standing == QLatin1String("named pipe")) {
        made = ::mkfifo(log.constData(), 0600) == 0;
    } else if (standing == QLatin1String("folder")) {
        made = QDir().mkpath(layout.log);
    }
    return made ? layout : Layout{};
}

} // namespace CrashLogFixture
