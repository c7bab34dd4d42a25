#include "FolderItemExtension.h"

#include "CoreBasicUI.h"
#include "FileDialogPresenter.h"
#include "FileType.h"
#include "FolderDialogOptionsQOZ.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "OutsideFile.h"
#include "UniversalExtension.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QQueue>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FolderItemExtension {

namespace {

const QString kSupportFolderName = QStringLiteral("com.quorvelsoft.Stackhaven");
const QString kTempPrefix = QStringLiteral("QOZTemp-");

// The last failure the safe save reported on this thread (see LastFileErrorQOZ).
thread_local QString lastFileError;

// Reports a failure of the safe save: a message box, or only the debug log.
void report(const QString& message, bool logOnly)
{
    lastFileError = message;
    if (logOnly)
        qCWarning(lcStackhaven).noquote() << message;
    else
        CoreBasicUI::MsgBoxQOZ(message);
}

// The platform's own description of an error number.
// The system's own message for a failure: that of osError when the failing call left one, else that
// of the system error the number stands for (never the number's headline again).
QString errorDescription(qint64 errorNumber, int osError = 0)
{
    if (osError == 0) {
        if (errorNumber > FolderItem::OtherErrorBase && errorNumber < FolderItem::OtherErrorBase + 4096)
            osError = int(errorNumber - FolderItem::OtherErrorBase);
        else if (errorNumber == FolderItem::FileNotFound || errorNumber == FolderItem::DestDoesNotExist)
            osError = ENOENT;
        else if (errorNumber == FolderItem::AccessDenied)
            osError = EACCES;
        else if (errorNumber == FolderItem::NotEnoughMemory)
            osError = ENOMEM;
        else if (errorNumber == FolderItem::FileInUse)
            osError = EBUSY;
        else if (errorNumber == FolderItem::InvalidName)
            osError = ENAMETOOLONG;
        else if (errorNumber == FolderItem::DiskFull)
            osError = ENOSPC;
    }
    if (osError == 0)
        return RetrieveFolderItemErrMsg(errorNumber, true);
    return QString::fromLocal8Bit(std::strerror(osError));
}

// Digits grouped in threes with ",", "." before the decimals.
QString groupedNumber(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype end = point < 0 ? text.size() : point;
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype at = end - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

bool isUnicodeMark(const QByteArray& encoding)
{
    return encoding.startsWith("UTF-16") || encoding.startsWith("UTF-32");
}

// Text whose encoding nothing states.
QString decodeUnlabelled(const QByteArray& bytes, bool makeUTF8)
{
    if (makeUTF8)
        return UniversalExtension::EnsureUTF8EncodingQOZ(bytes);
    // One character per byte keeps every byte recoverable.
    return QString::fromLatin1(bytes);
}

} // namespace

QString LineEndQOZ()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

// ---------------------------------------------------------------------------------------------
// File names and folder operations

QString FileExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    if (dot == 0 && name.count(QLatin1Char('.')) == 1)
        return {};
    return name.mid(dot);
}

QString FileNameWithoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || (dot == 0 && name.count(QLatin1Char('.')) == 1))
        return name;
    return name.left(dot);
}

QString FileNameWithNewExtension(const QString& name, const QString& extension)
{
    const QString stem = FileNameWithoutExtension(name);
    return stem.left(std::max<qsizetype>(0, 255 - extension.size())) + extension;
}

QString CleanFileName(const QString& name)
{
    QString result = name;
    for (const QChar c : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('*'), QLatin1Char('<'),
                          QLatin1Char('>'), QLatin1Char('|'), QLatin1Char('?'), QLatin1Char('"')})
        result.replace(c, QLatin1Char('_'));
    return result;
}

FolderItem GetSubFolderItemQOZ(const FolderItem& start, const QStringList& names)
{
    if (start.isNull())
        return {};
    FolderItem current = start;
    for (const QString& name : names) {
        current = current.child(name, true);
        if (current.isNull())
            return {};
    }
    const FolderItem folder = current.parent();
    if (folder.isNull() || !folder.exists())
        return {};
    return current;
}

