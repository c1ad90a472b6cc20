#include "twoway/xml/XmlElementTree.h"

#include "twoway/xml/XmlFileElements.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

namespace quorvel {
namespace {

// Where `tree` and `dom` first differ, walking both from the elements given
// (name, text, then each child in order); "" when they read alike.
QString differenceFromDom(const XmlElement& tree, const QDomElement& dom, const QString& path)
{
    if (tree.isNull() != dom.isNull())
        return path + QStringLiteral(": present in one only");
    if (tree.isNull())
        return QString();
    const QString here = path + QLatin1Char('/') + dom.tagName();
    if (tree.tagName() != dom.tagName())
        return here + QStringLiteral(": named ") + tree.tagName();
    if (tree.text() != dom.text())
        return here + QStringLiteral(": text \"") + tree.text() + QStringLiteral("\", the DOM's \"") + dom.text()
               + QLatin1Char('"');
    XmlElement t = tree.firstChildElement();
    QDomElement d = dom.firstChildElement();
    for (; !t.isNull() || !d.isNull(); t = t.nextSiblingElement(), d = d.nextSiblingElement()) {
        const QString difference = differenceFromDom(t, d, here);
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

TEST(XmlElementTree, ReadsEveryDocumentAsTheDomDoes)
{
    // Blank text between elements and blank-only text is left out by the
    // DOM (tabs and no-break spaces too); blanks around other text, CDATA
    // whatever it holds, character and predefined entity references, line
    // ends, comments and processing instructions inside text, prefixes
    // without namespace processing, records nested in records.
    const QByteArray documents[] = {
        "<Customers>\n  <Customer>\n    <FirstName> Ann </FirstName>\n  </Customer>\n</Customers>",
        "<a>  </a>",
        "<a>\t\n</a>",
        "<a>\xc2\xa0</a>",
        "<a>\xc2\xa0x\xc2\xa0</a>",
        "<a><![CDATA[ ]]></a>",
        "<a> <![CDATA[x]]> y </a>",
        "<a>x<!--c-->y<?p q?>z</a>",
        "<a> <!--c--> x</a>",
        "<a> &amp; </a>",
        "<a> &#32; </a>",
        "<a>&#x9;x</a>",
        "<a>\r\n x \r\n</a>",
        "<a> x <b> </b> y <c>z</c></a>",
        "<x:Customer xmlns:x='urn:x'><x:Email>p@q.example</x:Email><Email>e@f.example</Email></x:Customer>",
        "<Customer><Customer>in<Email>i@n.example</Email></Customer><Email>o@u.example</Email>tail</Customer>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE a><a b='1'><Customer>\xe9</Customer><e/></a>",
        "<a><b><c><d>deep</d></c>mid</b><b/><b>last</b></a>",
    };
    for (const QByteArray& bytes : documents) {
        XmlElementTree tree;
        QString reason;
        ASSERT_TRUE(tree.load(bytes, reason)) << bytes.toStdString() << ": " << reason.toStdString();
        QDomDocument dom;
        QDomNodeList domCustomers;
        ASSERT_TRUE(loadXmlFileElements(bytes, QStringLiteral("Customer"), dom, domCustomers, reason));
        const QList<XmlElement> customers = tree.elementsByTagName(QStringLiteral("Customer"));
        ASSERT_EQ(customers.size(), domCustomers.size()) << bytes.toStdString();
        for (int i = 0; i < customers.size(); ++i)
            EXPECT_EQ(differenceFromDom(customers[i], domCustomers.item(i).toElement(), QString()), QString())
                << bytes.toStdString();
        XmlElementTree whole;
        ASSERT_TRUE(whole.load(bytes, reason));
        const QList<XmlElement> roots = whole.elementsByTagName(dom.documentElement().tagName());
        ASSERT_FALSE(roots.isEmpty());
        EXPECT_EQ(differenceFromDom(roots.first(), dom.documentElement(), QString()), QString()) << bytes.toStdString();
    }
}

TEST(XmlElementTree, RefusesADoctypeWhereTheDomRefusesItInTheDomsWords)
{
    // The stream reader takes a DOCTYPE anywhere; the DOM, which read
    // customer files before the tree, refused one after the first element
    // or after another DOCTYPE.
    for (const QByteArray& bytes : {QByteArray("<a/><!DOCTYPE a>"), QByteArray("<!DOCTYPE a><!DOCTYPE a><a/>"),
                                    QByteArray("<a>\n<Customer>x<!DOCTYPE b>y</Customer></a>")}) {
        QDomDocument dom;
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        QString message;
        int line = 0;
        int column = 0;
        ASSERT_FALSE(dom.setContent(&reader, false, &message, &line, &column)) << bytes.toStdString();
        XmlElementTree tree;
        QString reason;
        EXPECT_FALSE(tree.load(bytes, reason)) << bytes.toStdString();
        EXPECT_EQ(reason, message + QStringLiteral(" (line %1, column %2)").arg(line).arg(column));
    }
}

TEST(XmlElementTree, RefusesWhatTheCheckRefusesWithItsReasonAndKeepsNothing)
{
    const QByteArray refused[] = {
        "<a><b></a>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a><Customer>&e;</Customer></a>",
        "<a><Customer>&undeclared;</Customer></a>",
        QByteArray("<?xml version='1.0'?>") + QByteArray("<a>").repeated(kXmlDepthLimit + 1),
        "",
        "<a/><!DOCTYPE a>",
        "<!DOCTYPE a><!DOCTYPE a><a/>",
        "<a><Customer>x<!DOCTYPE b>y</Customer></a>",
    };
    for (const QByteArray& bytes : refused) {
        XmlElementTree tree;
        QString reason;
        ASSERT_TRUE(tree.load("<Customer>kept?</Customer>", reason));
        EXPECT_FALSE(tree.load(bytes, reason)) << bytes.left(80).toStdString();
        EXPECT_EQ(reason, xmlDocumentRefusal(bytes)) << bytes.left(80).toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(tree.elementsByTagName(QStringLiteral("Customer")).isEmpty());
    }
}

} // namespace
} // namespace quorvel
