#include "DatabaseQOZ.h"

#include "AlternateSignalStack.h"
#include "BlowfishECB.h"
#include "CoreBasicUI.h"
#include "DocumentPictureSource.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "OutsideFile.h"
#include "PasswordFormWriter.h"

#include <QFile>
#include <QFileInfo>

#include <xxhash.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

using namespace FolderItemExtension;

namespace {

// The working file is a private scratch copy: waiting for the disk at every commit buys nothing,
// since the file put in place at the end of a save is flushed to disk before it is renamed.
void tuneWorkingDatabase(Database& db)
{
    db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
}

const QByteArray kMarker = QByteArrayLiteral("QOZ");

// A 128-bit XXH3 of the bytes: the digest only tells whether the file still holds the bytes the
// window read or wrote, and guards no secret (a program that can write the file can do more than
// fool a comparison), so a hash at the speed of memory serves where a cryptographic one took a
// core from the readers of the open.
class Digester
{
public:
    // A digest whose stop is set ends unfinished, with no result.
    explicit Digester(const std::atomic<bool>* stop = nullptr) : m_state(XXH3_createState(), &XXH3_freeState), m_stop(stop)
    {
        m_ok = m_state && XXH3_128bits_reset(m_state.get()) == XXH_OK;
    }
    void add(const char* bytes, qint64 size)
    {
        m_ok = m_ok && XXH3_128bits_update(m_state.get(), bytes, size_t(size)) == XXH_OK;
    }
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The first length bytes of the open file (-1: all of them); false when they cannot be read.
    bool addFile(OutsideFile& in, qint64 length = -1)
    {
        if (!in.isOpen())
            return m_ok = false;
        QFile& device = in.device();
        if (!device.seek(0))
            return m_ok = false;
        qint64 left = length < 0 ? std::numeric_limits<qint64>::max() : length;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        while (left > 0) {
            if (stopped())
                return m_ok = false;
            const qint64 got = device.read(buffer.data(), std::min<qint64>(left, buffer.size()));
            if (got < 0)
                return m_ok = false;
            if (got == 0)
                return m_ok = m_ok && length < 0;
            m_ok = m_ok && XXH3_128bits_update(m_state.get(), buffer.constData(), size_t(got)) == XXH_OK;
            left -= got;
        }
        return m_ok;
    }
    QByteArray result()
    {
        if (!m_ok)
            return {};
        XXH128_canonical_t out;
        XXH128_canonicalFromHash(&out, XXH3_128bits_digest(m_state.get()));
        return QByteArray(reinterpret_cast<const char*>(out.digest), int(sizeof(out.digest)));
    }
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

private:
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> m_state;
    const std::atomic<bool>* m_stop;
    bool m_ok = false;
};

#ifdef Q_OS_UNIX
// Writes all of the bytes to the descriptor; 0 or an error number.
int writeAll(int out, const char* bytes, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t written = ::write(out, bytes + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        done += written;
    }
    return 0;
}

// Copies at most left bytes from in to out through this process, each buffer added to the digester
// before it is written; 0 or an error number. The buffers are read and hashed on a thread of their
// own while this one writes those read before: the reads and the writes each take about as long as
// the kernel's own copy, so side by side the open waits little longer than it did for that.
int passToWorkingFile(int in, int out, qint64 left, Digester& digester)
{
    constexpr qint64 kBuffer = qint64(1) << 20;
    constexpr qint64 kSlots = 4;
    QByteArray buffers[kSlots];
    qint64 sizes[kSlots] = {};
    std::mutex mutex;
    std::condition_variable changed;
    qint64 filled = 0; // buffers read so far
    qint64 written = 0; // buffers written so far
    bool readEnded = false;
    bool stop = false; // the writes failed: read no more
    int readError = 0;
    const auto readAndHash = [&] {
        int error = 0;
        for (qint64 n = 0; left > 0; ++n) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || n - written < kSlots; });
                if (stop)
                    break;
            }
            QByteArray& buffer = buffers[n % kSlots];
            if (buffer.isEmpty())
                buffer = QByteArray(kBuffer, Qt::Uninitialized);
            ssize_t got;
            do
                got = ::read(in, buffer.data(), size_t(std::min(left, kBuffer)));
            while (got < 0 && errno == EINTR);
            if (got <= 0) {
                error = got < 0 ? errno : 0;
                break;
            }
            digester.add(buffer.constData(), got);
            left -= got;
            {
                std::lock_guard lock(mutex);
                sizes[n % kSlots] = got;
                filled = n + 1;
            }
            changed.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            readEnded = true;
            readError = error;
        }
        changed.notify_all();
    };
    std::thread reader;
    try {
        reader = std::thread(readAndHash);
    } catch (const std::system_error&) {
        return EAGAIN;
    }
    int error = 0;
    for (qint64 n = 0;; ++n) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return filled > n || readEnded; });
            if (filled <= n)
                break;
        }
        error = writeAll(out, buffers[n % kSlots].constData(), sizes[n % kSlots]);
        {
            std::lock_guard lock(mutex);
            if (error)
                stop = true;
            else
                written = n + 1;
        }
        changed.notify_all();
        if (error)
            break;
    }
    reader.join();
    return error ? error : readError;
}
#endif