FolderItem ApplicationDataFolderQOZ()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return path.isEmpty() ? FolderItem() : FolderItem(path);
}

QString OwnRuntimeFolder()
{
#ifdef Q_OS_UNIX
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    struct stat folder {};
    if (::stat(QFile::encodeName(runtime).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || folder.st_uid != ::getuid() || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    // Held shared for the whole run, taken the first time the folder is given: the system's
    // cleaner of the temporary folder, which ages a runtime folder that lies there (no
    // XDG_RUNTIME_DIR), then leaves alone the hand-over's socket and lock and the documents'
    // locks. A lock that cannot be taken changes nothing.
    static std::once_flag held;
    std::call_once(held, [&runtime] { (void)FolderItem::holdFolderShared(runtime); });
    return runtime;
#else
    return {};
#endif
}

FolderItem GetLocalSupportFileQOZ(bool useApplicationData, const QStringList& names)
{
    if (useApplicationData) {
        const FolderItem support = GetSubFolderItemQOZ(ApplicationDataFolderQOZ(), {kSupportFolderName});
        return GetSubFolderItemQOZ(support, names);
    }
    const FolderItem programFolder = FolderItem::executableFile().parent();
    const FolderItem resources = GetSubFolderItemQOZ(programFolder, {QStringLiteral("Resources")});
    FolderItem result;
    if (!resources.isNull() && resources.exists())
        result = GetSubFolderItemQOZ(resources, names);
    if ((result.isNull() || !result.exists()) && !programFolder.isNull() && programFolder.exists())
        result = GetSubFolderItemQOZ(programFolder, names);
    return result;
}

void PopulateFilesFromFolder(const FolderItem& root, QList<FolderItem>& list, bool includeHidden,
                             bool includeFolders, bool keepAliases)
{
    // Keys are canonical paths, compared as the platform compares names, so A.txt and a.txt stay
    // two items where the file system tells them apart, and a link back to a folder already seen
    // ends there.
    const bool foldCase = FolderItem::fileNameCaseSensitivity() == Qt::CaseInsensitive;
    QSet<QString> visited;
    QQueue<FolderItem> queue;
    queue.enqueue(root);
    while (!queue.isEmpty()) {
        const FolderItem item = queue.dequeue();
        if (item.isNull() || !item.exists())
            continue;
        const QString key = foldCase ? item.canonicalPath().toCaseFolded() : item.canonicalPath();
        if (visited.contains(key))
            continue;
        visited.insert(key);
        if (!includeHidden && !item.isVisible())
            continue;

        // A link is listed as itself and never descended into (its target may be anywhere).
        if (item.isSymLink() || !item.isDirectory()) {
            list.append(item);
            continue;
        }
        if (!item.isReadable())
            continue;
        const QList<FolderItem> children = item.children(false);
        for (const FolderItem& child : children) {
            const bool alias = child.isSymLink();
            const FolderItem target = alias ? item.child(child.name(), true) : child;
            if (alias && !keepAliases && (target.isNull() || !target.exists()))
                continue;
            if (!alias && child.isDirectory() && !child.isReadable())
                continue;
            queue.enqueue(alias && !keepAliases ? target : child);
        }
        if (includeFolders)
            list.append(item);
    }
}

qint64 CopyFileorFolder(const FolderItem& source, const FolderItem& destination, bool overwrite, bool report105,
                        const QString& newName)
{
    if (source.isDirectory() && !source.isSymLink()) {
        const FolderItem target = destination.child(newName.isEmpty() ? source.name() : newName, true);
        if (target.isNull())
            return FolderItem::InvalidName;
        // A folder copied into itself or one of its own folders would copy into its new copy
        // without end: refused, as the platform refuses to move a folder into itself.
        if (target.isSameFile(source))
            return FolderItem::OtherErrorBase + EINVAL;
        for (FolderItem above(destination.resolved().canonicalPath()); !above.isNull(); above = above.parent()) {
            if (above.isSameFile(source))
                return FolderItem::OtherErrorBase + EINVAL;
        }
        if (!target.exists()) {
            if (const qint64 error = target.createFolder())
                return error;
        }
        const QList<FolderItem> children = source.children(false);
        for (const FolderItem& child : children) {
            if (const qint64 result = CopyFileorFolder(child, target, overwrite, report105, QString()))
                return result;
        }
        return 0;
    }

    // Into a folder under the file's own name, or onto a file path. An existing file is replaced
    // only by a complete copy, so a failed copy leaves it as it was.
    const qint64 error = source.copyTo(destination, overwrite);
    if (error == FolderItem::InvalidName)
        return report105 ? error : 0;
    return error;
}

qint64 DeleteFolderQOZ(const FolderItem& folder)
{
    QList<FolderItem> items;
    PopulateFilesFromFolder(folder, items, true, true, true);
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (const qint64 error = items.at(i).remove())
            return error;
    }
    return folder.exists() ? -1 : 0;
}

QImage IconQOZ(const FolderItem& file, qint64 size)
{
    if (file.isNull() || !file.exists())
        return {};
    // Icons need the GUI application object.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const int pixels = int(std::clamp<qint64>(size, 1, 1024));
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file.path());
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return {};
    return icon.pixmap(pixels, pixels).toImage();
}

