#include "GlobalMethods.h"

#include "Dictionary.h"
#include "ExtensionDate.h"
#include "Logging.h"
#include "RuntimeException.h"
#include "ThreadQOZ.h"
#include "UniversalExtension.h"
#include "XMLCoding.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QOperatingSystemVersion>
#include <QPainter>
#include <QRegularExpression>
#include <QSysInfo>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace GlobalMethods {

namespace {

std::atomic<bool> debugFlag{false};

QMutex homeMutex;
std::optional<FolderItem> homeCache;
QString homeCacheFor;

QFont makeFont(const QString& fontName, qint64 fontSize, bool bold)
{
    QFont font;
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    if (fontSize > 0)
        font.setPointSizeF(double(qMin<qint64>(fontSize, 1000)));
    font.setBold(bold);
    return font;
}

QString lineEndingsMadePlatform(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString decodeEntities(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"));
    QString result;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString body = m.captured(1);
        QString replacement;
        if (body.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = (body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X')))
                                  ? body.mid(2).toUInt(&ok, 16)
                                  : body.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = char32_t(code);
                replacement = QString::fromUcs4(&c, 1);
            }
        } else {
            // One table of names for every HTML decoder of the program.
            if (const char32_t c = XMLCoding::HTMLEntityCodePoint(body))
                replacement = QString::fromUcs4(&c, 1);
        }
        result += replacement.isEmpty() ? m.captured() : replacement;
    }
    result += QStringView(text).mid(last);
    return result;
}

// The text of a property-list element: the value of its only child; none otherwise.
std::optional<QString> elementText(const pugi::xml_node& node)
{
    const pugi::xml_node first = node.first_child();
    if (!first || first.next_sibling())
        return std::nullopt;
    return QString::fromUtf8(first.value());
}

QVariant plistValue(const pugi::xml_node& node, int depth)
{
    if (!node)
        throw NilObjectException(QStringLiteral("There is no property-list element to read."));
    if (depth > GlobalMethods::kPlistMaxDepth)
        throw RuntimeException(QStringLiteral("The property list is nested too deeply to be read."));
    const QString name = QString::fromUtf8(node.name()).toLower();

    if (name == QLatin1String("dict")) {
        Dictionary dictionary;
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                children.push_back(child);
        }
        for (size_t i = 0; i < children.size(); i += 2) {
            const pugi::xml_node& child = children[i];
            if (QString::fromUtf8(child.name()).compare(QLatin1String("key"), Qt::CaseInsensitive) != 0)
                continue;
            const QString key = elementText(child).value_or(QString());
            if (i + 1 >= children.size())
                throw RuntimeException(QStringLiteral("The property list has a key without a value: ") + key);
            dictionary.insert(key, plistValue(children[i + 1], depth + 1));
        }
        return dictionary.toVariant();
    }
    if (name == QLatin1String("array")) {
        QVariantList values;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                values << plistValue(child, depth + 1);
        }
        return values;
    }
    return GlobalMethods::PlistScalarToVariant(name, elementText(node));
}

} // namespace

QString GetSystemVersion(bool numberOnly)
{
    QString version;
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.majorVersion() > 0) {
        version = QStringLiteral("%1.%2.%3").arg(os.majorVersion()).arg(qMax(0, os.minorVersion())).arg(qMax(0, os.microVersion()));
    } else {
        static const QRegularExpression numbers(QStringLiteral("^\\d+(?:\\.\\d+){0,2}"));
        version = numbers.match(QSysInfo::kernelVersion()).captured();
        if (version.isEmpty())
            version = QStringLiteral("0");
    }
    return numberOnly ? version : QSysInfo::prettyProductName() + QLatin1Char(' ') + version;
}

qint64 CompareVersions(const QString& first, const QString& second)
{
    QList<qint64> a = UniversalExtension::SplitIntegerArrayQOZ(first, QStringLiteral("."));
    QList<qint64> b = UniversalExtension::SplitIntegerArrayQOZ(second, QStringLiteral("."));
    a.resize(3);
    b.resize(3);
    for (int i = 0; i < 3; ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) > b.at(i) ? 1 : -1;
    }
    return 0;
}

bool IsAtLeastOSVersion(const QString& version)
{
    return CompareVersions(version, GetSystemVersion(true)) != 1;
}

