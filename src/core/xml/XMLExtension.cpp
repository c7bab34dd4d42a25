#include "XMLExtension.h"

#include "CalcGlobalsMBS.h"
#include "ExtensionDate.h"
#include "Logging.h"
#include "SmartFolderItemQOZ.h"
#include "UniversalExtension.h"
#include "XMLCoding.h"
#include "XMLData.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>

#include <algorithm>
#include <charconv>

namespace XMLExtension {

namespace {

struct ByteWriter : pugi::xml_writer
{
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

bool isNil(const QVariant& v)
{
    if (!v.isValid())
        return true;
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    case QMetaType::QImage:
        return v.value<QImage>().isNull();
    default:
        if (v.metaType() == QMetaType::fromType<std::shared_ptr<SmartFolderItemQOZ>>())
            return !v.value<std::shared_ptr<SmartFolderItemQOZ>>();
        return false;
    }
}

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString integerText(const QVariant& v)
{
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
        return QString::number(v.toULongLong());
    return QString::number(v.toLongLong());
}

QString singleText(float f)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Converts a typed Qt list held in a variant into a list of variants; false when v holds no array.
bool arrayItems(const QVariant& v, QVariantList& items, bool& objectArray)
{
    objectArray = false;
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<QVariantList>()) {
        items = v.toList();
        objectArray = true;
        return true;
    }
    if (t == QMetaType::fromType<QStringList>()) {
        for (const QString& s : v.toStringList())
            items.append(s);
        return true;
    }
    // A list of dictionaries (as the settings hold them) is an array of dictionaries.
    if (t == QMetaType::fromType<QList<Dictionary>>()) {
        for (const Dictionary& d : v.value<QList<Dictionary>>())
            items.append(d.toVariant());
        objectArray = true;
        return true;
    }
    auto take = [&](auto sample) {
        using T = decltype(sample);
        if (t != QMetaType::fromType<QList<T>>())
            return false;
        for (const T& item : v.value<QList<T>>())
            items.append(QVariant::fromValue(item));
        return true;
    };
    return take(int()) || take(qint64()) || take(double()) || take(float()) || take(bool())
           || take(QColor()) || take(QDateTime());
}

pugi::xml_node appendElement(pugi::xml_node parent, const QString& name)
{
    if (!XMLCoding::IsXMLName(name))
        throw XMLError(QStringLiteral("\"%1\" is not a valid XML element name.").arg(name));
    pugi::xml_node element = parent.append_child(utf8(name).constData());
    if (!element)
        throw XMLError(QStringLiteral("The element \"%1\" could not be added.").arg(name));
    return element;
}

void setText(pugi::xml_node element, const QString& text, const char* datatype)
{
    element.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
    element.append_attribute("datatype").set_value(datatype);
}

// Writes a scalar value of a kind the format knows; false when v is no such scalar.
bool writeScalar(pugi::xml_node element, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        setText(element, v.toBool() ? QStringLiteral("True") : QStringLiteral("False"), "Boolean");
        return true;
    case QMetaType::QColor:
        setText(element, QString::number(CalcGlobalsMBS::Color2IntegerMBS(v.value<QColor>())), "Color");
        return true;
    case QMetaType::QDateTime:
        setText(element, ExtensionDate::ISO8601TimeStampQOZ(v.toDateTime()), "ISO8601TimeStampQOZ");
        return true;
    case QMetaType::Double:
        // Full precision, "." whatever the locale: the value reads back exactly.
        setText(element, XMLCoding::NumberToStoredText(v.toDouble()), "Double");
        return true;
    case QMetaType::Float:
        setText(element, singleText(v.toFloat()), "Single");
        return true;
    case QMetaType::QString:
        setText(element, XMLCoding::EncodingToURL(v.toString()), "String");
        return true;
    case QMetaType::QByteArray:
        setText(element, QString::fromLatin1(XMLCoding::EncodingToURL(v.toByteArray())), "String");
        return true;
    case QMetaType::QImage: {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        v.value<QImage>().save(&buffer, "PNG");
        setText(element, QString::fromLatin1(XMLCoding::EncodingToURL(png)), "PNGPicture");
        return true;
    }
    default:
        break;
    }
    if (isInteger(v)) {
        setText(element, integerText(v), "Integer");
        return true;
    }
    if (v.metaType() == QMetaType::fromType<std::shared_ptr<SmartFolderItemQOZ>>()) {
        const auto ref = v.value<std::shared_ptr<SmartFolderItemQOZ>>();
        setText(element, XMLCoding::EncodingToURL(ref->GetXML()), "SmartFolderItemQOZ");
        return true;
    }
    return false;
}

