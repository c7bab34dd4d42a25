#pragma once

#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TK3Record;

// Walks the folders of installed applications for their desktop entry files (".desktop") and
// makes one new software item per program shown in menus, titled with its name and linked to its
// entry file; drops the programs the library already holds when asked to. It never touches the
// interface or the library: the page that started it takes xNewRecords once it has ended, and
// fetches the icons named in xIconNames there, since icons are looked up on the main thread.
//
// The duplicate test works on titles the page builds on the main thread before the start, so the
// worker never reads the library's items while the library window may change them.
class ThreadAppImport : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadAppImport(QObject* parent = nullptr);
    ~ThreadAppImport() override;

    // Inputs, set before start(): the folders to walk, whether programs the library holds are
    // dropped, and the normalised titles of the library's software items. The folders come in
    // the system's order, the user's first: an entry of an earlier folder replaces (or, hidden,
    // removes) a later folder's entry of its desktop-file ID.
    QList<FolderItem> FApps;
    bool IgnoreDuplicates = true;
    QSet<QString> xExistingTitles;

    // Results, read after the thread has ended: the new items, and for each the icon its entry
    // names (an icon theme name or a file path; empty for none).
    QList<std::shared_ptr<TK3Record>> xNewRecords;
    QStringList xIconNames;
    // How many new programs were dropped because the library holds them.
    qint64 SkippedDuplicates = 0;

    // Lower case, trimmed, without inner spaces.
    static QString NormalisedTitle(const QString& title);
    // The normalised titles of the software items among items; blank titles are left out. Main
    // thread, before the start.
    static QSet<QString> ExistingTitles(const QList<std::shared_ptr<TK3Record>>& items);

    // What the run takes of one desktop entry file.
    struct DesktopEntry {
        QString name;
        QString icon;
        bool hidden = false; // NoDisplay or Hidden is true
    };
    // Reads the "Desktop Entry" group of a file; a file that cannot be read gives an empty entry.
    static DesktopEntry ReadDesktopEntry(const FolderItem& file);

protected:
    void Run() override;

private:
    void CleanupEarly();
};
