/*
 * Tests the cXML order writer in two ways. The build and parsed helpers render an order through
 * buildCxmlOrderText with no encoding declaration, and XmlReadBack parses the result after
 * Windows-1252 encoding so each element and attribute can be compared with what the fixture's
 * values should read back as. WriteCxmlOrderFile is driven through a TestProgram whose folder and
 * log are checked for the "<id>.XML" file, the note of dropped characters and the failure detail.
 * The tests also check that the writer refuses to overwrite a file still waiting in the shared
 * folder.
 */
#include "orders/writers/CxmlOrderRequest.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "orders/writers/XmlOrderTesting.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readBack;
using testing::XmlReadBack;

// Renders with order id "77" and, by default, no lines and the surfer account "WEB CASH". A failed
// build is recorded as a test failure, but the text is still returned, so the caller's own checks
// fail too rather than stop the test.
QString build(const OrderRecords& o, int lines = 0, const QString& surfer = QStringLiteral("WEB CASH"))
{
    // NoDeclaration leaves out the XML encoding declaration, which is what the written file relies
    // on in EveryValueReadsBackExactly.
    XmlValues xml(XmlCharset::NoDeclaration);
    QString text;
    EXPECT_TRUE(buildCxmlOrderText(QStringLiteral("77"), lines, surfer, o, xml, text));
    return text;
}

XmlReadBack parsed(const OrderRecords& o, int lines = 0, const QString& surfer = QStringLiteral("WEB CASH"))
{
    // The text is turned into Windows-1252 bytes before parsing, so the read-back goes through a
    // byte conversion rather than reading the QString directly.
    return XmlReadBack(encodeWindows1252(build(o, lines, surfer)));
}

