#include "twoway/xml/XmlFileElements.h"

#include <QXmlStreamReader>

namespace quorvel {

namespace {

QString at(const QXmlStreamReader& reader)
{
    return QStringLiteral(" (line %1, column %2)").arg(reader.lineNumber()).arg(reader.columnNumber());
}

// Both readers of a file, the check and the tree parser, are set up here so
// that they read it alike. Namespace processing is off, as the files'
// readers look elements up by their names as written, prefix and all: with
// it on, the check stopped at the first prefix the file does not declare,
// saying nothing of what came after, while the tree parser took the whole
// document.
void setUpReader(QXmlStreamReader& reader)
{
    reader.setNamespaceProcessing(false);
}

} // namespace

void XmlLimitCheck::setUp(QXmlStreamReader& reader)
{
    setUpReader(reader);
}

QString XmlLimitCheck::take(const QXmlStreamReader& reader, QXmlStreamReader::TokenType token)
{
    switch (token) {
    case QXmlStreamReader::StartElement:
        m_elementSeen = true;
        if (++m_depth > kXmlDepthLimit)
            return QStringLiteral("The document is nested deeper than %1 elements").arg(kXmlDepthLimit) + at(reader);
        break;
    case QXmlStreamReader::EndElement:
        --m_depth;
        break;
    case QXmlStreamReader::DTD:
        // The reader takes a DOCTYPE anywhere; the DOM parser, in the
        // prolog only and once, refusing any other in these words.
        if (m_elementSeen)
            return QStringLiteral("Unexpected token") + at(reader);
        if (m_dtdSeen)
            return QStringLiteral("Multiple DTD sections are not allowed") + at(reader);
        m_dtdSeen = true;
        // The reader lists general and parameter entities alike; the text is
        // searched too, so that no form of declaration slips by.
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
    return QString();
}

QString XmlLimitCheck::finish(const QXmlStreamReader& reader)
{
    // A document the check cannot read to its end is refused with the
    // reader's reason: what it did not read, it could not check.
    if (reader.hasError())
        return reader.errorString() + at(reader);
    return QString();
}

QString xmlDocumentRefusal(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    XmlLimitCheck check;
    XmlLimitCheck::setUp(reader);
    while (!reader.atEnd()) {
        const QString refusal = check.take(reader, reader.readNext());
        if (!refusal.isEmpty())
            return refusal;
    }
    return check.finish(reader);
}

bool loadXmlFileElements(const QByteArray& bytes, const QString& tag, QDomDocument& document, QDomNodeList& elements,
                         QString& reason)
{
    document = QDomDocument();
    elements = QDomNodeList();
    reason = xmlDocumentRefusal(bytes);
    if (!reason.isEmpty())
        return false;
    QXmlStreamReader reader(bytes);
    setUpReader(reader);
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&reader, false, &message, &line, &column)) {
        reason = message + QStringLiteral(" (line %1, column %2)").arg(line).arg(column);
        document = QDomDocument();
        return false;
    }
    elements = document.elementsByTagName(tag);
    return true;
}

} // namespace quorvel
