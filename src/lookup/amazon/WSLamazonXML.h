#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <memory>
#include <optional>

// How the Amazon readers read XML answers, in one place.
//
// Two rules read an element's text. The walk by name (the item and its attributes) compares child
// names without letter case and takes a child's text only when its one and only child node is a
// text node. The single-value read (every other reader) runs a relative path query, names exact,
// and takes the first match's text when its first child node is a text node. A CDATA section is not
// a text node; comments are kept as nodes, so a comment before the text hides it; an element holding
// only blanks holds a text node of blanks.
namespace WSLamazonXML {

// The parse flags of every Amazon answer: entities decoded, comments kept, blanks kept only where
// they are an element's whole content (indentation between elements is dropped).
inline constexpr unsigned int kParseFlags =
    pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata_single;

// Parses an answer (its encoding from the declaration or a byte-order mark). Null when the bytes
// are not a well-formed document with a root element; error then says why.
std::shared_ptr<pugi::xml_document> Load(const QByteArray& bytes, QString* error = nullptr);

// The compiled query of a relative path; each path is compiled once for the process.
const pugi::xpath_query& Query(const char* path);

QString Text(const pugi::char_t* text);
bool IsTextNode(const pugi::xml_node& node);
// The node's name equals name, ignoring ASCII letter case.
bool NameIs(const pugi::xml_node& node, const char* name);
// The walk-by-name text: the text of the node's only child when that is a text node, else "".
QString ElementText(const pugi::xml_node& node);
// The value of the node's first child whatever its kind ("" when there is none).
QString FirstChildValue(const pugi::xml_node& node);
// The first element the path selects below node (document order), or a null node.
pugi::xml_node First(const pugi::xml_node& node, const char* path);
// The single-value read: the first match's first child when it is a text node; none otherwise.
std::optional<QString> Read(const pugi::xml_node& node, const char* path);

// The number at the start of a text: optional blanks, an optional sign, digits with an optional
// decimal part and exponent. 0 when the text starts with no number ("abc", "nan", "inf", "").
double LeadingNumber(const QString& text);
// That number truncated toward zero and clamped to the 64-bit range.
qint64 ToInt64(const QString& text);
// That number as the nearest 32-bit float, clamped to the float range.
float ToFloat(const QString& text);

} // namespace WSLamazonXML
