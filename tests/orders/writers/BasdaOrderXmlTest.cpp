/*
 * Tests WriteBasdaOrderXml and buildBasdaOrderText, which turn an OrderRecords into a
 * purchase-order XML document. Fixed orders go through the full writer into a TestProgram folder.
 * The file is compared byte for byte with a golden file, then parsed back with QDomDocument to
 * check the customer, address and line values. The focused tests use build(), which calls the text
 * builder directly, encodes the result and parses it, so one element can be checked at a time. The
 * BasdaDelivery fixture points a site at a loopback FTP server and covers upload, backup, failure
 * and clean-up, all judged from files on disk and the program log.
 */
#include "orders/writers/BasdaOrderXml.h"

#include "core/Numbers.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "orders/WebText.h"
#include "orders/WatchedFtpClient.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::TestFtpServer;
using testing::TestProgram;

// Settings every case starts from: all Progress switches off.
void progressDefaults(Settings& s)
{
    s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
    s.chkProgressStructuredReferencing = QStringLiteral("0");
    s.txtProgressStructuredDelimiter = QStringLiteral("/");
    s.chkProgressServiceType = QStringLiteral("0");
    s.chkProgressUseAddressDescription = QStringLiteral("0");
    s.chkExtraProgressDeliveryContactInfo = QStringLiteral("0");
    s.chkPutCarriageOntoEveryOrder = QStringLiteral("0");
    s.chkProgressAddExtraLineFeed = QStringLiteral("0");
    s.chkSaveCustomerBackups = QStringLiteral("0");
    // txtFTPAddress2 is cleared so that no case sends files to a second server unless the case
    // sets one.
    s.txtFTPAddress2.clear();
}

OrderLine orderLine(const QString& code, const QString& description, int qty, double unitNet,
                    const QString& costCentre = QString(), const QString& lineRef = QString())
{
    OrderLine l;
    l.ProductCode = code;
    l.ProductDescription = description;
    l.QtyOrdered = qty;
    l.UnitNet = unitNet;
    // LineNet is qty times unitNet with no rounding, so 1 × 12.999 stays 12.999. The read-back
    // compares the document with formatMoney of that value.
    l.LineNet = qty * unitNet;
    l.CostCentreCode = costCentre;
    l.LineRef = lineRef;
    return l;
}

// An account customer delivered to its warehouse, with carriage.
OrderRecords accountOrder()
{
    OrderRecords o;
    CustomerRecord& ord = o.ordCustomer;
    // The account code is lower case. The read-back expects it upper case in
    // SuppliersCodeForBuyer.
    ord.AccountCode = QStringLiteral("arch 001");
    ord.WebCustomerId = QStringLiteral("101");
    ord.Name = QStringLiteral("Alice Archer");
    ord.CompanyName = QStringLiteral("Archer & Sons, Ltd");
    // The empty third part is kept on purpose: the read-back expects one AddressLine per CR LF
    // part, empty ones included.
    ord.Address = QStringLiteral("1 Mill Lane\r\nHolbeck\r\n\r\nLeeds");
    ord.Postcode = QStringLiteral("LS11 1AB");
    ord.CountryCode = QStringLiteral("GB");
    ord.CountryName = QStringLiteral("United Kingdom");
    ord.Email = QStringLiteral("accounts@archer.example");
    CustomerRecord& del = o.delCustomer;
    del.Name = QStringLiteral("Goods In");
    del.CompanyName = QStringLiteral("Archer & Sons");
    del.Address = QStringLiteral("Unit 7, Canal Wharf\r\n   \r\nWakefield");
    del.Postcode = QStringLiteral("WF1 2XX");
    del.CountryCode = QStringLiteral("GB");
    del.CountryName = QStringLiteral("United Kingdom");
    del.Email = QStringLiteral("goods@archer.example");
    del.Telephone = QStringLiteral("01924 000");
    del.AddressTitle = QStringLiteral("Warehouse");
    del.DeliveryBranchCode = QStringLiteral("ARCH001-WH");
    // The invoice record starts as a copy of the ordering customer, and only the address and title
    // are then replaced.
    o.InvoiceCustomer = ord;
    o.InvoiceCustomer.Address = QStringLiteral("1 Mill Lane\r\nHolbeck");
    o.InvoiceCustomer.AddressTitle = QStringLiteral("Head Office");
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(14, 32));
    h.PORef = QStringLiteral("PO-4471");
    // The notes hold a double blank and run longer than one narrative piece, so they are both
    // joined and split.
    h.DespatchNotes = QStringLiteral("Leave at reception,  rear door by the big blue gate please and ring twice");
    h.DeliveryNet = 5.95;
    o.lines[1] = orderLine(QStringLiteral("A4PAPER"), QStringLiteral("A4 Copier Paper 80gsm"), 4, 3.49);
    // The ampersand, the apostrophe and the character reference test escaping and decoding. The
    // two-line reference becomes two Narrative elements.
    o.lines[2] = orderLine(QStringLiteral("PEN-BLK"), QStringLiteral("Fish & Chip's Pen &#163; special"), 10, 0.35,
                           QStringLiteral("CC-MKT"), QStringLiteral("Marketing\r\nRoom 2"));
    // A price with three decimals tests how money is formatted in the document.
    o.lines[3] = orderLine(QStringLiteral("STAPLER"), QStringLiteral("Heavy Duty Stapler"), 1, 12.999);
    return o;
}

