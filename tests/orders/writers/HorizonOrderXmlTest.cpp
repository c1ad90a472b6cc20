/*
 * Tests WriteHorizonOrderXml and its helpers: the mapping-pair lookup and blank test, the text
 * built by buildHorizonOrderText under the settings held in TestProgram::settings, the written
 * file ord_<prefix>_<id>.xml, its FTP upload to a loopback test server, and the dispatcher's
 * additional order for switched product codes. Settings are "1"/"0" strings flipped between builds
 * on the same TestProgram, so a test's later checks see every toggle set earlier in it. Failures
 * are checked through the log or the person's message list.
 */
#include "orders/writers/HorizonOrderXml.h"
#include "core/TextFile.h"
#include "core/XmlValues.h"
#include "orders/OrderDispatcher.h"
#include "orders/writers/XmlOrderTesting.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readBack;
using testing::readFileBytes;
using testing::TestProgram;
using testing::XmlReadBack;

// A site with prefix "P1" (used in the file name and BuyersOrderNumber), no surfer account, and
// "CARR" as the carriage product code.
const HorizonSite kSite{QStringLiteral("P1"), QString(), QStringLiteral("CARR")};

// net and vat are the order's line totals; the carriage amounts are added to them in the totals
// (see LinesAndCarriage).
QString build(const TestProgram& p, const OrderRecords& o, int lines = 0, double net = 0, double vat = 0)
{
    // Unlike the cXML writer, this one is built with the ISO-8859-1 charset.
    XmlValues xml(XmlCharset::Iso88591);
    return buildHorizonOrderText(p.ctx, QStringLiteral("77"), lines, kSite, net, vat, o, xml);
}

XmlReadBack parsed(const TestProgram& p, const OrderRecords& o, int lines = 0)
{
    return XmlReadBack(encodeWindows1252(build(p, o, lines)));
}

// What a parser reads back of a value cut to its first 40 characters.
QString cut40(const QString& value)
{
    // The value is cut first and the U+0001 removed afterwards. A dropped character within the
    // first 40 therefore still uses one of the 40 places.
    return value.left(40).remove(QChar(0x0001));
}