void processDataType(pugi::xml_node parent, const QString& key, const QVariant& value);

// One item of an array: dictionaries and scalar kinds are written, anything else is skipped (and
// its index left out).
void processArrayItem(pugi::xml_node parent, qsizetype index, const QVariant& item)
{
    if (isNil(item))
        return;
    if (!Dictionary::isDictionary(item)) {
        if (!isInteger(item)) {
            switch (item.typeId()) {
            case QMetaType::Bool:
            case QMetaType::QColor:
            case QMetaType::QDateTime:
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::QString:
            case QMetaType::QByteArray:
                break;
            default:
                return;
            }
        }
    }
    processDataType(parent, QStringLiteral("array_%1").arg(index), item);
}

void processDataType(pugi::xml_node parent, const QString& key, const QVariant& value)
{
    if (isNil(value))
        return;
    // Array items arrive as "array_N", which the key rule leaves as it is.
    pugi::xml_node element = appendElement(parent, ElementNameForKey(key));
    if (writeScalar(element, value))
        return;
    if (Dictionary::isDictionary(value)) {
        const Dictionary d = Dictionary::fromVariant(value);
        for (qsizetype i = 0; i < d.count(); ++i)
            processDataType(element, d.keyAt(i).toString(), d.valueAt(i));
        element.append_attribute("datatype").set_value("Dictionary");
        return;
    }
    QVariantList items;
    bool objectArray = false;
    if (arrayItems(value, items, objectArray)) {
        for (qsizetype i = 0; i < items.size(); ++i)
            processArrayItem(element, i, items.at(i));
        element.append_attribute("datatype").set_value("Array");
        return;
    }
    // A kind the format does not carry: the element stays empty, without "datatype".
}

