#pragma once

#include "MenuItemQOZ.h"

#include <memory>

class SmartFolderItemQOZ;

// An entry of File > Open Recent: a recent document (its tag a file reference), the separator, or
// the clear entry (its tag the list's last index when the menu was built, -1 for an empty list).
// The clear entry is told by its tag, never by its caption: a document may be named "Clear Menu".
class MenuItem_Recent : public MenuItemQOZ
{
    Q_OBJECT

public:
    static inline const QString kClearMenuCaption = QStringLiteral("Clear Menu");

    explicit MenuItem_Recent(QObject* parent = nullptr);

    void SetFileReference(const std::shared_ptr<SmartFolderItemQOZ>& reference);
    std::shared_ptr<SmartFolderItemQOZ> FileReference() const { return reference; }
    void SetClearEntry(qint64 lastIndex);
    bool IsClearEntry() const { return clearEntry; }
    // The clear entry's tag: the last index of the list when the menu was built.
    qint64 ClearTag() const { return clearTag; }

    // Clear entry: empties the recent list and rebuilds the menu. File entry: opens the document
    // through the application's open road. True on every path.
    bool Action() override;
    // A file entry is enabled (even when its file is gone); the clear entry when the list was not
    // empty; the separator never.
    void EnableMenu() override;

private:
    std::shared_ptr<SmartFolderItemQOZ> reference;
    bool clearEntry = false;
    qint64 clearTag = -1;
};
