/*
 * Tests the two-way link between a Pulse back-office database and a web shop database. It also
 * checks the price files the link hands over by FTP. LinkFixture builds on PulseFixture with link
 * settings, a test FTP server and the shop's contract tables. Each test seeds Pulse rows with
 * addCustomer, addContract or flagItem, runs the link one or more times, then reads the web
 * tables, the price files, the Pulse WebUpdate flags, the run's counters and its error text and
 * log. Tests that need more control give PulseLink a factory for its Pulse database, to record
 * every statement or to wrap the database, or set webScript hooks that fail or intercept web
 * statements. Counters and dead servers live in the fixture's state, so they add up across runs of
 * one fixture.
 */
#include "twoway/pulse/PulseLink.h"

#include "adapters/PulseDatabase.h"
#include "core/AppState.h"
#include "core/DeadServers.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "support/TestFtpServer.h"
#include "twoway/pulse/PulseAccessSql.h"
#include "twoway/pulse/PulseFixture.h"
#include "twoway/pulse/ShiftingPulseDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

using testing::lines;
using testing::PulseFixture;
using testing::tableRows;
using testing::TestFtpServer;

// The shop's contract tables, for the discount rows of the link.
void createContractTables(PulseFixture& f)
{
    // The contract table's idContract is filled by the database, so tests read it back rather than
    // expect a fixed number.
    f.web.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS customers_contracts (idContract INT NOT NULL AUTO_INCREMENT"
                       " PRIMARY KEY, contractName VARCHAR(255) NULL, contractStart DATE NULL,"
                       " contractEnd DATE NULL, contractPriority INT NULL, idCustomer INT NULL, active INT NULL)"));
    // Discount rows carry a catalogue column; the link writes each discount once per catalogue,
    // which is why the full-customer test expects every row twice.
    f.web.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS discountsmatrix (idCustomer INT NULL, discountLetter"
                              " VARCHAR(50) NULL, discountPercentage DOUBLE NULL, discountType INT NULL,"
                              " idContract INT NULL, date DATE NULL, catalogue INT NULL)"));
    // Two catalogues, 5 and 8, so each discount row shows up as a pair, once with catalogue=5 and
    // once with catalogue=8.
    f.web.exec(
        QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9), (8, 'Extra', 1)"));
}

// CustAlias starts as 'old' so a test can tell whether the link reached the step that rewrites it
// to CustCode, which happens only when the customer is written whole. webAcc and webUpdate use
// Access truth values: -1 for yes, 0 for no.
void addCustomer(PulseFixture& f, int id, const QString& code, const QVariant& email, int webAcc, int webUpdate)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1,"
                                " CustContact2, CustPhone1, CustPhone2, CustMainPhone, CustStreet1, CustStreet2,"
                                " CustTown, CustCounty, CustPostCode, WebAcc, WebUpdate, CustAlias)"
                                " VALUES (?, ?, 'Acme Ltd', ?, 'Mr Al Pha', '  ', '0100', '0200', '0300', '1 High St',"
                                " NULL, 'Leeds', 'W Yorks', 'LS1 1AA', ?, ?, 'old')"),
                 {id, code, email, webAcc, webUpdate});
}

// Contracts default to unflagged (webUpdate 0), so they are taken only through their customer's
// flag unless a test passes -1. A test can then check that clearing the customer also clears them.
void addContract(PulseFixture& f, int custId, int type, int format, int descId, const QVariant& price,
                 const QDate& start, const QDate& end, int webUpdate = 0, double cost = 0)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Contract_Prices (ContractCustID, ContractTypeID, ContractFormatID,"
                                " ContractFormatDescID, ContractPrice1, ContractCost1, ContractStart, ContractEnd,"
                                " WebUpdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {custId, type, format, descId, price, cost, start, end, webUpdate});
}

// Adds to the shared Pulse fixture the settings a link run reads and the FTP server that receives
// price files; each test builds its own with a label.
struct LinkFixture : PulseFixture {
    explicit LinkFixture(const QString& label) : PulseFixture(label)
    {
        // A numeric store id; ItemsWaitOnTheRestRouteAndWithoutAStoreNumber sets a non-number here
        // to keep items from being imported.
        p.state.TirovanStoreId = QStringLiteral("12");
        // Both parts of the link are on; UnreachableDatabaseIsReportedWithItsStep turns them off
        // to test only the connection step.
        p.settings.chkPulseIncludeProducts = QStringLiteral("1");
        p.settings.chkPulseIncludeCustomers = QStringLiteral("1");
        // This address and the contract priority below appear word for word in each price file, as
        // FailureEmailAddress and ContractPriority.
        p.settings.txtFailuresEmailAddress = QStringLiteral("fail@example.com");
        p.settings.txtPulseContractPriority = QStringLiteral("3");
        p.settings.txtPulseBandPriority = QStringLiteral("2");
        p.settings.txtPulseDefaultCountryCode = QStringLiteral("GB");
        // Price files go to the test FTP server; FailedPriceHandOverLeavesTheFlagsSet points this
        // at a port nobody answers to make the hand-over fail.
        p.platform.PriceFileFtpServer = ftp.server();
        p.platform.PriceFileFtpLogin = ftp.login;
        p.platform.PriceFileFtpPassword = ftp.password;
        // The platform's folder for price files, whichever test of the run
        // comes first to the shared server.
        if (ftp.ready())
            ftp.makeFolder(QStringLiteral("progress"));
        // The contract tables are made only when the fixture's databases came up; tests then stop
        // at their own ready() assertion.
        if (ready())
            createContractTables(*this);
    }

