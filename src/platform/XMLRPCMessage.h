#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <pugixml.hpp>

// One XML-RPC call: a method name and its params. Values go out by their kind: a Dictionary as a
// "struct" (its entries as members, in order), a list as an "array", text as "string", a Boolean
// as "boolean", whole numbers as "int", other numbers as "double", a date-time as
// "dateTime.iso8601" and bytes as "base64".
class XMLRPCMessage
{
public:
    QString MethodName;
    QVariantList Params;

    void AddParam(const QVariant& value) { Params << value; }
    // The "methodCall" document.
    QByteArray ToXML() const;

    // Writes one value as the children of a "value" element.
    static void EncodeValue(pugi::xml_node value, const QVariant& data);
    // Reads one "value" element: a struct gives a Dictionary, an array a QVariantList, "string" (or
    // bare text) a QString, "int", "i4", "i8" a qint64, "double" a double, "boolean" true for "1",
    // "dateTime.iso8601" a QDateTime, "base64" the decoded bytes, "nil" an invalid QVariant, any
    // other type its text. False when the value is nested beyond any real answer.
    static bool DecodeValue(const pugi::xml_node& value, QVariant& data, int depth = 0);
};