// ---------------------------------------------------------------------------------------------
// Error texts and file sizes

QString RetrieveFolderItemErrMsg(qint64 errorNumber, bool headlineOnly)
{
    struct Entry {
        qint64 number;
        const char* headline;
        const char* explanation;
    };
    static const Entry table[] = {
        {31, "NoHandlingApplication (Code 31).", "This file type does not have a default application handler specified."},
        {-5000, "Access denied (-5000).", "The current user does not have the applicable permissions to the file."},
        {-33, "Directory is full (Code -33).", "The destination directory was full."},
        {-34, "No space left on disk (Code -34).", "The destination disk was full."},
        {100, "DestDoesNotExistError (Code 100).", "Destination does not exist. CopyFileTo or MoveFileTo."},
        {101, "FileNotFound (Code 101).", "The file was not found."},
        {102, "AccessDenied (Code 102).", "Access was denied."},
        {103, "NotEnoughMemory (Code 103).", "The system has run out of available memory."},
        {104, "FileInUse (Code 104).", "The file is in use."},
        {105, "InvalidName (Code 105).", "Invalid name specified."},
    };
    for (const Entry& entry : table) {
        if (entry.number != errorNumber)
            continue;
        const QString headline = QString::fromLatin1(entry.headline);
        if (headlineOnly)
            return headline;
        return headline + LineEndQOZ() + LineEndQOZ() + QString::fromLatin1(entry.explanation);
    }
    return QStringLiteral("Unknown File System Error (Code %1).").arg(errorNumber);
}