TEST(HorizonOrderXml, LookupMappingPair)
{
    // Entries are separated by "|" and fields by U+00AC: key, code, then an optional price.
    const QString list = QString::fromUtf16(u"ab\u00acX1\u00ac9.99|cd\u00acX2");
    const struct {
        const char* key;
        bool found;
        const char* code;
        const char* price;
    } cases[] = {
        {"AB", true, "X1", "9.99"},
        {"cd", true, "X2", ""},
        {"ef", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Both outputs start as "stale" to show that every call overwrites them, misses included.
        QString code = QStringLiteral("stale"), price = QStringLiteral("stale");
        EXPECT_EQ(LookupMappingPair(list, QString::fromLatin1(c.key), code, price), c.found);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(price, QString::fromLatin1(c.price));
    }
    QString code, price;
    // An empty list finds nothing.
    EXPECT_FALSE(LookupMappingPair(QString(), QStringLiteral("AB"), code, price));
    // The first matching entry wins.
    EXPECT_TRUE(LookupMappingPair(QString::fromUtf16(u"x\u00acA|X\u00acB"), QStringLiteral("x"), code, price));
    EXPECT_EQ(code, QStringLiteral("A"));

    // IsNotBlank is false for an empty string but true for spaces alone.
    EXPECT_FALSE(IsNotBlank(QString()));
    EXPECT_TRUE(IsNotBlank(QStringLiteral("   ")));
}

TEST(HorizonOrderXml, EveryValueReadsBackExactly)
{
    TestProgram p;
    Settings& s = p.settings;
    // Every optional part is switched on so each fixture value appears in the document.
    s.chkHorizonExtraXML = QStringLiteral("1");
    s.chkHorizonIncludeCardAuthorisationInfo = QStringLiteral("1");
    s.chkUseAddLine_3 = QStringLiteral("1");
    s.chkUseBuyersCodeForLocation = QStringLiteral("1");
    s.chkHorizonUseAdditionalLineNotes = QStringLiteral("1");
    OrderRecords o = testing::awkwardOrder();
    const HorizonSite site{QStringLiteral("P1"), QString(), testing::awkward(QStringLiteral("Carr"))};
    // The arguments are order id, 2 lines, site, line net 75, line VAT 15, folder, no order FTP
    // account, true (errors go to the log only), the order, and no upload account, so the file
    // stays local.
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 2, site, 75, 15, p.folder(), {}, true, o, {}));
    const XmlReadBack doc(readFileBytes(p.folder() + QStringLiteral("/ord_P1_77.xml")));
    ASSERT_TRUE(doc.ok()) << doc.error().toStdString();

    // BuyersOrderNumber is "<prefix>_<id>/<PO ref>".
    EXPECT_EQ(doc.text("BuyersOrderNumber"), QStringLiteral("P1_77/") + readBack("PO"));
    EXPECT_EQ(doc.text("PORef"), readBack("PO"));
    EXPECT_EQ(doc.text("SuppliersCodeForBuyer"), readBack("oAcc"));
    EXPECT_EQ(doc.texts("Party"), (QStringList{readBack("iCo"), readBack("iCo"), readBack("dTitle")}));
    // The invoice customer fills two parties (0 and 1) and the delivery customer the third. Each
    // party has three AddressLine elements, so party n's lines are 3n to 3n+2.
    const struct {
        const char* prefix;
        int n;
    } parties[] = {{"i", 0}, {"i", 1}, {"d", 2}};
    for (const auto& party : parties) {
        SCOPED_TRACE(party.n);
        const QString f = QString::fromLatin1(party.prefix);
        const QStringList lines = doc.texts("AddressLine").mid(3 * party.n, 3);
        // Address lines, City and State are cut to 40 characters; PostCode and the contact fields
        // are read back whole.
        EXPECT_EQ(lines, (QStringList{cut40(testing::awkward(f + "A1")),
                                      cut40(testing::awkward(f + "A2") + "\r\n" + testing::awkward(f + "A2b")),
                                      cut40(testing::awkward(f + "A3"))}));
        EXPECT_EQ(doc.text("City", party.n), cut40(testing::awkward(f + "City")));
        EXPECT_EQ(doc.text("State", party.n), cut40(testing::awkward(f + "County")));
        EXPECT_EQ(doc.text("PostCode", party.n), readBack(f + "Pc"));
        EXPECT_EQ(doc.text("Country", party.n), readBack(f + "Cc"));
        EXPECT_EQ(doc.text("Name", party.n), readBack(f + "Name"));
        EXPECT_EQ(doc.text("DDI", party.n), readBack(f + "Tel"));
        EXPECT_EQ(doc.text("Email", party.n), readBack(f + "Mail"));
    }
    EXPECT_EQ(doc.text("BuyersCodeForLocation"), readBack("dBr"));
    // DeliveryInformation joins the two notes with a space, where the cXML writer used CRLF.
    EXPECT_EQ(doc.text("DeliveryInformation"), readBack("Notes") + " " + readBack("Notes2"));
    EXPECT_EQ(doc.texts("ContractOrderReference"), (QStringList{readBack("Ref1"), readBack("Ref2")}));
    // The third entry belongs to the carriage line, which has no cost centre or line reference.
    EXPECT_EQ(doc.texts("CostCentre"), (QStringList{readBack("CC1"), readBack("CC2"), QString()}));
    EXPECT_EQ(doc.texts("LineRef"), (QStringList{readBack("Ref1"), readBack("Ref2"), QString()}));
    EXPECT_EQ(doc.texts("SuppliersProductCode"), (QStringList{readBack("Code1"), readBack("Code2"), readBack("Carr")}));
    EXPECT_EQ(doc.texts("Description"),
              (QStringList{testing::decodedDescription1(), readBack("Desc2"), "Web Carriage"}));
    EXPECT_EQ(doc.text("Issuer"), readBack("Pay"));
    EXPECT_EQ(doc.text("PaymentRef"), readBack("Auth"));
    // Goods totals add the carriage line to the given totals: 75 + 5.95 = 80.95 and 15 + 1.19 =
    // 16.19.
    EXPECT_EQ(doc.texts("GoodsValue"), QStringList{"80.95"});
    EXPECT_EQ(doc.texts("GoodsTax"), QStringList{"16.19"});
    // GrossValue is written with two decimals, while AmountPaid keeps the shortest form.
    EXPECT_EQ(doc.texts("GrossValue"), QStringList{"43.70"});
    EXPECT_EQ(doc.texts("AmountPaid"), QStringList{"43.7"});
    // The first two UnitPrice values belong to the two lines; 5.95 is the carriage line's.
    EXPECT_EQ(doc.texts("UnitPrice"), (QStringList{"12.5", "12.5", "5.95"}));
    EXPECT_EQ(doc.texts("TaxValue"), (QStringList{"5", "10", "1.19"}));
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral(" ord_P1_77.xml: dropped ")) && log.contains(QStringLiteral("U+0001")))
        << log.toStdString();
}

