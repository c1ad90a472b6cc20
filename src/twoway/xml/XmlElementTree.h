#pragma once
// A customer file's elements as a light tree, built in the same single pass
// of the stream reader that checks the file's limits (XmlLimitCheck): the
// customer files are the link's largest, and a DOM of a file of thousands of
// customers cost more, in time and memory, than writing them.
//
// The tree holds what the file's readers use of a DOM and reads it as the
// DOM does: each element's name as written (no namespace processing), its
// child elements in order, and its text as QDomElement::text() gives it:
// every piece of character data inside it, in document order, except a
// piece of plain text that is blank (QChar::isSpace) throughout, which the
// DOM parser leaves out; CDATA sections count whatever they hold.

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace quorvel {

class XmlElementTree;

// One element of a tree, or none (isNull). Valid while its tree lives.
class XmlElement {
public:
    XmlElement() = default;

    bool isNull() const { return m_tree == nullptr; }
    QString tagName() const;
    QString text() const;
    // The first child element, or the first named `name` ("" any).
    XmlElement firstChildElement(const QString& name = QString()) const;
    // The next sibling element, or the next named `name` ("" any).
    XmlElement nextSiblingElement(const QString& name = QString()) const;

private:
    friend class XmlElementTree;
    XmlElement(const XmlElementTree* tree, int index) : m_tree(tree), m_index(index) {}
    XmlElement named(int index, const QString& name, bool siblings) const;

    const XmlElementTree* m_tree = nullptr;
    int m_index = -1;
};

class XmlElementTree {
public:
    // Reads `bytes` whole. False, with the reason and where the reader
    // stopped (as xmlDocumentRefusal words it), when the document is
    // refused or not well-formed; the tree is then empty.
    bool load(const QByteArray& bytes, QString& reason);

    // Every element named `name`, at any depth, the root included, in
    // document order.
    QList<XmlElement> elementsByTagName(const QString& name) const;

private:
    friend class XmlElement;
    struct Node {
        int name = 0;           // in m_names
        qsizetype textFrom = 0; // of the element's text in m_text
        qsizetype textTo = 0;
        int firstChild = -1;
        int nextSibling = -1;
    };
    int nameIndex(QStringView name);

    std::vector<Node> m_nodes; // in document order
    QList<QString> m_names;    // each name once
    QString m_text;            // the kept character data, in document order
};

} // namespace quorvel
