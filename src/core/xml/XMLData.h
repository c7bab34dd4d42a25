#pragma once

#include "FolderItem.h"
#include "SmartFolderItemQOZ.h"
#include "XMLNodeRef.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// A read-only, typed view of one node of parsed XML. Values are asked for by an XPath query
// (evaluated with the viewed node as context; plain names select child elements, exact case) and a
// default that answers whenever nothing is found. The factories never fail: text or a file that is
// empty, missing or not XML gives a reader on no node, whose getters all answer their defaults.
//
// A reader is immutable and cheap to copy; it keeps its document alive through its node.
class XMLData
{
public:
    explicit XMLData(const XMLNodeRef& node = XMLNodeRef());

    // Single values. An element without content counts as missing; an attribute that is present
    // but empty counts as found (empty).
    QString GetRawString(const QString& name, const QString& defaultValue) const;
    qint64 GetInteger(const QString& name, qint64 defaultValue) const;
    double GetDouble(const QString& name, double defaultValue) const;
    bool GetBoolean(const QString& name, bool defaultValue) const;
    // The value percent-decoded. With asBytes the decoded bytes are returned one character per
    // byte (Latin-1), untouched by any text conversion; prefer GetURLDecodedBytes for bytes.
    QString GetURLDecodedString(const QString& name, const QString& defaultValue, bool asBytes) const;
    QByteArray GetURLDecodedBytes(const QString& name, const QByteArray& defaultValue) const;
    QColor GetColor(const QString& name, const QColor& defaultValue) const;
    // Seconds (fraction allowed) since 1970-01-01 00:00:00 GMT, in the local time zone.
    QDateTime GetDate(const QString& name, const QDateTime& defaultValue) const;
    QString GetHTMLDecodedString(const QString& name, const QString& defaultValue) const;
    // A stored file reference (its XML form, percent-encoded). A value that is found but decodes to
    // empty text gives null, not defaultValue.
    std::shared_ptr<SmartFolderItemQOZ> GetSmartFile(const QString& name,
                                                     const std::shared_ptr<SmartFolderItemQOZ>& defaultValue) const;
    // The file that reference resolves to (null when none).
    FolderItem GetFile(const QString& name, const FolderItem& defaultValue) const;

    bool Exists() const { return !m_node.isNull(); }
    // The first node selected; the reader's own node for an empty path; a null reference for none.
    XMLNodeRef GetNode(const QString& path) const;
    // A new reader on what GetNode gives (on no node when nothing is selected).
    XMLData GetXMLData(const QString& path) const;
    bool HasValue(const QString& path) const;
    // An attribute of the reader's own node; defaultValue when missing or empty.
    QString GetAttribute(const QString& name, const QString& defaultValue) const;
    QString GetElementName() const;
    // The node as XML text (no declaration, no indentation); empty without a node.
    QString ToString() const;

    // The value of every node selected, in document order; empty elements add nothing.
    QStringList GetRawStrings(const QString& path) const;
    // The contents of the direct children named elementName (letter case ignored) of the node that
    // path selects; every such child adds an entry, an empty one included.
    QStringList GetArray(const QString& path, const QString& elementName, bool urlDecode,
                         bool asBytes) const;

    const XMLNodeRef& node() const { return m_node; }

    static XMLData CreateFromString(const QString& xml, bool showErrors);
    // Bytes as received (a web answer): the encoding comes from the XML declaration or a BOM.
    static XMLData CreateFromString(const QByteArray& xml, bool showErrors);
    static XMLData CreateFromFile(const FolderItem& file, bool showErrors);

private:
    QString GetVariable(const QString& name, bool& found) const;
    // The nodes that query selects, in document order; empty when the query is not valid XPath.
    pugi::xpath_node_set select(const QString& query) const;

    XMLNodeRef m_node;
};