    // Each run builds a fresh PulseLink over the same context and connection, so state kept in the
    // fixture, such as counters and dead servers, carries from one run to the next. Passing false
    // lets the run show messages to the person.
    void runLink(bool silent = true)
    {
        PulseLink link(p.ctx, connection);
        link.ProcessPulseTwoWay(site, silent);
    }

    // Item 3 is inserted with WebUpdate 0 and every other id with -1. So flagItem(3, ...) adds an
    // item the link must leave alone, whatever its code says.
    void flagItem(int id, const QString& code)
    {
        pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemVat,"
                                  " WebItem, WebUpdate) VALUES (?, ?, 'Pen', 1.5, 0.5, 1, -1, ?)"),
                   {id, code, id == 3 ? 0 : -1});
    }

    // The price files the platform received for `account`.
    QStringList priceFiles(const QString& account) const
    {
        // Price file names are the web database name, an underscore, the account code as sent (for
        // example "ACME" for Pulse code "AC ME"), a dash and a suffix ending _replace_prices.xml.
        // The pattern matches any middle part.
        return QDir(ftp.path(QStringLiteral("progress")))
            .entryList({web.name() + QLatin1Char('_') + account + QStringLiteral("-*_replace_prices.xml")});
    }

    // Built after the base class and before the constructor body runs, so the body can already ask
    // it ready() and make folders.
    TestFtpServer ftp;
};

// Customer 10 ("AC ME") with a delivery address, a branch, a contact, items
// and contracts on an item, a price list, an item group and a price band
// (and one that starts tomorrow).
void addCustomerWithEverything(LinkFixture& f)
{
    // Dates come from the fixture's clock, the same clock the link reads, so "today" in the
    // contracts matches the link's today.
    const QDate today = f.p.clock.now().date();
    // Flagged (-1) and a web account (-1), so the link takes it on its own flag.
    addCustomer(f, 10, QStringLiteral("AC ME"), QStringLiteral("buyer@acme.example"), -1, -1);
    // Written to the shop as address idOP 10_1, the customer id and the DelAddID joined by an
    // underscore.
    f.pulse.exec(QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1, DelTown,"
                                " DelPostCode) VALUES (10, 1, 'Depot', '9 Dock Rd', 'Hull', 'HU1')"));
    // CustBranchSW -1 with CustHOAcc 'AC ME' ties this branch to customer 10. The full-customer
    // test expects it as an address with BackOfficeAccount BR1, and expects its email among the
    // users.
    f.pulse.exec(
        QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1, CustPostCode,"
                       " CustBranchSW, CustHOAcc) VALUES (11, 'BR1', 'Acme North', 'north@acme.example',"
                       " 'Ann Lee', 'YO1', -1, 'AC ME')"));
    // WebContact -1 makes this contact a shop user, the third email the full-customer test
    // expects.
    f.pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact)"
                                " VALUES (10, 'Ms Cat Dee', 'cat@acme.example', '0400', -1)"));
    // Items: one for a contract on the item, two web items of price list 4.
    f.pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemRRP, ItemCost, PriceListID, WebItem) VALUES"
                                " (1, 'PEN<1>', 2.0, 1.0, 9, -1), (2, 'PAD', 20.0, 8.0, 4, -1),"
                                " (3, 'INK', 1600.0, 1200.0, 4, 1), (4, 'OFFWEB', 5.0, 2.0, 4, 0)"));
    f.pulse.exec(QStringLiteral("INSERT INTO Item_Group_1 (ID, ItemGroupCode) VALUES (1, 'PEN')"));
    f.pulse.exec(QStringLiteral("INSERT INTO Price_Bands (ID, PriceBand) VALUES (1, 'B')"));
    // A fixed net price of 1.5 that ends today is still sent: the file has SellNet 1.50 for
    // PEN<1>.
    addContract(f, 10, 1, 1, 1, 1.5, today, today);                         // fixed net, ends today
    addContract(f, 10, 4, 2, 4, 25.0, today.addDays(-3), today.addDays(3)); // margin on a price list
    // A group discount of 10 on group 1, which the web expects as discountLetter 1PE with
    // discountType 5.
    addContract(f, 10, 3, 3, 1, 10.0, today, today.addDays(9));             // group discount
    // A 20 margin shown as markup: 20 / (100 - 20) = 25%, the band B row's discountPercentage,
    // with discountType 1.
    addContract(f, 10, 4, 6, 1, 20.0, today, today.addDays(9));             // band: margin as markup
    // Starts tomorrow, so its 9.99 appears in no price file.
    addContract(f, 10, 1, 1, 1, 9.99, today.addDays(1), today.addDays(9));  // starts tomorrow
}

