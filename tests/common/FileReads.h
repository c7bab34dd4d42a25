#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace TestSupport {

// The events the system reports on the paths watched, of the kinds the mask names, read as they
// come. A path watched is the file or folder at it when the watch begins.
class FileEvents
{
public:
    FileEvents(const QStringList& paths, std::uint32_t mask)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const QString& path : paths) {
            if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask) < 0) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~FileEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    bool watching() const { return m_fd >= 0; }

    // Calls seen(mask, name) for each event since the watch began or since the last call; name is
    // the entry's within a folder watched, empty for the path itself.
    template <typename Seen> void readEvents(Seen&& seen)
    {
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                seen(event->mask, event->len > 0 ? QString::fromLocal8Bit(event->name) : QString());
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
            }
        }
    }

private:
    int m_fd = -1;
};

// Tells whether anyone read the file, as the system reports each read. The file watched is the one
// at the path when the watch begins: a file renamed over it later is another.
class FileReads
{
public:
    explicit FileReads(const QString& path)
        : m_events({path}, IN_ACCESS)
    {
    }

    bool watching() const { return m_events.watching(); }

    // Whether the file was read since the watch began or since the last call.
    bool readSince()
    {
        bool read = false;
        m_events.readEvents([&read](std::uint32_t mask, const QString&) { read = read || (mask & IN_ACCESS); });
        return read;
    }

private:
    FileEvents m_events;
};

// Tells what was made in the folders watched (a file, a folder, an entry moved in), as the system
// reports each.
class EntriesMade
{
public:
    explicit EntriesMade(const QStringList& folders)
        : m_events(folders, IN_CREATE | IN_MOVED_TO)
    {
    }

    bool watching() const { return m_events.watching(); }

    // The names made since the watch began.
    QStringList made()
    {
        m_events.readEvents([this](std::uint32_t, const QString& name) { m_names.append(name); });
        return m_names;
    }

private:
    FileEvents m_events;
    QStringList m_names;
};

} // namespace TestSupport
