#include "twoway/xml/XmlFileElements.h"

#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "twoway/xml/CustomerXmlImport.h"
#include "twoway/xml/ProductXmlImport.h"
#include "webdb/TirovanConnection.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorvel {
namespace {

using testing::TestProgram;

// A product file whose one Product sits `depth` elements deep (the root counted).
QByteArray nested(int depth, bool closed = true)
{
    QByteArray bytes = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < depth - 1; ++i)
        bytes += "<a>";
    bytes += "<Product>P1</Product>";
    if (closed) {
        for (int i = 0; i < depth - 1; ++i)
            bytes += "</a>";
    }
    return bytes;
}

struct Loaded {
    bool ok = false;
    int count = 0;
    QString reason;
};

Loaded load(const QByteArray& bytes, const char* tag = "Product")
{
    QDomDocument document;
    QDomNodeList elements;
    Loaded l;
    l.ok = loadXmlFileElements(bytes, QString::fromLatin1(tag), document, elements, l.reason);
    l.count = elements.count();
    return l;
}

TEST(XmlFileElements, ADocumentNestedDeeperThanTheLimitIsRefusedBeforeItIsBuilt)
{
    EXPECT_EQ(kXmlDepthLimit, 256);
    const Loaded atLimit = load(nested(256));
    EXPECT_TRUE(atLimit.ok) << atLimit.reason.toStdString();
    EXPECT_EQ(atLimit.count, 1);

    const QString refusal = "The document is nested deeper than 256 elements (line 1, column ";
    for (const QByteArray& deep : {nested(257), nested(300000), nested(300000, false)}) {
        const Loaded l = load(deep);
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.count, 0);
        EXPECT_TRUE(l.reason.startsWith(refusal)) << l.reason.toStdString();
    }
}

TEST(XmlFileElements, ADoctypeThatDeclaresEntitiesOrAnEntityLeftUnreadIsRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason; // empty: the document loads
    };
    const char* declares = "The document's DOCTYPE declares entities, which are not read (line 1, column ";
    const char* unread = "The document refers to the entity \"x\", which it does not declare (line 1, column ";
    const Case cases[] = {
        {"an internal entity", R"(<!DOCTYPE p [<!ENTITY x "1">]><p><Product>a&x;b</Product></p>)", declares},
        {"an external entity", R"(<!DOCTYPE p [<!ENTITY x SYSTEM "file:///etc/passwd">]><p>a&x;b</p>)", declares},
        {"a parameter entity", R"(<!DOCTYPE p [<!ENTITY % x "y">]><p/>)", declares},
        {"nested entities", R"(<!DOCTYPE p [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]><p><Product>&b;</Product></p>)",
         declares},
        {"an external subset's entity", R"(<!DOCTYPE p SYSTEM "p.dtd"><p><Product>a&x;b</Product></p>)", unread},
        {"a DOCTYPE without entities", R"(<!DOCTYPE p [<!ELEMENT p ANY>]><p><Product>a&amp;b&#65;</Product></p>)", ""},
        {"no DOCTYPE", "<p><Product>a&lt;b</Product></p>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = load(c.bytes);
        if (*c.reason == '\0') {
            EXPECT_TRUE(l.ok) << l.reason.toStdString();
            EXPECT_EQ(l.count, 1);
        } else {
            EXPECT_FALSE(l.ok);
            EXPECT_EQ(l.count, 0);
            EXPECT_TRUE(l.reason.startsWith(QString::fromLatin1(c.reason))) << l.reason.toStdString();
        }
    }
}

// `inner` inside `levels` elements: the first opened with `root`, the others
// with `open` (each closed with the matching `rootClose` and `close`).
QByteArray wrapped(int levels, const QByteArray& root, const QByteArray& rootClose, const QByteArray& open,
                   const QByteArray& close, const QByteArray& inner)
{
    QByteArray bytes = root;
    for (int i = 1; i < levels; ++i)
        bytes += open;
    bytes += inner;
    for (int i = 1; i < levels; ++i)
        bytes += close;
    return bytes + rootClose;
}

// The check reads as the tree parser reads: a prefix, a namespace, text
// that looks like markup (CDATA, comments, processing instructions) count
// for the depth exactly as they count for the tree, so nothing the check
// lets by is built deeper than the limit, and nothing is refused that the
// tree would hold within it.
TEST(XmlFileElements, TheCheckCountsTheDepthAsTheTreeIsBuilt)
{
    const QByteArray product = "<Product>P1</Product>";
    const QByteArray lookalikes = "<![CDATA[<a><a><a>]]><!-- <a><a> --><?pi <a><a>?>";
    const struct {
        const char* what;
        QByteArray root, rootClose, open, close, inner;
    } shapes[] = {
        {"an undeclared prefix", "<x:Products>", "</x:Products>", "<x:a>", "</x:a>", product},
        {"an undeclared prefix on an attribute", "<Products x:id='1'>", "</Products>", "<a x:b='2'>", "</a>", product},
        {"a declared default namespace", "<Products xmlns='urn:back-office'>", "</Products>", "<a>", "</a>", product},
        {"a declared prefix", "<b:Products xmlns:b='urn:back-office'>", "</b:Products>", "<b:a>", "</b:a>", product},
        {"markup lookalikes at the deepest level", "<Products>", "</Products>", "<a>", "</a>",
         "<Product>P1" + lookalikes + "</Product>"},
        {"markup lookalikes on every level", "<Products>", "</Products>", "<a>" + lookalikes, lookalikes + "</a>",
         product},
    };
    const QString refusal = "The document is nested deeper than 256 elements (line 1, column ";
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // The Product is the deepest element: at the limit it is read.
        const Loaded atLimit = load(
            wrapped(kXmlDepthLimit - 1, shape.root, shape.rootClose, shape.open, shape.close, shape.inner));
        EXPECT_TRUE(atLimit.ok) << atLimit.reason.toStdString();
        EXPECT_EQ(atLimit.count, 1);
        for (int levels : {kXmlDepthLimit, 300000}) {
            SCOPED_TRACE(levels);
            const Loaded deep = load(
                wrapped(levels, shape.root, shape.rootClose, shape.open, shape.close, shape.inner));
            EXPECT_FALSE(deep.ok);
            EXPECT_EQ(deep.count, 0);
            EXPECT_TRUE(deep.reason.startsWith(refusal)) << deep.reason.toStdString();
        }
    }
}