TEST(HorizonOrderXml, OrderReferences)
{
    TestProgram p;
    Settings& s = p.settings;
    OrderRecords o;
    o.header.PORef = QStringLiteral("PO-9");
    // By default the references hold "<prefix>_<id>/<PO ref>" and the PO reference on its own.
    EXPECT_TRUE(
        build(p, o).contains(QStringLiteral("<OrderReferences>\r\n<BuyersOrderNumber>P1_77/PO-9</BuyersOrderNumber>\r\n"
                                            "<PORef>PO-9</PORef>\r\n</OrderReferences>\r\n<OrderDate>")));
    // Excluding the web number leaves just the PO reference.
    s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("1");
    EXPECT_EQ(parsed(p, o).text("BuyersOrderNumber"), QStringLiteral("PO-9"));

    // With additional references, BuyersOrderNumber gains a Preserve attribute (note the two
    // spaces before it), PORef goes, and "<prefix>_<id>" moves into its own namespaced element.
    s.chkUseAdditionalOrderReferences = QStringLiteral("1");
    EXPECT_TRUE(build(p, o).contains(
        QStringLiteral("<OrderReferences>\r\n<BuyersOrderNumber  Preserve=\"true\">PO-9</BuyersOrderNumber>\r\n"
                       "</OrderReferences>\r\n<AdditionalOrderReferences "
                       "xmlns=\"urn:schemas-bossfed-co-uk:OP-Order-v1\">\r\n"
                       "<OrderReference>P1_77</OrderReference>\r\n</AdditionalOrderReferences>\r\n")));
    o.header.PORef.clear();
    // An empty PO reference makes BuyersOrderNumber fall back to "<prefix>_<id>".
    EXPECT_EQ(parsed(p, o).text("BuyersOrderNumber"), QStringLiteral("P1_77"));
}