// Copies the document's bytes, from the start of the open document, into a new working file that
// only this user may read and write (a read-only document still gives a writable copy; a link is
// followed, so the copy is never the document itself). The working copy is
// scratch space, deleted when the document closes, so it is not forced to disk: flushing a large
// library to disk took most of the copy's time. At most length bytes are copied (-1: all of it).
// With a digester, the bytes pass through this process and each buffer is added to it before it is
// written, so that the digest is of the bytes copied and the document is read once; where the copy
// fails, what the digester holds is of no use. 0 or the error number of the file helpers.
qint64 copyToWorkingFile(OutsideFile& source, const FolderItem& target, qint64 length = -1,
                         Digester* digester = nullptr)
{
    qint64 left = length < 0 ? std::numeric_limits<qint64>::max() : length;
#ifdef Q_OS_UNIX
    const int in = source.handle();
    if (::lseek(in, 0, SEEK_SET) != 0)
        return FolderItem::errorNumberFromErrno(errno);
    const int out = ::open(QFile::encodeName(target.path()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return FolderItem::errorNumberFromErrno(errno);
    int error = 0;
    if (digester) {
        error = passToWorkingFile(in, out, left, *digester);
        left = 0;
    }
    // The kernel copies without passing the bytes through this process where it can; otherwise
    // the bytes are read and written here.
    bool inKernel = true;
    while (left > 0) {
        if (inKernel) {
            const ssize_t copied =
                ::copy_file_range(in, nullptr, out, nullptr, size_t(std::min<qint64>(left, qint64(1) << 30)), 0);
            if (copied > 0) {
                left -= copied;
                continue;
            }
            if (copied == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) {
                error = errno;
                break;
            }
            inKernel = false; // nothing was written by the failed call: go on from the same offsets
        }
        char buffer[256 * 1024];
        const ssize_t got = ::read(in, buffer, size_t(std::min<qint64>(left, qint64(sizeof buffer))));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error = written < 0 ? errno : ENOSPC;
                break;
            }
            done += written;
        }
        if (error)
            break;
        left -= got;
    }
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error) {
        ::unlink(QFile::encodeName(target.path()).constData());
        return FolderItem::errorNumberFromErrno(error);
    }
    return 0;
#else
    QFile out(target.path());
    if (!source.device().seek(0) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return FolderItem::AccessDenied;
    while (left > 0 && !source.device().atEnd()) {
        const QByteArray chunk = source.device().read(std::min<qint64>(left, 1024 * 1024));
        left -= chunk.size();
        if (digester)
            digester->add(chunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.close();
            out.remove();
            return FolderItem::DiskFull;
        }
    }
    out.close();
    return FolderItem::NoError;
#endif
}

// Makes the working file a clone of the whole document where the file system can share the
// document's blocks with it (btrfs, XFS): nothing is copied then. False, and no working file, where
// it cannot.
bool cloneToWorkingFile(OutsideFile& source, const FolderItem& target)
{
#if defined(Q_OS_LINUX) && defined(FICLONE)
    const QByteArray path = QFile::encodeName(target.path());
    const int out = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    int cloned = -1;
    do
        cloned = ::ioctl(out, FICLONE, source.handle());
    while (cloned != 0 && errno == EINTR);
    if (::close(out) != 0 || cloned != 0) {
        ::unlink(path.constData());
        return false;
    }
    return true;
#else
    Q_UNUSED(source);
    Q_UNUSED(target);
    return false;
#endif
}

const QByteArray kSQLiteHeader("SQLite format 3\0", 16);

QString lineEnds()
{
    const QString lineEnd = LineEndQOZ();
    return lineEnd + lineEnd;
}

QString sandboxAdvice()
{
    return QStringLiteral("This application has been security sandboxed. This error can likely be fixed by granting "
                          "this application access to the file again via an Open/Save dialog box.");
}

QString ioMessage(qint64 errorNumber)
{
    return RetrieveFolderItemErrMsg(errorNumber, true);
}

