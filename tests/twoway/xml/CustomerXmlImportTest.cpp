/*
 * Drives ImportXmlCustomerFile, which reads a customer XML file and writes each customer with its
 * addresses, cost centres, discounts, contracts and further users. With no platform URL and key it
 * writes to the web database through a TirovanConnection; with them it writes to the platform's
 * REST service. Its return says whether the file is done (true) or kept for the next cycle
 * (false), while the program state collects good and bad customer counts, an error text, an audit
 * trail and the log. CustomerImport gives each test its own shop database and settings, writes
 * files into the program folder, and snapshots the customer tables so a repeated import can be
 * shown to change nothing. The tests cover a full customer, refused and failed writes at each
 * step, a lost connection in the middle of a file, the e-mail check, the platform route and the
 * folder pass of the XML link.
 */
#include "twoway/xml/CustomerXmlImport.h"

#include "core/SettingsTable.h"
#include "core/SiteWalk.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "twoway/TwoWayLinkSet.h"
#include "webdb/WebDbFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;
using testing::WebDbFixture;

// The customer every route test imports: two delivery addresses, two cost
// centres, two discounts, one group contract and two other users, with
// hostile text in its free texts.
const char kFullCustomer[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Customers>
 <Customer>
  <BackOfficeAccount>ACC1</BackOfficeAccount>
  <FirstName>Seán</FirstName><LastName>O'Brien</LastName>
  <CompanyName>O'Brien &amp; Sons &lt;Ltd&gt; Ünïcødé</CompanyName>
  <Telephone>0113 496 0000</Telephone>
  <Email>sean@obrien.example</Email>
  <Password>secret99</Password>
  <Gender>M</Gender>
  <RECEIVENEWSLETTER>Y</RECEIVENEWSLETTER>
  <Active>Y</Active>
  <InvoiceAddress>
   <Description>Head office</Description>
   <Address1>1 High St</Address1><Address3>Holbeck</Address3><City>Leeds</City><POSTCODE>LS1 1AA</POSTCODE>
   <CountryCode>uk</CountryCode>
  </InvoiceAddress>
  <CostCentre><Code>CC1</Code><Description>Stores &amp; "Works"</Description></CostCentre>
  <CostCentre><Code>CC'2</Code><Name>Office</Name></CostCentre>
  <DiscountMatrix><DiscountLetter>A</DiscountLetter><DiscountPercentage>12.5</DiscountPercentage>
   <DiscountType>1</DiscountType><DiscountCatalogue>7</DiscountCatalogue></DiscountMatrix>
  <DiscountMatrix><DiscountLetter>B</DiscountLetter><DiscountPercentage>5</DiscountPercentage>
   <DiscountType>2</DiscountType><DiscountCatalogue> </DiscountCatalogue></DiscountMatrix>
  <DeliveryAddress><Description>Depot</Description><Address1>2 Mill Lane</Address1><Address2>Canal Wharf</Address2>
   <Address3>Calder Park</Address3><City>York</City>
   <POSTCODE>YO1 1AA</POSTCODE><CountryCode>GB</CountryCode><DeliveryBranchCode>D1</DeliveryBranchCode></DeliveryAddress>
  <DeliveryAddress><Description>Yard</Description><Address1>3 Dock Rd</Address1><City>Hull</City>
   <POSTCODE>HU1 1AA</POSTCODE><CountryCode>GB</CountryCode><DeliveryBranchCode>D2</DeliveryBranchCode></DeliveryAddress>
  <OtherUser><FirstName>Ann</FirstName><LastName>Lee</LastName><Email>ann@obrien.example</Email>
   <Mobile>07700 900002</Mobile><Gender>F</Gender><Password>annpass1</Password></OtherUser>
  <OtherUser><FirstName>Bob</FirstName><LastName>Ray</LastName><Email>bob@obrien.example</Email>
   <CompanyName>Ray's</CompanyName><Gender>M</Gender><Password>bobpass1</Password></OtherUser>
  <GroupContracts><ContractID>Trade &amp; Co</ContractID><ContractID>Nobody's</ContractID></GroupContracts>
 </Customer>
</Customers>
)";

// A customer that the e-mail check takes and the writers store.
QString plainCustomer(const QString& account, const QString& email, const QString& extra = QString())
{
    // Builds one Customer with the given account and e-mail, a FirstName of Name, and any extra
    // elements after them. The fixed first name is why refusals below show the customer as Name
    // followed by its e-mail in brackets.
    return QStringLiteral("<Customer><BackOfficeAccount>%1</BackOfficeAccount><FirstName>Name</FirstName>"
                          "<Email>%2</Email>%3</Customer>")
        .arg(account, email, extra);
}

// Wraps the customers in one Customers root with nothing between them.
QString customerFile(const QStringList& customers)
{
    return QStringLiteral("<Customers>") + customers.join(QString()) + QStringLiteral("</Customers>");
}

// A shop and program of their own, with the settings every route test
// imports with.
struct CustomerImport {
    // Each CustomerImport owns a WebDbFixture under this name; f.p is the program whose settings,
    // state, clock and folder the import uses.
    WebDbFixture f{QStringLiteral("customer_xml_import")};

