#include "XMLRPCMessage.h"

#include "Dictionary.h"

#include <QDateTime>
#include <QTimeZone>

#include <sstream>

namespace {

constexpr int kMaxDepth = 64;

QString textOf(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

void appendText(pugi::xml_node parent, const char* type, const QString& text)
{
    parent.append_child(type).append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

} // namespace

QByteArray XMLRPCMessage::ToXML() const
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node call = document.append_child("methodCall");
    call.append_child("methodName").append_child(pugi::node_pcdata).set_value(MethodName.toUtf8().constData());
    pugi::xml_node params = call.append_child("params");
    for (const QVariant& param : Params)
        EncodeValue(params.append_child("param").append_child("value"), param);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

void XMLRPCMessage::EncodeValue(pugi::xml_node value, const QVariant& data)
{
    if (Dictionary::isDictionary(data)) {
        pugi::xml_node structure = value.append_child("struct");
        const Dictionary members = Dictionary::fromVariant(data);
        for (const Dictionary::Entry& entry : members.entries()) {
            pugi::xml_node member = structure.append_child("member");
            member.append_child("name").append_child(pugi::node_pcdata).set_value(entry.key.toString().toUtf8().constData());
            EncodeValue(member.append_child("value"), entry.value);
        }
        return;
    }
    switch (data.metaType().id()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        pugi::xml_node values = value.append_child("array").append_child("data");
        for (const QVariant& element : data.toList())
            EncodeValue(values.append_child("value"), element);
        return;
    }
    case QMetaType::Bool:
        appendText(value, "boolean", data.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        appendText(value, "int", QString::number(data.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendText(value, "double", QString::number(data.toDouble(), 'g', 17));
        return;
    case QMetaType::QDateTime:
        appendText(value, "dateTime.iso8601", data.toDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HH:mm:ss")));
        return;
    case QMetaType::QByteArray:
        appendText(value, "base64", QString::fromLatin1(data.toByteArray().toBase64()));
        return;
    default:
        appendText(value, "string", data.toString());
        return;
    }
}

bool XMLRPCMessage::DecodeValue(const pugi::xml_node& value, QVariant& data, int depth)
{
    if (depth > kMaxDepth)
        return false;
    pugi::xml_node typed;
    for (pugi::xml_node child = value.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            typed = child;
            break;
        }
    }
    if (!typed) {
        data = textOf(value); // a value without a type element is a string
        return true;
    }
    const QString type = QString::fromUtf8(typed.name()).toLower();
    if (type == QLatin1String("struct")) {
        Dictionary members;
        for (pugi::xml_node member = typed.child("member"); member; member = member.next_sibling("member")) {
            QVariant memberValue;
            if (!DecodeValue(member.child("value"), memberValue, depth + 1))
                return false;
            members.insert(textOf(member.child("name")), memberValue);
        }
        data = members.toVariant();
    } else if (type == QLatin1String("array")) {
        QVariantList elements;
        for (pugi::xml_node element = typed.child("data").child("value"); element;
             element = element.next_sibling("value")) {
            QVariant elementValue;
            if (!DecodeValue(element, elementValue, depth + 1))
                return false;
            elements << elementValue;
        }
        data = elements;
    } else if (type == QLatin1String("int") || type == QLatin1String("i4") || type == QLatin1String("i8")) {
        data = textOf(typed).trimmed().toLongLong();
    } else if (type == QLatin1String("double")) {
        data = textOf(typed).trimmed().toDouble();
    } else if (type == QLatin1String("boolean")) {
        data = textOf(typed).trimmed() == QLatin1String("1");
    } else if (type == QLatin1String("datetime.iso8601")) {
        const QString text = textOf(typed).trimmed();
        QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HH:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(text, Qt::ISODate);
        data = when;
    } else if (type == QLatin1String("base64")) {
        data = QByteArray::fromBase64(textOf(typed).toLatin1());
    } else if (type == QLatin1String("nil")) {
        data = QVariant();
    } else {
        data = textOf(typed);
    }
    return true;
}
