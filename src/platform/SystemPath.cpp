#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SystemPath {

namespace {

bool hasParentStep(const QString& path)
{
    const QStringList names = path.split(QLatin1Char('/'));
    return names.contains(QStringLiteral(".."));
}

#ifdef Q_OS_UNIX
// The system gives up after this many links on one path (ELOOP); so do we.
constexpr int kLinkLimit = 40;

// The folder above a path of the walk ("" stands for the root, which is its own parent).
QString above(const QString& path)
{
    return path.left(qMax(qsizetype(0), path.lastIndexOf(QLatin1Char('/'))));
}

// The target of a link as stored, unresolved; empty when it cannot be read.
QString linkTarget(const QString& link)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(QFile::encodeName(link).constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0)
            return {};
        if (length < buffer.size())
            return QFile::decodeName(buffer.left(length));
        buffer.resize(buffer.size() * 2);
    }
}
#endif

} // namespace

QString Resolved(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)) || !hasParentStep(path))
        return path;
#ifdef Q_OS_UNIX
    // Made absolute without tidying: QDir's absolutePath() already applies ".." by text.
    const QString absolute = QDir::isRelativePath(path) ? QDir::currentPath() + QLatin1Char('/') + path : path;
    QStringList pending = absolute.split(QLatin1Char('/'));
    QString walked; // the folders so far, each name after a '/'; "" is the root
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name.isEmpty() || name == QLatin1String("."))
            continue;
        if (name != QLatin1String("..")) {
            walked += QLatin1Char('/') + name;
            continue;
        }
        if (walked.isEmpty())
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(walked).constData(), &st) != 0)
            return path;
        if (S_ISLNK(st.st_mode)) {
            // Going up from a link is going up from where it leads: its target takes its place.
            const QString target = linkTarget(walked);
            if (target.isEmpty() || ++links > kLinkLimit)
                return path;
            walked = target.startsWith(QLatin1Char('/')) ? QString() : above(walked);
            pending.prepend(name);
            pending = target.split(QLatin1Char('/')) + pending;
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return path;
        // A real folder: its parent is the folder before it, as the text says.
        walked = above(walked);
    }
    return walked.isEmpty() ? QStringLiteral("/") : walked;
#else
    return path;
#endif
}

QString LinkTarget(const QString& link)
{
#ifdef Q_OS_UNIX
    const QString target = linkTarget(link);
    if (target.isEmpty() || target.contains(QChar(0)))
        return {};
    const QString joined
        = target.startsWith(QLatin1Char('/')) ? target : above(link) + QLatin1Char('/') + target;
    const QString resolved = Resolved(joined);
    // Resolved gives back what the system cannot walk as it was, ".." still in it.
    return hasParentStep(resolved) ? QString() : resolved;
#else
    return QFileInfo(link).symLinkTarget();
#endif
}

} // namespace SystemPath
