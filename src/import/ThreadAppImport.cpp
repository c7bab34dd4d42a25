#include "ThreadAppImport.h"

#include "FolderItemExtension.h"
#include "OutsideFile.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"

#include <QFile>
#include <QHash>

ThreadAppImport::ThreadAppImport(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadAppImport::~ThreadAppImport()
{
    // Run() uses this class's members, which go before the base destructor would wait.
    StopAndWait();
}

QString ThreadAppImport::NormalisedTitle(const QString& title)
{
    QString result = title.toLower().trimmed();
    result.remove(QLatin1Char(' '));
    return result;
}

QSet<QString> ThreadAppImport::ExistingTitles(const QList<std::shared_ptr<TK3Record>>& items)
{
    QSet<QString> titles;
    for (const std::shared_ptr<TK3Record>& item : items) {
        // Only programs count: a book named after a program is not the program.
        if (!item || item->RecordType != TK3Record::KindSoftware)
            continue;
        const QString title = NormalisedTitle(item->Title);
        if (!title.isEmpty())
            titles.insert(title);
    }
    return titles;
}

namespace {

// A desktop entry's string value with its escapes (\s \n \t \r \\) resolved.
QString unescaped(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            result += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': result += QLatin1Char(' '); break;
        case 'n': result += QLatin1Char('\n'); break;
        case 't': result += QLatin1Char('\t'); break;
        case 'r': result += QLatin1Char('\r'); break;
        case '\\': result += QLatin1Char('\\'); break;
        default: result += c; result += next; break;
        }
    }
    return result;
}

} // namespace

ThreadAppImport::DesktopEntry ThreadAppImport::ReadDesktopEntry(const FolderItem& file)
{
    DesktopEntry entry;
    // Only a regular file (a named pipe among the entries would hold the import in open() for ever).
    OutsideFile source(file);
    // A desktop entry is a few kilobytes; anything far larger is not one.
    if (!source.isOpen() || source.size() > 1024 * 1024)
        return entry;
    QFile& in = source.device();
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        // Localised keys ("Name[de]") are other keys; the plain one is the entry's own.
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("Name"))
            entry.name = unescaped(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = unescaped(value);
        else if ((key == QLatin1String("NoDisplay") || key == QLatin1String("Hidden")) && value == QLatin1String("true"))
            entry.hidden = true;
    }
    return entry;
}

void ThreadAppImport::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}

void ThreadAppImport::Run()
{
    LastMajorStatus = QStringLiteral("Preparing...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    // The page has gathered the library's titles before the start.
    if (IgnoreDuplicates) {
        LastMajorStatus = QStringLiteral("Compiling duplicate checker...");
        ProgressMaximum = 0;
        ProgressValue = 0;
        RequestGUIUpdate(true);
    }

    // Breadth first from the roots, without recursion; linked folders are not entered, so a link
    // back up the tree cannot make the walk endless.
    LastMajorStatus = QStringLiteral("Scanning for apps...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
    // Each file found, with the folder of FApps it lies in and its desktop-file ID: its path below
    // that folder with every "/" made "-".
    struct Found {
        FolderItem file;
        qsizetype root = 0;
        QString id;
    };
    QList<Found> work;
    for (qsizetype root = 0; root < FApps.size(); ++root)
        work.append(Found{FApps.at(root), root, QString()});
    QList<Found> candidates;
    for (qsizetype next = 0; next < work.size(); ++next) {
        const Found found = work.at(next);
        const FolderItem& entry = found.file;
        LastMajorStatus = QStringLiteral("Scanning for apps...") + QString::number(candidates.size());
        RequestGUIUpdate(false);
        if (AskedToStop) {
            CleanupEarly();
            return;
        }
        const QString name = entry.name();
        if (entry.isHidden() || name.startsWith(QLatin1Char('.')))
            continue;
        const QString id = found.id.isEmpty() ? name : found.id + QLatin1Char('-') + name;
        if (FolderItemExtension::FileExtension(name).compare(QLatin1String(".desktop"), Qt::CaseInsensitive) == 0) {
            candidates.append(Found{entry, found.root, id});
            continue;
        }
        if (entry.isDirectory() && !entry.isSymLink() && entry.isReadable()) {
            // A root's own name is no part of the IDs below it.
            const QString below = next < FApps.size() ? QString() : id;
            for (const FolderItem& child : entry.children(false)) {
                if (child.exists() && child.isReadable())
                    work.append(Found{child, found.root, below});
            }
        }
    }

    // A desktop entry is known by its ID: the file of the earliest folder (the user's before the
    // system's) stands for the program, whatever the depth the walk found it at, and the others
    // of that ID are no programs of their own. The winners keep the order they were found in.
    QHash<QString, qsizetype> chosen;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const auto it = chosen.constFind(candidates.at(i).id);
        if (it == chosen.constEnd() || candidates.at(i).root < candidates.at(*it).root)
            chosen.insert(candidates.at(i).id, i);
    }
    QList<FolderItem> programs;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (chosen.value(candidates.at(i).id) == i)
            programs.append(candidates.at(i).file);
    }

    LastMajorStatus = QStringLiteral("Processing apps...");
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);
    const qsizetype count = programs.size();
    for (qsizetype i = 0; i < count; ++i) {
        ProgressValue = count > 1 ? qint64(double(i) / double(count - 1) * 100.0) : 0;
        RequestGUIUpdate(false);
        if (AskedToStop) {
            CleanupEarly();
            return;
        }
        const FolderItem& file = programs.at(i);
        const DesktopEntry desktop = ReadDesktopEntry(file);
        // Entries the menus do not show (helpers, hidden or deleted entries) are no programs to
        // catalogue; an entry of the user's that says so hides the system's of its ID too.
        if (desktop.hidden)
            continue;
        auto item = std::make_shared<TK3Record>(TK3Record::KindSoftware);
        item->Title = desktop.name.isEmpty() ? FolderItemExtension::FileNameWithoutExtension(file.name()) : desktop.name;
        item->LinkToFile = SmartFolderItemQOZ::Create(file);
        xNewRecords.append(item);
        xIconNames.append(desktop.icon);
    }

    if (IgnoreDuplicates) {
        ProgressMaximum = 0;
        ProgressValue = 0;
        LastMajorStatus = QStringLiteral("Checking for duplicates...");
        RequestGUIUpdate(true);
        QList<std::shared_ptr<TK3Record>> kept;
        QStringList keptIcons;
        for (qsizetype i = 0; i < xNewRecords.size(); ++i) {
            const QString title = NormalisedTitle(xNewRecords.at(i)->Title);
            if (!title.isEmpty() && xExistingTitles.contains(title)) {
                ++SkippedDuplicates;
                continue;
            }
            kept.append(xNewRecords.at(i));
            keptIcons.append(xIconNames.at(i));
        }
        xNewRecords = std::move(kept);
        xIconNames = std::move(keptIcons);
    }

    ProgressMaximum = 100;
    ProgressValue = 100;
    LastMajorStatus = QStringLiteral("Import Complete!");
    RequestGUIUpdate(true);
}
