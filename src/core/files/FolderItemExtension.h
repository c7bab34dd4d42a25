#pragma once

#include "FolderItem.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;
class FolderDialogOptionsQOZ;
class OutsideFile;
struct FileType;

// The program's shared file operations: names, folder trees, error texts, temporary files and
// safe save, text reading, the open/save/folder dialogs and paths.
//
// Numbers returned by copy and delete are 0 for success, -1 when a deleted folder is still there,
// or an error number of FolderItem (see RetrieveFolderItemErrMsg).
namespace FolderItemExtension {

// The platform's line end.
QString LineEndQOZ();

// --- File names and folder operations

// "." and the text after the last "." of a file name; empty when there is none (a name whose only
// "." is its first character has none).
QString FileExtension(const QString& name);
QString FileNameWithoutExtension(const QString& name);
// The name with its extension replaced, at most 255 characters.
QString FileNameWithNewExtension(const QString& name, const QString& extension);
// Replaces each of : / \ * < > | ? " with "_".
QString CleanFileName(const QString& name);

// The item reached from start through the given child names, following links. Null when start is
// null, a name is not a valid child name, or the result's folder does not exist.
FolderItem GetSubFolderItemQOZ(const FolderItem& start, const QStringList& names = {});
// A per-user support file (in the program's folder of the user's data folder) or a built-in one
// (in "Resources" beside the executable, else beside the executable). Nothing is created.
FolderItem GetLocalSupportFileQOZ(bool useApplicationData, const QStringList& names = {});
// The user's application-data folder in which the program's support folder lives.
FolderItem ApplicationDataFolderQOZ();
// The user's runtime folder, when it is this user's own and nobody else may write to it: what the
// program keeps there (its socket, its locks) cannot be taken, read or removed by another user.
// Empty otherwise.
QString OwnRuntimeFolder();

// Appends the tree below root to list, breadth first; a listed folder comes before its contents.
// Symbolic links are never descended into: with keepAliases they are listed as themselves,
// otherwise their targets are queued (a link whose target is missing is dropped).
void PopulateFilesFromFolder(const FolderItem& root, QList<FolderItem>& list, bool includeHidden,
                             bool includeFolders, bool keepAliases);

// Copies a file or a folder tree into a folder (or a file onto a file path). With overwrite an
// existing file is replaced only by a complete new copy. The first failure ends the copy. A folder
// is never copied into itself or a folder inside it (OtherErrorBase + EINVAL, nothing copied).
qint64 CopyFileorFolder(const FolderItem& source, const FolderItem& destination, bool overwrite,
                        bool report105, const QString& newName = QString());
// Removes a folder tree (or a single file). A symbolic link is removed itself; its target stays.
qint64 DeleteFolderQOZ(const FolderItem& folder);
// The system's icon for the file at the given size; a null image for a missing file or when the
// platform has none.
QImage IconQOZ(const FolderItem& file, qint64 size);

// --- Error texts and file sizes

QString RetrieveFolderItemErrMsg(qint64 errorNumber, bool headlineOnly);
QString FormatFileSize(double bytes, qint64 unit, bool keepOneDecimal);

// --- Temporary files and safe save

// A fresh item "QOZTemp-" + 20 random characters + the cleaned name, in the given folder or in the
// program's private temporary folder. With create the file is made exclusively, owner-only.
// Null when the folder is unusable or the file cannot be created.
FolderItem GetTempFolderItemQOZ(bool create, const QString& name = QString(), const FolderItem& folder = FolderItem());
// Puts the finished temporary file in the destination's place: the new content is written beside
// the destination and renamed over it, so the old file stays until the new one is complete; the
// destination's permissions are kept. Then the temporary file is removed.
bool ApplyTempFile(const FolderItem& tempFile, const FolderItem& destination, bool logOnly);
// Writes text in the given encoding (with its byte-order mark, none for UTF-8) to the destination
// through a temporary file. Line ends are written as they are.
bool SaveInfoToFileQOZ(const FolderItem& destination, const QString& text, bool showErrors,
                       const QByteArray& encoding = QByteArrayLiteral("UTF-8"));
// The message of the last failure that SaveInfoToFileQOZ or ApplyTempFile reported (or, without
// showErrors, only logged) on the calling thread; empty after a save that succeeded.
QString LastFileErrorQOZ();
// Writes the byte-order mark of the encoding (nothing for UTF-8 and unknown encodings).
void WriteEncodingBitsQOZ(QIODevice& stream, const QByteArray& encoding);

// --- Text reading

// Reads the whole file. The encoding comes from the file's byte-order mark; a caller's encoding
// is used where the file has none (or only a UTF-8 mark); a UTF-16 or UTF-32 mark always wins.
// A caller's encoding that no decoder of the build takes fails the read, with the reader's message.
// Text in no known encoding is read as UTF-8 when it is valid UTF-8, else as Windows-1252.
// A file larger than kLargestTextFile is refused before anything is read: such a file is no text
// to import (a disk image picked by mistake) and its text would take twice its size again.
constexpr qint64 kLargestTextFile = qint64(256) << 20;
bool ReadContentsSmartQOZ(const FolderItem& file, QString& contents, const QByteArray& encoding,
                          bool showErrors, bool unifyLineEnds, bool makeUTF8);
// The same, of a file the caller opened (refused: the read fails, with the same message).
bool ReadContentsSmartQOZ(OutsideFile& source, QString& contents, const QByteArray& encoding, bool showErrors,
                          bool unifyLineEnds, bool makeUTF8);
// The encoding shown by the stream's byte-order mark (or a leading zero byte), empty for none;
// the stream is left at the first byte of text.
QByteArray ReadEncodingBitsQOZ(QIODevice& stream);
// Everything from the stream's position to its end, decoded with the encoding (or, without one,
// as ReadContentsSmartQOZ decodes unmarked text).
QString ReadRemainderQOZ(QIODevice& stream, const QByteArray& encoding);

// --- Dialogs (all shown through FileDialogPresenter)

QList<FolderItem> GetOpenMasterDialogQOZ(const FolderDialogOptionsQOZ& options);
FolderItem GetSaveMasterDialogQOZ(const FolderDialogOptionsQOZ& options);
FolderItem GetOpenFileQOZ(const QString& title, const QString& prompt, const FolderItem& startFolder = FolderItem(),
                          const QList<FileType>& fileTypes = {});
FolderItem GetSaveFileQOZ(const QString& title, const QString& prompt, const QString& suggestedName,
                          const FolderItem& startFolder = FolderItem(), const QList<FileType>& fileTypes = {});
FolderItem SelectFolderQOZ(const QString& title, const QString& prompt, const FolderItem& startFolder = FolderItem());
// Shows the item's folder (a folder itself, a file its parent) in the file manager; a missing
// item only sounds the alert.
void RevealQOZ(const FolderItem& item);
// The target of a symbolic link; any other item unchanged.
FolderItem ResolveAliasQOZ(const FolderItem& item);
// The dialog filter text of the file types ("." + extensions joined with ";."); empty for none.
QString DialogFilterQOZ(const QList<FileType>& fileTypes);

// --- Paths

// The native path; with abbreviateHome a path inside the home folder starts with "~/".
QString PathQOZ(const FolderItem& file, bool abbreviateHome);
// Whether two items name the same file (see FolderItem::isSameFile): A.txt and a.txt are two
// files where the file system tells them apart; a link and its target are two files.
bool IsSameFileQOZ(const FolderItem& first, const FolderItem& second);

// --- POSIX paths and frameworks

// "~" at the start stands for the home folder: "~/x" gives the home path followed by "/x".
QString UNIXPathToAbsoluteQOZ(const QString& path);
FolderItem UNIXPathToFolderItemQOZ(const QString& path);
// The named item in "Frameworks", "Internals/Frameworks" or the program folder.
FolderItem GetFramework(const QString& name);

} // namespace FolderItemExtension