// Writes the password form of plainFile into side (which exists); 0 or an error number. *readFailed
// tells a failure to read plainFile from one to write side.
qint64 writePasswordForm(const FolderItem& plainFile, const FolderItem& side, const QString& password,
                         bool* readFailed)
{
    QFile in(plainFile.path());
    if (!in.open(QIODevice::ReadOnly)) {
        *readFailed = true;
        return FolderItem::AccessDenied;
    }
#ifdef Q_OS_UNIX
    const int fd = in.handle();
    const auto read = [fd](char* buffer, qint64 offset, qint64 length) {
        while (length > 0) {
            const ssize_t got = ::pread(fd, buffer, size_t(length), off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got < 0 ? errno : EIO;
            buffer += got;
            offset += got;
            length -= got;
        }
        return 0;
    };
#else
    std::mutex reading;
    const auto read = [&in, &reading](char* buffer, qint64 offset, qint64 length) {
        std::lock_guard lock(reading);
        return in.seek(offset) && in.read(buffer, length) == length ? 0 : EIO;
    };
#endif
    return PasswordFormWriter::Write(side, in.size(), read, password.toUtf8(), readFailed);
}

// The first bytes of the file at the path (fewer when it is shorter); empty when it cannot be read.
QByteArray fileHead(const FolderItem& file, qint64 count)
{
    QFile f(file.path());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(count);
}

// SQLite's logs of a database: the database's path with these added. The "-shm" is only an index
// of the "-wal" that SQLite rebuilds from it, so it is never read.
const char* const kLogSuffixes[] = {"-wal", "-journal"};
const char* const kSideSuffixes[] = {"-wal", "-shm", "-journal"};

QString sidePath(const FolderItem& file, const char* suffix)
{
    return file.path() + QLatin1String(suffix);
}

// The bytes at offset of the log, fewer where it ends first.
QByteArray logBytes(OutsideFile& log, qint64 offset, qint64 count)
{
    QFile& device = log.device();
    if (!device.seek(offset))
        return {};
    return device.read(count);
}

// How much of a "-wal" SQLite's recovery takes: its header where that is valid, and the frames up
// to the last commit frame of the run of frames it accepts. Frames past that are stale, torn or
// never written: SQLite ignores them, and so does the copy. 0 where the header is not valid.
qint64 walPartSQLiteReads(OutsideFile& log)
{
    constexpr qint64 kHeader = 32;
    constexpr qint64 kFrameHeader = 24;
    const QByteArray header = logBytes(log, 0, kHeader);
    if (header.size() < kHeader)
        return 0;
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    const quint32 magic = qFromBigEndian<quint32>(h);
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return 0;
    const quint32 pageSize = qFromBigEndian<quint32>(h + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    // The checksums run over 32-bit words in the byte order the magic names.
    const bool bigEndian = magic & 1;
    quint32 s1 = 0;
    quint32 s2 = 0;
    const auto sum = [&](const uchar* data, qsizetype length) {
        for (qsizetype i = 0; i + 8 <= length; i += 8) {
            s1 += (bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i)) + s2;
            s2 += (bigEndian ? qFromBigEndian<quint32>(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4)) + s1;
        }
    };
    sum(h, 24);
    if (s1 != qFromBigEndian<quint32>(h + 24) || s2 != qFromBigEndian<quint32>(h + 28))
        return 0;
    const qint64 frameSize = kFrameHeader + pageSize;
    qint64 part = kHeader;
    for (qint64 offset = kHeader;; offset += frameSize) {
        const QByteArray frame = logBytes(log, offset, frameSize);
        if (frame.size() < frameSize)
            break;
        const auto* f = reinterpret_cast<const uchar*>(frame.constData());
        if (qFromBigEndian<quint32>(f) == 0 || std::memcmp(f + 8, h + 16, 8) != 0)
            break;
        sum(f, 8);
        sum(f + kFrameHeader, pageSize);
        if (s1 != qFromBigEndian<quint32>(f + 16) || s2 != qFromBigEndian<quint32>(f + 20))
            break;
        if (qFromBigEndian<quint32>(f + 4) != 0)
            part = offset + frameSize;
    }
    return part;
}

// How much of the log beside a database (a "-wal" or a "-journal") SQLite reads with it, from its
// start: what the open copies and the digest covers. A "-journal" is rolled back only where it
// begins with the journal magic, and then read whole; a zeroed header (a persistent journal),
// holes or an empty file is never rolled back.
qint64 logPartSQLiteReads(OutsideFile& log, const char* suffix)
{
    if (!log.isOpen())
        return 0;
    if (std::strcmp(suffix, "-wal") == 0)
        return walPartSQLiteReads(log);
    static const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return logBytes(log, 0, kJournalMagic.size()) == kJournalMagic ? log.size() : 0;
}

// The stamps of the file and of its logs, in that order.
QList<FolderItem::DiskStamp> stampsWithLogs(const FolderItem& file)
{
    QList<FolderItem::DiskStamp> stamps{file.diskStamp()};
    for (const char* suffix : kLogSuffixes)
        stamps.append(FolderItem(sidePath(file, suffix)).diskStamp());
    return stamps;
}

// The digest of the file at the path (links followed), and of the part of each log beside it that
// SQLite reads, named, so that such a part that appears or goes changes the digest. A log SQLite
// ignores is not named: it may come, change or go without changing what the document holds.
// Empty once stop is set.
QByteArray digestOf(const FolderItem& file, const std::atomic<bool>* stop = nullptr)
{
    const FolderItem real = file.finalTarget();
    if (real.isNull())
        return {};
    Digester digester(stop);
    {
        OutsideFile in{real};
        digester.addFile(in);
    }
    for (const char* suffix : kLogSuffixes) {
        if (digester.stopped())
            return {};
        OutsideFile log{FolderItem(sidePath(real, suffix))};
        const qint64 part = logPartSQLiteReads(log, suffix);
        if (part == 0)
            continue;
        digester.add(QByteArray(suffix));
        digester.addFile(log, part);
    }
    return digester.stopped() ? QByteArray() : digester.result();
}

#ifdef Q_OS_UNIX
// Whether a process other than this one holds a lock on the bytes of the file that a lock of the
// type asked there would meet: any lock for F_WRLCK, a write lock for F_RDLCK. Only asks: no lock
// is taken, nothing is written.
bool lockedElsewhere(const QString& path, off_t start, off_t length, short type)
{
    OutsideFile file{FolderItem(path)};
    if (!file.isOpen())
        return false;
    struct flock query {};
    query.l_type = type;
    query.l_whence = SEEK_SET;
    query.l_start = start;
    query.l_len = length;
    return ::fcntl(file.handle(), F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}
#endif

} // namespace

// The file put in place at the end of a save must be on disk before the rename. Written at full
// speed, a large library leaves hundreds of MB for that last flush to wait for; asking the system
// now and then to start writing out what is already there lets the disk work while the rows are
// still being made, so the last flush only waits for the rest. Nothing is waited for here.
class DatabaseQOZ::Writeback
{
public:
    explicit Writeback(const FolderItem& file)
    {
#ifdef Q_OS_LINUX
        m_fd = ::open(QFile::encodeName(file.path()).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0)
            m_thread = AlternateSignalStack::StartThread([this] { run(); });
#else
        Q_UNUSED(file);
#endif
    }
    ~Writeback()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }

private:
    void run()
    {
#ifdef Q_OS_LINUX
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stop; })) {
            lock.unlock();
            (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
#endif
    }

    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

DatabaseQOZ::DatabaseQOZ()
{
    Constructor();
}

DatabaseQOZ::DatabaseQOZ(WithoutWorkingDatabase) {}

void DatabaseQOZ::Constructor()
{
    // A connection to the old file must go before the file itself can.
    WorkingDatabase.reset();
    releaseWorkingFile();
    WorkingDatabaseFile = GetTempFolderItemQOZ(true, QString(), FolderItem());
    if (WorkingDatabaseFile.isNull()) {
        qCWarning(lcStackhaven) << "Failed to create a temporary working database file.";
        return;
    }
    auto database = std::make_unique<Database>();
    if (!database->open(WorkingDatabaseFile.path(), Database::OpenMode::ReadWriteCreate)) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to create the working database: ") +
                                                 database->errorMessage();
        return;
    }
    tuneWorkingDatabase(*database);
    WorkingDatabase = std::move(database);
}

