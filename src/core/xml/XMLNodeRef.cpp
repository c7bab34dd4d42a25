#include "XMLNodeRef.h"

#include <utility>

XMLNodeRef::XMLNodeRef(std::shared_ptr<pugi::xml_document> document, const pugi::xml_node& node)
    : m_document(std::move(document)), m_node(node)
{
    if (!m_document)
        m_node = pugi::xpath_node();
}

XMLNodeRef::XMLNodeRef(std::shared_ptr<pugi::xml_document> document, const pugi::xpath_node& node)
    : m_document(std::move(document)), m_node(node)
{
    if (!m_document)
        m_node = pugi::xpath_node();
}

XMLNodeRef::XMLNodeRef(std::shared_ptr<pugi::xml_document> document)
    : m_document(std::move(document))
{
    if (m_document)
        m_node = pugi::xpath_node(*m_document);
}

QString XMLNodeRef::name() const
{
    if (const pugi::xml_attribute a = m_node.attribute())
        return QString::fromUtf8(a.name());
    return QString::fromUtf8(m_node.node().name());
}

QString XMLNodeRef::value() const
{
    if (const pugi::xml_attribute a = m_node.attribute())
        return QString::fromUtf8(a.value());
    return QString::fromUtf8(m_node.node().value());
}
