#include "twoway/xml/XmlFileElements.h"

#include <QXmlStreamReader>

namespace quorvel {

namespace {

QString at(const QXmlStreamReader& reader)
{
    return QStringLiteral(" (line %1, column %2)").arg(reader.lineNumber()).arg(reader.columnNumber());
}

} // namespace

QString xmlDocumentRefusal(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kXmlDepthLimit) {
                return QStringLiteral("The document is nested deeper than %1 elements").arg(kXmlDepthLimit)
                       + at(reader);
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
            // The reader lists general and parameter entities alike; the
            // text is searched too, so that no form of declaration slips by.
            if (!reader.entityDeclarations().isEmpty() || reader.text().contains(QLatin1String("<!ENTITY")))
                return QStringLiteral("The document's DOCTYPE declares entities, which are not read") + at(reader);
            break;
        case QXmlStreamReader::EntityReference:
            // Only an entity the document does not declare reaches here as a
            // reference (declared ones were refused above): its text would be
            // left out.
            return QStringLiteral("The document refers to the entity \"%1\", which it does not declare")
                       .arg(reader.name().toString())
                   + at(reader);
        default:
            break;
        }
    }
    return QString();
}

bool loadXmlFileElements(const QByteArray& bytes, const QString& tag, QDomDocument& document, QDomNodeList& elements,
                         QString& reason)
{
    document = QDomDocument();
    elements = QDomNodeList();
    reason = xmlDocumentRefusal(bytes);
    if (!reason.isEmpty())
        return false;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, &message, &line, &column)) {
        reason = message + QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
        document = QDomDocument();
        return false;
    }
    elements = document.elementsByTagName(tag);
    return true;
}

} // namespace quorvel