    // Settings hold text, so the check boxes are switched off with the string 0.
    CustomerImport()
    {
        Settings& s = f.p.settings;
        s.chkXMLOnlyCreateAddresses = QStringLiteral("0");
        s.chkDontUpdateDefaultPaymethod = QStringLiteral("0");
        s.chkDontUpdateNewsLetter = QStringLiteral("0");
        s.txtXMLMatrixPriority = QStringLiteral("3");
    }

    // Writes the bytes into the program folder under name, replacing any file there, and returns
    // the path for the import. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("CUS1.xml"))
    {
        const QString path = f.p.folder() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Text is stored as UTF-8.
    QString write(const QString& text) { return write(text.toUtf8()); }

    // An empty URL and key send the import down the web-database route. The platform test below
    // shows that any key, even blanks, takes it to the platform instead.
    bool importToDatabase(const QString& path)
    {
        return ImportXmlCustomerFile(f.p.ctx, f.connection, path, QString(), QString(), true);
    }

    const Counters& counters() const { return f.p.state.counters; }

    // Every row the import writes for customers, in a fixed order, to see
    // that a second import changes nothing.
    QStringList snapshot()
    {
        // Reads each customer table in a fixed row order, so two snapshots compare equal only when
        // the same rows hold the same values.
        QStringList out;
        // The discount rows are read by named columns without their row id, and sorted by letter,
        // so they compare by content alone.
        for (const char* sql :
             {"SELECT * FROM customers ORDER BY idCustomer", "SELECT * FROM addresses ORDER BY idAddress",
              "SELECT * FROM customers_users ORDER BY idUser",
              "SELECT * FROM customers_settings ORDER BY idCustomerSetting",
              "SELECT * FROM customers_costcentres ORDER BY idCostCentre",
              "SELECT * FROM customers_contracts ORDER BY idContract",
              "SELECT idCustomer, discountLetter, discountPercentage, discountType, idContract,"
              " date, catalogue FROM discountsmatrix ORDER BY discountLetter",
              "SELECT * FROM group_customers ORDER BY idContract"}) {
            const SqlRows rows = f.web.rows(QString::fromLatin1(sql));
            for (int r = 0; r < rows.size(); ++r) {
                QStringList values;
                for (const QString& column : rows.columns())
                    values << rows.value(r, column).toString();
                // One string per row: its values in column order, joined by a bar.
                out << values.join(QLatin1Char('|'));
            }
        }
        return out;
    }
};

// Joins the gtest base with the fixture, so TEST_F bodies reach f, write and snapshot directly.
struct ImportTest : ::testing::Test, CustomerImport {};

TEST_F(ImportTest, ACustomerIsWrittenWithEverythingItBringsAndASecondImportChangesNothing)
{
    ASSERT_TRUE(f.ready());
    // A fixed now: the price-band contract's end below is a year and a day after it.
    f.p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // A group contract whose name matches the first ContractID. The second ContractID has no such
    // row, so the customer joins only one group below.
    ASSERT_TRUE(f.web.exec("INSERT INTO group_contracts (contractName, active) VALUES ('Trade & Co', -1)"));
    const QString path = write(QByteArray(kFullCustomer));

    // True means the file is done; on failure the error text is printed.
    ASSERT_TRUE(importToDatabase(path)) << f.p.state.ErrorText.toStdString();

    EXPECT_EQ(counters().CustomersGoodCount, 1);
    EXPECT_EQ(counters().CustomersBadCount, 0);
    // Each audit line starts with CRLF, and a customer that was written is reported as updated.
    EXPECT_EQ(f.p.state.AuditTrailText, "\r\nCustomer: ACC1 updated");
    EXPECT_EQ(f.p.state.ErrorText, "");
    const QString id = f.web.scalar("SELECT idCustomer FROM customers WHERE visionAccount = 'ACC1'").toString();
    ASSERT_FALSE(id.isEmpty());
    // The apostrophe is stored as the &#39; entity, while the ampersand, angle brackets and
    // accented letters are stored as plain characters. The same holds for the cost centre code and
    // the further users' company names below.
    EXPECT_EQ(f.web.scalar("SELECT customerCompany FROM customers").toString(),
              QString::fromUtf8("O&#39;Brien & Sons <Ltd> Ünïcødé"));
    EXPECT_EQ(f.web.scalar("SELECT name FROM customers").toString(), QString::fromUtf8("Seán"));

    // The invoice address's lines go to their own columns; the shop has none
    // for a third line, which joins the second.
    EXPECT_EQ(f.web
                  .scalar("SELECT CONCAT_WS('|', a.description, a.address, a.address1, a.city, a.zip, a.state,"
                          " a.countryCode) FROM addresses a, customers c WHERE a.idAddress = c.idAddress")
                  .toString(),
              "Head office|1 High St|Holbeck|Leeds|LS1 1AA||GB");
    // For a delivery address, the second and third lines are joined with a comma and a blank into
    // the address1 column, so Canal Wharf and Calder Park arrive as one text.
    const SqlRows delivery = f.web.rows("SELECT description, address1, city, zip, BackOfficeAccount FROM addresses"
                                        " WHERE idCustomer = ? AND description IN ('Depot', 'Yard')"
                                        " ORDER BY description",
                                        {id});
    ASSERT_EQ(delivery.size(), 2);
    EXPECT_EQ(delivery.value(0, "city").toString(), "York");
    EXPECT_EQ(delivery.value(0, "address1").toString(), "Canal Wharf, Calder Park");
    EXPECT_EQ(delivery.value(1, "zip").toString(), "HU1 1AA");

    // Cost centres are written in document order; the second takes its description from Name, as
    // it has no Description.
    const SqlRows centres = f.web.rows("SELECT costCentreCode, costCentredescription, active, idUser"
                                       " FROM customers_costcentres WHERE idCustomer = ? ORDER BY idCostCentre",
                                       {id});
    ASSERT_EQ(centres.size(), 2);
    EXPECT_EQ(centres.value(0, "costCentreCode").toString(), "CC1");
    EXPECT_EQ(centres.value(0, "costCentredescription").toString(), "Stores & \"Works\"");
    EXPECT_EQ(centres.value(1, "costCentreCode").toString(), "CC&#39;2");
    EXPECT_EQ(centres.value(1, "costCentredescription").toString(), "Office");
    EXPECT_EQ(centres.value(1, "idUser").toInt(), 3654);

    // The customer gets one price-band contract, whose name carries its account in brackets and
    // which ends a year and a day after the fixed clock.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_contracts WHERE idCustomer = ? AND contractName = ?"
                      " AND contractEnd = '2027-03-02'",
                      {id, "Dravolt Price Bands (ACC1)"}),
              1);
    const SqlRows discounts = f.web.rows("SELECT discountLetter, discountPercentage, discountType, catalogue"
                                         " FROM discountsmatrix WHERE idCustomer = ? ORDER BY discountLetter",
                                         {id});
    // Both discount rows arrive, sorted here by letter: A, then B.
    ASSERT_EQ(discounts.size(), 2);
    EXPECT_DOUBLE_EQ(discounts.value(0, "discountPercentage").toDouble(), 12.5);
    EXPECT_EQ(discounts.value(0, "catalogue").toInt(), 7);
    EXPECT_EQ(discounts.value(1, "discountType").toInt(), 2);
    EXPECT_EQ(discounts.value(1, "catalogue").toInt(), 5); // blank: the main catalogue

    EXPECT_EQ(f.count("SELECT COUNT(*) FROM group_customers WHERE idCustomer = ?", {id}), 1);

    // A further user without a CompanyName takes the customer's, while one with its own keeps it.
    // Gender F is stored as 2 and M as 1, and the second user's invoice address is the customer's
    // own.
    const SqlRows users = f.web.rows("SELECT name, lastName, userCompanyName, userMobile, gender, idAddressInvoice"
                                     " FROM customers_users WHERE idCustomer = ? AND email IN"
                                     " ('ann@obrien.example', 'bob@obrien.example') ORDER BY email",
                                     {id});
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.value(0, "userCompanyName").toString(), QString::fromUtf8("O&#39;Brien & Sons <Ltd> Ünïcødé"));
    EXPECT_EQ(users.value(0, "userMobile").toString(), "07700 900002");
    EXPECT_EQ(users.value(0, "gender").toInt(), 2);
    EXPECT_EQ(users.value(1, "userCompanyName").toString(), "Ray&#39;s");
    EXPECT_EQ(users.value(1, "gender").toInt(), 1);
    EXPECT_EQ(users.value(1, "idAddressInvoice").toString(),
              f.web.scalar("SELECT idAddress FROM customers WHERE idCustomer = ?", {id}).toString());

    // A second file with the same customer must leave every snapshot row as it was; only the good
    // count moves, to 2.
    const QStringList first = snapshot();
    const QString second = write(QByteArray(kFullCustomer), QStringLiteral("CUS2.xml"));
    ASSERT_TRUE(importToDatabase(second));
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(counters().CustomersGoodCount, 2);
}

