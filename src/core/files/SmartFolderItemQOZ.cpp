#include "SmartFolderItemQOZ.h"

#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "XMLCoding.h"
#include "XMLData.h"
#include "XMLExtension.h"

#include <QDir>
#include <QMimeDatabase>

#include <pugixml.hpp>

#include <sstream>

namespace {

// Our relative locator: this marker, then the path relative to the executable's folder in UTF-8.
const QByteArray kRelativeMarker = QByteArrayLiteral("stackhaven-relative:");

void debugLine(const char* line)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCInfo(lcStackhaven, "%s", line);
}

// An item made from a URL, shell or native locator, following a symbolic link; null when the
// text cannot name an item.
FolderItem itemFromLocator(const QString& text, FolderItem (*make)(const QString&))
{
    if (text.isEmpty() || text.contains(QChar(0)))
        return {};
    const FolderItem item = make(text);
    return item.isNull() ? item : item.resolved();
}

} // namespace

SmartFolderItemQOZ::~SmartFolderItemQOZ() = default;

QByteArray SmartFolderItemQOZ::RelativeDataForFile(const FolderItem& file)
{
    // The program's folder is worked out again only when the executable's path changes (tests put
    // another in its place): an import makes a reference for each of many thousand files.
    struct ProgramFolder {
        bool known = false;
        QString executable;
        bool isNull = true;
        QDir folder;
    };
    thread_local ProgramFolder program;
    const FolderItem executable = FolderItem::executableFile();
    if (!program.known || program.executable != executable.path()) {
        const FolderItem programFolder = executable.parent();
        program.known = true;
        program.executable = executable.path();
        program.isNull = programFolder.isNull();
        program.folder = QDir(programFolder.path());
    }
    if (file.isNull() || program.isNull)
        return {};
    return kRelativeMarker + program.folder.relativeFilePath(file.path()).toUtf8();
}

FolderItem SmartFolderItemQOZ::FileForRelativeData(const QByteArray& data)
{
    if (!data.startsWith(kRelativeMarker) || data.contains('\0'))
        return {};
    const QString relative = QString::fromUtf8(data.mid(kRelativeMarker.size()));
    const FolderItem programFolder = FolderItem::executableFile().parent();
    if (relative.isEmpty() || programFolder.isNull())
        return {};
    return FolderItem(QDir(programFolder.path()).filePath(relative));
}

std::shared_ptr<SmartFolderItemQOZ> SmartFolderItemQOZ::Create(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    std::shared_ptr<SmartFolderItemQOZ> reference(new SmartFolderItemQOZ);
    // A plain path is not XML: the parse message goes to the log only.
    const XMLData xml = XMLData::CreateFromString(text, false);
    const bool plainPath = !xml.Exists();
    if (!plainPath) {
        reference->LocateRelativeData = xml.GetURLDecodedBytes(QStringLiteral("rel_data"), {});
        reference->LocateURLPath = xml.GetURLDecodedString(QStringLiteral("url_path"), {}, false);
        reference->LocateShellPath = xml.GetURLDecodedString(QStringLiteral("shell_path"), {}, false);
        reference->BackupFileName = xml.GetURLDecodedString(QStringLiteral("backup_file_name"), {}, false);
        reference->LocatePath = xml.GetURLDecodedString(QStringLiteral("path"), {}, false);
        reference->LocateMacBookmarkData = xml.GetURLDecodedBytes(QStringLiteral("mac_bookmark_data"), {});
    } else {
        reference->LocateRelativeData = text.toUtf8();
        reference->LocateURLPath = text;
        reference->LocateShellPath = text;
        reference->LocatePath = text;
    }

    const FolderItem found = reference->GetFile();
    if (plainPath) {
        reference->LocateRelativeData.clear();
        reference->LocateURLPath.clear();
        reference->LocateShellPath.clear();
        reference->LocatePath.clear();
        reference->LocateMacBookmarkData.clear();
    }
    reference->UpdateFromFile(found);
    return reference;
}

