/*
 * Tests the Clic2 XML order writer by building an order's XML text from program settings, a site
 * record and order records, then checking the raw text or reading it back through XmlReadBack. The
 * build and parsed helpers fix the order number 77 and department D1; parsed encodes the text as
 * Windows-1252 before parsing, which is the same encoding the written file holds. Each test
 * changes settings and order fields between calls on one shared TestProgram and OrderRecords, so
 * each loop case must set every field its expectation depends on. The file tests call
 * WriteClic2XmlOrder and then inspect the file, the log bytes and the person's messages.
 */
#include "orders/writers/Clic2XmlOrder.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "orders/writers/XmlOrderTesting.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::awkward;
using testing::readBack;
using testing::XmlReadBack;

// The tests read the second value as the surfer account and the third as the carriage code; an
// empty fourth value leaves the carriage line's description as Carriage.
const Clic2XmlSite kSite{QStringLiteral("S1"), QStringLiteral("WEB CASH"), QStringLiteral("CARR"), QString()};

// The order number 77 comes back as the (INT-77) prefix of CustPONumber and in the file name
// ord_S1_77.xml; lines defaults to 0.
QString build(const testing::TestProgram& p, const OrderRecords& o, int lines = 0, const Clic2XmlSite& site = kSite)
{
    // The charset is what the text's XML declaration names, ISO-8859-1, as the plain-values test
    // checks.
    XmlValues xml(XmlCharset::Iso88591);
    return buildClic2XmlText(p.ctx, QStringLiteral("77"), lines, site, QStringLiteral("D1"), o, xml);
}

XmlReadBack parsed(const testing::TestProgram& p, const OrderRecords& o, int lines = 0,
                   const Clic2XmlSite& site = kSite)
{
    // Parsing the Windows-1252 bytes rather than the QString checks the values as a reader of the
    // written file would see them.
    return XmlReadBack(encodeWindows1252(build(p, o, lines, site)));
}