DatabaseQOZ::~DatabaseQOZ()
{
    mWriteback.reset();
    WorkingDatabase.reset();
    releaseWorkingFile();
    releaseSideLock();
#ifdef Q_OS_UNIX
    if (mPlacedLock >= 0)
        ::close(mPlacedLock);
#endif
    for (const FolderItem& item : std::as_const(mTempFiles))
        removeTempFile(item);
}

bool DatabaseQOZ::releaseWorkingFile()
{
    const FolderItem file = std::exchange(WorkingDatabaseFile, FolderItem());
    mLoadedCopy = false;
    if (mWorkingCopySource) {
        // The source removes the copy once no picture needs it.
        mWorkingCopySource.reset();
        return true;
    }
    if (file.isNull() || !file.exists())
        return true;
    if (const qint64 error = file.remove()) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Failed to delete working database file (%1): %2").arg(error).arg(ioMessage(error));
        WorkingDatabaseFile = file;
        return false;
    }
    return true;
}

std::shared_ptr<DocumentPictureSource> DatabaseQOZ::WorkingCopySource()
{
    if (!mWorkingCopySource && mLoadedCopy)
        mWorkingCopySource = DocumentPictureSource::adopt(WorkingDatabaseFile);
    return mWorkingCopySource;
}

void DatabaseQOZ::removeLogsBeside(const FolderItem& target)
{
    // SQLite would replay a log left by the file this one replaced onto the new file, which it
    // does not belong to, and read the new file as malformed.
    for (const char* suffix : kSideSuffixes) {
        const FolderItem side(sidePath(target, suffix));
        if (!side.exists() && !side.isSymLink())
            continue;
        if (const qint64 error = side.remove())
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Failed to delete \"%1\" (%2): %3").arg(side.displayName()).arg(error).arg(ioMessage(error));
    }
}

void DatabaseQOZ::removeTempFile(const FolderItem& item)
{
    if (item.isNull() || !item.exists())
        return;
    if (const qint64 error = item.remove())
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Failed to delete temporary database file (%1): %2").arg(error).arg(ioMessage(error));
}

void DatabaseQOZ::RecordFailure(const QString& detail)
{
    if (mFailure.isEmpty())
        mFailure = detail.isEmpty() ? QStringLiteral("A database statement failed.") : detail;
}

void DatabaseQOZ::releaseSideLock()
{
#ifdef Q_OS_UNIX
    // Closed only once SQLite has let go of the file: closing any descriptor of a file drops the
    // record locks this process holds on it.
    if (mSideLock >= 0)
        ::close(mSideLock);
#endif
    mSideLock = -1;
}

bool DatabaseQOZ::CreateWorkingDatabaseBeside(const FolderItem& destination)
{
    if (destination.isNull() || destination.isDirectory())
        return false;
    // Through a link, the new file goes beside the file the link reaches and replaces that one.
    const FolderItem place = destination.finalTarget();
    // What saves killed midway left in this folder goes before the new one is made.
    FolderItem::removeAbandonedSideFiles(place.parent());
    releaseSideLock();
    const FolderItem side = place.createSideFile(&mSideLock);
    if (side.isNull())
        return false;
    auto database = std::make_unique<Database>();
    // Made once, written once and renamed into place: a journal on disk would only be another file
    // in the user's folder, and no other connection ever opens it.
    if (!database->open(side.path(), Database::OpenMode::ReadWrite)
        || !database->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"))
        || !database->execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"))) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to create the database beside \"%1\": %2")
                                                 .arg(destination.displayName(), database->errorMessage());
        database.reset();
        removeTempFile(side);
        releaseSideLock();
        return false;
    }
    tuneWorkingDatabase(*database);
    WorkingDatabase = std::move(database);
    if (!releaseWorkingFile())
        mTempFiles.append(WorkingDatabaseFile); // tried again when the container goes
    WorkingDatabaseFile = side;
    TransactionLevel = 0;
    mWriteback = std::make_unique<Writeback>(side);
    return true;
}

// ---- Transactions and statements

void DatabaseQOZ::TransactionBegin()
{
    if (!WorkingDatabase || !WorkingDatabase->isOpen())
        return;
    if (TransactionLevel == 0) {
        if (!WorkingDatabase->execute(QStringLiteral("BEGIN TRANSACTION"))) {
            qCWarning(lcStackhaven) << "Failed to Database>Begin Transaction";
            return;
        }
    }
    ++TransactionLevel;
}

