#include "ExportHTMLTemplateFile.h"

#include "FolderItemExtension.h"
#include "XMLCoding.h"

namespace {

bool containsTag(const QString& text, QLatin1StringView tag)
{
    return text.contains(tag, Qt::CaseInsensitive);
}

} // namespace

ExportHTMLTemplateFile::ExportHTMLTemplateFile(const QString& name)
    : PageIdentifier(name)
{
}

QString ExportHTMLTemplateFile::ExtractString(QString& text, const QString& key)
{
    const QString opening = QLatin1Char('[') + key + QLatin1Char(']');
    const QString closing = QStringLiteral("[/") + key + QLatin1Char(']');
    QString after;
    const qsizetype start = text.indexOf(opening, 0, Qt::CaseInsensitive);
    if (start >= 0) {
        const qsizetype from = start + opening.size();
        const qsizetype next = text.indexOf(opening, from, Qt::CaseInsensitive);
        after = next < 0 ? text.mid(from) : text.mid(from, next - from);
    }
    const qsizetype end = after.indexOf(closing, 0, Qt::CaseInsensitive);
    const QString value = end < 0 ? after : after.left(end);
    text.remove(opening + value + closing, Qt::CaseInsensitive);
    return value;
}

bool ExportHTMLTemplateFile::Load(const FolderItem& folder, QString& message)
{
    message.clear();
    RawData.clear();
    ParsedData.clear();
    _Exists = false;
    if (folder.isNull()) {
        message = QStringLiteral("Main template folder was Nil!");
        return false;
    }
    File = folder.child(PageIdentifier);
    if (File.isNull() || !File.exists() || !File.isReadable()) {
        message = QStringLiteral("Failed to load file template for ") + PageIdentifier + QLatin1Char('.');
        return false;
    }
    if (!FolderItemExtension::ReadContentsSmartQOZ(File, RawData, QByteArray(), false, false, true)) {
        message = QStringLiteral("Failed to read file template for ") + PageIdentifier + QLatin1Char('.');
        return false;
    }
    if (!containsTag(RawData, QLatin1StringView("[settings]")) || !containsTag(RawData, QLatin1StringView("[/settings]"))) {
        message = PageIdentifier + QStringLiteral(" template is missing [settings][/settings] tags.");
        return false;
    }
    const bool isIndex = PageIdentifier == QLatin1String("index.html");
    if (!isIndex
        && (!containsTag(RawData, QLatin1StringView("[item]")) || !containsTag(RawData, QLatin1StringView("[/item]")))) {
        message = PageIdentifier + QStringLiteral(" template is missing [item][/item] tags.");
        return false;
    }
    ParsedData = RawData;
    QString settings = ExtractString(ParsedData, QStringLiteral("settings"));
    if (!isIndex) {
        SettingsBigCoverHeight = XMLCoding::LenientInteger(ExtractString(settings, QStringLiteral("bigCoverHeight")));
        SettingsBigCoverWidth = XMLCoding::LenientInteger(ExtractString(settings, QStringLiteral("bigCoverWidth")));
        SettingsCoverHeight = XMLCoding::LenientInteger(ExtractString(settings, QStringLiteral("coverHeight")));
        SettingsCoverWidth = XMLCoding::LenientInteger(ExtractString(settings, QStringLiteral("coverWidth")));
    }
    _Exists = true;
    return true;
}
