#include "PasswordFormWriter.h"

#include "AlternateSignalStack.h"
#include "BlowfishECB.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

qint64 PasswordFormWriter::Write(const FolderItem& target, qint64 size, const Reader& read, QByteArrayView key,
                                 bool* readFailed)
{
    *readFailed = false;
    const BlowfishECB cipher(key);
    const QByteArray marker = QByteArrayLiteral("QOZ");
    const qint64 padded = size + 8 - size % 8;
    constexpr qint64 kStretch = qint64(4) << 20; // a multiple of the block size
    const qint64 stretches = (padded + kStretch - 1) / kStretch;
#ifdef Q_OS_UNIX
    const int out = ::open(QFile::encodeName(target.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0)
        return FolderItem::errorNumberFromErrno(errno);
    std::atomic<qint64> next{0};
    std::atomic<int> readError{0};
    std::atomic<int> writeError{0};
    const auto fullWrite = [out](const char* data, qint64 length, qint64 at) {
        while (length > 0) {
            const ssize_t written = ::pwrite(out, data, size_t(length), off_t(at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return written < 0 ? errno : ENOSPC;
            data += written;
            length -= written;
            at += written;
        }
        return 0;
    };
    const auto work = [&] {
        std::vector<char> buffer(static_cast<size_t>(kStretch));
        for (qint64 stretch = next.fetch_add(1); stretch < stretches && !readError && !writeError;
             stretch = next.fetch_add(1)) {
            const qint64 start = stretch * kStretch;
            const qint64 length = std::min(kStretch, padded - start);
            const qint64 wanted = std::clamp<qint64>(size - start, 0, length);
            if (wanted > 0) {
                if (const int error = read(buffer.data(), start, wanted)) {
                    int expected = 0;
                    readError.compare_exchange_strong(expected, error);
                    return;
                }
            }
            std::fill(buffer.begin() + wanted, buffer.begin() + length, '\0');
            cipher.encrypt(buffer.data(), buffer.data(), length / BlowfishECB::kBlockSize);
            if (const int error = fullWrite(buffer.data(), length, marker.size() + start)) {
                int expected = 0;
                writeError.compare_exchange_strong(expected, error);
                return;
            }
#ifdef Q_OS_LINUX
            (void)::sync_file_range(out, off_t(marker.size() + start), off_t(length), SYNC_FILE_RANGE_WRITE);
#endif
        }
    };
    int error = fullWrite(marker.constData(), marker.size(), 0);
    if (!error) {
        const int threads = int(std::min<qint64>(BlowfishECB::defaultThreads(), stretches));
        std::vector<std::thread> workers;
        for (int i = 1; i < threads; ++i)
            workers.push_back(AlternateSignalStack::StartThread(work));
        work();
        for (std::thread& worker : workers)
            worker.join();
        if (readError) {
            *readFailed = true;
            error = readError;
        } else {
            error = writeError;
        }
    }
    if (::close(out) != 0 && !error)
        error = errno;
    return error ? FolderItem::errorNumberFromErrno(error) : 0;
#else
    QByteArray bytes(padded, '\0');
    if (size > 0) {
        if (const int error = read(bytes.data(), 0, size)) {
            *readFailed = true;
            return FolderItem::errorNumberFromErrno(error);
        }
    }
    cipher.encryptParallel(bytes.constData(), bytes.data(), padded / BlowfishECB::kBlockSize);
    QFile file(target.path());
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(marker) == marker.size()
        && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError ? qint64(0) : qint64(FolderItem::DiskFull);
#endif
}