bool DatabaseQOZ::TransactionCommit()
{
    bool ok = true;
    --TransactionLevel;
    if (TransactionLevel == 0 && WorkingDatabase && WorkingDatabase->isOpen()) {
            if (!WorkingDatabase->execute(QStringLiteral("COMMIT TRANSACTION"))) {
            // Whatever the database refused is not in the file; the save must not pretend it is.
            const QString message = WorkingDatabase->errorMessage();
            qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to commit the transaction: ") + message;
            RecordFailure(message);
            ok = false;
        }
    }
    if (TransactionLevel < 0)
        TransactionLevel = 0;
    return ok;
}

std::shared_ptr<TableDef> DatabaseQOZ::Table(const QString& name, bool create)
{
    std::shared_ptr<TableDef> def;
    if (WorkingDatabase && WorkingDatabase->isOpen())
        def = TableDef::Load(name, *WorkingDatabase);
    if (!def && create) {
        def = std::make_shared<TableDef>();
        def->SetTableName(name);
    }
    return def;
}

bool DatabaseQOZ::SQLExecuteMultiple(const QStringList& statements)
{
    for (const QString& statement : statements) {
        if (!WorkingDatabase || !WorkingDatabase->isOpen()) {
            const QString message = QStringLiteral("The working database is not open: ") + statement;
            qCWarning(lcStackhaven).noquote() << message;
            RecordFailure(message);
            return false;
        }
        if (!WorkingDatabase->execute(statement)) {
            const QString message = WorkingDatabase->errorMessage() + QStringLiteral(": ") + statement;
            qCWarning(lcStackhaven).noquote() << message;
            RecordFailure(message);
            return false;
        }
    }
    return true;
}

// ---- Loading

qint64 DatabaseQOZ::LoadFile(const FolderItem& file, const QString& password)
{
    Digest.Clear();
    if (file.isNull() || !file.exists() || file.isDirectory())
        return LoadNotAccessible;

    // Only a regular file is a document. A named pipe would hold the program in open() for ever, and
    // a link to a device would be copied until the disk is full. The file is read through the
    // descriptor that was checked.
    OutsideFile source(file);
    if (source.refusal() == OutsideFile::Refusal::NotRegular)
        return password.isEmpty() ? LoadNoConnection : LoadCorrupt;
    if (!source.isOpen())
        return LoadNotAccessible;
    // Anything but an SQLite database is refused before a byte is copied, however large it is.
    if (password.isEmpty() && source.head(kSQLiteHeader.size()) != kSQLiteHeader) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("\"%1\" does not begin with the SQLite header.").arg(file.displayName());
        return LoadNoConnection;
    }

    WorkingDatabase.reset();
    if (!releaseWorkingFile())
        return LoadNotAccessible;

    if (!password.isEmpty()) {
        QByteArray rest;
        {
            QFile& in = source.device();
            const QByteArray marker = in.read(3);
            if (marker.size() < 3 || QString::fromLatin1(marker).compare(QString::fromLatin1(kMarker), Qt::CaseInsensitive) != 0)
                return LoadCorrupt;
            rest = in.readAll();
            if (in.error() != QFileDevice::NoError)
                return LoadNotAccessible;
        }
        const QByteArray plain = BlowfishMBS_Decrypt(password, rest);
        if (QString::fromLatin1(plain.left(6)).compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) != 0)
            return LoadBadPassword;
        const FolderItem temp = GetTempFolderItemQOZ(true, QString(), FolderItem());
        if (temp.isNull())
            return LoadNoTempFile;
        QFile out(temp.path());
        const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             out.write(plain) == plain.size() && out.flush();
        out.close();
        if (!written || out.error() != QFileDevice::NoError) {
            removeTempFile(temp);
            return LoadNoTempFile;
        }
        WorkingDatabaseFile = temp;
    } else {
        const FolderItem temp = GetTempFolderItemQOZ(false, QString(), FolderItem());
        if (temp.isNull()) {
            qCWarning(lcStackhaven) << "Failed to get a temporary folder item for where to copy the database.";
            return LoadCannotCopy;
        }
        // What SQLite reads of the document is the file with the log beside it: the committed
        // transactions of a "-wal" another program left, or the old pages of the "-journal" of
        // one that ended midway. Each log is copied as the working file's own, so that SQLite
        // replays or rolls it back on the copy; the document and its logs stay as they are. They
        // are copied while none of them changes.
        for (const char* suffix : kSideSuffixes)
            mTempFiles.append(FolderItem(sidePath(temp, suffix)));
        const FolderItem real = file.finalTarget();
        const auto removeCopies = [&] {
            removeTempFile(temp);
            for (const char* suffix : kLogSuffixes)
                removeTempFile(FolderItem(sidePath(temp, suffix)));
        };
        bool steady = false;
        for (int attempt = 0; attempt < 3 && !steady; ++attempt) {
            const QList<FolderItem::DiskStamp> before = stampsWithLogs(real);
            std::optional<OutsideFile> reopened;
            OutsideFile* from = &source;
            if (attempt > 0) {
                reopened.emplace(file);
                if (!reopened->isOpen())
                    return LoadNotAccessible;
                from = &*reopened;
            }
            // The digest is of the bytes the copy is made from, taken as they pass, so that the
            // document is read once. A clone copies nothing: there the digest is read from the
            // document on a thread of its own, beside the open. Either way the stamps tell that
            // the digest and the copy are of the same bytes.
            Digester digester;
            const bool cloned = cloneToWorkingFile(*from, temp);
            if (cloned)
                Digest.Start(real, before);
            const qint64 error = cloned ? 0 : copyToWorkingFile(*from, temp, -1, &digester);
            if (error) {
                Digest.Clear();
                qCWarning(lcStackhaven).noquote()
                    << QStringLiteral("Failed to copy source database to temporary location. Error Code: %1; %2")
                           .arg(error)
                           .arg(ioMessage(error));
                removeCopies();
                return LoadCannotCopy;
            }
            bool copied = true;
            for (qsizetype i = 0; i < std::ssize(kLogSuffixes) && copied; ++i) {
                if (!before.at(i + 1).valid)
                    continue;
                // A log that went meanwhile shows in the stamps below. Of a log, only what SQLite
                // reads is copied: a persistent journal or the stale frames of a log may be far
                // larger than the document.
                OutsideFile log{FolderItem(sidePath(real, kLogSuffixes[i]))};
                if (!log.isOpen()) {
                    copied = false;
                    break;
                }
                if (const qint64 part = logPartSQLiteReads(log, kLogSuffixes[i])) {
                    if (!cloned)
                        digester.add(QByteArray(kLogSuffixes[i]));
                    copied = copyToWorkingFile(log, FolderItem(sidePath(temp, kLogSuffixes[i])), part,
                                               cloned ? nullptr : &digester)
                             == 0;
                }
            }
            steady = copied && stampsWithLogs(real) == before;
            if (!steady) {
                Digest.Clear();
                removeCopies();
                qCWarning(lcStackhaven).noquote()
                    << QStringLiteral("\"%1\" changed while it was copied.").arg(file.displayName());
            } else if (!cloned) {
                Digest.Keep(digester.result());
            }
        }
        if (!steady)
            return LoadCannotCopy;
        WorkingDatabaseFile = temp;
    }

    // A file that is not an SQLite database (or whose schema does not read) is refused here: opened
    // as it is, it would look like an empty library that the next save writes over the document.
    auto database = std::make_unique<Database>();
    QString problem;
    if (fileHead(WorkingDatabaseFile, kSQLiteHeader.size()) != kSQLiteHeader) {
        problem = QStringLiteral("the file does not begin with the SQLite header");
    } else if (!database->open(WorkingDatabaseFile.path(), Database::OpenMode::ReadWrite,
                               Database::Temporaries::Counted)) {
        problem = database->errorMessage();
    } else {
        RowSet schema = database->select(QStringLiteral("SELECT type,name,tbl_name,sql FROM sqlite_master"));
        while (!schema.atEnd())
            schema.next();
        if (schema.hasError())
            problem = schema.errorMessage();
        // A log read with the file is folded into the copy, which then keeps none: the pictures
        // read the copy later by connections of their own.
        else if (database->selectValue(QStringLiteral("PRAGMA journal_mode")).toString().compare(
                     QStringLiteral("wal"), Qt::CaseInsensitive) == 0
                 && database->selectValue(QStringLiteral("PRAGMA journal_mode = DELETE")).toString().compare(
                        QStringLiteral("delete"), Qt::CaseInsensitive) != 0)
            problem = database->errorMessage();
    }
    if (!problem.isEmpty()) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to connect to the working copy of \"%1\": %2")
                                                 .arg(file.displayName(), problem);
        database.reset();
        Constructor();
        return LoadNoConnection;
    }
    tuneWorkingDatabase(*database);
    WorkingDatabase = std::move(database);
    SourceDatabaseFile = file;
    mLoadedCopy = true;
    return LoadOK;
}

