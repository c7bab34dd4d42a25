#pragma once

#include "FolderItem.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// A file that came from outside (a path the user typed, chose or dropped, a link handed over by
// another program, a file an archive or another program's store names), opened for reading only
// when it is a regular file. Such a path can lead to a named pipe, whose open() waits for a writer
// for ever, or to a device such as /dev/zero, which never ends and reports no size. So the file is
// opened without waiting, checked on that same descriptor to be a regular file (links followed),
// and only then read, through that descriptor: nothing can be swapped in between a check by name
// and a second open. There is no limit on the size.
//
//     OutsideFile source(file);
//     if (!source.isOpen()) return refuse();       // missing, unreadable, or not a regular file
//     QByteArray bytes = source.readAll();          // or source.device() as a QIODevice
//
// A file server may hold a lease that refuses an open without waiting; a path that is a regular
// file is then opened once more, waiting.
class OutsideFile
{
public:
    enum class Refusal {
        None,       // open
        NotFound,   // nothing at the path, or the path is null
        Unreadable, // it exists, but the system refused to open it
        NotRegular, // a folder, a named pipe, a device, a socket; a link where links are refused
    };

    // Whether a symbolic link that is the last part of the path is followed (the folders above it
    // are followed either way). Refused, a link there is not opened: a refusal of NotRegular.
    enum class LastLink { Follow, Refuse };

    explicit OutsideFile(const FolderItem& file, LastLink lastLink = LastLink::Follow);
    ~OutsideFile();
    OutsideFile(const OutsideFile&) = delete;
    OutsideFile& operator=(const OutsideFile&) = delete;

    bool isOpen() const { return m_refusal == Refusal::None; }
    Refusal refusal() const { return m_refusal; }
    // The system's error number of a refusal (0 when open or for NotRegular).
    int error() const { return m_error; }
    // The error number of the file helpers (FolderItem::ErrorNumber) for a refusal; 0 when open.
    qint64 errorNumber() const;
    // The reason of a refusal as the system words it ("Not a regular file" for NotRegular).
    QString errorString() const;

    // The size when it was opened.
    qint64 size() const { return m_size; }
    // The file for reading, at its start; a closed device when the file was refused. It reads
    // through the descriptor that was checked.
    QFile& device() { return m_device; }
    // Everything from the device's position to the end; empty when refused or on a read error
    // (ok, when given, tells the two from an empty file).
    QByteArray readAll(bool* ok = nullptr);
    // The first count bytes (fewer for a shorter file), read without moving the device.
    QByteArray head(qint64 count);
    // The descriptor; -1 when refused. It stays this object's to close.
    int handle() const { return m_fd; }

    // A whole file's bytes, as above.
    static QByteArray readAll(const FolderItem& file, bool* ok = nullptr);
    // Whether the path leads to a regular file that can be opened for reading: it is opened as
    // above and closed again. Not for a file this process holds record locks on (an open SQLite
    // connection): closing any descriptor of a file drops them.
    static bool isReadableRegularFile(const FolderItem& file);

private:
    int m_fd = -1;
    Refusal m_refusal = Refusal::NotFound;
    int m_error = 0;
    qint64 m_size = 0;
    QFile m_device;
};
