#pragma once

#include "Dictionary.h"
#include "RuntimeException.h"

#include <pugixml.hpp>

#include <QString>
#include <QVariant>

// Raised by the XML helpers for a request the XML layer cannot carry out: no parent node, or an
// element name that XML does not allow (the XML layer itself would write such a name unchecked
// and produce unreadable XML).
class XMLError : public RuntimeException
{
public:
    using RuntimeException::RuntimeException;
};

// Dictionaries as XML text with a "datatype" attribute on every value, and small node helpers.
namespace XMLExtension {

// The dictionary as XML text: the element "root" (datatype="Dictionary") holding one element per
// entry. An invalid dictionary variant gives the text of an empty document. Throws XMLError when a
// key cannot be made into an element name.
QString AsXMLStringQOZ(const Dictionary& dictionary);
QString AsXMLStringQOZ(const QVariant& dictionary);
// Whether "Picture" and "PNGPicture" values are decoded into pictures, or skipped undecoded (their
// entries left out): a text from another program may hold a picture whose decoding alone costs
// gigabytes, and a reader that wants none of its pictures need not pay for them.
enum class PictureValues { Decoded, Skipped };

// The dictionary read back from such a text; an invalid QVariant for empty text, text that is not
// XML (reported to the log) or a document without an element. Otherwise a QVariant holding a
// Dictionary.
QVariant AsDictionaryFromXMLStringQOZ(const QString& xml, PictureValues pictures = PictureValues::Decoded);

// Appends to parent a new element called name holding one text node with value (percent-encoded
// when urlEncode). Throws XMLError for a null parent or a name XML does not allow. Returns the new
// element.
pugi::xml_node SetString(pugi::xml_node parent, const QString& name, const QString& value, bool urlEncode);
// The first child node of parent whose name equals name, ignoring letter case; null when none.
// Throws XMLError for a null parent.
pugi::xml_node Child(const pugi::xml_node& parent, const QString& name);

// The element name a dictionary key is written under: a numeric key or one beginning with a digit
// gets "_" in front (12 gives _12, 3D gives _3D), and every blank becomes "_r" (due date gives
// due_rdate). The result may still be no valid name (an empty key, a key holding "<").
QString ElementNameForKey(const QString& key);

} // namespace XMLExtension