QString FormatFileSize(double bytes, qint64 unit, bool keepOneDecimal)
{
    if (bytes == -1)
        return QStringLiteral("--");
    const double count = std::fabs(bytes);

    if (unit == 0 || unit == -1) {
        const bool binary = unit == -1;
        const double step = binary ? 1024.0 : 1000.0;
        if (count < step)
            unit = 1;
        else if (count < step * step)
            unit = binary ? 3 : 2;
        else if (count < step * step * step)
            unit = binary ? 5 : 4;
        else if (count < step * step * step * step)
            unit = binary ? 7 : 6;
        else
            unit = binary ? 9 : 8;
    }

    // Units 2 to 9: kilo to tera, decimal then binary.
    struct Scale {
        double divisor;
        int decimals;
        const char* suffix;
    };
    static constexpr Scale kScales[] = {
        {1e3, 0, " KB"}, {1024.0, 0, " KiB"},           {1e6, 1, " MB"},  {1048576.0, 1, " MiB"},
        {1e9, 1, " GB"}, {1073741824.0, 1, " GiB"},     {1e12, 1, " TB"}, {1099511627776.0, 1, " TiB"},
    };
    QString text;
    if (unit == 1) {
        text = groupedNumber(count, 0) + QStringLiteral(" byte");
        if (count != 1)
            text += QLatin1Char('s');
    } else if (unit >= 2 && unit <= 9) {
        const Scale& scale = kScales[unit - 2];
        text = groupedNumber(count / scale.divisor, scale.decimals) + QLatin1String(scale.suffix);
    } else {
        return {};
    }

    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        if (keepOneDecimal) {
            const qsizetype zero = text.indexOf(QStringLiteral(".0 "));
            if (zero >= 0)
                text.replace(zero, 3, QStringLiteral(" "));
        } else {
            const QStringList words = text.split(QLatin1Char(' '));
            text = text.left(point) + QLatin1Char(' ') + words.value(1);
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Temporary files and safe save

FolderItem GetTempFolderItemQOZ(bool create, const QString& name, const FolderItem& folder)
{
    const FolderItem target = folder.isNull() ? FolderItem::temporaryFolder() : folder;
    if (target.isNull() || !target.exists() || !target.isDirectory())
        return {};

    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Bounded only so that a folder we cannot write to can never keep us here.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        QString candidate = kTempPrefix;
        for (int i = 0; i < 20; ++i)
            candidate += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
        if (!name.isEmpty())
            candidate = FileNameWithNewExtension(candidate, CleanFileName(name));

        const FolderItem item = target.child(candidate, true);
        if (item.isNull())
            return {};
        if (item.exists())
            continue;
        if (!create)
            return item;
        // Exclusive creation: a name that appeared since the test is drawn again, never reused.
        const qint64 error = item.createFileExclusive(0600);
        if (error == FolderItem::NoError)
            return item;
        if (error != FolderItem::errorNumberFromErrno(EEXIST))
            return {};
    }
    return {};
}

QString LastFileErrorQOZ()
{
    return lastFileError;
}

bool ApplyTempFile(const FolderItem& tempFile, const FolderItem& destination, bool logOnly)
{
    const QString lineEnd = LineEndQOZ();
    if (destination.isNull()) {
        report(QStringLiteral("The destination location could not be found."), logOnly);
        return false;
    }
    if (tempFile.isNull()) {
        report(QStringLiteral("The source file could not be found."), logOnly);
        return false;
    }
    if (destination.isDirectory()) {
        report(QStringLiteral("Failed to delete pre-existing destination file.") + lineEnd + lineEnd
                   + RetrieveFolderItemErrMsg(FolderItem::errorNumberFromErrno(EISDIR), false) + lineEnd + lineEnd
                   + PathQOZ(destination, false),
               logOnly);
        return false;
    }

    // A new destination gets the permissions of any new file (the temporary file is owner-only);
    // an existing one keeps its own, which the replacing copy carries over.
    bool createdHere = false;
    if (!destination.exists()) {
        createdHere = destination.createFileExclusive(0666) == FolderItem::NoError;
    }
    errno = 0;
    const qint64 error = tempFile.copyTo(destination, true);
    const int osError = error == FolderItem::NoError ? 0 : errno;
    if (error != FolderItem::NoError) {
        if (createdHere)
            destination.remove();
        report(QStringLiteral("Failed to copy temporary file to destination file.") + lineEnd + lineEnd
                   + RetrieveFolderItemErrMsg(error, false) + QStringLiteral("; ") + errorDescription(error, osError) + lineEnd
                   + lineEnd + QStringLiteral("From: ") + PathQOZ(tempFile, false) + lineEnd + QStringLiteral("To: ")
                   + PathQOZ(destination, false),
               logOnly);
        return false;
    }

    // The new content is in place; a temporary file left behind is not a failed save.
    if (const qint64 removeError = tempFile.remove()) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to delete temp file: %1(%2)")
                                                 .arg(removeError)
                                                 .arg(PathQOZ(tempFile, false));
    }
    return true;
}