TEST_F(ImportTest, InvalidOrForeignEmailAddressesAndBadDiscountsCountBadAndTheOthersAreStillWritten)
{
    ASSERT_TRUE(f.ready());
    // A first customer takes an e-mail, so the file below can clash with it.
    ASSERT_TRUE(importToDatabase(write(customerFile({plainCustomer("OWNER", "taken@x.example")}))));
    // Five customers: one with an e-mail that has no dot after the @, one whose e-mail differs
    // from the taken one only in letter case, one whose discount percentage uses a comma, and two
    // plain ones that must still be written around them.
    const QString path = write(
        customerFile({plainCustomer("GOOD1", "g1@x.example"), plainCustomer("NOMAIL", "a@b"),
                      plainCustomer("THEIRS", "Taken@x.example"),
                      plainCustomer("BADPCT", "p@x.example",
                                    "<DiscountMatrix><DiscountPercentage>1,5</DiscountPercentage>"
                                    "<DiscountType>1</DiscountType></DiscountMatrix>"),
                      plainCustomer("GOOD2", "g2@x.example")}));

    EXPECT_TRUE(importToDatabase(path)); // nothing in it will fare better next time

    EXPECT_EQ(counters().CustomersGoodCount, 3); // OWNER, GOOD1, GOOD2
    // NOMAIL, THEIRS and BADPCT. The letter-case clash shows that an existing e-mail is matched
    // without regard to case.
    EXPECT_EQ(counters().CustomersBadCount, 3);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount IN ('GOOD1', 'GOOD2')"), 2);
    // A customer refused before writing leaves no row at all.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount IN ('NOMAIL', 'THEIRS', 'BADPCT')"), 0);
    const QString errors = f.p.state.ErrorText;
    // Each refusal is a block of its own in the error text, carrying the file path and the
    // customer code; the clash also names the account that holds the e-mail.
    EXPECT_TRUE(errors.contains("\r\n\r\nError encountered in xml 2-way\r\n" + path
                                + "Invalid or no email address\r\nCustomer code: NOMAIL"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(path
                                + "\r\nThe email address: Taken@x.example already exists for back office"
                                  " account: OWNER"))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(path + "\r\nDiscountPercentage \"1,5\" is not a number\r\nCustomer code: BADPCT"))
        << errors.toStdString();
    // The refusals also reach the log.
    EXPECT_TRUE(f.log().contains("Invalid or no email address\r\nCustomer code: NOMAIL"));
    EXPECT_EQ(f.p.state.AuditTrailText,
              "\r\nCustomer: OWNER updated\r\nCustomer: GOOD1 updated\r\nCustomer: GOOD2 updated");
}

