#pragma once
// The customer file's light element tree must read every document the DOM
// reads, exactly as the DOM reads it: the same elements, names and texts.

#include "FuzzInput.h"
#include "twoway/xml/XmlElementTree.h"
#include "twoway/xml/XmlFileElements.h"

#include <QDomDocument>
#include <QDomElement>

namespace quorvel::fuzz {

inline void requireSameElement(const XmlElement& t, const QDomElement& d)
{
    require(t.isNull() == d.isNull(), "an element in one tree only");
    require(t.tagName() == d.tagName(), "an element named otherwise than in the DOM");
    require(t.text() == d.text(), "an element's text read otherwise than the DOM reads it");
}

// The record and everything inside it, walked without recursion: each
// element's name and text, then its children in order.
inline void requireSameAsDom(const XmlElement& tree, const QDomElement& dom)
{
    requireSameElement(tree, dom);
    std::vector<std::pair<XmlElement, QDomElement>> children{{tree.firstChildElement(), dom.firstChildElement()}};
    while (!children.empty()) {
        auto [t, d] = children.back();
        children.pop_back();
        for (; !t.isNull() || !d.isNull(); t = t.nextSiblingElement(), d = d.nextSiblingElement()) {
            requireSameElement(t, d);
            children.emplace_back(t.firstChildElement(), d.firstChildElement());
        }
    }
}

// Loads `bytes` both ways; whether they loaded (they must agree).
inline bool treeReadsAsTheDom(const QByteArray& bytes, const QString& tag)
{
    XmlElementTree tree;
    QString treeReason;
    const bool treeLoaded = tree.load(bytes, treeReason);
    QDomDocument document;
    QDomNodeList elements;
    QString domReason;
    const bool domLoaded = loadXmlFileElements(bytes, tag, document, elements, domReason);
    require(treeLoaded == domLoaded, "the tree and the DOM disagree on whether a document loads");
    if (!treeLoaded)
        return false;
    const QList<XmlElement> records = tree.elementsByTagName(tag);
    require(records.size() == elements.size(), "the tree and the DOM list different records");
    for (int i = 0; i < records.size(); ++i)
        requireSameAsDom(records[i], elements.item(i).toElement());
    return true;
}

} // namespace quorvel::fuzz