void WriteEncodingBitsQOZ(QIODevice& stream, const QByteArray& encoding)
{
    const QByteArray name = encoding.trimmed().toUpper();
    QByteArray mark;
    if (name == "UTF-8")
        mark.clear();
    else if (name == "UTF-16BE")
        mark = QByteArray::fromHex("FEFF");
    else if (name == "UTF-16LE")
        mark = QByteArray::fromHex("FFFE");
    else if (name == "UTF-32BE")
        mark = QByteArray::fromHex("0000FEFF");
    else if (name == "UTF-32LE")
        mark = QByteArray::fromHex("FFFE0000");
    else if (name == "UTF-16")
        mark = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? QByteArray::fromHex("FFFE") : QByteArray::fromHex("FEFF");
    if (!mark.isEmpty())
        stream.write(mark);
}

bool SaveInfoToFileQOZ(const FolderItem& destination, const QString& text, bool showErrors,
                       const QByteArray& encoding)
{
    lastFileError.clear();
    const QString lineEnd = LineEndQOZ();
    const FolderItem temp = GetTempFolderItemQOZ(true, QString(), FolderItem());
    if (temp.isNull()) {
        if (showErrors)
            CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to save out file content as the temporary folder could not be found.")
                                   + lineEnd + lineEnd + QStringLiteral("Please report this error to us."));
        return false;
    }

    qint64 errorNumber = 0;
    QString errorMessage;
    {
        QStringEncoder encoder(encoding.constData(), QStringConverter::Flag::Stateless);
        QByteArray bytes;
        if (!encoder.isValid()) {
            errorNumber = FolderItem::errorNumberFromErrno(EINVAL);
            errorMessage = QStringLiteral("Unknown text encoding: %1").arg(QString::fromLatin1(encoding));
        } else {
            bytes = encoder.encode(text);
            // Some encoders put "?" in place of what they cannot hold without reporting it: a text
            // that does not read back the same would not be saved as given.
            // The check keeps a leading U+FEFF that is part of the text (a decoder drops it by default).
            // The Unicode encodings hold every text but half a surrogate pair, which they write as
            // a replacement character: for them a look at the text does what reading back does.
            const auto known = QStringConverter::encodingForName(encoding.constData());
            const bool unicode = known && *known != QStringConverter::Latin1 && *known != QStringConverter::System;
            bool differs = false;
            if (unicode) {
                differs = !text.isValidUtf16();
            } else if (!encoder.hasError()) {
                QStringDecoder check(encoding.constData(),
                                     QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
                differs = check.isValid() && QString(check.decode(bytes)) != text;
            }
            if (encoder.hasError() || differs) {
                errorNumber = FolderItem::errorNumberFromErrno(EILSEQ);
                errorMessage = QStringLiteral("The text cannot be written in %1.").arg(QString::fromLatin1(encoding));
            }
        }
        if (errorNumber == 0) {
            QFile file(temp.path());
            errno = 0;
            bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            if (ok) {
                WriteEncodingBitsQOZ(file, encoding);
                ok = file.write(bytes) == bytes.size() && file.flush();
            }
            if (!ok) {
                errorNumber = errno ? FolderItem::errorNumberFromErrno(errno) : FolderItem::AccessDenied;
                errorMessage = file.errorString();
            }
            file.close();
        }
    }

    if (errorNumber != 0) {
        if (temp.exists() && temp.remove() != FolderItem::NoError)
            qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to remove existing folder item: ") + temp.nativePath();
        report(QStringLiteral("There was en error writing to the destination file.") + lineEnd + lineEnd
                   + QStringLiteral("Error Number: %1").arg(errorNumber) + lineEnd
                   + QStringLiteral("Error Message: ") + errorMessage,
               !showErrors);
        return false;
    }
    return ApplyTempFile(temp, destination, !showErrors);
}