// Each case is an e-mail text and whether the check takes it. Note that a@b c. passes while a@b.
// fails, and that an @ at the start fails while a blank in front of a valid address still passes.
TEST(XmlCustomerEmail, PositionsCountBlanksAndTheLengthDoesNot)
{
    const struct {
        const char* email;
        bool valid;
    } cases[] = {
        {"a@b.c", true},  {"@ab.c", false}, {"ab@.c", true},  {".b@cd", false}, {"a.@bc", false}, {"a@b c.", true},
        {"a @ .", false}, {"", false},      {" a@b.c", true}, {"a@bcd", false}, {"a@b.", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isXmlCustomerEmail(QString::fromLatin1(c.email)), c.valid) << c.email;
}

TEST_F(ImportTest, AFileThatIsNotWellFormedIsKeptWithItsReasonAndNothingCounted)
{
    ASSERT_TRUE(f.ready());
    // A Customer left unclosed makes the file fail to parse.
    const QString path = write(QByteArray("<Customers><Customer><Email>a@b.c</Email></Customers>"));

    // false: the file is kept.
    EXPECT_FALSE(importToDatabase(path));

    // The error text starts with CRLF, the message and the path, then a blank line before the
    // parser's reason.
    EXPECT_TRUE(
        f.p.state.ErrorText.startsWith("\r\nYou have error opening the xml customer file - " + path + "\r\n\r\n"))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.log().contains("You have error opening the xml customer file - " + path));
    EXPECT_EQ(counters().CustomersGoodCount + counters().CustomersBadCount, 0);
    // No statement reached the database: the parse fails before any customer is written.
    EXPECT_TRUE(f.statements().isEmpty());
    // A file that does not exist also returns false.
    EXPECT_FALSE(importToDatabase(f.p.folder() + "/missing.xml"));
}

TEST_F(ImportTest, AFollowUpWriteRefusedForItsDataCountsTheCustomerBadAndTheFileGoesOn)
{
    ASSERT_TRUE(f.ready());
    // The shop keeps discount types in an INT column: this one is out of its range.
    const QString discount = "<DiscountMatrix><DiscountPercentage>5</DiscountPercentage>"
                             "<DiscountType>99999999999</DiscountType></DiscountMatrix>";
    // SECOND carries the oversized discount type, between two plain customers.
    const QString path = write(
        customerFile({plainCustomer("FIRST", "f@x.example"), plainCustomer("SECOND", "s@x.example", discount),
                      plainCustomer("THIRD", "t@x.example")}));

    EXPECT_TRUE(importToDatabase(path)); // the same data would be refused again

    // Only SECOND counts bad. The count of three below shows its customer row was still written,
    // as only its contract step was refused.
    EXPECT_EQ(counters().CustomersGoodCount, 2);
    EXPECT_EQ(counters().CustomersBadCount, 1);
    const QString errors = f.p.state.ErrorText;
    // The refusal is named under the price-band contract heading, and the block ends with the
    // customer code.
    EXPECT_TRUE(errors.contains("\r\n\r\nError encountered in xml 2-way\r\n" + path + "\r\nPrice-band contract: "))
        << errors.toStdString();
    EXPECT_TRUE(errors.endsWith("\r\nCustomer code: SECOND")) << errors.toStdString();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount IN ('FIRST', 'SECOND', 'THIRD')"), 3);
}

TEST_F(ImportTest, AFollowUpWriteTheServerFailedCountsTheCustomerBadAndKeepsTheFile)
{
    ASSERT_TRUE(f.ready());
    const QString discount = "<DiscountMatrix><DiscountPercentage>5</DiscountPercentage>"
                             "<DiscountType>1</DiscountType></DiscountMatrix>";
    const QString path = write(
        customerFile({plainCustomer("FIRST", "f@x.example"), plainCustomer("SECOND", "s@x.example", discount),
                      plainCustomer("THIRD", "t@x.example")}));
    // Every insert into customers_contracts fails with the text Injected failure, an error that is
    // not about the data.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT INTO customers_contracts"); };

    // A server failure keeps the file, so the import returns false.
    EXPECT_FALSE(importToDatabase(path));

    EXPECT_EQ(counters().CustomersGoodCount, 2);
    EXPECT_EQ(counters().CustomersBadCount, 1);
    // The block ends with the step's heading, the failure text and the customer code.
    EXPECT_TRUE(f.p.state.ErrorText.endsWith("\r\n\r\nError encountered in xml 2-way\r\n" + path
                                             + "\r\nPrice-band contract: Injected failure\r\nCustomer code: SECOND"))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount = 'THIRD'"), 1);

    // Next cycle the kept file lands whole, and nothing twice.
    f.script->failWhen = nullptr;
    // With the failure gone, the kept file is imported again; the counts show each customer and
    // the one discount row exist once.
    EXPECT_TRUE(importToDatabase(path));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers"), 3);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM discountsmatrix"), 1);
}

