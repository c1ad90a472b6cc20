#pragma once
// What the product and customer file targets check of every document the
// loader accepts: it keeps to the limits on outside XML, measured on the
// built tree rather than taken from the loader's own word.

#include "FuzzInput.h"
#include "twoway/xml/XmlFileElements.h"

#include <QDomDocument>

namespace quorvel::fuzz {

// The deepest nesting of elements, the root counted; walked without
// recursion, so a deep tree cannot exhaust the stack here either.
inline int deepestElement(const QDomDocument& document)
{
    int deepest = 0;
    int depth = 0;
    QDomNode node = document.firstChild();
    while (!node.isNull()) {
        if (node.isElement() && ++depth > deepest)
            deepest = depth;
        if (node.isElement() && !node.firstChild().isNull()) {
            node = node.firstChild();
            continue;
        }
        if (node.isElement())
            --depth;
        while (!node.isNull() && node.nextSibling().isNull()) {
            node = node.parentNode();
            if (node.isElement())
                --depth;
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    return deepest;
}

// Loads `bytes` as the files' loader does and checks a loaded document:
// no element deeper than the limit, no entity declared. Whether it loaded.
inline bool loadsWithinLimits(const QByteArray& bytes, const QString& tag)
{
    QDomDocument document;
    QDomNodeList elements;
    QString reason;
    if (!loadXmlFileElements(bytes, tag, document, elements, reason)) {
        require(!reason.isEmpty(), "a document that does not load gives no reason");
        return false;
    }
    require(deepestElement(document) <= kXmlDepthLimit, "a document nested past the limit loaded");
    require(document.doctype().entities().isEmpty(), "a document that declares entities loaded");
    return true;
}

} // namespace quorvel::fuzz