// ---------------------------------------------------------------------------------------------
// Text reading

QByteArray ReadEncodingBitsQOZ(QIODevice& stream)
{
    stream.seek(0);
    const QByteArray head = stream.peek(4);
    const auto byteAt = [&head](int i) { return i < head.size() ? int(uchar(head.at(i))) : -1; };
    const int b0 = byteAt(0), b1 = byteAt(1), b2 = byteAt(2), b3 = byteAt(3);

    struct Row {
        bool match;
        const char* encoding;
        int position;
    };
    const Row rows[] = {
        {b0 == 0xFF && b1 == 0xFE && b2 == 0x00 && b3 == 0x00, "UTF-32LE", 4},
        {b0 == 0x00 && b1 == 0x00 && b2 == 0xFE && b3 == 0xFF, "UTF-32BE", 4},
        {b0 == 0xFF && b1 == 0xFE, "UTF-16LE", 2},
        {b0 == 0xFE && b1 == 0xFF, "UTF-16BE", 2},
        {b0 == 0xEF && b1 == 0xBB && b2 == 0xBF, "UTF-8", 3},
        {b0 == 0x00, "UTF-16BE", 0},
        {b1 == 0x00, "UTF-16LE", 0},
    };
    for (const Row& row : rows) {
        if (row.match) {
            stream.seek(row.position);
            return QByteArray(row.encoding);
        }
    }
    // No mark: the text starts at the first byte, whatever its value.
    stream.seek(0);
    return {};
}

QString ReadRemainderQOZ(QIODevice& stream, const QByteArray& encoding)
{
    const QByteArray bytes = stream.read(std::max<qint64>(0, stream.size() - stream.pos()));
    if (encoding.isEmpty())
        return decodeUnlabelled(bytes, true);
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid()) {
        qCWarning(lcStackhaven).noquote() << "Unknown text encoding, read without one:" << QString::fromLatin1(encoding);
        return decodeUnlabelled(bytes, true);
    }
    return decoder.decode(bytes);
}

namespace {

// A refused read, said in the log and, when asked, to the user.
bool failedRead(const QString& detail, bool showErrors)
{
    const QString message = QStringLiteral("The chosen file cannot be read.") + LineEndQOZ() + LineEndQOZ() + detail;
    qCWarning(lcStackhaven).noquote() << message;
    if (showErrors)
        CoreBasicUI::MsgBoxQOZ(message);
    return false;
}

} // namespace

bool ReadContentsSmartQOZ(const FolderItem& file, QString& contents, const QByteArray& encoding, bool showErrors,
                          bool unifyLineEnds, bool makeUTF8)
{
    contents.clear();
    if (file.isNull() || !file.exists() || !file.isReadable())
        return failedRead(QStringLiteral("ReadContentsSmartQOZ() failed as the file was not found or readable."), showErrors);

    // Only a regular file is read: a named pipe would wait in open() for ever, a device never ends.
    OutsideFile source(file);
    return ReadContentsSmartQOZ(source, contents, encoding, showErrors, unifyLineEnds, makeUTF8);
}