TEST(PulseLink, CustomerWithEverythingIsWrittenRowByRowAndLosesItsFlags)
{
    LinkFixture f(QStringLiteral("pulse_link_full"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    const QDate today = f.p.clock.now().date();
    addCustomerWithEverything(f);

    f.runLink();
    EXPECT_TRUE(f.p.state.ErrorText.isEmpty()) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1);

    // The shop account is the Pulse code with its space dropped, "AC ME" becoming ACME.
    const QString webId =
        f.web.scalar(QStringLiteral("SELECT idCustomer FROM customers WHERE visionAccount = 'ACME'")).toString();
    ASSERT_FALSE(webId.isEmpty());
    // Expects CustContact1 'Mr Al Pha' split into name Al and lastName Pha with the title dropped,
    // and the phone taken from CustPhone1.
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT name, lastName, customerCompany, email, phone, password"
                                                   " FROM customers")),
              lines({QStringLiteral("name=Al|lastName=Pha|customerCompany=Acme Ltd|email=buyer@acme.example|"
                                    "phone=0100|password=ACME")}));
    // Leaves out the head-office row (idOP ACME). The delivery address has no BackOfficeAccount;
    // the branch has its own code there.
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT description, idOP, BackOfficeAccount FROM addresses"
                                                   " WHERE idOP <> 'ACME' ORDER BY idOP")),
              lines({QStringLiteral("description=Depot|idOP=10_1|BackOfficeAccount=NULL"),
                     QStringLiteral("description=Acme North|idOP=11|BackOfficeAccount=BR1")}));
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT email FROM customers_users ORDER BY email")),
              lines({QStringLiteral("email=buyer@acme.example"), QStringLiteral("email=cat@acme.example"),
                     QStringLiteral("email=north@acme.example")}));

    // The discount rows: one contract of their own, every row once per catalogue.
    const QString idContract = f.web.scalar(QStringLiteral("SELECT idContract FROM customers_contracts")).toString();
    // Compares the date column with today in the query itself, so the expected text does not
    // depend on the date's format.
    EXPECT_EQ(tableRows(f.web.db(),
                        QStringLiteral("SELECT idCustomer, discountLetter, discountPercentage,"
                                       " discountType, idContract, date = ? AS today, catalogue"
                                       " FROM discountsmatrix ORDER BY discountLetter, catalogue"),
                        {today}),
              lines({QStringLiteral("idCustomer=%1|discountLetter=1PE|discountPercentage=10|discountType=5|"
                                    "idContract=%2|today=1|catalogue=5")
                         .arg(webId, idContract),
                     QStringLiteral("idCustomer=%1|discountLetter=1PE|discountPercentage=10|discountType=5|"
                                    "idContract=%2|today=1|catalogue=8")
                         .arg(webId, idContract),
                     QStringLiteral("idCustomer=%1|discountLetter=B|discountPercentage=25|discountType=1|"
                                    "idContract=%2|today=1|catalogue=5")
                         .arg(webId, idContract),
                     QStringLiteral("idCustomer=%1|discountLetter=B|discountPercentage=25|discountType=1|"
                                    "idContract=%2|today=1|catalogue=8")
                         .arg(webId, idContract)}));

    // The price file: the item and the price list's web items, no grouping in 1,600.00.
    const QStringList files = f.priceFiles(QStringLiteral("ACME"));
    // Exactly one file: the starting-tomorrow contract adds nothing, and no second pass ran.
    ASSERT_EQ(files.size(), 1) << f.log().toStdString();
    QFile file(f.ftp.path(QStringLiteral("progress/") + files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Sent as text: the server stores its own line ends.
    EXPECT_EQ(file.readAll(),
              QByteArray("<ContractPrices>\r\n<FailureEmailAddress>fail@example.com</FailureEmailAddress>\r\n"
                         "<ContractPriority>3</ContractPriority>\r\n"
                         "<BackOfficeAccount>ACME</BackOfficeAccount>\r\n"
                         "<ContractDetails>\r\n<ProductCode>PEN&lt;1&gt;</ProductCode>\r\n"
                         "<SellNet>1.50</SellNet>\r\n<OnContract>1</OnContract>\r\n</ContractDetails>\r\n"
                         "<ContractDetails>\r\n<ProductCode>PAD</ProductCode>\r\n"
                         "<SellNet>10.67</SellNet>\r\n<OnContract>1</OnContract>\r\n</ContractDetails>\r\n"
                         "<ContractDetails>\r\n<ProductCode>INK</ProductCode>\r\n"
                         "<SellNet>1600.00</SellNet>\r\n<OnContract>1</OnContract>\r\n</ContractDetails>\r\n"
                         "</ContractPrices>")
                  .replace("\r\n", "\n"));

    // After a whole write the flag is 0 and CustAlias holds CustCode, which is the sign that the
    // customer went through.
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers WHERE CustID = 10")),
              lines({QStringLiteral("WebUpdate=0|CustAlias=AC ME")}));
    // The contracts, inserted unflagged, stay unflagged.
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 0);
}