QString GetNameOfUser()
{
#ifdef Q_OS_UNIX
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found) {
        const QString fullName = QString::fromLocal8Bit(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        return fullName.isEmpty() ? QString::fromLocal8Bit(found->pw_name) : fullName;
    }
#endif
    QString name = qEnvironmentVariable("USERNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name;
}

bool DebuggingEnabledQOZ()
{
    return debugFlag.load();
}

void SetDebuggingEnabledQOZ(bool enabled)
{
    debugFlag.store(enabled);
}

void PinLocalTimeZone()
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

bool IsSandboxed()
{
    // Only the macOS process information tells a sandbox; there is none to ask here.
    qCInfo(lcStackhaven, "Failed to get current process info.");
    return false;
}

FolderItem UserHomeActualQOZ()
{
    const QMutexLocker lock(&homeMutex);
    // Kept for the HOME it was found under; a missing home is looked for again.
    const QString given = qEnvironmentVariable("HOME");
    if (homeCache && !homeCache->isNull() && homeCacheFor == given)
        return *homeCache;
    // No sandbox on this platform (IsSandboxed is always false), so the home folder is the user's own.
    const FolderItem home = FolderItem::userHomeFolder();
    if (home.isNull()) {
        homeCache.reset();
        return {};
    }
    homeCache = home;
    homeCacheFor = given;
    return home;
}

QString GetBundleName()
{
    return QStringLiteral("Stackhaven 5");
}

qint64 GetMenuBarHeight()
{
    qCInfo(lcStackhaven, "GetMenuBarHeight is not suppoted on this platform.");
    return 0;
}

void ForceQuit()
{
    std::_Exit(0);
}

void KillExternalQOZ(ThreadQOZ* thread)
{
    if (!thread)
        throw NilObjectException(QStringLiteral("There is no thread to stop."));
    if (thread->State() != ThreadQOZ::ThreadStateQOZ::NotRunning)
        thread->AskToStop();
}

QString HTMLToTextQOZ(const QString& html)
{
    QString text = html;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    text.replace(lineBreak, UniversalExtension::EndOfLineQOZ());
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    text.remove(comment);
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z!/?][^>]*>"));
    text.remove(tag);
    return decodeEntities(text);
}

QString DecodeHTMLEntities(const QString& text)
{
    return decodeEntities(text);
}

// An empty prefix or suffix matches every text, an empty or null one too (a null string starts
// with nothing but a null prefix to QString).
bool LeftMatchQOZ(const QString& text, const QString& prefix)
{
    return prefix.isEmpty() || text.startsWith(prefix, Qt::CaseInsensitive);
}

bool RightMatchQOZ(const QString& text, const QString& suffix)
{
    return suffix.isEmpty() || text.endsWith(suffix, Qt::CaseInsensitive);
}

QString LiteralAsStringQOZ(const QString& text)
{
    return text;
}

bool CBool(const QVariant& value)
{
    if (!value.isValid())
        return false;
    const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                           : value.toString();
    if (text.isEmpty())
        return false;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    if (UniversalExtension::IsNumericQOZ(text) && text.toDouble() == 0)
        return false;
    return true;
}

qint64 GetGraphicsTextHeight(const QString& text, qint64 wrapWidth, const QString& fontName, qint64 fontSize,
                             bool bold)
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF metrics(makeFont(fontName, fontSize, bold), &scratch);
    const double width = wrapWidth > 0 ? double(wrapWidth) : 1e7;
    const auto measure = [&](const QString& t) {
        return metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, t).height();
    };
    if (text.isEmpty())
        return qint64(std::trunc(measure(QStringLiteral("LINE"))));
    QString normalised = lineEndingsMadePlatform(text);
    // A final line ending opens an empty last line; a stand-in character makes it count.
    if (normalised.endsWith(QLatin1Char('\n')))
        normalised += QLatin1Char('X');
    return qint64(std::trunc(measure(normalised)));
}

qint64 GetGraphicsTextHeight(const QString& text, qint64 wrapWidth, const QPainter& painter)
{
    const QFont font = painter.font();
    return GetGraphicsTextHeight(text, wrapWidth, font.family(), qint64(std::trunc(font.pointSizeF())), font.bold());
}

qint64 GetGraphicsTextWidth(const QString& text, const QString& fontName, qint64 fontSize, bool bold)
{
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF metrics(makeFont(fontName, fontSize, bold), &scratch);
    return qint64(std::trunc(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text)));
}

qint64 Win32FixFontSize(const QString& fontName, qint64 fontSize)
{
    if (fontSize == 0 && (fontName.isEmpty() || fontName.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0))
        return 11;
    return fontSize;
}

QVariant PlistXMLNodeToVariant(const pugi::xml_node& node)
{
    return plistValue(node, 0);
}

QVariant PlistScalarToVariant(const QString& lowerName, const std::optional<QString>& text)
{
    if (lowerName == QLatin1String("integer") || lowerName == QLatin1String("real"))
        return text ? QVariant(*text) : QVariant(qint64(0));
    if (lowerName == QLatin1String("string"))
        return text.value_or(QString());
    if (lowerName == QLatin1String("date")) {
        if (!text)
            return QVariant();
        const QDateTime date = ExtensionDate::ParseTimeStampQOZ(*text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    if (lowerName == QLatin1String("true"))
        return true;
    if (lowerName == QLatin1String("false"))
        return false;
    if (lowerName == QLatin1String("data")) {
        if (!text)
            return QVariant();
        // Line breaks and indentation inside the element are not part of the Base64 text.
        return QByteArray::fromBase64(text->toLatin1());
    }
    return QVariant();
}

} // namespace GlobalMethods
