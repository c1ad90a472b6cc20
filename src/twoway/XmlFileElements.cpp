/*
 * Parses an XML byte array once and hands back the document with its elements of one tag, or the
 * parser's message with its position.
 */
#include "twoway/XmlFileElements.h"

namespace quorvel {

bool loadXmlFileElements(const QByteArray& bytes, const QString& tag, QDomDocument& document,
                         QDomNodeList& elements, QString& reason)
{
    QString message;
    int line = 0;
    int column = 0;
    // The reset comes first, so a failed parse leaves no earlier document behind.
    document = QDomDocument();
    if (!document.setContent(bytes, &message, &line, &column)) {
        reason = message + QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
        elements = QDomNodeList();
        return false;
    }
    elements = document.elementsByTagName(tag);
    return true;
}

} // namespace quorvel