// The SQLite file takes 64-bit integers and SQL that Access does not, so a
// run of the link over every kind of row records what the Pulse connection
// bound and ran, and each statement is checked against what an Access
// driver takes.
TEST(PulseLink, EveryPulseStatementIsAccessSqlWithAccessTypes)
{
    // Builds the same customer plus extra rows so every kind of Pulse statement the link has gets
    // run at least once.
    LinkFixture f(QStringLiteral("pulse_link_access"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    const QDate today = f.p.clock.now().date();
    addCustomerWithEverything(f);
    // The extra group and colour rows, with the two contracts below, make the link read
    // Item_Group_2 and Colour_Codes, both in the list of expected kinds.
    f.pulse.exec(QStringLiteral("INSERT INTO Item_Group_2 (ID, ItemGroupCode) VALUES (2, 'XY')"));
    f.pulse.exec(QStringLiteral("INSERT INTO Colour_Codes (ID, ColourCode) VALUES (3, 'Red')"));
    addContract(f, 10, 2, 4, 2, 5.0, today, today.addDays(9));
    addContract(f, 10, 2, 7, 3, 5.0, today, today.addDays(9));
    // "none" is not an email, so this customer is counted bad; 3 good means ACME plus the two new
    // ones.
    addCustomer(f, 20, QStringLiteral("NOMAIL"), QStringLiteral("none"), -1, -1);
    // Two customers new to the shop, which go in a batch.
    for (int id : {30, 31}) {
        addCustomer(f, id, QStringLiteral("NEW%1").arg(id), QStringLiteral("new%1@shop.example").arg(id), -1, -1);
        f.pulse.exec(QStringLiteral(
                         "INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName) VALUES (?, 1, 'Yard')"),
                     {id});
        f.pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, WebContact)"
                                    " VALUES (?, 'Ed Fox', ?, -1)"),
                     {id, QStringLiteral("ed%1@shop.example").arg(id)});
    }
    // The code starts with the web database name, tying the product to this run's shop.
    f.flagItem(5, f.web.name() + QStringLiteral("-A"));
    f.p.settings.chkCheckWebContacts = QStringLiteral("1");

    std::vector<testing::PulseStatement> statements;
    // The factory gives the link a Pulse database that hands each statement and its bound
    // parameters to the callback. statements is captured by reference and must outlive the link.
    PulseLink link(f.p.ctx, f.connection, [&statements] {
        return createPulseDatabase([&statements](const QString& sql, const std::vector<BoundParameter>& parameters) {
            statements.push_back({sql, parameters});
        });
    });
    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 3) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount LIKE 'NEW%'")), 2);

    // An empty list means no recorded statement breaks the Access checks.
    EXPECT_EQ(lines(testing::accessProblems(statements)), std::vector<std::string>{});
    // The batch's statements were among them.
    const auto ran = [&statements](const QString& part) {
        return std::any_of(statements.begin(), statements.end(),
                           [&part](const testing::PulseStatement& st) { return st.sql.contains(part); });
    };
    EXPECT_TRUE(ran(QStringLiteral("FROM Contacts WHERE ConCustID IN (")));
    EXPECT_TRUE(ran(QStringLiteral("SET CustAlias = CustCode WHERE CustID IN (")));
    // Every kind of statement the link has was run.
    QStringList kinds;
    // Each kind is the first word, plus the first word after " FROM ", plus the first word after
    // "UPDATE ". For example "UPDATE Items SET ..." gives "UPDATE " + "" + "Items". A join like
    // "SELECT ... FROM Customers, X" gives "SELECT Customers,", hence that entry with its comma.
    for (const testing::PulseStatement& st : statements)
        kinds << st.sql.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                     + st.sql.section(QStringLiteral(" FROM "), 1, 1).section(QLatin1Char(' '), 0, 0)
                     + st.sql.section(QStringLiteral("UPDATE "), 1, 1).section(QLatin1Char(' '), 0, 0);
    // Duplicates are dropped and the list sorted, so the check does not depend on how often or in
    // what order statements ran.
    kinds.removeDuplicates();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"SELECT Colour_Codes", "SELECT Contacts", "SELECT Contract_Prices",
                                  "SELECT Customers", "SELECT Customers,", "SELECT Delivery_Addresses",
                                  "SELECT Item_Group_1", "SELECT Item_Group_2", "SELECT Items", "SELECT Price_Bands",
                                  "UPDATE Contract_Prices", "UPDATE Customers", "UPDATE Items"}));
}