std::shared_ptr<SmartFolderItemQOZ> SmartFolderItemQOZ::Create(const FolderItem& file)
{
    if (file.isNull())
        return nullptr;
    std::shared_ptr<SmartFolderItemQOZ> reference(new SmartFolderItemQOZ);
    reference->UpdateFromFile(file);
    return reference;
}

QString SmartFolderItemQOZ::GetXML()
{
    UpdateFromFile(GetFile());

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    const auto setBytes = [&root](const char* name, const QByteArray& bytes) {
        // Already percent-encoded to plain ASCII, byte for byte.
        XMLExtension::SetString(root, QString::fromLatin1(name), QString::fromLatin1(XMLCoding::EncodingToURL(bytes)), false);
    };
    setBytes("rel_data", LocateRelativeData);
    XMLExtension::SetString(root, QStringLiteral("url_path"), LocateURLPath, true);
    XMLExtension::SetString(root, QStringLiteral("shell_path"), LocateShellPath, true);
    XMLExtension::SetString(root, QStringLiteral("path"), LocatePath, true);
    XMLExtension::SetString(root, QStringLiteral("backup_file_name"), BackupFileName, true);
    setBytes("mac_bookmark_data", LocateMacBookmarkData);

    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

FolderItem SmartFolderItemQOZ::GetFile()
{
    if (!LastFile.isNull() && LastFile.exists())
        return LastFile;

    FolderItem candidate;
    if (!LocateRelativeData.isEmpty()) {
        debugLine("Restoring file from relative data");
        candidate = FileForRelativeData(LocateRelativeData);
    }
    const struct {
        const QString& text;
        const char* line;
        FolderItem (*make)(const QString&);
    } locators[] = {
        {LocateURLPath, "Restoring file from URL path", &FolderItem::fromURLPath},
        {LocateShellPath, "Restoring file from shell path", &FolderItem::fromShellPath},
        {LocatePath, "Restoring file from native path", &FolderItem::fromNativePath},
    };
    for (const auto& locator : locators) {
        if (!candidate.isNull() && candidate.exists())
            break;
        if (locator.text.isEmpty() || locator.text.contains(QChar(0)))
            continue;
        debugLine(locator.line);
        const FolderItem item = itemFromLocator(locator.text, locator.make);
        if (!item.isNull())
            candidate = item;
    }

    UpdateFromFile(candidate);
    return candidate;
}

void SmartFolderItemQOZ::UpdateFromFile(const FolderItem& file)
{
    if (file.isNull())
        return;
    if (!file.exists() && !LastFile.isNull())
        return;
    LastFile = file;
    LocateRelativeData = RelativeDataForFile(file);
    LocateShellPath = file.shellPath();
    LocateURLPath = file.urlPath();
    LocatePath = FolderItemExtension::PathQOZ(file, false);
    BackupFileName = file.name();
}

QString SmartFolderItemQOZ::GetFileDisplayName()
{
    const FolderItem file = GetFile();
    if (!file.isNull())
        return file.displayName();
    if (!BackupFileName.isEmpty())
        return BackupFileName;
    return QStringLiteral("unknown");
}

QImage SmartFolderItemQOZ::GetFileIcon(qint64 size, const QImage& fallback)
{
    const FolderItem file = GetFile();
    if (file.isNull() || !file.exists())
        return fallback;
    const QImage icon = FolderItemExtension::IconQOZ(file, size);
    return icon.isNull() ? fallback : icon;
}

std::shared_ptr<SmartFolderItemQOZ> SmartFolderItemQOZ::DuplicateMe() const
{
    return std::shared_ptr<SmartFolderItemQOZ>(new SmartFolderItemQOZ(*this));
}

bool SmartFolderItemQOZ::GetFileExists()
{
    const FolderItem file = GetFile();
    return !file.isNull() && file.exists();
}

QString SmartFolderItemQOZ::GetFileKind()
{
    const FolderItem file = GetFile();
    if (file.isNull())
        return QStringLiteral("unknown");
    return QMimeDatabase().mimeTypeForFile(file.path()).comment();
}
