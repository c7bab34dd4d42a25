#include "XMLData.h"

#include "CoreBasicUI.h"
#include "Logging.h"
#include "XMLCoding.h"
#include "CalcGlobalsMBS.h"
#include "UniversalExtension.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct ByteWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

// The value of a node's first child node: the text of an element that holds text.
QString firstChildValue(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.first_child().value());
}

void reportParseFailure(const QString& text, bool showErrors)
{
    if (showErrors)
        CoreBasicUI::MsgBoxWholeTextQOZ(text); // one message, no headline split off
    else
        qCWarning(lcStackhaven).noquote() << text;
}

XMLData readerOnParsed(const std::shared_ptr<pugi::xml_document>& doc)
{
    const pugi::xml_node first = doc->first_child();
    if (!first)
        return XMLData();
    return XMLData(XMLNodeRef(doc, first));
}

XMLData fromBuffer(const char* data, size_t size, pugi::xml_encoding encoding, bool showErrors)
{
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer(data, size, pugi::parse_default, encoding);
    if (!result) {
        reportParseFailure(QStringLiteral("The string could not be parsed as XML.\n\n"
                                          "Defaults will be used if applicable.\n\n"
                                          "Error Code: %1")
                               .arg(static_cast<int>(result.status)),
                           showErrors);
        return XMLData();
    }
    return readerOnParsed(doc);
}

} // namespace

XMLData::XMLData(const XMLNodeRef& node) : m_node(node) {}

pugi::xpath_node_set XMLData::select(const QString& query) const
{
    if (m_node.isNull())
        return {};
    try {
        const pugi::xpath_query compiled(query.toUtf8().constData());
        pugi::xpath_node_set set = compiled.evaluate_node_set(m_node.xpathNode());
        set.sort();
        return set;
    } catch (const pugi::xpath_exception& e) {
        // A bad query is the caller's mistake; answering the default keeps a reply readable.
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("XMLData: invalid path query \"%1\": %2").arg(query, QString::fromUtf8(e.what()));
        return {};
    }
}

QString XMLData::GetVariable(const QString& name, bool& found) const
{
    found = false;
    const pugi::xpath_node_set set = select(name);
    if (set.empty())
        return {};
    const pugi::xpath_node first = set.first();
    if (const pugi::xml_attribute a = first.attribute()) {
        found = true;
        return QString::fromUtf8(a.value());
    }
    const pugi::xml_node n = first.node();
    if (n.type() == pugi::node_element) {
        if (!n.first_child())
            return {};
        found = true;
        return firstChildValue(n);
    }
    return {};
}

QString XMLData::GetRawString(const QString& name, const QString& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? v : defaultValue;
}

qint64 XMLData::GetInteger(const QString& name, qint64 defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? XMLCoding::LenientInteger(v) : defaultValue;
}

double XMLData::GetDouble(const QString& name, double defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? UniversalExtension::ValQOZ(v) : defaultValue;
}

bool XMLData::GetBoolean(const QString& name, bool defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? XMLCoding::TextToBoolean(v) : defaultValue;
}

QString XMLData::GetURLDecodedString(const QString& name, const QString& defaultValue, bool asBytes) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    if (!found)
        return defaultValue;
    const QByteArray bytes = XMLCoding::DecodingFromURL(v);
    return asBytes ? QString::fromLatin1(bytes) : UniversalExtension::EnsureUTF8EncodingQOZ(bytes);
}

QByteArray XMLData::GetURLDecodedBytes(const QString& name, const QByteArray& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? XMLCoding::DecodingFromURL(v) : defaultValue;
}

QColor XMLData::GetColor(const QString& name, const QColor& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    if (!found)
        return defaultValue;
    const quint64 bits = static_cast<quint64>(XMLCoding::LenientInteger(v));
    return CalcGlobalsMBS::Integer2ColorMBS(static_cast<quint32>(bits & 0xFFFFFFFFu));
}

QDateTime XMLData::GetDate(const QString& name, const QDateTime& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    if (!found)
        return defaultValue;
    const double seconds = UniversalExtension::ValQOZ(v);
    // Far beyond any calendar date: keep the conversion defined.
    const double ms = std::clamp(seconds * 1000.0, -9.0e15, 9.0e15);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)), Qt::LocalTime);
}

QString XMLData::GetHTMLDecodedString(const QString& name, const QString& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    return found ? XMLCoding::DecodingFromHTML(v) : defaultValue;
}