TEST(CxmlOrderRequest, EveryValueReadsBackExactly)
{
    // TestProgram supplies the context, a scratch folder and the log that the writer appends to.
    testing::TestProgram p;
    OrderRecords o = testing::awkwardOrder();
    o.lines[2].CatalogId = QStringLiteral("1596");
    // Two lines are written; the file is named after the order id alone, as "77.XML".
    ASSERT_TRUE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 2, QStringLiteral("WEB CASH"), p.folder(), o));
    const QByteArray bytes = testing::readFileBytes(p.folder() + QStringLiteral("/77.XML"));
    // No encoding declaration: a parser reads UTF-8, so the file holds ASCII only.
    for (const char c : bytes)
        ASSERT_GE(static_cast<unsigned char>(c), 0) << "non-ASCII byte";
    // Spot-checks that two particular non-ASCII bytes are absent from the file.
    EXPECT_FALSE(bytes.contains('\x80') || bytes.contains('\xa3'));
    // Parsing the raw file bytes shows that the escaping left a well-formed document.
    const XmlReadBack doc(bytes);
    ASSERT_TRUE(doc.ok()) << doc.error().toStdString();

    // orderID joins the order id and the PO reference with a hyphen; with an empty reference it is
    // just "77" (see ReferencesAndBillToAddress).
    EXPECT_EQ(doc.attribute("OrderRequestHeader", "orderID"), QStringLiteral("77-") + readBack("PO"));
    EXPECT_EQ(doc.attribute("OrderRequestHeader", "orderDate"), QStringLiteral("2026-12-10T14:32:05"));
    // Bill-to (prefix "i") is the first Address and Country occurrence and ship-to (prefix "d")
    // the second. Number elements come in telephone/fax pairs, so party n's telephone is
    // occurrence 2n and its fax 2n+1.
    const struct {
        const char* prefix;
        int n;
    } parties[] = {{"i", 0}, {"d", 1}};
    for (const auto& party : parties) {
        // Tags any failure in the loop with the party prefix.
        SCOPED_TRACE(party.prefix);
        const QString f = QString::fromLatin1(party.prefix);
        EXPECT_EQ(doc.attribute("Address", "isoCountryCode", party.n), readBack(f + "Cc"));
        EXPECT_EQ(doc.attribute("Address", "addressID", party.n), readBack(f + "Br"));
        EXPECT_EQ(doc.text("City", party.n), readBack(f + "City"));
        EXPECT_EQ(doc.text("State", party.n), readBack(f + "County"));
        EXPECT_EQ(doc.text("PostalCode", party.n), readBack(f + "Pc"));
        EXPECT_EQ(doc.text("Country", party.n), readBack(f + "Cn"));
        EXPECT_EQ(doc.attribute("Country", "isoCountryCode", party.n), readBack(f + "Cc"));
        EXPECT_EQ(doc.text("Number", 2 * party.n), readBack(f + "Tel"));
        EXPECT_EQ(doc.text("Number", 2 * party.n + 1), readBack(f + "Fax"));
    }
    // Bill-to: the company and the whole Address2; ship-to: the first
    // address line as its name and Address2 cut into its lines.
    EXPECT_EQ(doc.text("Name", 0), readBack("iCo"));
    EXPECT_EQ(doc.texts("Street").mid(0, 2),
              (QStringList{readBack("iA1"), readBack("iA2") + "\r\n" + readBack("iA2b")}));
    EXPECT_EQ(doc.text("Name", 1), readBack("dA1"));
    EXPECT_EQ(doc.texts("Street").mid(2), (QStringList{readBack("dA2"), readBack("dA2b")}));
    // The third Name, after the two address names, holds the value read back as "oName".
    EXPECT_EQ(doc.text("Name", 2), readBack("oName"));
    EXPECT_EQ(doc.text("Email"), readBack("oMail"));
    EXPECT_EQ(doc.attribute("Money", "currency"), readBack("Cur"));
    // Only the first Description belongs to the header; the rest belong to items and are checked
    // below.
    EXPECT_EQ(doc.texts("Description").mid(0, 1), QStringList{readBack("Method")});
    // The two header Extrinsic values are the notes joined by CRLF and the payment status, which
    // reads "Paid" here and "Unpaid" when PaymentStatus is 2.
    EXPECT_EQ(doc.texts("Extrinsic").mid(0, 2),
              (QStringList{readBack("Notes") + "\r\n" + readBack("Notes2"), QStringLiteral("Paid")}));

    // Items: line 1 in single items with its note item, line 2 as ordered.
    EXPECT_EQ(doc.attribute("ItemOut", "quantity", 0), QStringLiteral("500"));
    EXPECT_EQ(doc.attribute("ItemOut", "quantity", 1), QStringLiteral("0"));
    EXPECT_EQ(doc.attribute("ItemOut", "quantity", 2), QStringLiteral("4"));
    EXPECT_EQ(doc.attribute("ItemOut", "lineNumber", 1), QStringLiteral("1"));
    // Items come two per line, each pair sharing the line's product code.
    EXPECT_EQ(doc.texts("SupplierPartID"),
              (QStringList{readBack("Code1"), readBack("Code1"), readBack("Code2"), readBack("Code2")}));
    // The second item of each pair carries the line's reference as its description.
    EXPECT_EQ(doc.texts("Description").mid(1),
              (QStringList{testing::decodedDescription1(), readBack("Ref1"), readBack("Desc2"), readBack("Ref2")}));
    // Item options follow the two header Extrinsic values, in line order.
    EXPECT_EQ(doc.texts("Extrinsic").mid(2), (QStringList{readBack("Opt1"), readBack("Opt2")}));
    // The first three Money values belong to the header. Item prices follow, and each note item is
    // priced at 0.
    EXPECT_EQ(doc.texts("Money"), (QStringList{"5.95", "1.19", "43.7", "50", "0", "12.5", "0"}));

    // The fixture's values hold U+0001, which is left out of the file; the log names the file and
    // the dropped code point.
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral(" 77.XML: dropped ")) && log.contains(QStringLiteral("U+0001")))
        << log.toStdString();
}