// A customer whose delivery address, or whose branch's contact, the web
// database did not take keeps its flags; the next pass writes it whole and
// clears them.
TEST(PulseLink, ACustomerWrittenInPartKeepsItsFlags)
{
    // One way to fail part of a customer's write: a name for the trace, the rule that picks the
    // web statement to fail, and the reason the error text must give.
    struct Case {
        const char* name;
        std::function<bool(const QString&)> failWhen;
        const char* reason;
    };
    const Case cases[] =
        {
            {"delivery address",
             [](const QString& sql) {
        // Delivery addresses are the address inserts without BackOfficeAccount; the branch's own
        // address carries it and so still succeeds.
        return sql.startsWith(QStringLiteral("INSERT INTO addresses"))
               && !sql.contains(QStringLiteral("BackOfficeAccount"));
             },
             "its delivery addresses"},
            {"branch contact",
             [](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO customers_users")) && sql.contains(QStringLiteral("''"));
             },
             "a branch's contacts"},
               };
    // Each case gets a new fixture, so counters start at zero and the two cases do not share rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f(QStringLiteral("pulse_link_part"));
        ASSERT_TRUE(f.ready());
        addCustomer(f, 10, QStringLiteral("AC ME"), QStringLiteral("buyer@acme.example"), -1, -1);
        f.pulse.exec(QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1, DelTown,"
                                    " DelPostCode) VALUES (10, 1, 'Depot', '9 Dock Rd', 'Hull', 'HU1')"));
        f.pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustPostCode, CustBranchSW,"
                                    " CustHOAcc) VALUES (11, 'BR1', 'Acme North', 'YO1', -1, 'AC ME')"));
        f.pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail) VALUES (11, 'Ann Lee',"
                                    " 'ann@acme.example')"));
        // Web statements for which this returns true fail, so only the chosen part of the customer
        // is refused.
        f.webScript->failWhen = c.failWhen;
        f.runLink();
        // One part failing makes the whole customer bad; none of it counts as good.
        EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 0);
        EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
        EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Pulse customer code: AC ME was not written whole (")
                                                 + QLatin1String(c.reason)
                                                 + QStringLiteral("); it stays flagged for the next pass")))
            << f.p.state.ErrorText.toStdString();
        // Neither the flag nor CustAlias moved, so the next run takes the customer again.
        EXPECT_EQ(tableRows(f.pulse.db(),
                            QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers WHERE CustID = 10")),
                  lines({QStringLiteral("WebUpdate=-1|CustAlias=old")}));

        // With the hook cleared the same fixture runs again and must finish the customer.
        f.webScript->failWhen = nullptr;
        f.runLink();
        EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1) << f.p.state.ErrorText.toStdString();
        EXPECT_EQ(tableRows(f.pulse.db(),
                            QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers WHERE CustID = 10")),
                  lines({QStringLiteral("WebUpdate=0|CustAlias=AC ME")}));
        // After the retry the address and the branch contact each exist exactly once, not doubled
        // by the earlier partial write.
        EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE idOP = '10_1'")), 1);
        EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users WHERE email = 'ann@acme.example'")),
                  1);
    }
}

// Pulse changes the customer and one of its contract prices while the link
// sends them: the first pass sent the old values, so those flags stay and
// the second pass of the same run sends the new ones.
TEST(PulseLink, ACustomerPulseChangesDuringThePassIsSentAgain)
{
    LinkFixture f(QStringLiteral("pulse_link_changed"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    addCustomerWithEverything(f);
    bool changed = false;
    // The hook never fails a statement (it always returns false). It only uses the first
    // delivery-address insert as a moment in mid-send to change Pulse.
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO addresses"))
            && !sql.contains(QStringLiteral("BackOfficeAccount"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Customers SET CustName = 'Acme Group' WHERE CustID = 10"));
            // Changes only the fixed net price of 1.5, so the later price file must show 1.75 for
            // PEN<1>.
            f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET ContractPrice1 = 1.75 WHERE ContractCustID = 10"
                                        " AND ContractFormatID = 1 AND ContractPrice1 = 1.5"));
        }
        return false;
    };
    f.runLink();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse customer code: AC ME changed in Pulse while it was sent")))
        << f.log().toStdString();
    // Two good writes of the one customer: the first pass with the old values, then the second
    // pass of the same run with the new ones.
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(
        f.web.scalar(QStringLiteral("SELECT customerCompany FROM customers WHERE visionAccount = 'ACME'")).toString(),
        QStringLiteral("Acme Group"));
    // Both passes sent the customer's prices within one second: the later
    // document waited for the next second, so each keeps its own name on the
    // server, and the one the platform reads last holds the new price.
    const QStringList files = f.priceFiles(QStringLiteral("ACME"));
    ASSERT_EQ(files.size(), 2) << f.log().toStdString();
    // QDir sorts names by default, and the expectation is that the second document sorts last and
    // holds 1.75.
    QFile file(f.ftp.path(QStringLiteral("progress/") + files.last()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<ProductCode>PEN&lt;1&gt;</ProductCode>\n<SellNet>1.75</SellNet>"));
    // Once the second pass has sent what Pulse holds, both the customer and its contracts lose
    // their flags.
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 0);
}

// Values that do not compare equal to themselves in a statement, as the
// driver reads them, in the customer's row and its contract rows: nothing
// changed in Pulse, so the customer goes once, loses its flags and is not
// said to have changed; the next run takes nothing. The statements stay
// Access's.
TEST(PulseLink, ACustomerWhoseValuesDoNotCompareAsReadGoesOnce)
{
    LinkFixture f(QStringLiteral("pulse_link_hostile"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    addCustomerWithEverything(f);
    // Puts a NUL inside text, a blob and a real too large for a double into the customer row,
    // values a comparison in SQL may not find equal to themselves.
    f.pulse.exec(QStringLiteral("UPDATE Customers SET CustStreet2 = 'Unit 4' || char(0) || 'B', CustFax = x'00ff',"
                                " CustPhone1 = 1e999 WHERE CustID = 10"));
    // Flags every contract so all of them go through the flag clearing, not just the customer.
    f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET WebUpdate = -1"));
    f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET ContractCost1 = 'NaN' WHERE ContractFormatID = 3"));
    f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET ContractCost1 = 'none' WHERE ContractFormatID = 6"));
    // Turns a date into a date with a time, so the value read back is not in the stored form.
    f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET ContractEnd = ContractEnd || ' 00:00:00'"
                                " WHERE ContractFormatID = 2"));
    // 5000000000 is above 2147483647, so it needs a 64-bit integer. Only the starting-tomorrow
    // contract (price 9.99) gets it.
    f.pulse.exec(QStringLiteral("UPDATE Contract_Prices SET ContractTypeID = 5000000000 WHERE ContractPrice1 = 9.99"));

    std::vector<testing::PulseStatement> statements;
    PulseLink link(f.p.ctx, f.connection, [&statements] {
        return createPulseDatabase([&statements](const QString& sql, const std::vector<BoundParameter>& parameters) {
            statements.push_back({sql, parameters});
        });
    });
    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 0) << f.p.state.ErrorText.toStdString();
    // None of these values counts as a change, so the customer is sent once, not twice.
    EXPECT_FALSE(f.log().contains(QStringLiteral("changed in Pulse"))) << f.log().toStdString();
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers WHERE CustID = 10")),
              lines({QStringLiteral("WebUpdate=0|CustAlias=AC ME")}));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 0);
    // These odd values must still be read and compared with statements that pass the Access
    // checks.
    EXPECT_EQ(lines(testing::accessProblems(statements)), std::vector<std::string>{});

    // Same link, second run: nothing is flagged, so the good count and the number of price files
    // stay as they were.
    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1);
    EXPECT_EQ(f.priceFiles(QStringLiteral("ACME")).size(), 1);
}