TEST(HorizonOrderXml, AccountBuyerCodeAndDeliveryParty)
{
    TestProgram p;
    Settings& s = p.settings;
    // This prefix is used to make up an account from the web customer id.
    s.txtNewCustomerPrefix = QStringLiteral("NEW");
    const struct {
        const char* name;
        const char* account;
        const char* surfer;
        const char* sendBlank;
        const char* expected;
    } accounts[] = {
        {"own account", "ACC1", "WEB CASH", "0", "ACC1"},
        {"surfer account", "", "WEB CASH", "0", "WEB CASH"},
        {"made-up account", "", "", "0", "NEW57"},
        {"blank account sent", "", "", "1", ""},
    };
    for (const auto& c : accounts) {
        SCOPED_TRACE(c.name);
        CustomerRecord customer;
        customer.AccountCode = QString::fromLatin1(c.account);
        customer.WebCustomerId = QStringLiteral("57");
        s.chkHorizonSendBlankAccountRef = QString::fromLatin1(c.sendBlank);
        // settleHorizonAccount writes its result back into the customer record.
        settleHorizonAccount(s, QString::fromLatin1(c.surfer), customer);
        EXPECT_EQ(customer.AccountCode, QString::fromLatin1(c.expected));
    }

    OrderRecords o;
    o.ordCustomer.AccountCode = QStringLiteral("ACC1");
    o.ordCustomer.CompanyName = QStringLiteral("Ord Co");
    o.ordCustomer.WebAddressId = QStringLiteral("1");
    o.delCustomer.WebAddressId = QStringLiteral("1");
    // Even with the back-office reference switched on, a branch code of only spaces is passed
    // over, so the account code is sent.
    o.InvoiceCustomer.DeliveryBranchCode = QStringLiteral("  ");
    s.chkHorizonUseInvoiceAddressBackOfficeRef = QStringLiteral("1");
    EXPECT_EQ(parsed(p, o).text("SuppliersCodeForBuyer"), QStringLiteral("ACC1"));
    o.InvoiceCustomer.DeliveryBranchCode = QStringLiteral("INV9");
    EXPECT_EQ(parsed(p, o).text("SuppliersCodeForBuyer"), QStringLiteral("INV9"));

    // The delivery party is the delivery title, or the ordering company when the title is empty or
    // "default" in any case. It is empty when excluded. With the no-company setting, the company
    // is kept only when the delivery address id equals the ordering customer's.
    const struct {
        const char* name;
        const char* title;
        const char* noCompany;
        const char* excludeParty;
        const char* delAddressId;
        const char* expected;
    } parties[] = {
        {"the delivery title", "Warehouse", "0", "0", "1", "Warehouse"},
        {"a title of default in any case", "dEfAuLt", "0", "0", "1", "Ord Co"},
        {"no title", "", "0", "0", "1", "Ord Co"},
        {"party excluded", "Warehouse", "0", "1", "1", ""},
        {"no company, the customer's own address", "Warehouse", "1", "0", "1", "Ord Co"},
        {"no company, another address", "Warehouse", "1", "0", "2", ""},
    };
    for (const auto& c : parties) {
        SCOPED_TRACE(c.name);
        o.delCustomer.AddressTitle = QString::fromLatin1(c.title);
        o.delCustomer.WebAddressId = QString::fromLatin1(c.delAddressId);
        s.chkDontIncludeCompanyInDeliveryAddress = QString::fromLatin1(c.noCompany);
        s.chkHorizonExcludeDeliveryParty = QString::fromLatin1(c.excludeParty);
        EXPECT_EQ(parsed(p, o).text("Party", 2), QString::fromLatin1(c.expected));
    }
}