// ---- Saving

bool DatabaseQOZ::failSave(bool showErrors, const QString& detail)
{
    const QString message = SaveFailureText(detail);
    if (showErrors)
        CoreBasicUI::MsgBoxQOZ(message, false, true, false, nullptr);
    else
        qCWarning(lcStackhaven).noquote() << message;
    return false;
}

QString DatabaseQOZ::SaveFailureText(const QString& detail)
{
    return QStringLiteral("Failed to save this database.") + lineEnds() + detail;
}

QString DatabaseQOZ::ReplaceRefusal(const FolderItem& target)
{
    const FolderItem file = target.finalTarget();
    if (file.isNull() || !file.exists() || file.isDirectory() || file.mayWriteContents())
        return QString();
    return QStringLiteral("You do not have permission to change the file \"%1\". It may be locked or read-only; "
                          "save it under another name instead.")
        .arg(target.displayName());
}

QString DatabaseQOZ::OpenElsewhereRefusal(const FolderItem& target)
{
#ifdef Q_OS_UNIX
    const FolderItem file = target.finalTarget();
    if (file.isNull() || !file.exists())
        return QString();
    // SQLite's locks: the first of the "-shm" file's lock bytes, which every connection in shared
    // WAL mode holds a read lock on, and a write lock anywhere in the database file's lock bytes
    // (pending, reserved and the shared range), which a writer holds, and so does a connection in
    // WAL mode with exclusive locking, which makes no "-shm". A reader's read locks there do not
    // count: it does not keep the file from being replaced.
    constexpr off_t kShmConnectionByte = 128;
    constexpr off_t kLockBytes = 0x40000000;
    constexpr off_t kLockByteCount = 512;
    if (!lockedElsewhere(sidePath(file, "-shm"), kShmConnectionByte, 1, F_WRLCK)
        && !lockedElsewhere(file.path(), kLockBytes, kLockByteCount, F_RDLCK))
        return QString();
    return QStringLiteral("Could not save this file.") + lineEnds()
           + QStringLiteral("The database \"%1\" is open in another program. Close it there first, or save under "
                            "another name.")
                 .arg(target.displayName());
#else
    Q_UNUSED(target)
    return QString();
#endif
}

QList<FolderItem::DiskStamp> DatabaseQOZ::LogStamps(const FolderItem& file)
{
    const FolderItem real = file.finalTarget();
    if (real.isNull())
        return {};
    QList<FolderItem::DiskStamp> stamps = stampsWithLogs(real);
    stamps.removeFirst();
    return stamps;
}