// A surfer with no account, delivered home, no carriage charge.
OrderRecords surferOrder()
{
    OrderRecords o;
    CustomerRecord& ord = o.ordCustomer;
    ord.WebCustomerId = QStringLiteral("102");
    // The non-ASCII name checks that the saved file still holds only ASCII bytes.
    ord.Name = QStringLiteral("Bob S\u00fcrfer");
    ord.Address = QStringLiteral("22 Acacia Avenue\r\nDidsbury\r\nManchester");
    ord.Postcode = QStringLiteral("M20 6RT");
    ord.CountryCode = QStringLiteral("GB");
    ord.CountryName = QStringLiteral("United Kingdom");
    ord.Email = QStringLiteral("bob@surfer.example");
    ord.Telephone = QStringLiteral("0161 496 0002");
    ord.Mobile = QStringLiteral("07700 900002");
    o.delCustomer = ord;
    // The delivery copy has a company made only of blanks.
    o.delCustomer.CompanyName = QStringLiteral("   ");
    o.delCustomer.AddressTitle = QStringLiteral("Home");
    o.InvoiceCustomer = ord;
    // The invoice title is numeric. In the party tests, a numeric title becomes the location code
    // and the GLN.
    o.InvoiceCustomer.AddressTitle = QStringLiteral("12345");
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 11), QTime(9, 5));
    // The PO reference holds markup characters and a pound sign, which must be escaped in the
    // document.
    h.PORef = QStringLiteral("Birthday <gift> \u00a320");
    o.lines[1] = orderLine(QStringLiteral("MUG"), QStringLiteral("Sample Shop Mug"), 2, 6.5, QStringLiteral("CC-1"));
    o.lines[2] = orderLine(QStringLiteral("BOOK"), QStringLiteral("Notebook A5"), 3, 2.25);
    return o;
}

// Three hundred lines, each with a cost centre and a line reference.
OrderRecords longOrder()
{
    OrderRecords o = accountOrder();
    for (int i = 1; i <= 300; ++i)
        o.lines[i] = orderLine(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
                               QStringLiteral("Item %1 & co").arg(i), i, i / 8.0, QStringLiteral("CC%1").arg(i % 7),
                               QStringLiteral("ref %1").arg(i));
    return o;
}

struct Case {
    // One golden-file case: the stored file name, the order id, the order factory, the line count
    // passed to the writer, and a hook that adjusts settings and site values after the defaults.
    const char* golden;
    const char* orderId;
    OrderRecords (*order)();
    int lines;
    void (*settings)(Settings&, SiteValues&);
};

const Case kCases[] =
    {
        {"basda_account.xml", "1001", accountOrder, 3, [](Settings&, SiteValues&) {}},
        {"basda_surfer.xml", "1002", surferOrder, 2,
         [](Settings& s, SiteValues& site) {
    // The surfer case clears the site prefix and uses a surfer code with blanks around it.
    site.sitePrefix.clear();
    site.surferCode = QStringLiteral("  web cash  ");
    s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("1");
    s.chkProgressStructuredReferencing = QStringLiteral("1");
    s.chkProgressServiceType = QStringLiteral("1");
    s.chkExtraProgressDeliveryContactInfo = QStringLiteral("1");
    s.chkProgressAddExtraLineFeed = QStringLiteral("1");
         }},
        {"basda_carriage_every_order.xml", "1003",
         [] {
    OrderRecords o = surferOrder();
    o.ordCustomer.AccountCode = QStringLiteral("C100");
    o.header.DespatchNotes = QStringLiteral("Side door");
    return o;
         },
         1,
         [](Settings& s, SiteValues&) {
    // The carriage-on-every-order switch adds a carriage line even though this order has no
    // delivery charge.
    s.chkPutCarriageOntoEveryOrder = QStringLiteral("1");
    s.chkProgressUseAddressDescription = QStringLiteral("1");
        }},
    {"basda_long.xml", "1004", longOrder, 300, [](Settings&, SiteValues&) {}},
    };

QByteArray golden(const QString& name)
{
    // QUORVEL_TEST_DATA is a string literal, joined to the folder name at compile time.
    const QString path = QStringLiteral(QUORVEL_TEST_DATA "/orders/") + name;
    return readFileBytes(path);
}