TEST(HorizonOrderXml, AddressContactsAndOptionalParts)
{
    TestProgram p;
    Settings& s = p.settings;
    OrderRecords o;
    // Address1 runs to 45 characters and is cut to 40; the 45-character postcode is kept whole.
    o.InvoiceCustomer.Address1 = QString(45, QLatin1Char('a'));
    o.InvoiceCustomer.Address2 = QStringLiteral("Line two\r\nLine three");
    o.InvoiceCustomer.Postcode = QString(45, QLatin1Char('p'));
    o.InvoiceCustomer.Telephone = QStringLiteral("0100");
    o.header.PaymentStatus = 2;
    o.header.CreditCardAuthCode = QStringLiteral("AUTH");
    QString text = build(p, o);
    // A CR inside an address line is written as "&#13;" so the parser keeps it; a bare LF would be
    // read back alone.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<Address>\r\n<AddressLine>") + QString(40, QLatin1Char('a'))
                      + QStringLiteral("</AddressLine><AddressLine>Line two&#13;\nLine three</AddressLine>"
                                       "<City></City><State></State><PostCode>")
                      + QString(45, QLatin1Char('p'))
                      + QStringLiteral("</PostCode><Country Code=\"Country Code\"></Country></Address>\r\n"
                                       "<Contact>\r\n<Name></Name>\r\n<DDI>0100</DDI><Email></Email></Contact>\r\n")))
        << text.toStdString();
    // The delivery contact lists DDI, Email and Name in that order, unlike the invoice contact.
    EXPECT_TRUE(text.contains(QStringLiteral("<Contact>\r\n<DDI></DDI><Email></Email><Name></Name>\r\n</Contact>\r\n"
                                             "</DeliverTo>\r\n<DeliveryInformation/>\r\n</Delivery>")));
    // With default settings none of these optional elements is written.
    for (const char* absent :
         {"OnAccount", "GrossValue", "DeliveryNet", "Settlement", "LineRef", "DeliverToReferences"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;

    // With this setting, the second AddressLine stops at the first line of Address2 instead of
    // taking both.
    s.chkDontMergeAddressLine3 = QStringLiteral("1");
    s.chkHorizonTagTelephoneWithSwitchboard = QStringLiteral("1");
    s.chkHorizonExtraXML = QStringLiteral("1");
    s.chkHorizonIncludeCardAuthorisationInfo = QStringLiteral("1");
    XmlReadBack doc = parsed(p, o);
    EXPECT_EQ(doc.text("AddressLine", 1), QStringLiteral("Line two"));
    // Both invoice contacts carry the invoice telephone as Switchboard; the delivery contact's is
    // empty.
    EXPECT_EQ(doc.texts("Switchboard"), (QStringList{"0100", "0100", ""}));
    EXPECT_EQ(doc.text("OnAccount"), QStringLiteral("1"));
    EXPECT_EQ(doc.text("GrossValue"), QStringLiteral("0.00"));
    EXPECT_EQ(doc.text("DeliveryNet"), QStringLiteral("0"));
    EXPECT_EQ(doc.text("PaymentRef"), QStringLiteral("AUTH"));
    // Without an authorisation code, GrossValue and Settlement are left out even with the settings
    // still on.
    o.header.CreditCardAuthCode.clear();
    text = build(p, o);
    EXPECT_FALSE(text.contains(QStringLiteral("GrossValue")) || text.contains(QStringLiteral("Settlement")));
}

TEST(HorizonOrderXml, LinesAndCarriage)
{
    TestProgram p;
    Settings& s = p.settings;
    // The default rate becomes the carriage line's TaxRate.
    s.txtDefaultTaxRate = 17.5;
    OrderRecords o;
    OrderLine& l = o.lines[1];
    l.ProductCode = QStringLiteral("P1");
    l.ProductDescription = QStringLiteral("Paper");
    l.QtyOrdered = 3;
    l.UnitNet = 1.5;
    l.VATRate = 20;
    l.LineVAT = 0.9;
    l.CostCentreCode = QStringLiteral("CC");
    o.header.DeliveryNet = 4.5;
    // The carriage line's TaxValue is this DeliveryVAT as given, not the default rate applied to
    // DeliveryNet.
    o.header.DeliveryVAT = 0.79;
    // One line, with line totals of net 4.5 and VAT 0.9.
    const QString text = build(p, o, 1, 4.5, 0.9);
    // The carriage line is numbered after the last real line, with quantity 1, the site's carriage
    // code, DeliveryNet as its price and an empty cost centre.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<OrderLine>\r\n  <LineNumber>1</LineNumber>\r\n  <Product>\r\n    "
        "<SuppliersProductCode>P1</SuppliersProductCode>\r\n"
        "    <Description>Paper</Description>\r\n  </Product>\r\n  <Quantity>\r\n    <Amount>3</Amount>\r\n"
        "  </Quantity>\r\n  <Price>\r\n    <UnitPrice>1.5</UnitPrice>\r\n    <LineTax>\r\n      "
        "<TaxRate>20</TaxRate>\r\n"
        "      <TaxValue>0.9</TaxValue>\r\n    </LineTax>\r\n  "
        "</Price>\r\n<CostCentre>CC</CostCentre>\r\n</OrderLine>\r\n"
        "<OrderLine>\r\n  <LineNumber>2</LineNumber>\r\n  <Product>\r\n    "
        "<SuppliersProductCode>CARR</SuppliersProductCode>\r\n"
        "    <Description>Web Carriage</Description>\r\n  </Product>\r\n  <Quantity>\r\n    "
        "<Amount>1</Amount>\r\n"
        "  </Quantity>\r\n  <Price>\r\n    <UnitPrice>4.5</UnitPrice>\r\n    <LineTax>\r\n      "
        "<TaxRate>17.5</TaxRate>\r\n"
        "      <TaxValue>0.79</TaxValue>\r\n    </LineTax>\r\n  </Price>\r\n  "
        "<CostCentre></CostCentre>\r\n</OrderLine>\r\n"
        "</Order>")))
        << text.toStdString();
    // 4.5 + 4.5 carriage = 9.00 and 0.9 + 0.79 = 1.69; TaxTotal repeats GoodsTax.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<GoodsValue>9.00</GoodsValue>\r\n<GoodsTax>1.69</GoodsTax>\r\n"
                                     "<TaxTotal>1.69</TaxTotal>\r\n<AmountPaid>0</AmountPaid>\r\n</OrderTotal>\r\n")));

    // With no delivery charge no carriage line is written, unless the setting forces one onto
    // every order.
    o.header.DeliveryNet = 0;
    EXPECT_EQ(parsed(p, o, 1).texts("LineNumber"), QStringList{"1"});
    s.chkPutCarriageOntoEveryOrder = QStringLiteral("1");
    EXPECT_EQ(parsed(p, o, 1).texts("LineNumber"), (QStringList{"1", "2"}));
}

