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
    const QString customers = p.folder() + "/CUS1.xml";
    for (const auto& [path, bytes] :
         {std::pair{products, nested(300000)},
          std::pair{customers, QByteArray(R"(<!DOCTYPE c [<!ENTITY x SYSTEM "x.txt">]><C><Customer/></C>)")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    EXPECT_FALSE(ImportXmlProductFile(p.ctx, connection, products));
    EXPECT_FALSE(ImportXmlCustomerFile(p.ctx, connection, customers, "http://127.0.0.1:9/api", "", true));
    EXPECT_TRUE(QFile::exists(products));
    EXPECT_TRUE(QFile::exists(customers));
    const QString log = QString::fromUtf8(p.logBytes());
    EXPECT_TRUE(log.contains(products + "\r\n\r\nThe document is nested deeper than 256 elements"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(customers + "\r\n\r\nThe document's DOCTYPE declares entities"));
    EXPECT_EQ(p.state.counters.ProductsGoodCount + p.state.counters.ProductsBadCount, 0);
}

} // namespace
} // namespace quorvel