void refreshGolden(const QString& name, const QByteArray& bytes)
{
    // The stored golden file is overwritten with the bytes just written only when
    // QUORVEL_WRITE_GOLDEN is set. A failed open is ignored.
    if (!qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDEN"))
        return;
    QFile out(QStringLiteral(QUORVEL_TEST_DATA "/orders/") + name);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
}

QStringList texts(const QDomElement& parent, const QString& tag)
{
    QStringList out;
    // elementsByTagName searches all descendants, not only direct children.
    const QDomNodeList nodes = parent.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        out << nodes.at(i).toElement().text();
    return out;
}

QString textOf(const QDomElement& parent, const QString& tag)
{
    // Uses only the first direct child with that tag. A missing child gives a null element, whose
    // text is empty.
    return parent.firstChildElement(tag).text();
}

// Reads the document back with a standard parser and checks the values the
// order put in: the customer, the addresses and every line.
void expectReadsBack(const QByteArray& bytes, const OrderRecords& order, int lineCount, const QString& orderId,
                     bool carriage)
{
    QDomDocument doc;
    QString error;
    int errorLine = 0;
    // Namespace processing is on, so namespaceURI and localName are filled in for the root.
    ASSERT_TRUE(doc.setContent(bytes, true, &error, &errorLine)) << error.toStdString() << " at line " << errorLine;
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.namespaceURI(), QStringLiteral("urn:schemas-basda-org:2000:purchaseOrder:xdr:3.01"));
    EXPECT_EQ(root.localName(), QStringLiteral("Order"));

    const OrderHeader& h = order.header;
    const QDomElement refs = root.firstChildElement(QStringLiteral("OrderReferences"));
    const QString buyersNumber = textOf(refs, QStringLiteral("BuyersOrderNumber"));
    // Either form is accepted because the cases differ in chkExcludeWebNoFromBuyersOrderNumber.
    EXPECT_TRUE(buyersNumber == h.PORef || buyersNumber == orderId + QStringLiteral(" - ") + h.PORef)
        << buyersNumber.toStdString();
    // Only the date is compared, in ISO form; the time of day is not checked.
    EXPECT_EQ(textOf(root, QStringLiteral("OrderDate")), h.OrderDate.date().toString(Qt::ISODate));

    const QDomElement buyer = root.firstChildElement(QStringLiteral("Buyer"));
    const CustomerRecord& ord = order.ordCustomer;
    EXPECT_EQ(textOf(buyer.firstChildElement(QStringLiteral("BuyerReferences")),
                     QStringLiteral("SuppliersCodeForBuyer")),
              ord.AccountCode.toUpper());
    // Party falls back to the contact name when the company is empty.
    EXPECT_EQ(textOf(buyer, QStringLiteral("Party")), ord.CompanyName.isEmpty() ? ord.Name : ord.CompanyName);
    const QDomElement buyerAddress = buyer.firstChildElement(QStringLiteral("Address"));
    EXPECT_EQ(texts(buyerAddress, QStringLiteral("AddressLine")), ord.Address.split(QStringLiteral("\r\n")));
    EXPECT_EQ(textOf(buyerAddress, QStringLiteral("PostCode")), ord.Postcode);
    EXPECT_EQ(buyerAddress.firstChildElement(QStringLiteral("Country")).attribute(QStringLiteral("Code")),
              ord.CountryCode);
    EXPECT_EQ(textOf(buyerAddress, QStringLiteral("Country")), ord.CountryName);

    const QDomElement deliverTo =
        root.firstChildElement(QStringLiteral("Delivery")).firstChildElement(QStringLiteral("DeliverTo"));
    EXPECT_EQ(textOf(deliverTo.firstChildElement(QStringLiteral("Address")), QStringLiteral("PostCode")),
              order.delCustomer.Postcode);
    EXPECT_EQ(textOf(deliverTo.firstChildElement(QStringLiteral("Contact")), QStringLiteral("Email")),
              order.delCustomer.Email);

    QStringList narratives;
    for (QDomElement n = root.firstChildElement(QStringLiteral("Narrative")); !n.isNull();
         n = n.nextSiblingElement(QStringLiteral("Narrative")))
        narratives << n.text();
    // The narratives only need to match the start of the notes, because later pieces may be
    // dropped. The notes are read after the writer has already joined double blanks in the order.
    EXPECT_EQ(narratives.join(QLatin1Char(' ')), h.DespatchNotes.left(narratives.join(QLatin1Char(' ')).size()));

    const QDomNodeList lines = root.elementsByTagName(QStringLiteral("OrderLine"));
    // One extra OrderLine is expected when carriage applies.
    ASSERT_EQ(lines.size(), lineCount + (carriage ? 1 : 0));
    for (int i = 1; i <= lineCount; ++i) {
        SCOPED_TRACE(i);
        const OrderLine& l = order.lines[i];
        const QDomElement e = lines.at(i - 1).toElement();
        EXPECT_EQ(textOf(e, QStringLiteral("LineNumber")), QString::number(i));
        const QDomElement product = e.firstChildElement(QStringLiteral("Product"));
        // Code and description are compared after DecodeWebText, so character references are
        // expected to appear decoded.
        EXPECT_EQ(textOf(product, QStringLiteral("SuppliersProductCode")), DecodeWebText(l.ProductCode));
        EXPECT_EQ(textOf(product, QStringLiteral("Description")), DecodeWebText(l.ProductDescription));
        EXPECT_EQ(textOf(e.firstChildElement(QStringLiteral("Quantity")), QStringLiteral("Amount")).toInt(),
                  l.QtyOrdered);
        EXPECT_EQ(textOf(e.firstChildElement(QStringLiteral("Price")), QStringLiteral("UnitPrice")),
                  formatMoney(l.UnitNet));
        EXPECT_EQ(textOf(e, QStringLiteral("LineTotal")), formatMoney(l.LineNet));
        const QStringList lineRefs = texts(e, QStringLiteral("Narrative"));
        // Each CR LF part of the line reference is its own Narrative; an empty reference gives
        // none.
        EXPECT_EQ(lineRefs, l.LineRef.isEmpty() ? QStringList() : l.LineRef.split(QStringLiteral("\r\n")));
    }
    if (carriage) {
        const QDomElement e = lines.at(lineCount).toElement();
        EXPECT_EQ(textOf(e.firstChildElement(QStringLiteral("Product")), QStringLiteral("Description")),
                  QStringLiteral("Carriage"));
        // The carriage total is compared as a number against DeliveryNet.
        EXPECT_DOUBLE_EQ(textOf(e, QStringLiteral("LineTotal")).toDouble(), h.DeliveryNet);
    }
}