// A customer one of whose values does not read the same twice cannot be
// compared: it is written, then refused for that value by name and counted
// bad, once; its flags go, so the next run does not take it again.
TEST(PulseLink, ACustomerWithAValueThatDoesNotReadTheSameTwiceIsRefusedOnce)
{
    LinkFixture f(QStringLiteral("pulse_link_shifting"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    addCustomerWithEverything(f);
    f.pulse.exec(QStringLiteral("UPDATE Customers SET CustFax = '0500' WHERE CustID = 10"));
    // The created database is wrapped by ShiftingPulseDatabase and given CustFax, the column the
    // test expects to read differently each time.
    PulseLink link(f.p.ctx, f.connection, [] {
        return std::make_unique<testing::ShiftingPulseDatabase>(createPulseDatabase(), QStringLiteral("CustFax"));
    });
    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    const QString refused = QStringLiteral("Pulse customer code: AC ME is refused: its CustFax does not read the"
                                           " same twice, so whether Pulse changed it cannot be told; it is not taken"
                                           " again until Pulse flags it anew");
    EXPECT_TRUE(f.log().contains(refused)) << f.log().toStdString();
    // The refusal also goes into the error text, under the Pulse 2-way heading line.
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Error encountered in Pulse 2-way\r\n") + refused))
        << f.p.state.ErrorText.toStdString();
    EXPECT_FALSE(f.log().contains(QStringLiteral("changed in Pulse"))) << f.log().toStdString();
    // Although refused, the customer and its contracts lose their flags, which is what stops the
    // refusal coming back.
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 0);

    // A second run neither counts nor logs the customer again.
    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_EQ(f.log().count(refused), 1);
}

// The same customer, changed by Pulse while the link sends it: the change
// is not lost with the refusal. The customer keeps its flag, the run's
// second pass sends the new name, and only then is it refused, once.
TEST(PulseLink, ACustomerChangedWhileSentKeepsItsFlagThoughAValueDoesNotReadTheSameTwice)
{
    LinkFixture f(QStringLiteral("pulse_link_shifting_changed"));
    ASSERT_TRUE(f.ready() && f.ftp.ready());
    addCustomerWithEverything(f);
    f.pulse.exec(QStringLiteral("UPDATE Customers SET CustFax = '0500' WHERE CustID = 10"));
    bool changed = false;
    // Same hook as in the changed-during-pass test, but only the name changes.
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO addresses"))
            && !sql.contains(QStringLiteral("BackOfficeAccount"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Customers SET CustName = 'Acme Group' WHERE CustID = 10"));
        }
        return false;
    };
    PulseLink link(f.p.ctx, f.connection, [] {
        return std::make_unique<testing::ShiftingPulseDatabase>(createPulseDatabase(), QStringLiteral("CustFax"));
    });
    link.ProcessPulseTwoWay(f.site, true);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse customer code: AC ME changed in Pulse while it was sent")))
        << f.log().toStdString();
    EXPECT_EQ(
        f.web.scalar(QStringLiteral("SELECT customerCompany FROM customers WHERE visionAccount = 'ACME'")).toString(),
        QStringLiteral("Acme Group"));
    const QString refused = QStringLiteral("Pulse customer code: AC ME is refused: its CustFax does not read the same"
                                           " twice");
    // Two passes ran, yet the refusal appears once: the first pass saw a change and kept the flag
    // instead of refusing.
    EXPECT_EQ(f.log().count(refused), 1) << f.log().toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 0);

    link.ProcessPulseTwoWay(f.site, true);
    EXPECT_EQ(f.log().count(refused), 1);
}

