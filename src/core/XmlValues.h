#pragma once
// XML-safe values for every XML document the program writes (the BASDA,
// cXML, clic2XML and Horizon order documents, the ContractPrices price
// files). Each document must be well-formed and read back, with any standard
// XML parser, to exactly the values put in, whatever they hold. The formats
// build their documents by joining fixed markup and values; this changes
// only the characters of a value that would break that, and nothing else:
// - "&", "<" and ">" in element text become "&amp;", "&lt;" and "&gt;";
// - an attribute value also gets "&quot;" and "&apos;";
// - a character the document's encoding cannot hold becomes a numeric
//   character reference ("&#163;"); inside CDATA the section is closed and
//   reopened around it;
// - a carriage return becomes "&#13;" (a parser would read it as a line
//   feed), and in attributes tab and line feed become "&#9;" and "&#10;"
//   (a parser would read them as blanks);
// - "]]>" inside CDATA is split over two sections;
// - a character XML does not allow at all (control characters other than
//   tab, line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate) is
//   dropped and remembered, so the writer can log it.
// Formats that replace every "&" of the finished document by "&amp;" get the
// same bytes from `text()` on each value, since their fixed markup holds no
// "&"; the numeric references added here must not go through that pass.

#include <QList>
#include <QString>

namespace quorvel {

struct Context;

// What the bytes of the document can carry as themselves.
enum class XmlCharset {
    // No encoding declaration, written as Windows-1252: a parser reads the
    // file as UTF-8, so only ASCII stands as itself.
    NoDeclaration,
    // Declares ISO-8859-1, written as Windows-1252: ASCII and U+00A0..U+00FF
    // (the bytes 0x80..0x9F mean other characters in the two code pages).
    Iso88591,
    // Declares windows-1252 and is written so: every character the code page
    // holds, except U+0080..U+009F.
    Windows1252,
    // Declares UTF-8 (or nothing) and is written as UTF-8: every character.
    Utf8,
};

class XmlValues {
public:
    explicit XmlValues(XmlCharset charset) : m_charset(charset) {}

    // For element content.
    QString text(const QString& value);
    // For an attribute value in double or single quotes.
    QString attribute(const QString& value);
    // For the inside of a CDATA section that the markup opens and closes.
    QString cdata(const QString& value);

    // The characters dropped so far, in order.
    const QList<char32_t>& dropped() const { return m_dropped; }
    // When characters were dropped, one log line naming `document` and them
    // (as U+XXXX). Nothing otherwise.
    void logDropped(Context& ctx, const QString& document) const;

private:
    enum class Place { Text, Attribute, CData };
    QString escape(const QString& value, Place place);
    bool standsAsItself(char32_t c) const;

    XmlCharset m_charset;
    QList<char32_t> m_dropped;
};

// Whether XML 1.0 allows `c` in a document at all.
bool isXmlChar(char32_t c);

} // namespace quorvel
