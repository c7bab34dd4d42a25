#pragma once

#include <pugixml.hpp>

#include <QString>

#include <memory>

// One node of a parsed XML document (an element, the document itself, a text node or an
// attribute) together with a shared hold on that document, so the node stays valid for as long as
// any reference to it exists. A default-constructed reference names no node.
class XMLNodeRef
{
public:
    XMLNodeRef() = default;
    XMLNodeRef(std::shared_ptr<pugi::xml_document> document, const pugi::xml_node& node);
    XMLNodeRef(std::shared_ptr<pugi::xml_document> document, const pugi::xpath_node& node);
    // A reference to the document node itself.
    explicit XMLNodeRef(std::shared_ptr<pugi::xml_document> document);

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return !isNull(); }

    bool isAttribute() const { return static_cast<bool>(m_node.attribute()); }
    // The node; null when the reference names an attribute or nothing.
    pugi::xml_node node() const { return m_node.node(); }
    // The attribute; null unless the reference names one.
    pugi::xml_attribute attribute() const { return m_node.attribute(); }
    const pugi::xpath_node& xpathNode() const { return m_node; }
    const std::shared_ptr<pugi::xml_document>& document() const { return m_document; }

    // The node's name (an attribute's name for an attribute; empty for the document and text).
    QString name() const;
    // The node's own value: an attribute's value, a text node's text; empty for an element.
    QString value() const;

    bool operator==(const XMLNodeRef& other) const { return m_node == other.m_node; }

private:
    std::shared_ptr<pugi::xml_document> m_document;
    pugi::xpath_node m_node;
};