bool ReadContentsSmartQOZ(OutsideFile& source, QString& contents, const QByteArray& encoding, bool showErrors,
                          bool unifyLineEnds, bool makeUTF8)
{
    const QString lineEnd = LineEndQOZ();
    contents.clear();
    const auto fail = [showErrors](const QString& detail) { return failedRead(detail, showErrors); };
    const QString permissionAdvice = QStringLiteral("Please ensure you have adequate permissions to access this file.");
    if (!source.isOpen())
        return fail(permissionAdvice);
    // The size the checked descriptor reported; only so much is read, should the file grow.
    if (source.size() > kLargestTextFile)
        return fail(QStringLiteral("The file is too large to read (over %1 MB).").arg(kLargestTextFile >> 20));
    QFile& stream = source.device();
    const QByteArray detected = ReadEncodingBitsQOZ(stream);
    const bool markFound = stream.pos() > 0;
    const QByteArray bytes = stream.read(std::max<qint64>(0, source.size() - stream.pos()));
    if (stream.error() != QFileDevice::NoError)
        return fail(permissionAdvice);

    // The caller's encoding is used unless a UTF-16 or UTF-32 mark says otherwise: decoding such
    // bytes as anything else only gives garbage.
    QByteArray chosen = encoding;
    if (chosen.isEmpty() || (markFound && isUnicodeMark(detected)))
        chosen = detected;

    if (chosen.isEmpty()) {
        contents = decodeUnlabelled(bytes, makeUTF8);
    } else {
        QStringDecoder decoder(chosen.constData(), QStringConverter::Flag::ConvertInitialBom);
        // Text the caller named an encoding for is read in that one or not at all: read in
        // another, it would be taken in silence for what the file says.
        if (!decoder.isValid())
            return fail(QStringLiteral("The text encoding %1 is not available.").arg(QString::fromLatin1(chosen)));
        contents = decoder.decode(bytes);
    }

    if (unifyLineEnds) {
        contents.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        contents.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (lineEnd != QLatin1String("\n"))
            contents.replace(QLatin1Char('\n'), lineEnd);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dialogs

QString DialogFilterQOZ(const QList<FileType>& fileTypes)
{
    QStringList extensions;
    for (const FileType& type : fileTypes) {
        // A type that stands for any file lifts the filter.
        if (type.MatchesAnyFile())
            return {};
        const QStringList parts = type.Extensions.split(QLatin1Char(';'));
        for (QString extension : parts) {
            extension = extension.trimmed();
            if (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            extensions.append(extension);
        }
    }
    if (extensions.isEmpty())
        return {};
    return QLatin1Char('.') + extensions.join(QStringLiteral(";."));
}

QList<FolderItem> GetOpenMasterDialogQOZ(const FolderDialogOptionsQOZ& options)
{
    FileDialogRequest request;
    request.filter = DialogFilterQOZ(options.FilterExtensions);
    request.prompt = options.Prompt;
    request.title = options.Title;
    request.initialDirectory = options.StartDirectory;
    if (options.AllowFolderSelection && !options.AllowFileSelection) {
        request.kind = FileDialogRequest::SelectFolder;
    } else {
        request.kind = FileDialogRequest::OpenFile;
        request.multiSelect = options.AllowMultipleSelection;
    }

    QList<FolderItem> chosen = FileDialogPresenter::current()->showDialog(request);
    chosen.removeAll(FolderItem());
    if (!request.multiSelect && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return chosen;
}

FolderItem GetSaveMasterDialogQOZ(const FolderDialogOptionsQOZ& options)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::SaveFile;
    request.filter = DialogFilterQOZ(options.FilterExtensions);

    QString name = options.SaveFileName;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        name = name.left(255);
    } else {
        const QString extension = name.mid(dot);
        name = name.left(dot).left(std::max<qsizetype>(0, 255 - extension.size())) + extension;
    }
    request.suggestedFileName = CleanFileName(name);
    request.prompt = options.Prompt;
    request.title = options.Title;
    request.initialDirectory = options.StartDirectory;

    const QList<FolderItem> chosen = FileDialogPresenter::current()->showDialog(request);
    return chosen.isEmpty() ? FolderItem() : chosen.first();
}

FolderItem GetOpenFileQOZ(const QString& title, const QString& prompt, const FolderItem& startFolder,
                          const QList<FileType>& fileTypes)
{
    FolderDialogOptionsQOZ options;
    options.AllowFileSelection = true;
    options.AllowFolderSelection = false;
    options.FilterExtensions = fileTypes;
    options.Title = title;
    options.Prompt = prompt;
    options.StartDirectory = startFolder;
    const QList<FolderItem> chosen = GetOpenMasterDialogQOZ(options);
    return chosen.isEmpty() ? FolderItem() : chosen.first();
}

FolderItem GetSaveFileQOZ(const QString& title, const QString& prompt, const QString& suggestedName,
                          const FolderItem& startFolder, const QList<FileType>& fileTypes)
{
    FolderDialogOptionsQOZ options;
    options.AllowFileSelection = true;
    options.AllowFolderSelection = false;
    options.FilterExtensions = fileTypes;
    options.Title = title;
    options.Prompt = prompt;
    options.SaveFileName = suggestedName;
    options.StartDirectory = startFolder;
    return GetSaveMasterDialogQOZ(options);
}

FolderItem SelectFolderQOZ(const QString& title, const QString& prompt, const FolderItem& startFolder)
{
    FolderDialogOptionsQOZ options;
    options.AllowFileSelection = false;
    options.AllowFolderSelection = true;
    options.Title = title;
    options.Prompt = prompt;
    options.StartDirectory = startFolder;
    const QList<FolderItem> chosen = GetOpenMasterDialogQOZ(options);
    return chosen.isEmpty() ? FolderItem() : chosen.first();
}

void RevealQOZ(const FolderItem& item)
{
    const auto presenter = FileDialogPresenter::current();
    if (item.isNull() || !item.exists()) {
        presenter->beep();
        return;
    }
    if (item.isDirectory()) {
        presenter->openFolder(item);
        return;
    }
    const FolderItem folder = item.parent();
    if (!folder.isNull())
        presenter->openFolder(folder);
}

FolderItem ResolveAliasQOZ(const FolderItem& item)
{
    if (!item.isSymLink() || !item.exists())
        return item;
    const FolderItem folder = item.parent();
    if (folder.isNull())
        return item;
    return folder.child(item.name(), true);
}

// ---------------------------------------------------------------------------------------------
// Paths

QString PathQOZ(const FolderItem& file, bool abbreviateHome)
{
    const QString path = file.nativePath();
    if (path.isEmpty()) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to get native path for file: ") + path;
        return {};
    }
    if (!abbreviateHome)
        return path;

    const QString documentsPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const FolderItem documents = documentsPath.isEmpty() ? FolderItem() : FolderItem(documentsPath);
    if (documents.isNull() || !documents.exists())
        return path;
    const FolderItem home = documents.parent();
    if (home.isNull() || !home.exists())
        return path;
    // Only whole folder names match: the home "/home/ann" abbreviates "/home/ann/x" to "~/x" and
    // leaves "/home/annex/x" alone.
    QString homeText = PathQOZ(home, false);
    const QChar separator = QDir::separator();
    if (!homeText.endsWith(separator))
        homeText += separator;
    if (path.left(homeText.size()).compare(homeText, Qt::CaseInsensitive) == 0)
        return QStringLiteral("~/") + path.mid(homeText.size());
    return path;
}

bool IsSameFileQOZ(const FolderItem& first, const FolderItem& second)
{
    if (first.isNull() || second.isNull())
        return false;
    return first.isSameFile(second);
}

// ---------------------------------------------------------------------------------------------
// POSIX paths and frameworks

QString UNIXPathToAbsoluteQOZ(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    return GlobalMethods::UserHomeActualQOZ().path() + path.mid(1);
}

FolderItem UNIXPathToFolderItemQOZ(const QString& path)
{
    return FolderItem(UNIXPathToAbsoluteQOZ(path));
}

FolderItem GetFramework(const QString& name)
{
    const FolderItem programFolder = FolderItem::executableFile().parent();
    const FolderItem candidates[] = {
        GetSubFolderItemQOZ(programFolder, {QStringLiteral("Frameworks")}),
        GetSubFolderItemQOZ(programFolder, {QStringLiteral("Internals"), QStringLiteral("Frameworks")}),
        programFolder,
    };
    FolderItem result;
    for (const FolderItem& folder : candidates) {
        if ((result.isNull() || !result.exists()) && !folder.isNull() && folder.exists())
            result = GetSubFolderItemQOZ(folder, {name});
    }
    return result;
}

} // namespace FolderItemExtension