// The web database goes away while a customer is written on its own: that
// customer and those after it keep their flags and nothing more is sent to
// it in this pass; the pass's last lines say how many wait. (Customers with
// contract rows go on their own; PulseCustomerBatchesTest loses the
// connection inside a batch.)
TEST(PulseLink, ALostWebDatabaseEndsThePassAndLeavesTheRestFlagged)
{
    LinkFixture f(QStringLiteral("pulse_link_lost"));
    ASSERT_TRUE(f.ready());
    // Contracts from last year make each customer go on its own, not in a batch; their dates are
    // long past.
    const QDate lastYear = f.p.clock.now().date().addYears(-1);
    for (int id = 1; id <= 4; ++id) {
        addCustomer(f, id, QStringLiteral("C%1").arg(id), QStringLiteral("c%1@shop.example").arg(id), -1, -1);
        addContract(f, id, 1, 1, 1, 1.5, lastYear, lastYear);
    }
    for (int id = 1; id <= 4; ++id)
        f.pulse.exec(QStringLiteral(
                         "INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName) VALUES (?, 1, 'Depot')"),
                     {id});
    int addresses = 0;
    // The failure is reported with this code so the link treats it as a lost server, which the
    // deadServers checks below rely on.
    f.webScript->failureCode = QStringLiteral("2013");
    f.webScript->failWhen = [&](const QString& sql) {
        const bool delivery = sql.startsWith(QStringLiteral("INSERT INTO addresses"))
                              && !sql.contains(QStringLiteral("BackOfficeAccount"));
        // Fails the second delivery-address insert. C1 is written whole, C2 fails mid-write, and
        // C3 and C4 are never sent, the 2 that dead.waiting reports.
        return delivery && ++addresses == 2;
    };
    f.runLink();
    // The number of web statements so far, to show the next run in the same pass adds none.
    const int statements = int(f.webScript->statements.size());
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT CustCode, WebUpdate FROM Customers ORDER BY CustID")),
              lines({QStringLiteral("CustCode=C1|WebUpdate=0"), QStringLiteral("CustCode=C2|WebUpdate=-1"),
                     QStringLiteral("CustCode=C3|WebUpdate=-1"), QStringLiteral("CustCode=C4|WebUpdate=-1")}));
    const DeadServers& dead = f.p.state.deadServers;
    const QString server = QStringLiteral("web database ") + f.web.name();
    EXPECT_TRUE(dead.isDown(server));
    // The pass records the customers left waiting on the lost server, C3 and C4.
    EXPECT_EQ(dead.waiting(server, QStringLiteral("Pulse customers")), 2);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers WHERE visionAccount IN ('C3', 'C4')")), 0);

    // Nothing more goes to it in the same pass.
    f.runLink();
    EXPECT_EQ(int(f.webScript->statements.size()), statements);

    // The next pass finds it again and takes the rest.
    f.p.state.deadServers.clear();
    f.webScript->failWhen = nullptr;
    f.runLink();
    // Counters add up over the fixture: 1 from the first run and 3 now give 4.
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 4) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 0);
}

TEST(PulseLink, InvalidEmailClearsOnlyTheFlagsAndWritesNothing)
{
    LinkFixture f(QStringLiteral("pulse_link_email"));
    ASSERT_TRUE(f.ready());
    const QDate today = f.p.clock.now().date();
    // An email padded with spaces is invalid here, and the test expects the customer refused.
    addCustomer(f, 20, QStringLiteral("NOMAIL"), QStringLiteral("  a@b  "), -1, -1);
    // A flagged contract, so the test can show that the refusal clears contract flags as well.
    addContract(f, 20, 1, 1, 1, 1.0, today, today, -1);
    f.runLink();
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers")), 0);
    // The flag is cleared but CustAlias keeps 'old', so the customer was not written.
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers")),
              lines({QStringLiteral("WebUpdate=0|CustAlias=old")}));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_TRUE(
        f.p.state.ErrorText.contains(QStringLiteral("Pulse customer code: NOMAIL must have a valid email address")));
}

