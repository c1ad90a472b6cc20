/*
 * Checks XmlValues, which prepares a value for element content, an attribute or a CDATA section in
 * a chosen charset. Characters the charset carries are kept, other characters become numeric
 * references, and characters XML forbids are dropped. One test compares each place's output
 * against a table. Another builds whole documents in four encodings and parses them with
 * QXmlStreamReader to confirm each value reads back. A third checks that dropped characters are
 * collected across calls and logged in one line.
 */
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "support/TestFolder.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// An unpaired high surrogate between a and b, null-terminated for QString::fromUtf16.
const char16_t kLoneSurrogate[] = {u'a', 0xD800, u'b', 0};

QString w(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(XmlValues, ChangesOnlyWhatBreaksTheDocument)
{
    // Without a declaration every non-ASCII character becomes a reference, and ISO-8859-1
    // references the euro. Windows-1252 keeps pound and euro but references U+0080 to U+009F.
    // UTF-8 keeps everything.
    const struct {
        const char* name;
        XmlCharset charset;
        QString value;
        QString text, attribute, cdata;
    } cases[] = {
        {"plain", XmlCharset::NoDeclaration, "Paper A4 80gsm", "Paper A4 80gsm", "Paper A4 80gsm", "Paper A4 80gsm"},
        {"markup", XmlCharset::NoDeclaration, "Fish & <b>\"Chips\"</b> 'x'",
         "Fish &amp; &lt;b&gt;\"Chips\"&lt;/b&gt; 'x'", "Fish &amp; &lt;b&gt;&quot;Chips&quot;&lt;/b&gt; &apos;x&apos;",
         "Fish & <b>\"Chips\"</b> 'x'"},
        {"pound without declaration", XmlCharset::NoDeclaration, w(u"\u00a35"), "&#163;5", "&#163;5",
         "]]>&#163;<![CDATA[5"},
        {"pound in windows-1252", XmlCharset::Windows1252, w(u"\u00a35 \u20ac"), w(u"\u00a35 \u20ac"),
         w(u"\u00a35 \u20ac"), w(u"\u00a35 \u20ac")},
        {"euro in ISO-8859-1", XmlCharset::Iso88591, w(u"\u00e9\u20ac"), w(u"\u00e9&#8364;"), w(u"\u00e9&#8364;"),
         w(u"\u00e9]]>&#8364;<![CDATA[")},
        {"C1 characters", XmlCharset::Windows1252, w(u"\u0080\u009f"), "&#128;&#159;", "&#128;&#159;",
         "]]>&#128;<![CDATA[]]>&#159;<![CDATA["},
        {"beyond the code page", XmlCharset::Windows1252, w(u"\u0141\U0001F600"), "&#321;&#128512;", "&#321;&#128512;",
         "]]>&#321;<![CDATA[]]>&#128512;<![CDATA["},
        {"everything in UTF-8", XmlCharset::Utf8, w(u"\u0141\U0001F600\u0080"), w(u"\u0141\U0001F600\u0080"),
         w(u"\u0141\U0001F600\u0080"), w(u"\u0141\U0001F600\u0080")},
        {"line ends and tabs", XmlCharset::NoDeclaration, "a\tb\nc\r\nd", "a\tb\nc&#13;\nd", "a&#9;b&#10;c&#13;&#10;d",
         "a\tb\nc]]>&#13;<![CDATA[\nd"},
        {"forbidden controls", XmlCharset::Utf8,
         QString::fromUtf8("a\x01\x1b"
                           "b\x0c",
                           5)
             + QChar(0xFFFE),
         "ab", "ab", "ab"},
        {"lone surrogate", XmlCharset::Utf8, QString::fromUtf16(kLoneSurrogate), "ab", "ab", "ab"},
        {"end of CDATA", XmlCharset::NoDeclaration, "x]]>y]]", "x]]&gt;y]]", "x]]&gt;y]]", "x]]]]><![CDATA[>y]]"},
        {"empty", XmlCharset::NoDeclaration, "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlValues xml(c.charset);
        // Content escapes &, < and > but not quotes, and writes only CR as a reference. Attributes
        // also escape both quotes and write tab, LF and CR as references. CDATA keeps markup raw,
        // leaves the section around each reference, and splits ]]> so it cannot close the section
        // early.
        EXPECT_EQ(xml.text(c.value), c.text);
        EXPECT_EQ(xml.attribute(c.value), c.attribute);
        EXPECT_EQ(xml.cdata(c.value), c.cdata);
    }
}

struct Document {
    const char* declaration;
    XmlCharset charset;
};

QByteArray encoded(const Document& d, const QString& text)
{
    // Every document not in UTF-8 is written as windows-1252 bytes. A character can therefore
    // appear raw only where its byte means the same character under the declared encoding.
    return d.charset == XmlCharset::Utf8 ? text.toUtf8() : encodeWindows1252(text);
}

// Every value, in every place and every encoding, reads back as put in
// (less the characters XML does not allow).
TEST(XmlValues, DocumentsReadBackToTheValues)
{
    const Document documents[] = {
        {"", XmlCharset::NoDeclaration},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n", XmlCharset::Iso88591},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n", XmlCharset::Windows1252},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n", XmlCharset::Utf8},
    };
    // In the control row, 0x01, 0x1b and U+FFFF are dropped while 0x7f, which XML allows, is kept.
    const struct {
        QString value;
        QString readBack;
    } values[] = {
        {"Fish & Chips <b>bold</b> 'single' \"double\" ]]> ]]", "Fish & Chips <b>bold</b> 'single' \"double\" ]]> ]]"},
        {w(u"\u00a35 caf\u00e9 \u20ac9 \u0152uvre\u2122 \u00a0 \u0080\u009f \u0141 \U0001F600"),
         w(u"\u00a35 caf\u00e9 \u20ac9 \u0152uvre\u2122 \u00a0 \u0080\u009f \u0141 \U0001F600")},
        {"tab\there\nline\r\ncr\rend", "tab\there\nline\r\ncr\rend"},
        {QString::fromUtf8("ctl\x01\x1b\x7f", 6) + QChar(0xFFFF) + QStringLiteral("x"), QString::fromUtf8("ctl\x7fx")},
        {QString::fromUtf16(kLoneSurrogate), "ab"},
        // A byte-order mark inside a value is a character like any other.
        {w(u"\uFEFF"), w(u"\uFEFF")},
        {w(u"a\uFE00\uFEFFb"), w(u"a\uFE00\uFEFFb")},
        {"   ", "   "},
        {"", ""},
    };
    for (const Document& d : documents) {
        for (const auto& [value, expected] : values) {
            SCOPED_TRACE(QString::fromLatin1(d.declaration).toStdString() + " / " + value.toStdString());
            XmlValues xml(d.charset);
            // The value goes into a double-quoted attribute, a single-quoted attribute, an element
            // and a CDATA section, so each escaping is tested against its own delimiter.
            const QString doc = QLatin1String(d.declaration) + QStringLiteral("<r a=\"") + xml.attribute(value)
                                + QStringLiteral("\" b='") + xml.attribute(value) + QStringLiteral("'><t>")
                                + xml.text(value) + QStringLiteral("</t><c><![CDATA[") + xml.cdata(value)
                                + QStringLiteral("]]></c></r>\r\n");

            QXmlStreamReader reader(encoded(d, doc));
            ASSERT_TRUE(reader.readNextStartElement());
            EXPECT_EQ(reader.attributes().value(QStringLiteral("a")).toString(), expected);
            EXPECT_EQ(reader.attributes().value(QStringLiteral("b")).toString(), expected);
            ASSERT_TRUE(reader.readNextStartElement());
            EXPECT_EQ(reader.readElementText(), expected);
            ASSERT_TRUE(reader.readNextStartElement());
            EXPECT_EQ(reader.readElementText(), expected);
            // Reading to the end lets the reader report errors anywhere in the rest of the
            // document.
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        }
    }
}

TEST(XmlValues, DroppedCharactersAreLoggedOnce)
{
    testing::TestProgram p;
    XmlValues xml(XmlCharset::Utf8);
    xml.text(QStringLiteral("clean"));
    xml.logDropped(p.ctx, QStringLiteral("ord_1.xml"));
    EXPECT_TRUE(p.logBytes().isEmpty());

    xml.text(QString::fromUtf8("a\x01", 2));
    xml.cdata(QString::fromUtf8("\x1b", 1));
    // Dropped characters accumulate in one XmlValues across text and cdata calls, in the order
    // they are met.
    EXPECT_EQ(xml.dropped(), (QList<char32_t>{0x01, 0x1b}));
    xml.logDropped(p.ctx, QStringLiteral("ord_1.xml"));
    // logDropped writes nothing while no character was dropped. Otherwise it writes one line with
    // the file name, the count, and each code point as U+ followed by upper-case hex.
    EXPECT_EQ(QString::fromLatin1(p.logBytes()),
              QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 ord_1.xml: dropped 2 character(s) that XML does not "
                             "allow: U+0001, U+001B\r\n"));
}

} // namespace
} // namespace quorvel
