#pragma once

#include "FolderItem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// A reference to a file or folder that outlives the run and, where possible, a move of the file.
// It keeps several locators of the same file and the item it last found; it finds the file again
// by trying the locators in turn and refreshes them all whenever it finds it. Stored as a small
// XML text (GetXML) and read back from that text or from a plain path (Create).
class SmartFolderItemQOZ
{
public:
    // The file relative to the folder of the program's executable. Data of another form (as
    // written by other programs) is kept and written back but never resolved.
    QByteArray LocateRelativeData;
    QString LocateURLPath;
    QString LocateShellPath;
    // The file's name when last recorded.
    QString BackupFileName;
    // Bookmark data of another platform: never produced here, kept as read and written back.
    QByteArray LocateMacBookmarkData;
    // The native path.
    QString LocatePath;

    // From the stored XML text or a plain path text; null for the empty text.
    static std::shared_ptr<SmartFolderItemQOZ> Create(const QString& text);
    // Null for a null item; otherwise a reference recording the item's locators.
    static std::shared_ptr<SmartFolderItemQOZ> Create(const FolderItem& file);

    virtual ~SmartFolderItemQOZ();

    // The stored form, after refreshing the locators from where the file is now.
    virtual QString GetXML();
    // The file: the item last found while it exists, else the first locator that gives an
    // existing item. May be null, or an item that does not exist.
    virtual FolderItem GetFile();
    // Records the item's locators (a missing item never replaces one already recorded).
    virtual void UpdateFromFile(const FolderItem& file);
    virtual QString GetFileDisplayName();
    virtual QImage GetFileIcon(qint64 size, const QImage& fallback);
    // A copy sharing the same last item; resolves nothing.
    virtual std::shared_ptr<SmartFolderItemQOZ> DuplicateMe() const;
    virtual bool GetFileExists();
    // The file's kind as the system describes its type; "unknown" when there is no file.
    virtual QString GetFileKind();

    // The relative locator of an item, and the item a relative locator names (null for data this
    // program did not write).
    static QByteArray RelativeDataForFile(const FolderItem& file);
    static FolderItem FileForRelativeData(const QByteArray& data);

protected:
    SmartFolderItemQOZ() = default;
    SmartFolderItemQOZ(const SmartFolderItemQOZ&) = default;
    SmartFolderItemQOZ& operator=(const SmartFolderItemQOZ&) = default;

private:
    FolderItem LastFile;
};