TEST_F(ImportTest, AFailedWriteOfTheCustomerOrItsAddressCostCentreOrUserCountsItBadWithTheReason)
{
    // A text of 300 characters, which the shop's columns refuse.
    const QString tooLong(300, QLatin1Char('x'));
    const struct {
        const char* name;
        QString extra;
        bool failTarget; // the server fails the delivery address instead
        const char* reason;
        // The expected return: true when the data was refused and the same file would fail again,
        // false when the server failed and the file is kept.
        bool fileDone;
    } cases[] = {
        {"customer refused", "<CompanyName>" + tooLong + "</CompanyName>", false,
         "\r\nError occurred with customer update to web site.\r\nBack Office Account Ref: SECOND\r\n", true},
        {"address refused",
         "<DeliveryAddress><Description>Depot</Description><Address1>1 Dock</Address1><POSTCODE>" + tooLong
             + "</POSTCODE></DeliveryAddress>",
         false, "\r\nDelivery addresses: ", true},
        {"address failed",
         "<DeliveryAddress><Description>Depot</Description><Address1>1 Dock</Address1></DeliveryAddress>", true,
         "\r\nDelivery addresses: Injected failure", false},
        {"cost centre refused", "<CostCentre><Code>" + tooLong + "</Code></CostCentre>", false,
         "\r\nCost centres: ", true},
        {"user refused", "<OtherUser><FirstName>Al</FirstName><Email>" + tooLong + "@x.example</Email></OtherUser>",
         false, "\r\nOther users: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case, so rows from one case never meet the next.
        WebDbFixture g{QStringLiteral("customer_xml_follow_up")};
        ASSERT_TRUE(g.ready());
        // Every statement that would write SECOND's delivery address, alone
        // or among the rows of a batch.
        if (c.failTarget)
            g.script->failWhen = [&g](const QString& sql) {
                // Fails any address insert whose bound values include Depot, which only SECOND's
                // delivery address has; a batched insert carrying that row fails as a whole.
                return sql.startsWith("INSERT INTO addresses")
                       && g.script->lastParams.contains(QVariant(QStringLiteral("Depot")));
            };
        const QString path = g.p.folder() + "/CUS1.xml";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(customerFile({plainCustomer("FIRST", "f@x.example"), plainCustomer("SECOND", "s@x.example", c.extra),
                                 plainCustomer("THIRD", "t@x.example")})
                       .toUtf8());
        file.close();

        EXPECT_EQ(ImportXmlCustomerFile(g.p.ctx, g.connection, path, QString(), QString(), true), c.fileDone);

        // Whatever step failed, only SECOND counts bad, and its error block ends with its code.
        EXPECT_EQ(g.p.state.counters.CustomersGoodCount, 2);
        EXPECT_EQ(g.p.state.counters.CustomersBadCount, 1);
        EXPECT_TRUE(g.p.state.ErrorText.contains(QString::fromLatin1(c.reason))) << g.p.state.ErrorText.toStdString();
        EXPECT_TRUE(g.p.state.ErrorText.endsWith("\r\nCustomer code: SECOND"));
        // A customer counted bad is left out of the audit trail.
        EXPECT_FALSE(g.p.state.AuditTrailText.contains("SECOND"));
        // The customer after the failed one is still written.
        EXPECT_EQ(g.count("SELECT COUNT(*) FROM customers WHERE visionAccount = 'THIRD'"), 1);
    }
}

// A row of a customer's lists that the shop refuses for its data refuses
// only itself: the rows after it, the customer's other lists and the
// customers after it are still written, and the error names every refused
// row; the same data would be refused again, so the file is done.
TEST_F(ImportTest, ARowRefusedForItsDataRefusesOnlyItselfAndTheRowsAfterItAreWritten)
{
    ASSERT_TRUE(f.ready());
    const QString tooLong(300, QLatin1Char('x'));
    // FIRST's lists mix refused 300-character values with accepted rows. Delivery addresses Depot
    // and Shed are refused, while Yard and Shop are not. The first cost centre, the first further
    // user and discount A are refused, while CC2, the second user and discount B are not.
    const QString lists =
        "<DeliveryAddress><Description>Depot</Description><Address1>1 Dock</Address1><POSTCODE>" + tooLong
        + "</POSTCODE></DeliveryAddress>"
          "<DeliveryAddress><Description>Yard</Description><Address1>2 Dock</Address1></DeliveryAddress>"
          "<DeliveryAddress><Description>Shed</Description><Address1>"
        + tooLong
        + "</Address1></DeliveryAddress>"
          "<DeliveryAddress><Description>Shop</Description><Address1>4 Dock</Address1></DeliveryAddress>"
          "<CostCentre><Code>"
        + tooLong
        + "</Code></CostCentre><CostCentre><Code>CC2</Code></CostCentre>"
          "<OtherUser><FirstName>Al</FirstName><Email>"
        + tooLong
        + "@x.example</Email></OtherUser>"
          "<OtherUser><FirstName>Bo</FirstName><Email>bo@x.example</Email></OtherUser>"
          "<DiscountMatrix><DiscountLetter>A</DiscountLetter><DiscountPercentage>5</DiscountPercentage>"
          "<DiscountType>99999999999</DiscountType></DiscountMatrix>"
          "<DiscountMatrix><DiscountLetter>B</DiscountLetter><DiscountPercentage>7</DiscountPercentage>"
          "<DiscountType>1</DiscountType></DiscountMatrix>";
    const QString path = write(
        customerFile({plainCustomer("FIRST", "f@x.example", lists), plainCustomer("SECOND", "s@x.example")}));

    // Only data was refused, so the file is done.
    EXPECT_TRUE(importToDatabase(path));

    // FIRST counts bad for its refused rows even though its accepted rows are written; SECOND is
    // good.
    EXPECT_EQ(counters().CustomersGoodCount, 1);
    EXPECT_EQ(counters().CustomersBadCount, 1);
    const QString id = f.web.scalar("SELECT idCustomer FROM customers WHERE visionAccount = 'FIRST'").toString();
    ASSERT_FALSE(id.isEmpty());
    // The addresses other than the invoice address: the two accepted delivery addresses.
    EXPECT_EQ(f.web
                  .rows("SELECT description FROM addresses WHERE idCustomer = ? AND idAddress <>"
                        " (SELECT idAddress FROM customers WHERE idCustomer = ?) ORDER BY idAddress",
                        {id, id})
                  .size(),
              2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM addresses WHERE idCustomer = ? AND description IN ('Yard', 'Shop')", {id}),
              2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_costcentres WHERE idCustomer = ? AND costCentreCode = 'CC2'",
                      {id}),
              1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_users WHERE idCustomer = ? AND email = 'bo@x.example'", {id}), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM discountsmatrix WHERE idCustomer = ? AND discountLetter = 'B'", {id}), 1);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount = 'SECOND'"), 1);

    const QString errors = f.p.state.ErrorText;
    // The first refused row of each list follows that list's heading, and a later refused row of
    // the same list, Shed, starts a line of its own. Each row is named by its description, code,
    // e-mail or letter.
    for (const QString& named :
         {QStringLiteral("\r\nDelivery addresses: address \"Depot\": "), QStringLiteral("\r\naddress \"Shed\": "),
          QStringLiteral("\r\nCost centres: cost centre \"") + tooLong + "\": ",
          QStringLiteral("\r\nOther users: user \"") + tooLong + "@x.example\": ",
          QStringLiteral("\r\nPrice-band contract: discount letter \"A\": ")})
        EXPECT_TRUE(errors.contains(named)) << named.toStdString() << "\n" << errors.toStdString();
    // Accepted rows are not named.
    EXPECT_FALSE(errors.contains("Yard"));
    EXPECT_TRUE(errors.endsWith("\r\nCustomer code: FIRST")) << errors.toStdString();
}

