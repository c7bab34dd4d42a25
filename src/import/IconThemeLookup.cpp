#include "IconThemeLookup.h"

#include "FolderItem.h"
#include "OutsideFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>

#include <algorithm>

namespace {

const QString kHicolor = QStringLiteral("hicolor");
// An index of a real theme takes some tens of kilobytes; a larger file is no index.
constexpr qint64 kLargestIndex = qint64(1) << 20;
// Themes inherit one another in chains of two or three; a longer one is read no further.
constexpr int kMostThemes = 32;

// What a theme's index.theme tells: its directories, nearest the size first, and the themes it
// inherits.
struct ThemeIndex {
    QStringList directories;
    QStringList inherits;
};

// The sections of an index file, each a map of its keys to their values.
QHash<QString, QHash<QString, QString>> sectionsOf(const QByteArray& bytes)
{
    QHash<QString, QHash<QString, QString>> sections;
    QString section;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            sections[section].insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return sections;
}

QStringList listOf(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    return items;
}

// How far a directory's icons are from the size asked, as the icon theme rules measure it for
// its type (Fixed, Scalable, or Threshold when none is given); -1 for a directory without a size.
int distanceOf(const QHash<QString, QString>& directory, int size)
{
    bool ok = false;
    const int own = directory.value(QStringLiteral("Size")).toInt(&ok);
    if (!ok || own <= 0)
        return -1;
    const auto number = [&](const char* key, int fallback) {
        bool read = false;
        const int value = directory.value(QLatin1String(key)).toInt(&read);
        return read ? value : fallback;
    };
    const QString type = directory.value(QStringLiteral("Type"), QStringLiteral("Threshold"));
    int low = own;
    int high = own;
    if (type == QLatin1String("Scalable")) {
        low = number("MinSize", own);
        high = number("MaxSize", own);
    } else if (type != QLatin1String("Fixed")) {
        const int threshold = number("Threshold", 2);
        low = own - threshold;
        high = own + threshold;
    }
    if (size < low)
        return low - size;
    if (size > high)
        return size - high;
    return 0;
}

// The index of the theme, from the first of the search folders that holds one.
ThemeIndex indexOf(const QString& theme, const QStringList& searchPaths, int size)
{
    ThemeIndex index;
    for (const QString& path : searchPaths) {
        const FolderItem file(path + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
        OutsideFile source(file);
        if (!source.isOpen())
            continue;
        if (source.size() > kLargestIndex)
            return index;
        const QHash<QString, QHash<QString, QString>> sections = sectionsOf(source.readAll());
        const QHash<QString, QString> head = sections.value(QStringLiteral("Icon Theme"));
        index.inherits = listOf(head.value(QStringLiteral("Inherits")));
        QList<QPair<int, QString>> directories;
        for (const QString& directory : listOf(head.value(QStringLiteral("Directories")))) {
            const int distance = distanceOf(sections.value(directory), size);
            if (distance >= 0)
                directories.append({distance, directory});
        }
        std::stable_sort(directories.begin(), directories.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& directory : std::as_const(directories))
            index.directories.append(directory.second);
        return index;
    }
    return index;
}

// Whether a name is one a theme's folders can hold: a name, never a path.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

IconThemeLookup::IconThemeLookup(int size)
{
    m_extensions = {QStringLiteral(".png"), QStringLiteral(".xpm")};
    if (QImageReader::supportedImageFormats().contains("svg"))
        m_extensions.append(QStringLiteral(".svg"));

    const QStringList searchPaths = QIcon::themeSearchPaths();
    // The current theme, then what it inherits, depth first as each index names them; hicolor,
    // which every theme falls back to, last.
    QStringList themes;
    QStringList pending;
    if (isPlainName(QIcon::themeName()))
        pending.append(QIcon::themeName());
    QList<ThemeIndex> indexes;
    while (!pending.isEmpty() && themes.size() < kMostThemes) {
        const QString theme = pending.takeFirst();
        if (themes.contains(theme) || theme == kHicolor)
            continue;
        themes.append(theme);
        indexes.append(indexOf(theme, searchPaths, size));
        QStringList inherited;
        for (const QString& parent : std::as_const(indexes.last().inherits))
            if (isPlainName(parent))
                inherited.append(parent);
        pending = inherited + pending;
    }
    themes.append(kHicolor);
    indexes.append(indexOf(kHicolor, searchPaths, size));

    for (qsizetype i = 0; i < themes.size(); ++i) {
        for (const QString& directory : std::as_const(indexes.at(i).directories)) {
            for (const QString& path : searchPaths) {
                const QString folder = path + QLatin1Char('/') + themes.at(i) + QLatin1Char('/') + directory;
                if (QFileInfo(folder).isDir())
                    m_folders.append(folder);
            }
        }
    }
    for (const QString& path : QIcon::fallbackSearchPaths())
        if (QFileInfo(path).isDir())
            m_folders.append(path);
}

QString IconThemeLookup::IconFile(const QString& name) const
{
    if (!isPlainName(name))
        return QString();
    for (const QString& folder : m_folders) {
        auto names = m_names.find(folder);
        if (names == m_names.end()) {
            const QStringList listed = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            names = m_names.insert(folder, QSet<QString>(listed.cbegin(), listed.cend()));
        }
        for (const QString& extension : m_extensions) {
            const QString file = name + extension;
            if (names->contains(file) && QFileInfo(folder + QLatin1Char('/') + file).isFile())
                return folder + QLatin1Char('/') + file;
        }
    }
    return QString();
}