TEST(BasdaOrderXml, GoldenFilesThatReadBackToTheOrder)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.golden);
        TestProgram p;
        progressDefaults(p.settings);
        SiteValues site;
        site.sitePrefix = QStringLiteral("S1");
        site.carriageCode = QStringLiteral("CARR");
        site.documentPath = p.folder();
        // The case hook runs after the site defaults, so it can clear or replace them.
        c.settings(p.settings, site);
        OrderRecords order = c.order();
        const QString orderId = QLatin1String(c.orderId);
        // silent is true here, so a report goes to the log rather than to a message.
        ASSERT_TRUE(WriteBasdaOrderXml(p.ctx, orderId, c.lines, site, true, order, nullptr));

        const QString name = QStringLiteral("ord_") + basdaFileName(site.sitePrefix, orderId);
        // Exactly one .xml file must be in the folder, under the expected name.
        EXPECT_EQ(QDir(p.folder()).entryList({QStringLiteral("*.xml")}), QStringList{name});
        const QByteArray bytes = readFileBytes(p.folder() + QLatin1Char('/') + name);
        // The golden file is refreshed before the comparison, so a refresh run compares the file
        // with itself.
        refreshGolden(QLatin1String(c.golden), bytes);
        EXPECT_EQ(bytes, golden(QLatin1String(c.golden)));
        // No declaration: a parser reads UTF-8, so the file holds ASCII only,
        // and every line ends with CR LF.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }));
        // Once every CR LF pair is removed, no lone LF may remain.
        EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
        EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\r'));
        expectReadsBack(bytes, order, c.lines, orderId,
                        p.settings.chkPutCarriageOntoEveryOrder == QLatin1String("1") || order.header.DeliveryNet > 0);
        // A clean write puts nothing in the log.
        EXPECT_TRUE(p.logBytes().isEmpty());
    }
}

// The document of `order` with `lineCount` lines, read back.
struct Built {
    // text is the built document before encoding; root is the parsed document element.
    QString text;
    QDomElement root;
    QDomDocument doc;
};

Built build(TestProgram& p, OrderRecords& order, int lineCount, const QString& carriage = QString())
{
    Built b;
    // NoDeclaration matches the saved files, which carry no XML declaration.
    XmlValues xml(XmlCharset::NoDeclaration);
    // The order is passed by reference, so any change the builder makes, such as joined notes,
    // shows in the caller's order.
    b.text = buildBasdaOrderText(p.ctx, QStringLiteral("77"), lineCount, carriage, order, xml);
    // Any characters that XmlValues dropped are logged under ord_77.xml.
    xml.logDropped(p.ctx, QStringLiteral("ord_77.xml"));
    QString error;
    // The parser reads the Windows-1252 bytes as UTF-8. Both readings agree only while the output
    // is ASCII, which the tests below expect even for non-ASCII values.
    EXPECT_TRUE(b.doc.setContent(encodeWindows1252(b.text), true, &error)) << error.toStdString();
    b.root = b.doc.documentElement();
    return b;
}

QStringList orderNarratives(const QDomElement& root)
{
    // Only Narrative elements directly under the root are collected, so line-level narratives are
    // not counted.
    QStringList out;
    for (QDomElement n = root.firstChildElement(QStringLiteral("Narrative")); !n.isNull();
         n = n.nextSiblingElement(QStringLiteral("Narrative")))
        out << n.text();
    return out;
}