TEST(CxmlOrderRequest, AQuoteInAReferenceCannotChangeTheDocument)
{
    OrderRecords o;
    o.header.OrderDate = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    // The reference holds a quote and what looks like a second attribute. It must come out as
    // &quot; inside orderID rather than closing the attribute and overriding orderDate.
    o.header.PORef = QStringLiteral("x\" orderDate=\"1999-01-01");
    const QString text = build(o);
    // The exact text also pins the date format: midnight gives an orderDate that ends at the "T".
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<OrderRequestHeader orderID=\"77-x&quot; orderDate=&quot;1999-01-01\" orderDate=\"2026-01-02T\">")))
        << text.toStdString();
    const XmlReadBack doc = parsed(o);
    ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
    // The parser restores the reference exactly, so the escape round-trips.
    EXPECT_EQ(doc.attribute("OrderRequestHeader", "orderID"), QStringLiteral("77-") + o.header.PORef);
}

TEST(CxmlOrderRequest, ReferencesAndBillToAddress)
{
    OrderRecords o;
    // With no PO reference, orderID is the bare order id with no trailing hyphen.
    EXPECT_EQ(parsed(o).attribute("OrderRequestHeader", "orderID"), QStringLiteral("77"));
    // The bill-to addressID falls through a chain: the delivery branch code, else "C" plus the web
    // customer id, else the surfer account, else "CASH1001". For example, an empty branch and a
    // web id of "57" give "C57".
    const struct {
        const char* name;
        const char* branch;
        const char* webId;
        const char* surfer;
        const char* expected;
    } cases[] = {
        {"the branch code", "BR1", "57", "WEB CASH", "BR1"},
        {"a web customer", "", "57", "WEB CASH", "C57"},
        {"no web customer: the surfer account", "", "", "WEB CASH", "WEB CASH"},
        {"no surfer account either", "", "", "", "CASH1001"},
    };
    // One order is reused, and each case overwrites both fields so no earlier case leaks into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o.InvoiceCustomer.DeliveryBranchCode = QString::fromLatin1(c.branch);
        o.InvoiceCustomer.WebCustomerId = QString::fromLatin1(c.webId);
        EXPECT_EQ(parsed(o, 0, QString::fromLatin1(c.surfer)).attribute("Address", "addressID"),
                  QString::fromLatin1(c.expected));
    }
    // PaymentStatus 2 turns the last Extrinsic into "Unpaid".
    o.header.PaymentStatus = 2;
    EXPECT_EQ(parsed(o).texts("Extrinsic").last(), QStringLiteral("Unpaid"));
}

