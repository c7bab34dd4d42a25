#include "CrashLogWriter.h"

#include "FolderItem.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace CrashLogWriter {

namespace {

// Fixed storage: a handler must not allocate.
char logPath[4096] = {0};
bool prepared = false;

void put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

} // namespace

void Prepare(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || size_t(native.size()) >= sizeof(logPath))
        return;
    FolderItem::makeProgramFolder(QFileInfo(path).absolutePath());
    std::memcpy(logPath, native.constData(), size_t(native.size()));
    logPath[native.size()] = 0;
    // The first call of backtrace loads the unwinder, which allocates: do it here, not in a handler.
    void* frames[4];
    (void)::backtrace(frames, 4);
    prepared = true;
}

bool IsPrepared()
{
    return prepared;
}

void FormatHex(unsigned long long value, char* out)
{
    static const char digits[] = "0123456789ABCDEF";
    out[0] = '0';
    out[1] = 'x';
    for (int i = 0; i < 16; ++i)
        out[2 + i] = digits[(value >> (60 - 4 * i)) & 0xF];
    out[18] = 0;
}

void WriteReport(const char* description, const char* extra)
{
    if (!prepared)
        return;
    // Written only into a file made here and now: whatever stands under the name goes first (a
    // link, never what it names; an earlier log, which this one replaces), and where no fresh file
    // can be made (a folder stands there) nothing is written.
    (void)::unlink(logPath);
    const int fd = ::open(logPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    put(fd, "------> VM Stack: Begin <------\n");
    put(fd, "Exception Type: ");
    put(fd, description);
    put(fd, "\n\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    if (count > 0)
        ::backtrace_symbols_fd(frames, count, fd);
    put(fd, "------> VM Stack: End <------");
    if (extra && *extra) {
        put(fd, "\n\n------> Extra Details <------\n");
        put(fd, extra);
    }
    ::fsync(fd);
    ::close(fd);
}

} // namespace CrashLogWriter
