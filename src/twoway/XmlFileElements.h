#pragma once
// The product and customer files of the XML link are read the same way:
// the whole document parsed once, then its record elements one by one.

#include <QByteArray>
#include <QDomDocument>
#include <QDomNodeList>
#include <QString>

namespace quorvel {

// Parses `bytes` into `document` and lists its `tag` elements. A document
// that does not parse leaves the list empty and gives the parser's message
// with its line and column in `reason`.
bool loadXmlFileElements(const QByteArray& bytes, const QString& tag, QDomDocument& document,
                         QDomNodeList& elements, QString& reason);

} // namespace quorvel
