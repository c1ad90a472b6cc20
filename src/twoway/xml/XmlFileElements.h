#pragma once
// The product and customer files of the XML link are read the same way:
// the whole document parsed once, then its record elements one by one (the
// customer files into a light tree of their own, XmlElementTree, built in
// the check's pass).
//
// The files come from outside, so a document is first read once as a
// stream, in time linear in its size and without building anything (by the
// same reader, set up alike, as the tree parser after it), and
// refused when it is nested deeper than kXmlDepthLimit elements (the DOM
// parser's time grows much faster than the depth, and freeing a deep tree
// recurses once per level) or when its DOCTYPE declares entities (their
// values, or their absence, would silently change the text read).

#include <QByteArray>
#include <QDomDocument>
#include <QDomNodeList>
#include <QString>
#include <QXmlStreamReader>

namespace quorvel {

// The deepest nesting of elements a document may have, its root counted.
inline constexpr int kXmlDepthLimit = 256;

// Why `bytes` is refused before it is parsed into a tree, naming the limit
// and where the reader met it; "" when it keeps to the limits. The check
// reads the bytes exactly as the tree parser of loadXmlFileElements then
// does (the same reader, set up alike: element names taken as written,
// without namespace processing). Refused: a document nested deeper than
// kXmlDepthLimit, one whose DOCTYPE declares entities (general or
// parameter, internal or external), one that refers to an entity it does
// not declare (one an external DTD would give), a DOCTYPE after the first
// element or after another (which the DOM parser refuses, in its words, as
// the reader does not), and one the reader cannot
// read to its end (not well-formed, an encoding it does not know), with the
// reader's reason: what the check did not read, it did not check.
QString xmlDocumentRefusal(const QByteArray& bytes);

// The check of xmlDocumentRefusal made token by token, for a reader that
// takes the document in the same pass (XmlElementTree).
class XmlLimitCheck {
public:
    // Sets a reader up as the check reads.
    static void setUp(QXmlStreamReader& reader);
    // Why the document is refused at the token just read; "" not (yet).
    QString take(const QXmlStreamReader& reader, QXmlStreamReader::TokenType token);
    // Once the reader is at its end: why a document it could not read to
    // its end is refused; "" when it read it whole.
    QString finish(const QXmlStreamReader& reader);

private:
    int m_depth = 0;
    bool m_elementSeen = false;
    bool m_dtdSeen = false;
};

// Parses `bytes` into `document` and lists its `tag` elements. A document
// that is refused (xmlDocumentRefusal) or does not parse leaves the
// document and the list empty and gives the reason with its line and
// column in `reason`.
bool loadXmlFileElements(const QByteArray& bytes, const QString& tag, QDomDocument& document, QDomNodeList& elements,
                         QString& reason);

} // namespace quorvel