TEST(BasdaOrderXml, DespatchNotesBecomeAtMostFourNarratives)
{
    // w25 is 24 w's, so word(i) with a one-digit i is 25 characters long.
    const QString w25 = QString(24, QLatin1Char('w'));
    auto word = [&w25](int i) { return w25 + QString::number(i); };
    const QString longWord = QString(40, QLatin1Char('x'));
    // Each row gives the notes and the Narrative texts expected, in order. Empty notes still give
    // one empty Narrative; "Twenty characters ok" is exactly 20 characters and stays whole; in "a
    // b    c" each run of blanks loses half, 2 to 1 and 4 to 2.
    const struct {
        const char* name;
        QString notes;
        QStringList pieces;
    } cases[] = {
        {"empty", "", {""}},
        {"short", "Twenty characters ok", {"Twenty characters ok"}},
        {"double blanks joined once", "a  b    c", {"a b  c"}},
        {"break before the blank",
         "Leave at reception, rear door by the gate",
         {"Leave at reception, rear door", "by the gate"}},
        {"five words of 25: the last piece runs to the end",
         word(1) + " " + word(2) + " " + word(3) + " " + word(4) + " " + word(5),
         {word(1), word(2), word(3), word(4) + " " + word(5)}},
        {"six words of 25: the rest is dropped",
         word(1) + " " + word(2) + " " + word(3) + " " + word(4) + " " + word(5) + " " + word(6),
         {word(1), word(2), word(3), word(4)}},
        {"a break before the last character keeps it",
         QString(30, QLatin1Char('a')) + " b",
         {QString(30, QLatin1Char('a')), "b"}},
        {"a long word is a piece of its own", "ab " + longWord + " end", {"ab", longWord, "end"}},
        {"a long word first", longWord + " then more words", {longWord, "then more words"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram p;
        progressDefaults(p.settings);
        OrderRecords order;
        order.header.DespatchNotes = c.notes;
        const Built b = build(p, order, 0);
        EXPECT_EQ(orderNarratives(b.root), c.pieces);
    }
    // This run skips progressDefaults and checks that the joined notes are written back into
    // order.header.
    TestProgram p;
    OrderRecords order;
    order.header.DespatchNotes = QStringLiteral("a  b");
    build(p, order, 0);
    EXPECT_EQ(order.header.DespatchNotes, QStringLiteral("a b")); // the caller sees the joined notes
}

TEST(BasdaOrderXml, ReferencesLocationsAndParties)
{
    TestProgram p;
    progressDefaults(p.settings);
    Settings& s = p.settings;
    OrderRecords order = accountOrder();
    // The 40-character PO reference is longer than the 35 characters the plain form keeps.
    order.header.PORef = QString(40, QLatin1Char('P'));
    order.lines[1].CostCentreCode = QStringLiteral("CC9");
    // Builds a fresh document on every call, so each settings change made before the call is
    // picked up.
    auto contract = [&] {
        return textOf(build(p, order, 1).root.firstChildElement(QStringLiteral("OrderReferences")),
                      QStringLiteral("ContractOrderReference"));
    };
    // "77 - " plus 40 P's is 45 characters, cut to the first 35.
    EXPECT_EQ(contract(), (QStringLiteral("77 - ") + order.header.PORef).left(35)); // the plain form is cut
    s.chkProgressStructuredReferencing = QStringLiteral("1");
    EXPECT_EQ(contract(), QStringLiteral("CC9/") + order.header.PORef); // the structured one is not
    order.lines[1].CostCentreCode.clear();
    s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("1");
    EXPECT_EQ(contract(), order.header.PORef.left(35)); // no cost centre: plain
    s.chkProgressServiceType = QStringLiteral("1");
    // With the service type switch on, this order gets no AdditionalOrderReferences element.
    EXPECT_FALSE(build(p, order, 1).text.contains(QStringLiteral("AdditionalOrderReferences")));

    // Delivery location code and party, invoice GLN or party.
    const struct {
        const char* name;
        const char* useDescription;
        const char* branch;
        const char* title;
        const char* company;
        const char* contactName;
        const char* location; // null: no reference block
        const char* party;
        const char* gln; // null: the invoice carries a party
    } cases[] = {
        {"branch code", "0", "WH-1", "Warehouse", "Co", "Name", "WH-1", "Co", nullptr},
        {"numeric title", "0", "", "42", "   ", "Name", "42", "Name", "42"},
        {"none", "0", "", "Warehouse", "", "", nullptr, "Warehouse", nullptr},
        {"description even when empty", "1", "WH-1", "", "Co", "Name", "", "Co", nullptr},
        {"numeric branch code is the GLN", "0", "5012345678900", "7", "Co", "Name", "5012345678900", "Co",
         "5012345678900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.chkProgressUseAddressDescription = QLatin1String(c.useDescription);
        for (CustomerRecord* r : {&order.delCustomer, &order.InvoiceCustomer}) {
            r->DeliveryBranchCode = QLatin1String(c.branch);
            r->AddressTitle = QLatin1String(c.title);
            r->CompanyName = QLatin1String(c.company);
            r->Name = QLatin1String(c.contactName);
        }
        const Built b = build(p, order, 1);
        const QDomElement deliverTo =
            b.root.firstChildElement(QStringLiteral("Delivery")).firstChildElement(QStringLiteral("DeliverTo"));
        const QDomElement refs = deliverTo.firstChildElement(QStringLiteral("DeliverToReferences"));
        // A null location means no DeliverToReferences element at all, which differs from the
        // empty code in the description case.
        EXPECT_EQ(refs.isNull(), c.location == nullptr);
        if (c.location) {
            EXPECT_EQ(textOf(refs, QStringLiteral("BuyersCodeForLocation")), QLatin1String(c.location));
        }
        EXPECT_EQ(textOf(deliverTo, QStringLiteral("Party")), QLatin1String(c.party));
        const QDomElement invoice = b.root.firstChildElement(QStringLiteral("InvoiceTo"));
        // With a GLN the invoice carries references and no Party; otherwise it carries a Party and
        // no references.
        if (c.gln) {
            EXPECT_EQ(textOf(invoice.firstChildElement(QStringLiteral("InvoiceToReferences")), QStringLiteral("GLN")),
                      QLatin1String(c.gln));
            EXPECT_TRUE(invoice.firstChildElement(QStringLiteral("Party")).isNull());
        } else {
            EXPECT_TRUE(invoice.firstChildElement(QStringLiteral("InvoiceToReferences")).isNull());
            EXPECT_EQ(textOf(invoice, QStringLiteral("Party")), order.InvoiceCustomer.CompanyName.isEmpty()
                                                                    ? order.InvoiceCustomer.Name
                                                                    : order.InvoiceCustomer.CompanyName);
        }
    }
}

TEST(BasdaOrderXml, CarriageLine)
{
    const struct {
        const char* name;
        const char* everyOrder;
        const char* code;
        double deliveryNet;
        const char* charge; // null: no carriage line
    } cases[] = {
        {"charge", "0", "CARR", 4.5, "4.5"},         {"whole charge", "0", "CARR", 5, "5"},
        {"no charge", "0", "CARR", 0, nullptr},      {"every order", "1", "CARR", 0, "0"},
        {"no carriage code", "1", "", 4.5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram p;
        progressDefaults(p.settings);
        p.settings.chkPutCarriageOntoEveryOrder = QLatin1String(c.everyOrder);
        OrderRecords order = accountOrder();
        order.header.DeliveryNet = c.deliveryNet;
        // The carriage code goes straight to the builder, not through SiteValues.
        const Built b = build(p, order, 3, QLatin1String(c.code));
        const QDomNodeList lines = b.root.elementsByTagName(QStringLiteral("OrderLine"));
        // Three product lines, plus one carriage line when a charge is expected.
        ASSERT_EQ(lines.size(), c.charge ? 4 : 3);
        if (!c.charge)
            continue;
        const QDomElement carriage = lines.at(3).toElement();
        // The carriage line is numbered after the last product line, so it is 4 here.
        EXPECT_EQ(textOf(carriage, QStringLiteral("LineNumber")), QStringLiteral("4"));
        EXPECT_EQ(textOf(carriage.firstChildElement(QStringLiteral("Product")), QStringLiteral("SuppliersProductCode")),
                  QLatin1String(c.code));
        EXPECT_EQ(textOf(carriage.firstChildElement(QStringLiteral("Price")), QStringLiteral("UnitPrice")),
                  QLatin1String(c.charge));
        EXPECT_EQ(textOf(carriage, QStringLiteral("LineTotal")), QLatin1String(c.charge));
    }
}

// Values that would break the document read back as they are; characters
// XML does not allow are dropped and logged.
TEST(BasdaOrderXml, HostileValuesReadBackExactly)
{
    TestProgram p;
    progressDefaults(p.settings);
    OrderRecords order = accountOrder();
    order.ordCustomer.AccountCode = QStringLiteral("a&b<c>");
    order.ordCustomer.CompanyName = QStringLiteral("\"Quotes\" & 'Apostrophes' ]]> \u20ac \u0141");
    order.ordCustomer.CountryCode = QStringLiteral("G\"B'&<");
    order.header.PORef = QStringLiteral("PO</BuyersOrderNumber><x>");
    order.lines[1].ProductDescription = QStringLiteral("Less &#60; than, tab\there");
    order.lines[1].ProductDescription.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    // The length of 9 keeps the two control characters inside the code.
    order.lines[2].ProductCode = QString::fromUtf8("PEN\x01\x1b-BLK", 9);
    const Built b = build(p, order, 3);
    const QDomElement buyer = b.root.firstChildElement(QStringLiteral("Buyer"));
    EXPECT_EQ(textOf(buyer.firstChildElement(QStringLiteral("BuyerReferences")),
                     QStringLiteral("SuppliersCodeForBuyer")),
              QStringLiteral("A&B<C>"));
    EXPECT_EQ(order.ordCustomer.AccountCode, QStringLiteral("a&b<c>")); // upper case in the document only
    EXPECT_EQ(textOf(buyer, QStringLiteral("Party")), order.ordCustomer.CompanyName);
    const QDomElement address = buyer.firstChildElement(QStringLiteral("Address"));
    EXPECT_EQ(address.firstChildElement(QStringLiteral("Country")).attribute(QStringLiteral("Code")),
              order.ordCustomer.CountryCode);
    EXPECT_EQ(textOf(b.root.firstChildElement(QStringLiteral("OrderReferences")), QStringLiteral("BuyersOrderNumber")),
              QStringLiteral("77 - PO</BuyersOrderNumber><x>"));
    const QDomNodeList lines = b.root.elementsByTagName(QStringLiteral("OrderLine"));
    EXPECT_EQ(texts(lines.at(0).toElement(), QStringLiteral("Description")),
              QStringList{QStringLiteral("Less < than, tab\there")});
    // Both control characters are dropped, which leaves PEN-BLK.
    EXPECT_EQ(texts(lines.at(1).toElement(), QStringLiteral("SuppliersProductCode")), QStringList{"PEN-BLK"});
    EXPECT_TRUE(b.text.contains(QStringLiteral("<Description>Less &lt; than, tab\there</Description>")));
    // After the fixed log prefix, the line names the file and each dropped code point in order.
    EXPECT_EQ(QString::fromLatin1(p.logBytes()),
              QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 ord_77.xml: dropped 2 character(s) that XML does not "
                             "allow: U+0001, U+001B\r\n"));
}

// A site that uploads to the loopback FTP server, under a site prefix of
// its own so that its files never meet another test's.
class BasdaDelivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test if the loopback FTP server did not start.
        ASSERT_TRUE(ftp.ready());
        progressDefaults(p.settings);
        site.sitePrefix = TestFtpServer::uniqueName(QStringLiteral("T"));
        // Orders go to an orders subfolder, created here. Its backup subfolder is not created, so
        // the tests that need one must make it.
        site.documentPath = p.folder() + QStringLiteral("/orders");
        ASSERT_TRUE(QDir().mkpath(site.documentPath));
        site.ftpAddress = ftp.server();
        site.ftpLogin = ftp.login;
        site.ftpPassword = ftp.password;
        // The file the writer is expected to produce for order 1001 under this prefix.
        name = QStringLiteral("ord_") + site.sitePrefix + QStringLiteral("_1001.xml");
    }
    bool deliver(bool silent = true, const QString& orderId = QStringLiteral("1001"))
    {
        // Each call writes a fresh accountOrder, so changes made by an earlier write never carry
        // over.
        OrderRecords order = accountOrder();
        return WriteBasdaOrderXml(p.ctx, orderId, 3, site, silent, order, nullptr);
    }
    QByteArray expectedBytes()
    {
        OrderRecords order = accountOrder();
        XmlValues xml(XmlCharset::NoDeclaration);
        // Rebuilds the expected content with no carriage code and encodes it, for comparison with
        // the uploaded file and the backup.
        return encodeWindows1252(buildBasdaOrderText(p.ctx, QStringLiteral("1001"), 3, QString(), order, xml));
    }
    QStringList localFiles(const QString& folder) const { return QDir(folder).entryList(QDir::Files); }
    QStringList remoteFiles() const
    {
        // Lists only the files whose names contain this site's prefix, read from the server's root
        // folder on disk.
        return QDir(ftp.root).entryList({QStringLiteral("*") + site.sitePrefix + QStringLiteral("*")}, QDir::Files);
    }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestFtpServer ftp;
    TestProgram p;
    SiteValues site;
    QString name;
};

TEST_F(BasdaDelivery, UploadArrivesUnderItsFinalNameAndTheBackupStays)
{
    p.settings.chkSaveCustomerBackups = QStringLiteral("1");
    const QString backup = site.documentPath + QStringLiteral("/backup");
    // The backup folder must exist before the write.
    ASSERT_TRUE(QDir().mkpath(backup));
    EXPECT_TRUE(deliver());
    EXPECT_EQ(remoteFiles(), QStringList{name});
    // pyftpdlib stores an ASCII upload with LF: each CR LF went over once.
    EXPECT_EQ(readFileBytes(ftp.path(name)), expectedBytes().replace("\r\n", "\n"));
    // After a good upload the local copy is removed, and the backup keeps the CR LF form.
    EXPECT_EQ(localFiles(site.documentPath), QStringList{});
    EXPECT_EQ(readFileBytes(backup + QLatin1Char('/') + name), expectedBytes());
    EXPECT_TRUE(p.logBytes().isEmpty());

    // Without an FTP server for the site the file stays in the order folder.
    site.ftpAddress.clear();
    EXPECT_TRUE(deliver());
    // The file left in the order folder has the same bytes as the text builder produces.
    EXPECT_EQ(readFileBytes(site.documentPath + QLatin1Char('/') + name), expectedBytes());
}

TEST_F(BasdaDelivery, MissingFoldersFailWithTheirReport)
{
    p.settings.chkSaveCustomerBackups = QStringLiteral("1");
    // With backups on and no backup folder, the write fails and its report goes to the log.
    EXPECT_FALSE(deliver());
    const QString report = QStringLiteral("Error creating xml file.\r\nCheck that folder %1/backup exists.\r\n"
                                          "Cannot create a temporary file beside %1/backup/%2")
                               .arg(site.documentPath, name);
    // The report follows the log prefix directly, with no separator.
    EXPECT_TRUE(log().startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00") + report)) << log().toStdString();
    EXPECT_TRUE(remoteFiles().isEmpty());

    // Run by hand the report is shown, not logged.
    const qsizetype logSize = p.logBytes().size();
    // With silent set to false, the report is shown once as a message and the log does not grow.
    EXPECT_FALSE(deliver(false));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(report));
    EXPECT_EQ(p.logBytes().size(), logSize);

    p.settings.chkSaveCustomerBackups = QStringLiteral("0");
    // A document path that does not exist fails the same way, even without backups.
    site.documentPath = p.folder() + QStringLiteral("/missing");
    EXPECT_FALSE(deliver());
    EXPECT_TRUE(
        log().contains(QStringLiteral("Cannot create a temporary file beside %1/%2").arg(site.documentPath, name)));
    EXPECT_TRUE(remoteFiles().isEmpty());
}

TEST_F(BasdaDelivery, FailedUploadsLeaveTheFileAndTheNextAttemptGoesThrough)
{
    const QString password = ftp.password;
    site.ftpAddress = QStringLiteral("127.0.0.1:9"); // nothing listens there
    EXPECT_FALSE(deliver());
    // A failed upload leaves the written file in the order folder for a later attempt.
    EXPECT_EQ(localFiles(site.documentPath), QStringList{name});
    // The log records the attempt and the failure, with the server address quoted.
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00Sending to tirovan server\r\nftp failed.\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("IP address: \"127.0.0.1:9\"")));

    site.ftpAddress = ftp.server();
    site.ftpPassword = QStringLiteral("Wr0ngSecret!");
    EXPECT_FALSE(deliver());
    // The password is masked in the log, and neither the wrong one nor the right one appears.
    EXPECT_TRUE(log().contains(QStringLiteral("Password: \"********\"")));
    EXPECT_FALSE(log().contains(QStringLiteral("Wr0ngSecret!")));
    EXPECT_FALSE(log().contains(password));
    EXPECT_TRUE(remoteFiles().isEmpty());

    // In the same pass the server that refused the login is not tried again.
    site.ftpPassword = password;
    EXPECT_FALSE(deliver());
    // Only two failures are logged over three attempts, because the third attempt did not try the
    // server.
    EXPECT_EQ(log().count(QStringLiteral("ftp failed.")), 2);
    EXPECT_TRUE(remoteFiles().isEmpty());

    // The next pass tries it again.
    p.state.deadServers.clear();
    EXPECT_TRUE(deliver());
    EXPECT_EQ(remoteFiles(), QStringList{name});
    EXPECT_EQ(localFiles(site.documentPath), QStringList{});
}