QByteArray DatabaseQOZ::DocumentDigest(const FolderItem& file)
{
    return digestOf(file);
}

// ---- The digest of the document as read or written

struct DatabaseQOZ::DigestHolder::Work {
    std::thread thread;
    QByteArray digest; // written by the thread, read once it is joined
    std::atomic<bool> stop{false}; // asks the thread to end without a digest
    void wait()
    {
        if (thread.joinable())
            thread.join();
    }
};

DatabaseQOZ::DigestHolder::DigestHolder() = default;

DatabaseQOZ::DigestHolder::~DigestHolder()
{
    Clear();
}

void DatabaseQOZ::DigestHolder::Start(const FolderItem& file, const QList<FolderItem::DiskStamp>& stamps)
{
    Clear();
    auto work = std::make_unique<Work>();
    Work* to = work.get();
    const FolderItem real = file.finalTarget();
    to->thread = std::thread([to, real, stamps] {
        QByteArray digest = digestOf(real, &to->stop);
        if (!digest.isEmpty() && stampsWithLogs(real) == stamps)
            to->digest = std::move(digest);
    });
    m_work = std::move(work);
}

QByteArray DatabaseQOZ::DigestHolder::Result()
{
    if (!m_work)
        return {};
    m_work->wait();
    return m_work->digest;
}

void DatabaseQOZ::DigestHolder::Clear()
{
    if (m_work) {
        m_work->stop = true;
        m_work->wait();
    }
    m_work.reset();
}

void DatabaseQOZ::DigestHolder::Keep(const QByteArray& digest)
{
    Clear();
    m_work = std::make_unique<Work>();
    m_work->digest = digest;
}

void DatabaseQOZ::DigestHolder::TakeFrom(DigestHolder& other)
{
    if (&other == this)
        return;
    Clear();
    m_work = std::move(other.m_work);
}