TEST(Clic2XmlOrder, EveryValueReadsBackExactly)
{
    testing::TestProgram p;
    Settings& s = p.settings;
    s.txtPrimaSite = awkward(QStringLiteral("Site"));
    s.txtVOWCode = awkward(QStringLiteral("Vow"));
    s.txtSpicersCode = awkward(QStringLiteral("Spicers"));
    // Both flags must be exactly "1" for PaymentStatus and DiscountValue to be written; without
    // them the elements are left out.
    s.chkPrimaShowPaidUnpaid = QStringLiteral("1");
    s.chkPrimaIncludeDiscountValue = QStringLiteral("1");
    OrderRecords o = testing::awkwardOrder();
    // Supplier codes 1 and 2 pick the VOW and Spicers codes from the settings as Distributor; the
    // carriage line gets Not Known.
    o.lines[1].supplierCode = QStringLiteral("1");
    o.lines[2].supplierCode = QStringLiteral("2");
    const Clic2XmlSite site{QStringLiteral("S1"), QString(), awkward(QStringLiteral("Carr")),
                            awkward(QStringLiteral("CarrDesc"))};
    // Passing true is the silent mode: a failure is logged but shows no message, as
    // FileNameOverwriteAndFailure checks.
    ASSERT_TRUE(WriteClic2XmlOrder(p.ctx, QStringLiteral("77"), 2, site, p.folder(), true, o, nullptr));
    const XmlReadBack doc(testing::readFileBytes(p.folder() + QStringLiteral("/ord_S1_77.xml")));
    ASSERT_TRUE(doc.ok()) << doc.error().toStdString();

    EXPECT_EQ(doc.text("D1Ref"), readBack("Dept")); // the REST road's department
    EXPECT_EQ(doc.text("OrderDate"), QStringLiteral("2026-12-10 14:32:05"));
    EXPECT_EQ(doc.text("Site"), readBack("Site"));
    EXPECT_EQ(doc.text("AccountNo"), readBack("oAcc"));
    // The web order number comes first, then one space, then the PO reference.
    EXPECT_EQ(doc.text("CustPONumber"), QStringLiteral("(INT-77) ") + readBack("PO"));
    EXPECT_EQ(doc.text("PaymentStatus"), QStringLiteral("Paid"));
    EXPECT_EQ(doc.text("DeliveryMethod"), readBack("Method"));
    EXPECT_EQ(doc.text("DiscountValue"), QStringLiteral("2.50"));
    const struct {
        const char* prefix;
        int n;
    } parts[] = {{"i", 0}, {"d", 1}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.prefix);
        const QString f = QString::fromLatin1(part.prefix);
        EXPECT_EQ(doc.text("Contact", part.n), readBack(f + "Name"));
        EXPECT_EQ(doc.text("Address", part.n), readBack(f + "A1"));
        // Address2 whole, line break included.
        EXPECT_EQ(doc.text("Address2", part.n), readBack(f + "A2") + "\r\n" + readBack(f + "A2b"));
        EXPECT_EQ(doc.text("Town", part.n), readBack(f + "City"));
        EXPECT_EQ(doc.text("County", part.n), readBack(f + "County"));
        EXPECT_EQ(doc.text("Postcode", part.n), readBack(f + "Pc"));
        EXPECT_EQ(doc.text("Country", part.n), readBack(f + "Cc"));
        EXPECT_EQ(doc.text("Tel", part.n), readBack(f + "Tel"));
        EXPECT_EQ(doc.text("Email", part.n), readBack(f + "Mail"));
    }
    EXPECT_EQ(doc.text("CompanyName", 0), readBack("iCo"));
    // The invoice block takes the company name, while the delivery block takes the delivery
    // address title.
    EXPECT_EQ(doc.text("CompanyName", 1), readBack("dTitle"));
    // The two notes fields are joined with one space.
    EXPECT_EQ(doc.text("Instructions"), readBack("Notes") + " " + readBack("Notes2"));

    // Line IDs count up from 1, and the carriage line comes last as ID 3, carrying the site's
    // carriage code and description.
    EXPECT_EQ(doc.texts("ID"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(doc.text("SapCode", 0), readBack("Code1"));
    EXPECT_EQ(doc.text("ManuPart", 1), readBack("Code2"));
    EXPECT_EQ(doc.text("PartDescription", 0), testing::decodedDescription1());
    EXPECT_EQ(doc.text("PartDescription", 1), readBack("Desc2"));
    EXPECT_EQ(doc.text("CostCentre", 1), readBack("CC2"));
    EXPECT_EQ(doc.texts("Distributor"), (QStringList{readBack("Vow"), readBack("Spicers"), "Not Known"}));
    EXPECT_EQ(doc.text("SapCode", 2), readBack("Carr"));
    EXPECT_EQ(doc.text("PartDescription", 2), readBack("CarrDesc"));
    // Prices are written with two decimals.
    EXPECT_EQ(doc.texts("SalePrice"), (QStringList{"12.50", "12.50", "5.95"}));

    // The control character XML forbids is dropped, and said so.
    const QString log = QString::fromLatin1(p.logBytes());
    // Only the file name and the code point go to the log, so the dropped character can be found
    // without it appearing in the file.
    EXPECT_TRUE(log.contains(QStringLiteral(" ord_S1_77.xml: dropped ")) && log.contains(QStringLiteral("U+0001")))
        << log.toStdString();
}

TEST(Clic2XmlOrder, AnAmpersandIsTheOnlyChangeToPlainValues)
{
    testing::TestProgram p;
    OrderRecords o;
    o.header.OrderDate = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
    o.header.OrderTime = QStringLiteral("00:00:00");
    o.InvoiceCustomer.CompanyName = QStringLiteral("Archer & Sons, Ltd");
    o.InvoiceCustomer.Name = QString::fromUtf16(u"Bob S\u00fcrfer \u00a3");
    const QString text = build(p, o);
    // An ampersand is escaped, while ü and £ stay as they are because ISO-8859-1 can hold them.
    EXPECT_TRUE(text.contains(QStringLiteral("<CompanyName>Archer &amp; Sons, Ltd</CompanyName>")));
    EXPECT_TRUE(text.contains(QString::fromUtf16(u"<Contact>Bob S\u00fcrfer \u00a3</Contact>")));
    // The declaration and the root tag are each followed by CRLF.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<clic2XML>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<OrderDate>2026-01-02 00:00:00</OrderDate>\r\n")));
    // Empty instructions become a self-closing tag, and nothing follows the last closing tag.
    EXPECT_TRUE(text.endsWith(QStringLiteral("<Instructions/></DeliverTo></OrderEnv></clic2XML>")));
}

TEST(Clic2XmlOrder, AccountNumber)
{
    testing::TestProgram p;
    Settings& s = p.settings;
    s.txtNewCustomerPrefix = QStringLiteral("NEW");
    OrderRecords o;
    o.ordCustomer.WebCustomerId = QStringLiteral("57");
    // The loop overwrites this, so only WebCustomerId 57 carries into the cases.
    o.InvoiceCustomer.DeliveryBranchCode = QStringLiteral("   ");
    const struct {
        const char* name;
        const char* account;
        const char* invoiceRef;
        const char* useInvoiceRef;
        const char* surfer;
        const char* expected;
    } cases[] = {
        {"the customer's account", "ACC1", "INV9", "0", "WEB CASH", "ACC1"},
        {"the invoice address's reference", "ACC1", "INV9", "1", "WEB CASH", "INV9"},
        {"an invoice reference of blanks", "ACC1", "   ", "1", "WEB CASH", "ACC1"},
        {"no account: the surfer account", "", "", "0", "WEB CASH", "WEB CASH"},
        {"no account and no surfer: prefix and web id", "", "", "0", "", "NEW57"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o.ordCustomer.AccountCode = QString::fromLatin1(c.account);
        o.InvoiceCustomer.DeliveryBranchCode = QString::fromLatin1(c.invoiceRef);
        s.chkPrimaUseinvoiceAddressBackOfficeRef = QString::fromLatin1(c.useInvoiceRef);
        Clic2XmlSite site = kSite;
        site.surferAccount = QString::fromLatin1(c.surfer);
        EXPECT_EQ(parsed(p, o, 0, site).text("AccountNo"), QString::fromLatin1(c.expected));
    }
}

TEST(Clic2XmlOrder, OrderNumberPaymentAndDiscount)
{
    testing::TestProgram p;
    Settings& s = p.settings;
    OrderRecords o;
    o.header.PORef = QStringLiteral("PO-1");
    o.header.DiscountValue = 3.456;
    o.header.PaymentStatus = 2;
    const struct {
        const char* name;
        const char* webNumberOrPoRef;
        const char* excludeWebNumber;
        const char* poRef;
        const char* expected;
    } cases[] = {
        {"web number and reference", "0", "0", "PO-1", "(INT-77) PO-1"},
        {"reference only when the web number is excluded", "0", "1", "PO-1", "PO-1"},
        {"web number or reference: the reference", "1", "0", "PO-1", "PO-1"},
        {"web number or reference: no reference", "1", "0", "  ", "(INT-77)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.chkPrimaTirovanNumberOrCustomerPORef = QString::fromLatin1(c.webNumberOrPoRef);
        s.chkExcludeWebNoFromBuyersOrderNumber = QString::fromLatin1(c.excludeWebNumber);
        o.header.PORef = QString::fromLatin1(c.poRef);
        EXPECT_EQ(parsed(p, o).text("CustPONumber"), QString::fromLatin1(c.expected));
    }

    // After the loop PORef is still blank and the either-or flag is still 1, which is why the
    // expected text below ends in (INT-77).
    EXPECT_FALSE(build(p, o).contains(QStringLiteral("PaymentStatus")));
    EXPECT_FALSE(build(p, o).contains(QStringLiteral("DiscountValue")));
    s.chkPrimaShowPaidUnpaid = QStringLiteral("1");
    s.chkPrimaIncludeDiscountValue = QStringLiteral("1");
    const QString text = build(p, o);
    // PaymentStatus 2 is written as Unpaid, and 3.456 is rounded to 3.46.
    EXPECT_TRUE(text.contains(QStringLiteral("(INT-77)</CustPONumber><PaymentStatus>Unpaid</PaymentStatus>\r\n"
                                             "<DeliveryMethod></DeliveryMethod><DiscountValue>3.46</DiscountValue>"
                                             "<InvoiceTo>")))
        << text.toStdString();
}

TEST(Clic2XmlOrder, CarriageLine)
{
    testing::TestProgram p;
    OrderRecords o;
    o.header.DeliveryNet = 5;
    // No lines and a delivery charge: the carriage line alone, ID 1.
    XmlReadBack doc = parsed(p, o);
    EXPECT_EQ(doc.texts("ID"), QStringList{"1"});
    EXPECT_EQ(doc.text("SalePrice"), QStringLiteral("5.00"));
    EXPECT_EQ(doc.text("PartDescription"), QStringLiteral("Carriage"));
    // A zero buy price is written as .00 with no leading digit, and the carriage line is the last
    // element before the closing tags.
    EXPECT_TRUE(build(p, o).contains(
        QStringLiteral("<PartDescription>Carriage</PartDescription><Qty>1</Qty>\r\n<Status></Status>\r\n"
                       "<BuyPrice>.00</BuyPrice>\r\n<SalePrice>5.00</SalePrice>\r\n"
                       "<Distributor>Not Known</Distributor></Line>\r\n</OrderEnv></clic2XML>")));

    // Without a delivery charge no carriage line is written, unless chkPutCarriageOntoEveryOrder
    // is 1, which adds one at 0.00.
    o.header.DeliveryNet = 0;
    EXPECT_TRUE(parsed(p, o).texts("ID").isEmpty());
    p.settings.chkPutCarriageOntoEveryOrder = QStringLiteral("1");
    EXPECT_EQ(parsed(p, o).texts("SalePrice"), QStringList{"0.00"});
    // An empty carriage code suppresses the carriage line even when there is a charge.
    Clic2XmlSite noCarriage = kSite;
    noCarriage.carriageCode.clear();
    o.header.DeliveryNet = 5;
    EXPECT_TRUE(parsed(p, o, 0, noCarriage).texts("ID").isEmpty());
}

TEST(Clic2XmlOrder, AddressLinesCompanyAndInstructions)
{
    testing::TestProgram p;
    Settings& s = p.settings;
    OrderRecords o;
    o.delCustomer.Address2 = QStringLiteral("Holbeck\r\nCanal Wharf\r\nThird");
    o.InvoiceCustomer.CompanyName = QStringLiteral("Inv Co");
    o.header.DespatchNotes = QStringLiteral("   ");

    XmlReadBack doc = parsed(p, o);
    // By default a multi-line Address2 is kept whole, CRLFs included, and Address3 stays empty.
    EXPECT_EQ(doc.text("Address2", 1), QStringLiteral("Holbeck\r\nCanal Wharf\r\nThird"));
    EXPECT_EQ(doc.text("Address3", 1), QString());
    EXPECT_EQ(doc.text("CompanyName", 1), QString()); // the delivery's empty title
    EXPECT_TRUE(build(p, o).contains(QStringLiteral("<Instructions/></DeliverTo>")));

    // Not merging splits Address2, putting its first line in Address2 and its second in Address3;
    // the company flag makes the delivery company the address title, else the invoice company,
    // else None.
    s.chkDontMergeAddressLine3 = QStringLiteral("1");
    s.chkPrimaDeliveryCompanyUseAddressTitleAcountCompanyOrNone = QStringLiteral("1");
    o.header.DespatchNotes = QStringLiteral("Back door\r\nafter 5");
    doc = parsed(p, o);
    EXPECT_EQ(doc.text("Address2", 1), QStringLiteral("Holbeck"));
    EXPECT_EQ(doc.text("Address3", 1), QStringLiteral("Canal Wharf"));
    EXPECT_EQ(doc.text("CompanyName", 1), QStringLiteral("Inv Co"));
    // A CRLF in the notes becomes a space, and non-empty instructions are followed by a space
    // before the closing tag.
    EXPECT_TRUE(build(p, o).contains(QStringLiteral("<Instructions>Back door after 5</Instructions> </DeliverTo>")));
    o.delCustomer.AddressTitle = QStringLiteral("Warehouse");
    EXPECT_EQ(parsed(p, o).text("CompanyName", 1), QStringLiteral("Warehouse"));
    o.delCustomer.AddressTitle = QStringLiteral("  ");
    o.InvoiceCustomer.CompanyName = QStringLiteral(" ");
    EXPECT_EQ(parsed(p, o).text("CompanyName", 1), QStringLiteral("None"));
}

TEST(Clic2XmlOrder, FileNameOverwriteAndFailure)
{
    testing::TestProgram p;
    OrderRecords o;
    // This matches the D1 that build passes, so that the written file can equal build's text byte
    // for byte below.
    o.header.DepartmentCode = QStringLiteral("D1");
    EXPECT_EQ(clic2XmlFileName(QStringLiteral("S1"), QStringLiteral("77")), QStringLiteral("ord_S1_77.xml"));
    // Without a site the name drops the site part and its underscore.
    EXPECT_EQ(clic2XmlFileName(QString(), QStringLiteral("77")), QStringLiteral("ord_77.xml"));

    // A second run for the same order overwrites the file.
    ASSERT_TRUE(WriteClic2XmlOrder(p.ctx, QStringLiteral("77"), 0, kSite, p.folder(), true, o, nullptr));
    o.header.DeliveryMethod = QStringLiteral("Again");
    ASSERT_TRUE(WriteClic2XmlOrder(p.ctx, QStringLiteral("77"), 0, kSite, p.folder(), true, o, nullptr));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/ord_S1_77.xml")), encodeWindows1252(build(p, o)));

    // A missing folder: a log entry with the step and, when not silent, a message.
    const QString missing = p.folder() + QStringLiteral("/missing");
    // With the folder missing the write returns false and logs Error (2) with the step; only a
    // non-silent call adds a message for the person.
    EXPECT_FALSE(WriteClic2XmlOrder(p.ctx, QStringLiteral("77"), 0, kSite, missing, true, o, nullptr));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(QStringLiteral("Error (2) Cannot create ")));
    EXPECT_FALSE(WriteClic2XmlOrder(p.ctx, QStringLiteral("77"), 0, kSite, missing, false, o, nullptr));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Error creating xml file\r\nCannot create ")));
}

} // namespace
} // namespace quorvel