// Without an FTP server the order folder is where Progress collects the
// file: a backup that cannot be written fails the order before the file is
// handed over, so Progress never gets an order the next pass sends again.
TEST_F(BasdaDelivery, AFailedBackupHandsNothingOver)
{
    site.ftpAddress.clear();
    p.settings.chkSaveCustomerBackups = QStringLiteral("1"); // no backup folder
    EXPECT_FALSE(deliver());
    // The failed backup leaves no file in the order folder.
    EXPECT_EQ(localFiles(site.documentPath), QStringList{});
    EXPECT_TRUE(log().contains(
        QStringLiteral("Cannot create a temporary file beside %1/backup/%2").arg(site.documentPath, name)));

    ASSERT_TRUE(QDir().mkpath(site.documentPath + QStringLiteral("/backup")));
    // Once the backup folder exists, both copies are written. With no FTP server, the order folder
    // keeps its file.
    EXPECT_TRUE(deliver());
    EXPECT_EQ(localFiles(site.documentPath), QStringList{name});
    EXPECT_EQ(localFiles(site.documentPath + QStringLiteral("/backup")), QStringList{name});
}

// The order is on the server: a local copy that cannot be deleted is logged
// and the order counts delivered, where failing it would send it again.
TEST_F(BasdaDelivery, ALocalFileThatWillNotGoAfterAGoodUploadIsLoggedAndTheOrderDelivered)
{
    // WatchedFtpClient lets the test run code right after the upload, through afterUpload.
    testing::WatchedFtpClient client;
    // As the upload ends, something puts a folder in the file's place.
    client.afterUpload = [this](const FtpUpload&, const FtpResult&) {
        const QString local = site.documentPath + QLatin1Char('/') + name;
        QFile::remove(local);
        QDir().mkpath(local + QStringLiteral("/held"));
    };
    OrderRecords order = accountOrder();
    // The client is passed as the last argument, so the writer uploads through it.
    EXPECT_TRUE(WriteBasdaOrderXml(p.ctx, QStringLiteral("1001"), 3, site, true, order, nullptr, nullptr, &client));
    EXPECT_EQ(remoteFiles(), QStringList{name});
    // The log names the path that could not be deleted, as well as the server the order went to.
    EXPECT_TRUE(log().contains(QStringLiteral(" Cannot delete %1/%2: ").arg(site.documentPath, name)))
        << log().toStdString();
    EXPECT_TRUE(
        log().contains(QStringLiteral("; the order went to FTP server %1 and the file stays").arg(ftp.server())));
    // In a silent run nothing is shown to the user.
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST_F(BasdaDelivery, AnOrderIdThatLeavesTheFolderStopsBeforeAnythingIsSent)
{
    // A customer without an account would have its file sent first.
    p.settings.txtFTPAddress2 = ftp.server();
    p.settings.txtFtpLogin2 = ftp.login;
    p.settings.txtFtpPassword2 = ftp.password;
    // Using the site prefix for new customers means any file sent under that prefix would show in
    // remoteFiles.
    site.newCustomerPrefix = site.sitePrefix;
    OrderRecords order = accountOrder();
    // Without an account code the order is treated as a new customer's.
    order.ordCustomer.AccountCode.clear();
    EXPECT_FALSE(WriteBasdaOrderXml(p.ctx, QStringLiteral("../1001"), 3, site, true, order, nullptr));
    // The order id containing ../ is refused before any file is written or sent.
    EXPECT_TRUE(log().contains(QStringLiteral("Unsafe order file name: ord_%1_../1001.xml").arg(site.sitePrefix)));
    EXPECT_TRUE(remoteFiles().isEmpty());
    EXPECT_EQ(localFiles(site.documentPath), QStringList{});
    // Only the log file is in the program folder.
    EXPECT_EQ(localFiles(p.folder()), QStringList{QStringLiteral("Quorvel_Dec_2026.log")});
}

} // namespace
} // namespace quorvel