TEST(HorizonOrderXml, LocalFileReplacesAnEarlierAttempt)
{
    TestProgram p;
    OrderRecords o;
    // A file left in place is expected to be replaced, not kept beside a new one.
    const QString xml = p.folder() + QStringLiteral("/ord_P1_77.xml");
    QFile earlier(xml);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("left by an attempt whose upload failed");
    earlier.close();
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, p.folder(), {}, true, o, {}));
    EXPECT_EQ(QDir(p.folder()).entryList({QStringLiteral("ord_*")}, QDir::Files), QStringList{"ord_P1_77.xml"});
    // The file holds exactly the built text in Windows-1252.
    EXPECT_EQ(readFileBytes(xml), encodeWindows1252(build(p, o)));

    // The account settled by the writer stays in the caller's record.
    EXPECT_EQ(o.ordCustomer.AccountCode, QString());
    // A site with no prefix drops that part of the name, giving "ord_78.xml", and its surfer
    // account becomes the order's account.
    const HorizonSite surfer{QString(), QStringLiteral("WEB CASH"), QString()};
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("78"), 0, surfer, 0, 0, p.folder(), {}, true, o, {}));
    EXPECT_TRUE(QFile::exists(p.folder() + QStringLiteral("/ord_78.xml")));
    EXPECT_EQ(o.ordCustomer.AccountCode, QStringLiteral("WEB CASH"));

    // A folder that does not exist.
    const QString missing = p.folder() + QStringLiteral("/missing");
    // With true, the error goes to the log (stamped by the test clock) and nothing is shown to the
    // person.
    EXPECT_FALSE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, missing, {}, true, o, {}));
    EXPECT_TRUE(
        QString::fromLatin1(p.logBytes())
            .contains(QStringLiteral(" 12/12/2026 10:30:00Error creating Horizon xml file.\r\nCannot create ")));
    EXPECT_TRUE(p.person.messages.isEmpty());
    // With false, the same error reaches the person as one message.
    EXPECT_FALSE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, missing, {}, false, o, {}));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(QStringLiteral("Error creating Horizon xml file\r\nCannot create ")));
}

// The loopback FTP server of scripts/servers/ftp.sh, with a folder of this
// test's own under its root.
class HorizonUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the loopback server; a folder with a unique name under its root keeps
        // tests apart.
        ASSERT_TRUE(server.ready());
        ftp = {server.server(), server.login, server.password,
               testing::TestFtpServer::uniqueName(QStringLiteral("h-"))};
        // The server root is a local directory, so the remote folder is created directly on disk.
        ASSERT_TRUE(QDir(server.root).mkpath(ftp.folder));
        o.header.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
        // A non-ASCII name shows the upload keeps the single-byte encoding of ü.
        o.InvoiceCustomer.Name = QString::fromUtf16(u"Bob S\u00fcrfer");
    }
    // The server's side of the folder, read straight from disk.
    QString remoteFolder() const { return server.root + QLatin1Char('/') + ftp.folder; }
    QStringList remoteFiles() const { return QDir(remoteFolder()).entryList(QDir::Files); }
    QStringList localFiles() const { return QDir(p.folder()).entryList({QStringLiteral("ord_*")}, QDir::Files); }

    TestProgram p;
    testing::TestFtpServer server;
    FtpAccount ftp;
    OrderRecords o;
};