TEST(PulseLink, PassesTakeWebAccountsFlaggedThemselvesOrThroughTheirContracts)
{
    LinkFixture f(QStringLiteral("pulse_link_passes"));
    ASSERT_TRUE(f.ready());
    const QDate today = f.p.clock.now().date();
    // Flagged but not a web account (WebAcc 0): not sent, and its flag stays, the one flag left at
    // the end.
    addCustomer(f, 30, QStringLiteral("NOWEB"), QStringLiteral("no@web.example"), 0, -1);
    // Not flagged itself, but its two flagged contracts bring it in. WebAcc 1 is how SQLite stores
    // yes, and it still counts as a web account.
    addCustomer(f, 40, QStringLiteral("PRICES"), QStringLiteral("prices@web.example"), 1, 0); // SQLite's Yes
    addContract(f, 40, 3, 3, 1, 5.0, today, today, -1);
    addContract(f, 40, 3, 3, 1, 5.0, today, today, -1);
    // A web account with no flag and no flagged contracts: not taken.
    addCustomer(f, 50, QStringLiteral("QUIET"), QStringLiteral("quiet@web.example"), -1, 0);
    f.runLink();
    EXPECT_TRUE(f.p.state.ErrorText.isEmpty()) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT visionAccount FROM customers")),
              lines({QStringLiteral("visionAccount=PRICES")}));
    // Two flagged contracts still give one write of the customer.
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1); // once, however many contracts
    EXPECT_FALSE(f.log().contains(QStringLiteral("Starting customer: PRICES")));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 1); // NOWEB
}

TEST(PulseLink, FailedPriceHandOverLeavesTheFlagsSet)
{
    LinkFixture f(QStringLiteral("pulse_link_handover"));
    ASSERT_TRUE(f.ready());
    // Port 1 on the local host has no server, so the price hand-over fails.
    f.p.platform.PriceFileFtpServer = QStringLiteral("127.0.0.1:1"); // nobody answers
    const QDate today = f.p.clock.now().date();
    addCustomer(f, 60, QStringLiteral("LATE"), QStringLiteral("late@web.example"), -1, -1);
    f.pulse.exec(
        QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemRRP, ItemCost, WebItem) VALUES (1, 'PEN', 2, 1, -1)"));
    addContract(f, 60, 1, 1, 1, 1.5, today, today, -1);
    f.runLink();
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 0);
    EXPECT_GE(f.p.state.counters.CustomersBadCount, 1);
    // A failed price hand-over leaves the customer's flag and its 'old' alias as they were, and
    // keeps the contract flagged too.
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT WebUpdate, CustAlias FROM Customers")),
              lines({QStringLiteral("WebUpdate=-1|CustAlias=old")}));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")), 1);
}

TEST(PulseLink, FlaggedItemsAreImportedAndLoseTheirFlags)
{
    LinkFixture f(QStringLiteral("pulse_link_items"));
    ASSERT_TRUE(f.ready());
    // Codes start with the web database name, so the LIKE count sees only this test's products.
    const QString sku = f.web.name() + QStringLiteral("-");
    f.flagItem(1, sku + QStringLiteral("A"));
    f.flagItem(2, sku + QStringLiteral("B"));
    // flagItem inserts id 3 unflagged, so this item must not be imported whatever its code says.
    f.flagItem(3, sku + QStringLiteral("NOT-FLAGGED"));
    f.runLink();
    EXPECT_TRUE(f.p.state.ErrorText.isEmpty()) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 2);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
                         {sku + QLatin1Char('%')}),
              2);
    // Each flagged item was imported, and no item is left flagged.
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.p.person.statuses.value(0), QStringLiteral("Processing Products"));
}

TEST(PulseLink, ItemsWaitOnTheRestRouteAndWithoutAStoreNumber)
{
    LinkFixture f(QStringLiteral("pulse_link_rest"));
    ASSERT_TRUE(f.ready());
    f.flagItem(1, f.web.name() + QStringLiteral("-A"));
    // A REST key sends items by the REST route. Its endpoint does not answer, so items stay
    // flagged and neither product counter moves.
    f.site.restApiKey = QStringLiteral("key");
    f.site.restEndpoint = QStringLiteral("http://127.0.0.1:1");
    f.runLink();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 1);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, 0);

    f.site.restApiKey.clear();
    // With no REST key but a store id that is not a number, items are still not imported and the
    // error text says so.
    f.p.state.TirovanStoreId = QStringLiteral("shop");
    f.runLink();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Pulse products not imported: ")))
        << f.p.state.ErrorText.toStdString();
}

TEST(PulseLink, UnreachableDatabaseIsReportedWithItsStep)
{
    LinkFixture f(QStringLiteral("pulse_link_missing"));
    ASSERT_TRUE(f.ready());
    // A path to a file that does not exist, with both parts off, so only the connection step runs.
    f.p.settings.txtPulsePath = f.p.folder() + QStringLiteral("/missing.mdb");
    f.p.settings.chkPulseIncludeProducts = QStringLiteral("0");
    f.p.settings.chkPulseIncludeCustomers = QStringLiteral("0");
    f.runLink(false);
    EXPECT_TRUE(f.log().contains(QStringLiteral("Problem connecting to Pulse Access database\r\n")))
        << f.log().toStdString();
    // The log names the step that failed by its track reference.
    EXPECT_TRUE(f.log().contains(QStringLiteral("Track ref: 4")));
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("missing.mdb")));
    // Not silent, so exactly one message reaches the person.
    EXPECT_EQ(f.p.person.messages.size(), 1); // shown when not silent

    // No Pulse database set: this installation serves another back office.
    f.p.settings.txtPulsePath.clear();
    const QString before = f.p.state.ErrorText;
    f.runLink(false);
    EXPECT_EQ(f.p.state.ErrorText, before);
}

} // namespace
} // namespace quorvel