std::shared_ptr<SmartFolderItemQOZ> XMLData::GetSmartFile(const QString& name,
                                                          const std::shared_ptr<SmartFolderItemQOZ>& defaultValue) const
{
    bool found = false;
    const QString v = GetVariable(name, found);
    if (!found)
        return defaultValue;
    const QByteArray xml = XMLCoding::DecodingFromURL(v);
    if (xml.isEmpty())
        return nullptr;
    return SmartFolderItemQOZ::Create(QString::fromUtf8(xml));
}

FolderItem XMLData::GetFile(const QString& name, const FolderItem& defaultValue) const
{
    bool found = false;
    GetVariable(name, found);
    if (!found)
        return defaultValue;
    const std::shared_ptr<SmartFolderItemQOZ> ref = GetSmartFile(name, nullptr);
    return ref ? ref->GetFile() : FolderItem();
}

XMLNodeRef XMLData::GetNode(const QString& path) const
{
    if (m_node.isNull())
        return {};
    if (path.isEmpty())
        return m_node;
    const pugi::xpath_node_set set = select(path);
    if (set.empty())
        return {};
    return XMLNodeRef(m_node.document(), set.first());
}

XMLData XMLData::GetXMLData(const QString& path) const
{
    return XMLData(GetNode(path));
}

bool XMLData::HasValue(const QString& path) const
{
    return !m_node.isNull() && !select(path).empty();
}

QString XMLData::GetAttribute(const QString& name, const QString& defaultValue) const
{
    const pugi::xml_node n = m_node.node();
    if (!n)
        return defaultValue;
    const QString v = QString::fromUtf8(n.attribute(name.toUtf8().constData()).value());
    return v.isEmpty() ? defaultValue : v;
}

QString XMLData::GetElementName() const
{
    return m_node.name();
}

QString XMLData::ToString() const
{
    if (m_node.isNull())
        return {};
    if (m_node.isAttribute())
        return m_node.value();
    ByteWriter writer;
    m_node.node().print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(writer.bytes);
}

QStringList XMLData::GetRawStrings(const QString& path) const
{
    QStringList out;
    if (m_node.isNull())
        return out;
    for (const pugi::xpath_node& x : select(path)) {
        if (const pugi::xml_attribute a = x.attribute()) {
            out.append(QString::fromUtf8(a.value()));
        } else if (x.node().type() == pugi::node_element && x.node().first_child()) {
            out.append(firstChildValue(x.node()));
        }
    }
    return out;
}

QStringList XMLData::GetArray(const QString& path, const QString& elementName, bool urlDecode,
                              bool asBytes) const
{
    QStringList out;
    const XMLNodeRef container = GetNode(path);
    const pugi::xml_node node = container.node();
    if (!node)
        return out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (QString::fromUtf8(child.name()).compare(elementName, Qt::CaseInsensitive) != 0)
            continue;
        const QString v = firstChildValue(child);
        if (!urlDecode) {
            out.append(v);
            continue;
        }
        const QByteArray bytes = XMLCoding::DecodingFromURL(v);
        out.append(asBytes ? QString::fromLatin1(bytes) : UniversalExtension::EnsureUTF8EncodingQOZ(bytes));
    }
    return out;
}

XMLData XMLData::CreateFromString(const QString& xml, bool showErrors)
{
    if (xml.isEmpty())
        return XMLData();
    const QByteArray utf8 = xml.toUtf8();
    // The text is already decoded: whatever its declaration says, the bytes are UTF-8 now.
    return fromBuffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::encoding_utf8, showErrors);
}

XMLData XMLData::CreateFromString(const QByteArray& xml, bool showErrors)
{
    if (xml.isEmpty())
        return XMLData();
    return fromBuffer(xml.constData(), static_cast<size_t>(xml.size()), pugi::encoding_auto, showErrors);
}

XMLData XMLData::CreateFromFile(const FolderItem& file, bool showErrors)
{
    if (file.isNull() || !file.exists())
        return XMLData();
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_file(file.path().toUtf8().constData());
    if (!result) {
        reportParseFailure(
            QStringLiteral("The file \"%1\" could not be read.\n\n"
                           "The current user may not have permissions to read this file, or the XML "
                           "syntax could be invalid. Defaults will be used if applicable.\n\n"
                           "Error Code:%2")
                .arg(file.displayName(), QString::number(static_cast<int>(result.status))),
            showErrors);
        return XMLData();
    }
    return readerOnParsed(doc);
}