TEST_F(ImportTest, ABlankAccountIsRefusedByNameAndNoWebCustomerIsTakenOver)
{
    ASSERT_TRUE(f.ready());
    // A shopper registered on the web shop, without a back-office account.
    ASSERT_TRUE(f.web.exec("INSERT INTO addresses (idAddress, idCustomer, description, address) VALUES"
                           " (70, 7, 'Home', 'Shopper Street')"));
    ASSERT_TRUE(f.web.exec("INSERT INTO customers (idCustomer, name, email, visionAccount, idUser, idAddress)"
                           " VALUES (7, 'Shopper', 'shopper@x.example', '', 700, 70)"));
    ASSERT_TRUE(
        f.web.exec("INSERT INTO customers_users (idUser, idCustomer, email) VALUES (700, 7, 'shopper@x.example')"));
    // Two customers whose accounts are empty or a single blank, both refused, then one good
    // customer.
    const QString path = write(customerFile({plainCustomer("", "first@x.example"), plainCustomer(" ", "b@x.example"),
                                             plainCustomer("GOOD", "g@x.example")}));

    EXPECT_TRUE(importToDatabase(path));

    EXPECT_EQ(counters().CustomersGoodCount, 1);
    EXPECT_EQ(counters().CustomersBadCount, 2);
    // The refusal names the customer by first name and e-mail, and ends with an empty customer
    // code.
    EXPECT_TRUE(f.p.state.ErrorText.contains(
        path
        + "\r\nThe customer Name (first@x.example) has no back office account, so it was not written\r\n"
          "Customer code: \r\n"))
        << f.p.state.ErrorText.toStdString();
    // The shopper's name and address are unchanged.
    EXPECT_EQ(f.web.scalar("SELECT name FROM customers WHERE idCustomer = 7").toString(), "Shopper");
    EXPECT_EQ(f.web.scalar("SELECT address FROM addresses WHERE idAddress = 70").toString(), "Shopper Street");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_users"), 2); // the shopper's and GOOD's
    // Only the shopper and GOOD exist: neither blank account made a customer.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers"), 2);
}

