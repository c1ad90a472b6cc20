/*
 * Builds a flat, index-linked element tree in one pass of QXmlStreamReader and answers DOM-like
 * queries on it. load appends a Node to m_nodes for each start element and links it as its
 * parent's first child or its previous sibling's nextSibling. It also interns the node's name in
 * m_names and records a slice of the shared m_text buffer. XmlElement pairs a tree pointer with a
 * node index; navigation follows the firstChild and nextSibling indexes, and a null tree gives
 * null elements and empty strings.
 */
#include "twoway/xml/XmlElementTree.h"

#include "twoway/xml/XmlFileElements.h"

#include <QXmlStreamReader>

namespace quorvel {

namespace {

// Whether the DOM parser keeps a piece of character data as a text node:
// plain text only when something in it is not blank.
bool keptAsText(const QXmlStreamReader& reader)
{
    if (reader.isCDATA())
        return true;
    for (QChar c : reader.text())
        if (!c.isSpace())
            return true;
    return false;
}

} // namespace

QString XmlElement::tagName() const
{
    return m_tree ? m_tree->m_names[m_tree->m_nodes[size_t(m_index)].name] : QString();
}

QString XmlElement::text() const
{
    if (!m_tree)
        return QString();
    const XmlElementTree::Node& node = m_tree->m_nodes[size_t(m_index)];
    // Children append their text between the parent's start and end, so the slice includes nested
    // text: in <a>x<b>y</b>z</a>, a gives "xyz" and b gives "y".
    return m_tree->m_text.mid(node.textFrom, node.textTo - node.textFrom);
}

// An index of -1 (no child or no further sibling) yields a null element; with siblings false, only
// the node at index is tested.
XmlElement XmlElement::named(int index, const QString& name, bool siblings) const
{
    while (index >= 0) {
        const XmlElementTree::Node& node = m_tree->m_nodes[size_t(index)];
        if (name.isEmpty() || m_tree->m_names[node.name] == name)
            return XmlElement(m_tree, index);
        if (!siblings)
            break;
        index = node.nextSibling;
    }
    return XmlElement();
}

XmlElement XmlElement::firstChildElement(const QString& name) const
{
    if (!m_tree)
        return XmlElement();
    return named(m_tree->m_nodes[size_t(m_index)].firstChild, name, true);
}

XmlElement XmlElement::nextSiblingElement(const QString& name) const
{
    if (!m_tree)
        return XmlElement();
    return named(m_tree->m_nodes[size_t(m_index)].nextSibling, name, true);
}

int XmlElementTree::nameIndex(QStringView name)
{
    // A file uses a few dozen names: each is kept once and found again by
    // a walk from the most recent, which a file's repeated records meet
    // within a few steps.
    for (qsizetype i = m_names.size() - 1; i >= 0; --i)
        if (m_names[i] == name)
            return int(i);
    m_names.append(name.toString());
    return int(m_names.size() - 1);
}

bool XmlElementTree::load(const QByteArray& bytes, QString& reason)
{
    m_nodes.clear();
    m_names.clear();
    m_text.clear();
    reason.clear();
    QXmlStreamReader reader(bytes);
    XmlLimitCheck check;
    XmlLimitCheck::setUp(reader);
    std::vector<int> open;      // the elements not yet closed, outermost first
    std::vector<int> lastChild; // of each open element, -1 none yet
    int lastRoot = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The limit check sees every token before the tree uses it, and the first refusal stops
        // the read.
        reason = check.take(reader, token);
        if (!reason.isEmpty())
            break;
        if (token == QXmlStreamReader::StartElement) {
            const int index = int(m_nodes.size());
            Node node;
            node.name = nameIndex(reader.qualifiedName());
            node.textFrom = m_text.size();
            m_nodes.push_back(node);
            // previous is a reference to the last root or to the open parent's last child, so
            // assigning index to it below updates the right slot.
            int& previous = open.empty() ? lastRoot : lastChild.back();
            // In <r><a/><b/></r>, a becomes r's firstChild and b becomes a's nextSibling.
            if (previous >= 0)
                m_nodes[size_t(previous)].nextSibling = index;
            else if (!open.empty())
                m_nodes[size_t(open.back())].firstChild = index;
            previous = index;
            open.push_back(index);
            lastChild.push_back(-1);
        } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
            m_nodes[size_t(open.back())].textTo = m_text.size();
            open.pop_back();
            lastChild.pop_back();
        } else if (token == QXmlStreamReader::Characters && !open.empty() && keptAsText(reader)) {
            m_text += reader.text();
        }
    }
    // finish runs only when no token was refused, and it reports the reader's error when the
    // reader stopped early.
    if (reason.isEmpty())
        reason = check.finish(reader);
    if (reason.isEmpty())
        return true;
    // All three containers are emptied, so a failed load leaves no partial tree behind.
    m_nodes.clear();
    m_names.clear();
    m_text.clear();
    return false;
}

QList<XmlElement> XmlElementTree::elementsByTagName(const QString& name) const
{
    QList<XmlElement> elements;
    // A linear scan in index order, which is document order.
    for (int i = 0; i < int(m_nodes.size()); ++i)
        if (m_names[m_nodes[size_t(i)].name] == name)
            elements.append(XmlElement(this, i));
    return elements;
}

} // namespace quorvel
