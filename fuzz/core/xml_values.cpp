// Values for the XML documents the program writes: whatever a value holds,
// the document stays well-formed and reads back, in every place and every
// encoding, to the value less the characters XML does not allow.

#include "FuzzInput.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"

#include <QXmlStreamReader>

#include <cstring>
#include <vector>

using namespace quorvel;

namespace {

struct Document {
    const char* declaration;
    XmlCharset charset;
};

const Document kDocuments[] = {
    {"", XmlCharset::NoDeclaration},
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", XmlCharset::Iso88591},
    {"<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n", XmlCharset::Windows1252},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", XmlCharset::Utf8},
};

// The value as a parser must give it back.
QString allowedPart(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        char32_t c = value[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(value[i].unicode(), value[i + 1].unicode());
            ++i;
        }
        if (!isXmlChar(c))
            continue;
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // UTF-16 code units, so that lone surrogates and every plane occur.
    std::vector<char16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const QString value = QString::fromUtf16(units.data(), qsizetype(units.size()));
    const QString expected = allowedPart(value);

    for (const Document& d : kDocuments) {
        XmlValues xml(d.charset);
        const QString doc = QLatin1String(d.declaration) + QStringLiteral("<r a=\"") + xml.attribute(value)
                            + QStringLiteral("\"><t>") + xml.text(value) + QStringLiteral("</t><c><![CDATA[")
                            + xml.cdata(value) + QStringLiteral("]]></c></r>\r\n");
        const QByteArray bytes = d.charset == XmlCharset::Utf8 ? doc.toUtf8() : encodeWindows1252(doc);
        QXmlStreamReader reader(bytes);
        fuzz::require(reader.readNextStartElement(), "no root element");
        fuzz::require(reader.attributes().value(QStringLiteral("a")) == expected, "attribute reads back changed");
        fuzz::require(reader.readNextStartElement(), "no text element");
        fuzz::require(reader.readElementText() == expected, "element text reads back changed");
        fuzz::require(reader.readNextStartElement(), "no CDATA element");
        fuzz::require(reader.readElementText() == expected, "CDATA reads back changed");
        while (!reader.atEnd())
            reader.readNext();
        fuzz::require(!reader.hasError(), "the document is not well-formed");
    }
    return 0;
}