// A lost connection stops the file with one line. In a batch it loses the
// batch's transaction: the file stops at the batch's first customer and
// nothing of the batch is counted written. A customer written on its own
// (the last step of a batch written again in halves) stops the file at
// itself, after the customers before it.
TEST(CustomerXmlImportConnection, ALostConnectionStopsTheFileWithOneLineAndEverythingLandsOnceNextCycle)
{
    // Two ways through the same five customers. With a batch of kXmlCustomersPerBatch, the first
    // address insert loses the batch, so the file stops at C1 with all five not written and none
    // good. One customer at a time, the third delivery-address insert, C3's, stops the file,
    // leaving C1 and C2 good and three not written.
    const struct {
        const char* name;
        int perBatch;
        const char* killAt; // the statement, counted from the file's start
        // Which occurrence of the killAt statement kills the connection.
        int killAtCount;
        // The customer the log says the file stopped at, the number it says were not written, and
        // the expected good count.
        const char* stoppedAt;
        int notWritten;
        int good;
    } cases[] = {
        {"in a batch", kXmlCustomersPerBatch, "INSERT INTO addresses", 1, "C1", 5, 0},
        {"one at a time", 1,
         "INSERT INTO addresses (idCustomer, description, address, address1, city, zip, state,"
         " countryCode, active, BackOfficeAccount, idOP)",
         3, "C3", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerImport t;
        WebDbFixture& f = t.f;
        ASSERT_TRUE(f.ready());
        QStringList customers;
        // Five customers, each with one delivery address and one cost centre.
        for (int i = 1; i <= 5; ++i)
            customers << plainCustomer(QStringLiteral("C%1").arg(i), QStringLiteral("c%1@x.example").arg(i),
                                       "<DeliveryAddress><Description>Depot</Description><Address1>1 Dock</Address1>"
                                       "</DeliveryAddress><CostCentre><Code>CC</Code></CostCentre>");
        const QString path = t.write(customerFile(customers));
        SqlRows rows;
        // The import's own connection id, which the kill below targets.
        ASSERT_TRUE(f.connection.query("SELECT CONNECTION_ID() AS id", {}, rows));
        const qlonglong connectionId = rows.value(0, "id").toLongLong();
        int seen = 0;
        // failWhen never fails a statement here. It counts statements that start with killAt and,
        // at the chosen one, kills the import's connection through the fixture's separate web
        // connection, so the import loses its connection at that statement.
        f.script->failWhen = [&](const QString& sql) {
            if (sql.startsWith(QLatin1String(c.killAt)) && ++seen == c.killAtCount)
                f.web.exec(QStringLiteral("KILL CONNECTION %1").arg(connectionId));
            return false;
        };
        auto import = [&] {
            // perBatch sets how many customers one batch writes.
            return ImportXmlCustomerFile(f.p.ctx, f.connection, path, QString(), QString(), true, c.perBatch);
        };
        // Only log text written after this point is checked.
        const qsizetype logBefore = f.log().size();

        EXPECT_FALSE(import());

        EXPECT_EQ(t.counters().CustomersGoodCount, c.good);
        // The customer the file stopped at counts bad; the ones after it are neither good nor bad.
        EXPECT_EQ(t.counters().CustomersBadCount, 1);
        const QString logged = f.log().mid(logBefore);
        EXPECT_EQ(logged.count("\r\n"), 1) << logged.toStdString(); // one line
        // The line names the path, the customer, the number not written and the connection
        // failure.
        EXPECT_TRUE(logged.contains(QStringLiteral("Error encountered in xml 2-way: %1 stopped at customer %2 and kept"
                                                   " for the next cycle (%3 customers not written): the web database"
                                                   " connection failed: ")
                                        .arg(path, QLatin1String(c.stoppedAt))
                                        .arg(c.notWritten)))
            << logged.toStdString();
        EXPECT_EQ(f.p.state.ErrorText.count("Error encountered"), 1) << f.p.state.ErrorText.toStdString();
        EXPECT_FALSE(f.connection.isOpen()); // nothing more is sent to that server in this pass
        const qsizetype statements = f.statements().size();
        EXPECT_FALSE(import()); // a later file of the same pass: one line again, no statement
        EXPECT_EQ(f.statements().size(), statements);
        // In a batch, the lost transaction leaves no customer row. One at a time, C1 and C2 are
        // written, and so is C3's customer row, which is written before its address.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers"), c.good + (c.perBatch == 1 ? 1 : 0));

        // Next cycle: every customer with its address and cost centre, once.
        f.script->failWhen = nullptr;
        QString database = f.web.name();
        // Opening the connection again starts the next cycle.
        ASSERT_TRUE(openTirovan(f.p.ctx, f.connection, database, true));
        EXPECT_TRUE(import()) << f.p.state.ErrorText.toStdString();
        // Every customer, address, cost centre, user and settings row lands once, with no
        // duplicate from the earlier partial run.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers"), 5);
        EXPECT_EQ(f.count("SELECT COUNT(DISTINCT visionAccount) FROM customers"), 5);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM addresses WHERE description = 'Depot'"), 5);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_costcentres"), 5);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_users"), 5);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers_settings"), 5);
    }
}