QVariant parseScalar(const QString& kind, const QString& text, bool& known, PictureValues pictures)
{
    known = true;
    auto is = [&](const char* name) { return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Boolean"))
        return XMLCoding::TextToBoolean(text);
    if (is("Color")) {
        const quint64 bits = static_cast<quint64>(XMLCoding::LenientInteger(text));
        return QVariant::fromValue(CalcGlobalsMBS::Integer2ColorMBS(static_cast<quint32>(bits & 0xFFFFFFFFu)));
    }
    if (is("SQLDateTime") || is("GMTTimeStampQOZ") || is("ISO8601TimeStampQOZ")) {
        const QDateTime dt = ExtensionDate::ParseTimeStampQOZ(text);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    if (is("Double"))
        return XMLCoding::StoredTextToNumber(text);
    if (is("Integer"))
        return XMLCoding::LenientInteger(text);
    if (is("Single"))
        return static_cast<float>(XMLCoding::StoredTextToNumber(text));
    if (is("String"))
        return UniversalExtension::EnsureUTF8EncodingQOZ(XMLCoding::DecodingFromURL(text));
    if (is("SmartFolderItemQOZ")) {
        const QByteArray xml = XMLCoding::DecodingFromURL(text);
        const auto ref = xml.isEmpty() ? nullptr : SmartFolderItemQOZ::Create(QString::fromUtf8(xml));
        return ref ? QVariant::fromValue(ref) : QVariant();
    }
    if (is("Picture") || is("PNGPicture")) {
        if (pictures == PictureValues::Skipped)
            return QVariant();
        QImage image;
        if (!image.loadFromData(XMLCoding::DecodingFromURL(text), is("PNGPicture") ? "PNG" : nullptr))
            return QVariant();
        return image;
    }
    if (kind.isEmpty())
        return text;
    known = false;
    return QVariant();
}

// Deeper than any dictionary this program writes: a payload nested further is cut off there rather
// than exhausting the stack.
constexpr int kMaxDepth = 200;

QVariant parseNode(const pugi::xml_node& node, PictureValues pictures, int depth = 0)
{
    if (depth > kMaxDepth) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("XML dictionary nested too deeply; the rest was skipped.");
        return QVariant();
    }
    if (!node.first_child())
        return QString::fromUtf8(node.value());
    const QString kind = QString::fromUtf8(node.attribute("datatype").value());
    if (kind.compare(QLatin1String("Dictionary"), Qt::CaseInsensitive) == 0) {
        Dictionary d;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (QString::fromUtf8(child.attribute("datatype").value()).isEmpty())
                continue;
            d.insert(QString::fromUtf8(child.name()), parseNode(child, pictures, depth + 1));
        }
        return QVariant::fromValue(d);
    }
    if (kind.compare(QLatin1String("Array"), Qt::CaseInsensitive) == 0) {
        QList<std::pair<qint64, QVariant>> items;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (QString::fromUtf8(child.attribute("datatype").value()).isEmpty())
                continue;
            const QString childName = QString::fromUtf8(child.name());
            const qsizetype at = childName.indexOf(QLatin1String("array_"));
            const qint64 index = at < 0 ? 0 : XMLCoding::LenientInteger(childName.mid(at + 6));
            items.append({index, parseNode(child, pictures, depth + 1)});
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QVariantList values;
        values.reserve(items.size());
        for (const auto& item : items)
            values.append(item.second);
        return values;
    }
    bool known = false;
    return parseScalar(kind, QString::fromUtf8(node.first_child().value()), known, pictures);
}

} // namespace

QString ElementNameForKey(const QString& key)
{
    if (UniversalExtension::IsNumericQOZ(key))
        return QLatin1Char('_') + key;
    QString name = key;
    if (name.contains(QLatin1Char(' ')))
        name.replace(QLatin1Char(' '), QLatin1String("_r"));
    // A leading digit gets its "_" also when blanks were replaced: "1st copy" gives "_1st_rcopy"
    // rather than a name XML refuses.
    if (!name.isEmpty() && name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
    return name;
}

QString AsXMLStringQOZ(const Dictionary& dictionary)
{
    return AsXMLStringQOZ(QVariant::fromValue(dictionary));
}

QString AsXMLStringQOZ(const QVariant& dictionary)
{
    pugi::xml_document doc;
    if (Dictionary::isDictionary(dictionary))
        processDataType(doc, QStringLiteral("root"), dictionary);
    ByteWriter writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(writer.bytes);
}

QVariant AsDictionaryFromXMLStringQOZ(const QString& xml, PictureValues pictures)
{
    if (xml.isEmpty())
        return QVariant();
    const XMLData reader = XMLData::CreateFromString(xml, false);
    const pugi::xml_node root = reader.GetNode(QString()).node();
    if (!root)
        return QVariant();
    Dictionary d;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        const QVariant v = parseNode(child, pictures);
        if (v.isValid())
            d.insert(QString::fromUtf8(child.name()), v);
    }
    return QVariant::fromValue(d);
}

pugi::xml_node SetString(pugi::xml_node parent, const QString& name, const QString& value, bool urlEncode)
{
    if (!parent)
        throw XMLError(QStringLiteral("SetString: no parent node."));
    pugi::xml_node element = appendElement(parent, name);
    element.append_child(pugi::node_pcdata)
        .set_value(utf8(urlEncode ? XMLCoding::EncodingToURL(value) : value).constData());
    return element;
}

pugi::xml_node Child(const pugi::xml_node& parent, const QString& name)
{
    if (!parent)
        throw XMLError(QStringLiteral("Child: no parent node."));
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (QString::fromUtf8(child.name()).compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return {};
}

} // namespace XMLExtension