bool DatabaseQOZ::SaveAndCloseDatabase(bool showErrors, const FolderItem& destination, const QString& password,
                                       bool moveIntoPlace)
{
    // A link is not replaced by the new file: the file it reaches is.
    const FolderItem target = (destination.isNull() ? SourceDatabaseFile : destination).finalTarget();
    if (target.isNull())
        return failSave(showErrors, QStringLiteral("The destination file pointer could not be identified."));
    if (WorkingDatabaseFile.isNull())
        return failSave(showErrors, QStringLiteral("The working database file pointer could not be identified."));
    if (!WorkingDatabase || !WorkingDatabase->isOpen() || !WorkingDatabaseFile.exists())
        return failSave(showErrors, QStringLiteral("The working database is no longer open."));
    if (!mFailure.isEmpty())
        return failSave(showErrors, mFailure);
    // Closing would roll back what is still uncommitted: the saved file would silently lack it.
    if (TransactionLevel > 0 || WorkingDatabase->inTransaction())
        return failSave(showErrors, QStringLiteral("The changes to the database were not committed."));
    if (target.isDirectory())
        return failSave(showErrors, QStringLiteral("The destination is a folder, not a file."));
    if (const QString refusal = ReplaceRefusal(target); !refusal.isEmpty())
        return failSave(showErrors, refusal);

    // A query a reader left open would keep the compaction from running; the connection closes
    // right after, so nothing reads on. Compaction only makes the file smaller: when it still fails
    // the committed file holds every row and is saved as it stands.
    WorkingDatabase->resetStatements();
    // A database written afresh in one go has next to no free pages: compacting it would only write
    // the whole file once more. One with a real share of free pages is compacted.
    const qint64 freePages = WorkingDatabase->selectValue(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const qint64 allPages = WorkingDatabase->selectValue(QStringLiteral("PRAGMA page_count")).toLongLong();
    // A copy the pictures read from keeps its rows where they are.
    if (!mWorkingCopySource && freePages > 0 && freePages * 100 >= allPages
        && !WorkingDatabase->execute(QStringLiteral("VACUUM"))) {
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Saving without compacting the database: %1").arg(WorkingDatabase->errorMessage());
    }
    WorkingDatabase->close();
    mWriteback.reset();

    if (!password.isEmpty()) {
        // Enciphered straight into a new file beside the target, which is then renamed over it. The
        // working file (the plaintext) stays until the container goes.
        FolderItem::removeAbandonedSideFiles(target.parent());
        int lock = -1;
        const FolderItem side = target.createSideFile(&lock);
        const auto unlock = [&lock] {
#ifdef Q_OS_UNIX
            if (lock >= 0)
                ::close(lock);
#endif
            lock = -1;
        };
        if (side.isNull())
            return failSave(showErrors, QStringLiteral("There was an error opening the temporary database for writing."));
        bool readFailed = false;
        if (writePasswordForm(WorkingDatabaseFile, side, password, &readFailed) != 0) {
            removeTempFile(side);
            unlock();
            return failSave(showErrors, readFailed
                                            ? QStringLiteral("There was an error opening the working database for reading.")
                                            : QStringLiteral("There was an error opening the temporary database for writing."));
        }
        if (const qint64 error = target.replaceWith(side)) {
            removeTempFile(side);
            unlock();
            const QString what = moveIntoPlace ? QStringLiteral("Moving the temporary database to the final location failed")
                                               : QStringLiteral("Copying the temporary database to the final location failed");
            return failSave(showErrors, what + QStringLiteral(" (Code: %1; %2).").arg(error).arg(ioMessage(error)));
        }
        // The side file's lock, taken before it was renamed into place, is now the document's.
        mPlacedLock = std::exchange(lock, -1);
        removeLogsBeside(target);
        return true;
    }

    FolderItem toPlace = WorkingDatabaseFile;

    // A working file made beside the target is flushed and renamed over it; any other is copied
    // beside the target, flushed, and renamed over it. Either way the old document stays whole
    // until the new one is complete.
    const bool keepWorkingFile = toPlace == WorkingDatabaseFile && mWorkingCopySource;
    if (toPlace == WorkingDatabaseFile && toPlace.parent() == target.parent() && !keepWorkingFile) {
        if (const qint64 error = target.replaceWith(toPlace)) {
            return failSave(showErrors, QStringLiteral("Moving the temporary database to the final location failed")
                                            + QStringLiteral(" (Code: %1; %2).").arg(error).arg(ioMessage(error)));
        }
        removeLogsBeside(target);
        WorkingDatabaseFile = FolderItem();
        mPlacedLock = std::exchange(mSideLock, -1);
        return true;
    }
    const bool newFile = !target.exists() && !target.isSymLink();
    if (const qint64 error = toPlace.copyTo(target, true, &mPlacedLock)) {
        const QString what = moveIntoPlace ? QStringLiteral("Moving the temporary database to the final location failed")
                                           : QStringLiteral("Copying the temporary database to the final location failed");
        return failSave(showErrors, what + QStringLiteral(" (Code: %1; %2).").arg(error).arg(ioMessage(error)));
    }
    removeLogsBeside(target);
    // The copy of a new file has the owner-only permissions of the working file; the finished
    // document gets those of any new file of the user's, as a replaced one keeps its own.
    if (newFile)
        target.setPermissions(FolderItem::newFileMode());
    if (keepWorkingFile)
        return true;
    if (const qint64 error = toPlace.remove()) {
        if (!moveIntoPlace) {
            return failSave(showErrors, QStringLiteral("Deleting the temporary database failed (Code: %1; %2).")
                                            .arg(error)
                                            .arg(ioMessage(error)));
        }
        // The document is in place; the leftover goes when the container is dropped.
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("Failed to delete the temporary database (%1): %2").arg(error).arg(ioMessage(error));
    }
    return true;
}

// ---- Messages

QString DatabaseQOZ::GetErrorStringBoxForCode(qint64 code, const FolderItem& file)
{
    if (code == LoadOK)
        return QString();
    const QString quoted = QLatin1Char('"') + file.displayName() + QLatin1Char('"');
    const QString database = QStringLiteral("The database ") + quoted;
    QString headline;
    QString detail;
    switch (code) {
    case LoadNotAccessible:
        headline = database + QStringLiteral(" could not be accessed.");
        detail = GlobalMethods::IsSandboxed() ? sandboxAdvice()
                                              : QStringLiteral("Please ensure the file still exists on the hard disk and is writable.");
        break;
    case LoadBadPassword:
        headline = database + QStringLiteral(" could not be accessed as the password was invalid");
        detail = QStringLiteral("Please enter a new password and try again.");
        break;
    case LoadNoConnection:
        headline = QStringLiteral("A connection to the database ") + quoted + QStringLiteral(" could not be established.");
        detail = QStringLiteral("Please ensure the database is readable and try again.");
        break;
    case LoadCannotCopy:
        headline = database + QStringLiteral(" could not be accessed as it could not be copied to a temporary location.");
        detail = GlobalMethods::IsSandboxed()
                     ? sandboxAdvice()
                     : QStringLiteral("If the hard disk has not run out of space, please ensure you have access to this file.");
        break;
    case LoadNoTempFile:
        headline = database + QStringLiteral(" could not be accessed as a temporary file pointer could not be created.");
        detail = QStringLiteral("The hard disk has likely run out of space. Please delete some files and try again.");
        break;
    case LoadCorrupt:
        headline = database + QStringLiteral(" could not be opened as the file was corrupt.");
        detail = QStringLiteral("Please restore this file from a backup and try again.");
        break;
    default:
        headline = database + QStringLiteral(" could not be opened due to an unknown error.");
        detail = QStringLiteral("Error Code: ") + QString::number(code);
        break;
    }
    return headline + lineEnds() + detail;
}

QString DatabaseQOZ::Sanitize(Database* database, const QString& text)
{
    Q_UNUSED(database);
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

// ---- Password form

QByteArray DatabaseQOZ::BlowfishMBS_Encrypt(const QString& password, const QByteArray& data)
{
    const qsizetype n = data.size();
    const qsizetype padded = n + 8 - (n % 8);
    QByteArray output(padded, Qt::Uninitialized);
    std::copy(data.constBegin(), data.constEnd(), output.begin());
    std::fill(output.begin() + n, output.end(), '\0');
    BlowfishECB(password.toUtf8()).encryptParallel(output.constData(), output.data(), padded / 8);
    return output;
}

QByteArray DatabaseQOZ::BlowfishMBS_Decrypt(const QString& password, const QByteArray& data)
{
    const qsizetype n = data.size();
    QByteArray output(n, '\0');
    BlowfishECB(password.toUtf8()).decryptParallel(data.constData(), output.data(), n / 8);
    // Only the padding goes: 1 to 8 zero bytes. Data that itself ends in zero bytes (a database page
    // does) keeps them; a length that is a multiple of 8 always got a whole block of padding.
    qsizetype end = output.size();
    const qsizetype limit = std::max<qsizetype>(0, end - 8);
    while (end > limit && output.at(end - 1) == '\0')
        --end;
    output.truncate(end);
    return output;
}
