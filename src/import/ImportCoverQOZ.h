#pragma once

#include <QByteArray>

class FolderItem;
class TK3Record;

// A cover picture read from another program's files for a new item. A picture that already fits
// 1024 by 1024 keeps the bytes it came in (no re-encoding, no loss); a larger one is reduced to
// fit, upright as its orientation tag says. Bytes that hold no whole picture (none a reader here
// decodes, or a file cut short) give no picture. Safe on worker threads.
class ImportCoverQOZ
{
public:
    // Gives the item the picture held in bytes; false (the item unchanged) when they hold none.
    static bool AssignFromBytes(TK3Record& item, const QByteArray& bytes);
    // The same with the bytes of a file; false when it is missing or unreadable.
    static bool AssignFromFile(TK3Record& item, const FolderItem& file);

    // The largest width and height a picture keeps as its own bytes.
    static constexpr int kMaximumSide = 1024;
    // The largest file read as a cover.
    static constexpr qint64 kMaximumFileBytes = 64 * 1024 * 1024;
};