TEST_F(HorizonUpload, ArrivesOnTheServerAndLeavesNoLocalCopy)
{
    // Given an upload account, the file is sent and no local copy remains after success.
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, p.folder(), {}, true, o, ftp));
    EXPECT_EQ(remoteFiles(), QStringList{"ord_P1_77.xml"});
    EXPECT_TRUE(localFiles().isEmpty());
    // pyftpdlib stores an ASCII upload with LF line ends.
    QByteArray expected = encodeWindows1252(build(p, o));
    // The test server stores this upload with LF line ends, so the expected bytes are converted
    // the same way.
    expected.replace("\r\n", "\n");
    const QByteArray arrived = readFileBytes(remoteFolder() + QStringLiteral("/ord_P1_77.xml"));
    EXPECT_EQ(arrived, expected);
    EXPECT_TRUE(arrived.contains("<Name>Bob S\xfcrfer</Name>"));
    EXPECT_TRUE(XmlReadBack(arrived).ok());

    // Without a Horizon server the site's order server is used, at the
    // account's start folder.
    const FtpAccount orderFtp{ftp.server, ftp.login, ftp.password, QStringLiteral("ignored")};
    const HorizonSite site{QStringLiteral("H") + ftp.folder, QString(), QString()};
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("78"), 0, site, 0, 0, p.folder(), orderFtp, true, o, {}));
    const QString atRoot = server.root + QStringLiteral("/ord_H") + ftp.folder + QStringLiteral("_78.xml");
    EXPECT_TRUE(QFile::exists(atRoot));
    // The file is removed so the shared root holds nothing from this test.
    QFile::remove(atRoot);
    EXPECT_TRUE(localFiles().isEmpty());
}

TEST_F(HorizonUpload, RefusedLoginKeepsTheFileAndMasksThePassword)
{
    ftp.password = QStringLiteral("Wr0ngSecret!");
    // A refused login fails the write but keeps the local file for a later pass.
    EXPECT_FALSE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, p.folder(), {}, true, o, ftp));
    EXPECT_EQ(localFiles(), QStringList{"ord_P1_77.xml"});
    EXPECT_TRUE(remoteFiles().isEmpty());
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral("10:30:00Sending to tirovan server\r\nftp failed.\r\n")));
    // The logged remote path uses an "upl_" name, while a successful upload ends as "ord_".
    EXPECT_TRUE(log.contains(QStringLiteral("Remote file & path: \"%1/upl_P1_77.xml\"").arg(ftp.folder)));
    // The password is logged only as asterisks.
    EXPECT_TRUE(log.contains(QStringLiteral("Password: \"********\"")));
    EXPECT_FALSE(log.contains(ftp.password));
    EXPECT_TRUE(p.person.messages.isEmpty()) << "upload failures go to the log only";

    // The next pass, with the right password, replaces the local file and
    // sends it (in the same pass the server that refused is not tried again).
    p.state.deadServers.clear();
    ftp.password = server.password;
    ASSERT_TRUE(WriteHorizonOrderXml(p.ctx, QStringLiteral("77"), 0, kSite, 0, 0, p.folder(), {}, true, o, ftp));
    EXPECT_EQ(remoteFiles(), QStringList{"ord_P1_77.xml"});
    EXPECT_TRUE(localFiles().isEmpty());
}