// Whatever stops the check is a refusal that names it, never "nothing
// found": a document the check cannot read to its end is not built.
TEST(XmlFileElements, AnyErrorOfTheCheckIsARefusalThatNamesIt)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"an encoding the reader does not know",
         "<?xml version='1.0' encoding='x-no-such-encoding'?><P><Product>1</Product></P>", "x-no-such-encoding"},
        {"an attribute given twice", "<P><Product a='1' a='2'>1</Product></P>", "Attribute 'a' redefined"},
        {"a tag closed by another", "<P><Product>1</P></Product>", "Opening and ending tag mismatch"},
        {"a cut-off document", "<P><Product>1</Product>", "Premature end of document"},
        {"no document", "", "Premature end of document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(xmlDocumentRefusal(c.bytes).contains(QString::fromLatin1(c.reason)))
            << xmlDocumentRefusal(c.bytes).toStdString();
        const Loaded l = load(c.bytes);
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.count, 0);
        EXPECT_TRUE(l.reason.contains(QString::fromLatin1(c.reason))) << l.reason.toStdString();
        EXPECT_TRUE(l.reason.contains(QStringLiteral(" (line "))) << l.reason.toStdString();
    }
}

TEST(XmlFileElements, ADocumentThatIsNotWellFormedStillGivesTheParsersReason)
{
    const Loaded l = load("<Products><Product>\n</Products>");
    EXPECT_FALSE(l.ok);
    EXPECT_TRUE(l.reason.contains("(line 2, column ")) << l.reason.toStdString();
}

// The imports keep a refused file where it is and say why, before they
// write anything (the web database here is not even open).
TEST(XmlFileElements, RefusedProductAndCustomerFilesAreKeptWithALogLine)
{
    TestProgram p;
    TirovanConnection connection;
    const QString products = p.folder() + "/PRD1.xml";
    const QString prefixed = p.folder() + "/PRD2.xml";
    const QString customers = p.folder() + "/CUS1.xml";
    for (const auto& [path, bytes] :
         {std::pair{products, nested(300000)},
          std::pair{prefixed, wrapped(300000, "<x:Products>", "</x:Products>", "<x:a>", "</x:a>",
                                      "<Product><ProductCode>P1</ProductCode></Product>")},
          std::pair{customers, QByteArray(R"(<!DOCTYPE c [<!ENTITY x SYSTEM "x.txt">]><C><Customer/></C>)")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    EXPECT_FALSE(ImportXmlProductFile(p.ctx, connection, products));
    EXPECT_FALSE(ImportXmlProductFile(p.ctx, connection, prefixed));
    EXPECT_TRUE(QFile::exists(prefixed));
    EXPECT_FALSE(ImportXmlCustomerFile(p.ctx, connection, customers, "http://127.0.0.1:9/api", "", true));
    EXPECT_TRUE(QFile::exists(products));
    EXPECT_TRUE(QFile::exists(customers));
    const QString log = QString::fromUtf8(p.logBytes());
    EXPECT_TRUE(log.contains(products + "\r\n\r\nThe document is nested deeper than 256 elements"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(customers + "\r\n\r\nThe document's DOCTYPE declares entities"));
    EXPECT_TRUE(log.contains(prefixed + "\r\n\r\nThe document is nested deeper than 256 elements"))
        << log.toStdString();
    EXPECT_EQ(p.state.counters.ProductsGoodCount + p.state.counters.ProductsBadCount, 0);
}

} // namespace
} // namespace quorvel