TEST_F(ImportTest, ACustomerTheWriterFailedOnCountsBadAndKeepsTheFileForTheNextCycle)
{
    ASSERT_TRUE(f.ready());
    const QString path = write(
        customerFile({plainCustomer("FIRST", "f@x.example"), plainCustomer("SECOND", "s@x.example")}));
    // The first customer's row fails: in the batch of both customers, and
    // again when the first is written on its own; the second one's goes
    // through.
    int failed = 0;
    // The trailing blank limits the match to the customers table. The first two such inserts fail,
    // the batch of both and then FIRST written alone, after which SECOND's goes through.
    f.script->failWhen = [&failed](const QString& sql) {
        return sql.startsWith("INSERT INTO customers ") && ++failed <= 2;
    };

    // A failure of the writer keeps the file.
    EXPECT_FALSE(importToDatabase(path));

    EXPECT_EQ(counters().CustomersGoodCount, 1);
    EXPECT_EQ(counters().CustomersBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains("Error encountered in xml 2-way\r\n" + path + "\r\n"));
    EXPECT_TRUE(f.p.state.ErrorText.contains("Customer code: FIRST"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM customers WHERE visionAccount = 'SECOND'"), 1);
}

TEST_F(ImportTest, ThePlatformGetsTheCustomerAddressesCostCentresAndUsersButNoContracts)
{
    ASSERT_TRUE(f.ready());
    RestStandIn api;
    api.seedModel("{}");
    const QString path = write(QByteArray(kFullCustomer));
    // Any key, even a blank, selects the platform route.
    auto import = [&] { return ImportXmlCustomerFile(f.p.ctx, f.connection, path, api.baseUrl(), " ", true); };

    ASSERT_TRUE(import()) << f.p.state.ErrorText.toStdString();

    EXPECT_EQ(counters().CustomersGoodCount, 1);
    EXPECT_TRUE(f.statements().isEmpty()); // a key, even of blanks, keeps the web database out of it
    JsonValue model = api.model();
    ASSERT_EQ(model["customers"].count(), 1);
    EXPECT_EQ(model["customers"].at(1)["account_number"].text(), "ACC1");
    // The platform gets the company text in plain characters, without the &#39; entity the shop
    // database stores.
    EXPECT_EQ(model["customers"].at(1)["company"].text(), QString::fromUtf8("O'Brien & Sons <Ltd> Ünïcødé"));
    QStringList titles;
    for (const JsonValue& a : model["addresses"].items())
        titles << a["title"].text();
    // The invoice address comes first, then the delivery addresses in document order.
    EXPECT_EQ(titles, (QStringList{"Head office", "Depot", "Yard"}));
    ASSERT_EQ(model["cost_centers"].count(), 2);
    // The apostrophe stays a plain character here.
    EXPECT_EQ(model["cost_centers"].at(2)["code"].text(), "CC'2");
    QStringList users;
    for (const JsonValue& u : model["users"].items())
        users << u["email"].text() + " " + u["company"].text();
    // The customer's own login comes first as a user, and a further user without a company takes
    // the customer's.
    EXPECT_EQ(users, (QStringList{"sean@obrien.example " + QString::fromUtf8("O'Brien & Sons <Ltd> Ünïcødé"),
                                  "ann@obrien.example " + QString::fromUtf8("O'Brien & Sons <Ltd> Ünïcødé"),
                                  "bob@obrien.example Ray's"}));

    // The calls made so far, so the second import's calls can be told apart.
    const QStringList firstCalls = api.calls();
    ASSERT_TRUE(import());
    const JsonValue again = api.model();
    EXPECT_EQ(again["customers"].count(), 1);
    EXPECT_EQ(again["addresses"].count(), 3);
    EXPECT_EQ(again["cost_centers"].count(), 2);
    EXPECT_EQ(again["users"].count(), 3);
    // The second import only looks things up: nothing is created again.
    for (const QString& call : api.calls().mid(firstCalls.size()))
        EXPECT_FALSE(call.startsWith("POST")) << call.toStdString();
}

TEST(CustomerFilesOfTheXmlLink, AreImportedByTheCustomerPassAndKeptWhenTheyDoNotParse)
{
    TestProgram p;
    RestStandIn api;
    api.seedModel("{}");
    // Fills the settings with their defaults before the link's folder, site count, and the first
    // site's platform URL and key are set.
    applySettingDefaults(p.settings, p.folder(), p.platform);
    const QString folder = p.folder() + "/xml2way";
    QDir().mkpath(folder);
    p.settings.txtXML2WayPath = folder;
    p.settings.txtXmlSitesToUse = "1";
    p.settings.txtTirovanX0 = api.baseUrl();
    p.settings.txtTirovanX1 = "KEY1";
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put("CUS1.xml", customerFile({plainCustomer("ACC9", "nine@x.example")}).toUtf8());
    // An unclosed document that fails to parse.
    put("CUS2.xml", "<Customers><Customer>");
    TirovanConnection connection;
    TwoWayLinkSet links(p.ctx, connection);

    // Runs the XML link's folder pass for site 1, which imports the customer files as part of its
    // customer pass.
    links.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 1, 1), true, true);

    // The imported file is removed from the folder; the one that did not parse stays.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"CUS2.xml"});
    // The good file's one customer reached the platform.
    EXPECT_EQ(api.model()["customers"].count(), 1);
    EXPECT_EQ(p.state.counters.CustomersGoodCount, 1);
    EXPECT_TRUE(p.state.ErrorText.contains("You have error opening the xml customer file - " + folder + "/CUS2.xml"));
}

} // namespace
} // namespace quorvel