// The dispatcher's additional order through the real writer: the switched
// lines stay in the main order with their new codes and no amounts, and go
// again, priced, in an order of their own for the additional account.
TEST(HorizonOrderXml, SwitchedLinesGoIntoAnAdditionalOrder)
{
    TestProgram p;
    // These settings route the dispatcher to WriteHorizonOrderXml.
    p.settings.cmbSystem = QStringLiteral("Horizon");
    p.settings.chkUsingSpicerLink = QStringLiteral("0");
    OrderDelivery d;
    d.orderId = QStringLiteral("77");
    d.site.sitePrefix = QStringLiteral("S1");
    d.site.documentPath = p.folder();
    // "p2" matches P2 regardless of case and switches it to N2 at 2.50; P3 switches to N3 with no
    // new price.
    d.site.switchProductCodes = QString::fromUtf16(u"p2\u00acN2\u00ac2.50|P3\u00acN3");
    d.site.additionalOrderPrefix = QStringLiteral("ADD");
    d.site.additionalOrderAccount = QStringLiteral("ACC9");
    OrderRecords filled;
    filled.header.WebOrderReference = QStringLiteral("77");
    filled.header.OrderDate = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    filled.ordCustomer.AccountCode = QStringLiteral("ACC1");
    filled.ordCustomer.Name = QStringLiteral("Ann");
    for (int i = 1; i <= 3; ++i) {
        OrderLine& l = filled.lines[i];
        l.ProductCode = QStringLiteral("P%1").arg(i);
        l.QtyOrdered = 2;
        l.UnitNet = 1;
        l.LineNet = 2;
        l.UnitVAT = 0.2;
        l.LineVAT = 0.4;
        l.VATRate = 20;
    }
    OrderRecords order;
    // The reader fills in the three-line order and totals of net 6 and VAT 1.2 in place of reading
    // stored records.
    const OrderReader reader = [&](OrderRecords& o, OrderTotals& totals, bool&, QString&) {
        o = filled;
        totals.newLineNumber = 3;
        totals.TotalLineNet = 6;
        totals.TotalLineVAT = 1.2;
    };
    ASSERT_TRUE(SendOrderToBackOffice(p.ctx, d, order, reader)) << p.state.ErrorText.toStdString();

    const XmlReadBack main(readFileBytes(p.folder() + QStringLiteral("/ord_S1_77.xml")));
    ASSERT_TRUE(main.ok()) << main.error().toStdString();
    EXPECT_EQ(main.text("SuppliersCodeForBuyer"), QStringLiteral("ACC1"));
    EXPECT_EQ(main.text("BuyersOrderNumber"), QStringLiteral("S1_77/"));
    // Switched lines keep their new codes in the main order but carry 0 price and tax, so the
    // goods value is P1's 2.00 alone.
    EXPECT_EQ(main.texts("SuppliersProductCode"), (QStringList{"P1", "N2", "N3"}));
    EXPECT_EQ(main.texts("UnitPrice"), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(main.texts("TaxValue"), (QStringList{"0.4", "0", "0"}));
    EXPECT_EQ(main.text("GoodsValue"), QStringLiteral("2.00"));
    EXPECT_EQ(main.text("GoodsTax"), QStringLiteral("0.40"));

    const XmlReadBack extra(readFileBytes(p.folder() + QStringLiteral("/ord_S1_ADD77.xml")));
    ASSERT_TRUE(extra.ok()) << extra.error().toStdString();
    EXPECT_EQ(extra.text("SuppliersCodeForBuyer"), QStringLiteral("ACC9"));
    // The additional order's number puts the site's additional prefix before the order id.
    EXPECT_EQ(extra.text("BuyersOrderNumber"), QStringLiteral("S1_ADD77/"));
    EXPECT_EQ(extra.texts("LineNumber"), (QStringList{"1", "2"}));
    EXPECT_EQ(extra.texts("SuppliersProductCode"), (QStringList{"N2", "N3"}));
    // N2 at its new price with the VAT worked out again; N3 at its own.
    EXPECT_EQ(extra.texts("UnitPrice"), (QStringList{"2.5", "1"}));
    EXPECT_EQ(extra.texts("TaxValue"), (QStringList{"1", "0.4"}));
    EXPECT_EQ(extra.text("GoodsValue"), QStringLiteral("7.00"));
    EXPECT_EQ(extra.text("GoodsTax"), QStringLiteral("1.40"));
}

} // namespace
} // namespace quorvel