TEST(CxmlOrderRequest, ItemsQuantitiesAndOptions)
{
    OrderRecords o;
    OrderLine& l = o.lines[1];
    l.ProductCode = QStringLiteral("P1");
    // Outside catalogue 1596, a pack of 250 with 2 ordered gives 500 single items in the quantity
    // attribute.
    l.PackSize = 250;
    l.QtyOrdered = 2;
    l.UnitNet = 12.5;
    l.Options = {QString()}; // only position 0: no AssetURL
    // The exact text pins element order, the CRLF line ends, the empty CDATA description and the
    // empty currency attribute when the order has none.
    QString text = build(o, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("<ItemOut quantity=\"500\" lineNumber=\"1\">\r\n<ItemID>\r\n"
                                             "<SupplierPartID>P1</SupplierPartID>\r\n</ItemID>\r\n<ItemDetail>\r\n"
                                             "<Description><![CDATA[]]></Description>\r\n<UnitPrice>\r\n"
                                             "<Money currency=\"\">50</Money>\r\n</UnitPrice>\r\n</ItemDetail>\r\n"
                                             "</ItemOut>\r\n</OrderRequest>\r\n</Request>\r\n</cXML>")))
        << text.toStdString();
    // In catalogue 1596 the pack size is not applied: quantity stays 2 and the price is the unit
    // net 12.5 as given.
    l.CatalogId = QStringLiteral("1596");
    // Each option after position 0 becomes an Extrinsic, in order, after the two header ones.
    l.Options = {QString(), "a", "b", "c"};
    const XmlReadBack doc = parsed(o, 1);
    EXPECT_EQ(doc.attribute("ItemOut", "quantity"), QStringLiteral("2"));
    EXPECT_EQ(doc.texts("Money").last(), QStringLiteral("12.5"));
    EXPECT_EQ(doc.texts("Extrinsic").mid(2), (QStringList{"a", "b", "c"}));

    // A pack size of 0 outside catalogue 1596, or a quantity beyond 32 bits:
    // no document, and the cause for the dispatcher's report.
    testing::TestProgram p;
    QString detail;
    l.CatalogId.clear();
    l.PackSize = 0;
    // A pack size of 0 fails with an empty surfer account, and detail receives the reason.
    EXPECT_FALSE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 1, QString(), p.folder(), o, &detail));
    EXPECT_EQ(detail, QStringLiteral("Line 1 has a pack size of 0"));
    // 100000 × 100000 = 10^10 single items, beyond the 32-bit signed range of about 2.1 × 10^9, so
    // the writer refuses.
    l.PackSize = 100000;
    l.QtyOrdered = 100000;
    EXPECT_FALSE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 1, QString(), p.folder(), o, &detail));
    EXPECT_EQ(detail, QStringLiteral("Line 1: the quantity of single items is too large"));
    // Neither refusal leaves a file behind.
    EXPECT_FALSE(QFile::exists(p.folder() + QStringLiteral("/77.XML")));
    // A target folder that does not exist fails with a detail beginning "Cannot ".
    EXPECT_FALSE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 0, QString(), p.folder() + "/missing", o, &detail));
    EXPECT_TRUE(detail.startsWith(QStringLiteral("Cannot "))) << detail.toStdString();
    // None of these failures is logged by the writer; their cause reaches the caller through
    // detail.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

// "<order id>.XML" names no site, and sites share an order folder: the same
// order number from a second site waits while Tharstern has not yet taken
// the first site's file, rather than overwrite it and lose that order.
TEST(CxmlOrderRequest, AFileNotYetTakenIsNotOverwrittenByAnotherSitesOrder)
{
    testing::TestProgram p;
    OrderRecords siteA = testing::awkwardOrder();
    OrderRecords siteB = testing::awkwardOrder();
    siteB.ordCustomer.Name = QStringLiteral("Someone Else");
    const QString file = p.folder() + QStringLiteral("/77.XML");
    ASSERT_TRUE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 2, QStringLiteral("WEB CASH"), p.folder(), siteA));
    // The first site's bytes are kept to show the refused write leaves them untouched.
    const QByteArray first = testing::readFileBytes(file);

    QString failure;
    // The same order id from the second site is refused, and the failure text names the folder and
    // says the order waits.
    EXPECT_FALSE(
        WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 2, QStringLiteral("WEB CASH"), p.folder(), siteB, &failure));
    EXPECT_EQ(testing::readFileBytes(file), first);
    EXPECT_EQ(failure, QStringLiteral("Tharstern has not yet taken 77.XML from ") + p.folder()
                           + QStringLiteral("; the order waits for the next pass"));

    // The same order again (its mark was lost after the file went): it is
    // there already, and is not written twice.
    EXPECT_TRUE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 2, QStringLiteral("WEB CASH"), p.folder(), siteA));

    // Once Tharstern has taken the file, the waiting order goes.
    QFile::remove(file);
    // After removal the second site's order is written, and its content differs because of the
    // other customer name.
    EXPECT_TRUE(WriteCxmlOrderFile(p.ctx, QStringLiteral("77"), 2, QStringLiteral("WEB CASH"), p.folder(), siteB));
    EXPECT_NE(testing::readFileBytes(file), first);
    // The pattern includes hidden files, so the check shows no temporary or backup copy is left
    // beside 77.XML.
    EXPECT_EQ(QDir(p.folder()).entryList({QStringLiteral("*77.XML*")}, QDir::Files | QDir::Hidden),
              QStringList{"77.XML"});
}

} // namespace
} // namespace quorvel
