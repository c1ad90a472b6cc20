#include "twoway/pulse/PulseCustomerBatches.h"

#include "core/AppState.h"
#include "core/ErrorReporter.h"
#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseFixture.h"
#include "twoway/pulse/PulseRun.h"
#include "twoway/pulse/ShiftingPulseDatabase.h"
#include "webdb/ShopSnapshot.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::shopSnapshot;
using testing::firstDifference;
using testing::lines;
using testing::PulseFixture;
using testing::tableRows;
using testing::withoutStamps;

const QString kFlagged = QStringLiteral("SELECT ") + QLatin1String(kPulseCustomerColumns)
                         + QStringLiteral(" FROM Customers WHERE Customers.WebUpdate <> 0 AND Customers.WebAcc <> 0");

struct CustomerFixture : PulseFixture {
    explicit CustomerFixture(const QString& label) : PulseFixture(label)
    {
        p.settings.txtPulseDefaultCountryCode = QStringLiteral("GB");
        p.settings.chkCheckWebContacts = QStringLiteral("1");
    }

    void customer(int id, const QString& code, const QVariant& email, const QString& name = QStringLiteral("Acme Ltd"))
    {
        pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1,"
                                  " CustContact2, CustPhone1, CustMainPhone, CustFax, CustStreet1, CustStreet2,"
                                  " CustTown, CustCounty, CustPostCode, WebAcc, WebUpdate, CustAlias)"
                                  " VALUES (?, ?, ?, ?, 'Mr Al O''Pha', NULL, '0100', '0300', '0400', '1 High St',"
                                  " NULL, 'Leeds', 'W Yorks LS1 1AA', 'LS1 1AA', -1, -1, 'old')"),
                   {id, code, name, email});
    }
    void delivery(int custId, int addId, const QVariant& name)
    {
        pulse.exec(QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1,"
                                  " DelTown, DelCounty, DelPostCode) VALUES (?, ?, ?, '9 Dock Rd', 'Hull', 'E Yorks',"
                                  " 'HU1 1AA')"),
                   {custId, addId, name});
    }
    void contact(int custId, const QVariant& name, const QString& email, int web = -1)
    {
        pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact)"
                                  " VALUES (?, ?, ?, '0500', ?)"),
                   {custId, name, email, web});
    }

    // The first customer pass as it went before batches: each customer on
    // its own, in the order of the rows.
    // `through`: the Pulse database as the link reads it, when not this one.
    void oneAtATime(Database* through = nullptr)
    {
        PulseRun r{p.ctx, through ? *through : pulse.db(), connection, site, true, catalogueIds};
        const SqlRows customers = r.pulse().query(kFlagged);
        for (int i = 0; i < customers.size(); ++i) {
            logStamped(p.ctx,
                       QStringLiteral(" Starting customer: ") + pulseText(customers, i, QStringLiteral("CustCode")));
            r.webFailure = Status::success();
            ProcessPulseCustomer(r, customers, i);
        }
    }
    int inBatches(int perBatch, PulseRun* outcome = nullptr, Database* through = nullptr)
    {
        PulseRun r{p.ctx, through ? *through : pulse.db(), connection, site, true, catalogueIds};
        const SqlRows customers = r.pulse().query(kFlagged);
        const int waiting = ProcessPulseCustomerBatches(r, customers, perBatch);
        if (outcome)
            outcome->webFailure = r.webFailure;
        return waiting;
    }
    // Every customer's and contract row's flag, and the customers' aliases.
    QStringList flags()
    {
        QStringList out;
        for (const char* sql : {"SELECT CustID, WebUpdate, CustAlias FROM Customers ORDER BY CustID",
                                "SELECT ContractID, WebUpdate FROM Contract_Prices ORDER BY ContractID"})
            for (const std::string& row : tableRows(pulse.db(), QLatin1String(sql)))
                out << QString::fromStdString(row);
        return out;
    }
};

// What both shops hold before the pass, written as the link writes it: a
// customer of an account the pass brings in another case, one whose user
// has an address a customer of the pass brings, a delivery address whose
// key a customer of the pass brings, and a web customer without an account
// that a customer of the pass takes over by its e-mail address.
void prepare(CustomerFixture& f)
{
    f.customer(1, QStringLiteral("EXIST"), QStringLiteral("exist@x.example"));
    f.customer(2, QStringLiteral("OTHER"), QStringLiteral("other@x.example"));
    f.contact(2, QStringLiteral("Tom Kay"), QStringLiteral("taken@x.example"));
    f.customer(3, QStringLiteral("WAS-ADOPT"), QStringLiteral("adopt@x.example"));
    f.customer(4, QStringLiteral("KEYS"), QStringLiteral("keys@x.example"));
    f.oneAtATime();
    f.web.exec(QStringLiteral("UPDATE customers SET VisionAccount = '' WHERE VisionAccount = 'WAS-ADOPT'"));
    f.web.exec(QStringLiteral("UPDATE addresses SET idOP = '900_1' WHERE idOP = 'KEYS'"));
}

// The pass: customers new to the shop with what a Pulse customer brings,
// across several batches, and among them customers of every other road and
// every failure: found by account in another case, taken over by e-mail
// address, refused for an address of another account (the shop's, one of
// the same batch in another case or only to the shop's collation, one of an
// earlier batch), with a delivery address whose key the shop holds, with
// contacts that meet the shop's users or one another, a contact without a
// name, a branch, contract rows, a name the shop refuses, an e-mail address
// the link does not take, a blank code.
void addPass(CustomerFixture& f)
{
    for (int i = 0; i < 60; ++i) {
        const int id = 1000 + 10 * i;
        const QString email = i % 8 == 0 ? QStringLiteral("p%1@x.example;alt%1@x.example").arg(i)
                                         : QStringLiteral("p%1@x.example").arg(i);
        f.customer(id, QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), email,
                   QStringLiteral("Company %1 & O'Sons").arg(i));
        if (i % 2 == 0)
            f.delivery(id, 1, QStringLiteral("Depot"));
        if (i % 3 == 0)
            f.delivery(id, 2, QVariant()); // named by its postcode
        if (i % 4 == 0) {
            f.contact(id, QStringLiteral("Mrs Ann Lee"), QStringLiteral("ann%1@x.example").arg(i));
            f.contact(id, QStringLiteral("Bob Ray"), QString());
            f.contact(id, QStringLiteral("Not Web"), QStringLiteral("notweb%1@x.example").arg(i), 0);
        }
        if (i % 5 == 0)
            f.contact(id, QStringLiteral("Dr Cy Dee Ell Em En"), QStringLiteral("cy%1@x.example").arg(i));
    }
    const QString tooLong(300, QLatin1Char('x'));
    const QDate lastYear = f.p.clock.now().date().addYears(-1);
    f.customer(2001, QStringLiteral("exist"), QStringLiteral("exist2@x.example"));
    f.customer(2002, QStringLiteral("TAKEN"), QStringLiteral("Taken@X.example"));
    f.customer(2003, QStringLiteral("ADOPT"), QStringLiteral("ADOPT@x.example"));
    f.customer(2004, QStringLiteral("SAMEBATCH"), QStringLiteral("P12@X.EXAMPLE"));
    f.customer(2005, QStringLiteral("EARLIER"), QStringLiteral("p1@x.example"));
    f.customer(2006, QStringLiteral("ACCENT1"), QStringLiteral("josé@x.example"));
    f.customer(2007, QStringLiteral("ACCENT2"), QStringLiteral("jose@x.example"));
    f.customer(900, QStringLiteral("OLDKEY"), QStringLiteral("oldkey@x.example"));
    f.delivery(900, 1, QStringLiteral("New depot"));
    f.customer(2008, QStringLiteral("CONTACTMEETS"), QStringLiteral("cm@x.example"));
    f.contact(2008, QStringLiteral("Tam Kay"), QStringLiteral("TAKEN@x.example"));
    f.customer(2009, QStringLiteral("SELFCONTACT"), QStringLiteral("self@x.example"));
    f.contact(2009, QStringLiteral("Sal Fee"), QStringLiteral("Self@x.example"));
    f.customer(2010, QStringLiteral("SHARED1"), QStringLiteral("s1@x.example"));
    f.contact(2010, QStringLiteral("Sam One"), QStringLiteral("shared@x.example"));
    f.customer(2011, QStringLiteral("SHARED2"), QStringLiteral("s2@x.example"));
    f.contact(2011, QStringLiteral("Sam Two"), QStringLiteral("SHARED@x.example"));
    f.customer(2012, QStringLiteral("NONAME"), QStringLiteral("noname@x.example"));
    f.contact(2012, QVariant(), QStringLiteral("nn@x.example"));
    f.customer(2013, QStringLiteral("HEAD"), QStringLiteral("head@x.example"));
    f.pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustPostCode,"
                                " CustBranchSW, CustHOAcc) VALUES (2099, 'BR1', 'Head North', 'br@x.example', 'YO1',"
                                " -1, 'HEAD')"));
    f.customer(2014, QStringLiteral("CONTRACTS"), QStringLiteral("contracts@x.example"));
    f.pulse.exec(QStringLiteral("INSERT INTO Contract_Prices (ContractCustID, ContractTypeID, ContractFormatID,"
                                " ContractFormatDescID, ContractPrice1, ContractStart, ContractEnd, WebUpdate)"
                                " VALUES (2014, 1, 1, 1, 1.5, ?, ?, -1)"),
                 {lastYear, lastYear});
    f.customer(2015, QStringLiteral("LONGNAME"), QStringLiteral("long@x.example"), tooLong);
    f.customer(2016, QStringLiteral("NOBODY"), QStringLiteral("nobody"));
    f.customer(2017, QStringLiteral("  "), QStringLiteral("blank@x.example"));
    f.customer(2018, QStringLiteral("LAST"), QStringLiteral("last@x.example"));
    // Spread among the others: special k comes after customer P(3k).
    for (const char* table : {"Customers SET CustID = 1005 + 30 * (CustID - 2000) WHERE CustID",
                              "Contacts SET ConCustID = 1005 + 30 * (ConCustID - 2000) WHERE ConCustID",
                              "Contract_Prices SET ContractCustID = 1005 + 30 * (ContractCustID - 2000)"
                              " WHERE ContractCustID"})
        f.pulse.exec(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" BETWEEN 2001 AND 2018"));
}

TEST(PulseCustomerBatches, APassLeavesTheSameShopFlagsResultsAndLogAsOneCustomerAtATime)
{
    CustomerFixture alone(QStringLiteral("pulse_customers_alone"));
    CustomerFixture batched(QStringLiteral("pulse_customers_batched"));
    ASSERT_TRUE(alone.ready() && batched.ready());
    for (CustomerFixture* f : {&alone, &batched}) {
        prepare(*f);
        f->p.state.ErrorText.clear();
        f->p.state.AuditTrailText.clear();
        f->p.state.counters = Counters{};
        addPass(*f);
    }
    ASSERT_EQ(firstDifference(shopSnapshot(alone.web), shopSnapshot(batched.web)), "");
    const qsizetype aloneLog = alone.log().size();
    const qsizetype batchedLog = batched.log().size();
    const qsizetype aloneBefore = alone.webScript->statements.size();
    const qsizetype batchedBefore = batched.webScript->statements.size();

    alone.oneAtATime();
    EXPECT_EQ(batched.inBatches(7), 0);

    // Most customers went many to a statement.
    const qsizetype aloneSent = alone.webScript->statements.size() - aloneBefore;
    const qsizetype batchedSent = batched.webScript->statements.size() - batchedBefore;
    EXPECT_LT(batchedSent * 2, aloneSent) << batchedSent << " statements in batches, " << aloneSent << " alone";
    EXPECT_EQ(firstDifference(shopSnapshot(batched.web), shopSnapshot(alone.web)), "");
    EXPECT_EQ(firstDifference(batched.flags(), alone.flags()), "");
    EXPECT_EQ(batched.p.state.counters.CustomersGoodCount, alone.p.state.counters.CustomersGoodCount);
    EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
    EXPECT_EQ(firstDifference(withoutStamps(batched.p.state.ErrorText, batched.p.folder()),
                              withoutStamps(alone.p.state.ErrorText, alone.p.folder())),
              "");
    EXPECT_EQ(batched.p.state.AuditTrailText, alone.p.state.AuditTrailText);
    EXPECT_EQ(firstDifference(withoutStamps(batched.log().mid(batchedLog), batched.p.folder()),
                              withoutStamps(alone.log().mid(aloneLog), alone.p.folder())),
              "");
    // The pass had customers of every road and failure.
    const QString errors = alone.p.state.ErrorText;
    for (const char* code : {"TAKEN", "SAMEBATCH", "EARLIER", "ACCENT2", "NONAME", "LONGNAME", "NOBODY"})
        EXPECT_TRUE(errors.contains(QStringLiteral("Pulse customer code: ") + QLatin1String(code)))
            << code << "\n"
            << errors.toStdString();
    EXPECT_EQ(alone.webCount(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'ADOPT'")), 1);
    EXPECT_EQ(alone.webCount(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'EXIST'")), 1);
    EXPECT_EQ(alone.webCount(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE idOP = '900_1'"
                                            " AND description = 'New depot'")),
              1);
    EXPECT_EQ(alone.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users WHERE email = 'taken@x.example'"
                                            " AND name = 'Tam'")),
              1);
    EXPECT_GT(alone.p.state.counters.CustomersGoodCount, 60);
}

// Customers 1..`count` new to the shop, each with a delivery address and a
// contact.
void addNewCustomers(CustomerFixture& f, int count);

// What becomes of the flags of customers that Pulse changes while their
// batch is written (they keep their flags and their old alias, with a log
// line), or one of whose values does not read the same twice (refused by
// name, counted bad, its flags cleared): as one customer at a time.
TEST(PulseCustomerBatches, FlagsOfChangedAndIncomparableCustomersGoAsOneAtATime)
{
    const struct {
        const char* name;
        const char* shifting; // the column read otherwise each time
        const char* logged;
    } cases[] = {{"changed", "", "Pulse customer code: C2 changed in Pulse while it was sent"},
                 {"not comparable", "CustFax",
                  "Pulse customer code: C1 is refused: its CustFax does not read the same"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerFixture alone(QStringLiteral("pulse_flags_alone"));
        CustomerFixture batched(QStringLiteral("pulse_flags_batched"));
        ASSERT_TRUE(alone.ready() && batched.ready());
        for (CustomerFixture* f : {&alone, &batched}) {
            addNewCustomers(*f, 4);
            bool changed = false;
            f->webScript->failWhen = [f, changed](const QString& sql) mutable {
                if (!changed && sql.startsWith(QStringLiteral("INSERT INTO customers ("))) {
                    changed = true;
                    f->pulse.exec(QStringLiteral("UPDATE Customers SET CustName = 'Renamed' WHERE CustID IN (2, 4)"));
                }
                return false;
            };
            if (*c.shifting)
                f->pulse.exec(QStringLiteral("UPDATE Customers SET CustName = 'Acme Ltd'"));
        }
        const qsizetype aloneLog = alone.log().size();
        const qsizetype batchedLog = batched.log().size();
        if (*c.shifting) {
            alone.webScript->failWhen = nullptr;
            batched.webScript->failWhen = nullptr;
            testing::ShiftingPulseDatabase aloneReads(alone.pulse.db(), QLatin1String(c.shifting));
            testing::ShiftingPulseDatabase batchedReads(batched.pulse.db(), QLatin1String(c.shifting));
            alone.oneAtATime(&aloneReads);
            EXPECT_EQ(batched.inBatches(4, nullptr, &batchedReads), 0);
        } else {
            alone.oneAtATime();
            EXPECT_EQ(batched.inBatches(4), 0);
        }
        EXPECT_TRUE(batched.log().contains(QLatin1String(c.logged))) << batched.log().toStdString();
        EXPECT_EQ(firstDifference(batched.flags(), alone.flags()), "");
        EXPECT_EQ(batched.p.state.counters.CustomersGoodCount, alone.p.state.counters.CustomersGoodCount);
        EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
        EXPECT_EQ(firstDifference(withoutStamps(batched.log().mid(batchedLog), batched.p.folder()),
                                  withoutStamps(alone.log().mid(aloneLog), alone.p.folder())),
                  "");
        EXPECT_EQ(firstDifference(withoutStamps(batched.p.state.ErrorText, batched.p.folder()),
                                  withoutStamps(alone.p.state.ErrorText, alone.p.folder())),
                  "");
        EXPECT_EQ(firstDifference(shopSnapshot(batched.web), shopSnapshot(alone.web)), "");
    }
}
void addNewCustomers(CustomerFixture& f, int count)
{
    for (int id = 1; id <= count; ++id) {
        f.customer(id, QStringLiteral("C%1").arg(id), QStringLiteral("c%1@x.example").arg(id));
        f.delivery(id, 1, QStringLiteral("Depot"));
        f.contact(id, QStringLiteral("Ann Lee"), QStringLiteral("ann%1@x.example").arg(id));
    }
}

// The web database goes away in the second batch, while its rows are
// written or while it looks for them in the shop: the customers of the
// first landed and lost their flags; the pass stops at the first customer
// of the batch it was lost in, with one report, and nothing more is sent;
// that customer and those after it keep their flags and are not in the shop.
TEST(PulseCustomerBatches, ALostConnectionStopsThePassAtItsBatchWithOneReport)
{
    const struct {
        const char* name;
        const char* failing; // the statement whose second run loses the connection
    } cases[] = {{"writing", "INSERT INTO customers_users"},
                 {"looking", "SELECT 1 AS k FROM customers WHERE VisionAccount"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerFixture f(QStringLiteral("pulse_batches_lost"));
        ASSERT_TRUE(f.ready());
        addNewCustomers(f, 12);
        int runs = 0;
        f.webScript->failureCode = QStringLiteral("2013");
        f.webScript->failWhen = [&](const QString& sql) {
            return sql.startsWith(QLatin1String(c.failing)) && ++runs == 2;
        };
        PulseRun outcome = f.run();
        EXPECT_EQ(f.inBatches(5, &outcome), 6);
        EXPECT_TRUE(outcome.webGone());
        EXPECT_TRUE(f.webScript->statements.last().startsWith(QLatin1String(c.failing)));
        EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 5);
        EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
        const QString lost = QStringLiteral("Quorvel lost its connection to the Tirovan MySQL server whilst processing"
                                            " Back Office Account Ref: C6");
        EXPECT_EQ(f.log().count(lost), 1) << f.log().toStdString();
        EXPECT_EQ(f.log().count(QStringLiteral("Call to Insert TirovanCustomer")), 1);
        EXPECT_EQ(f.p.state.ErrorText.count(lost), 1);
        EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 7);
        EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0 AND CustID < 6")),
                  0);
        EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers")), 5);
        EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 10);
    }
}

// The web shop registers a customer while a batch is written, with an
// e-mail address or an account of the batch's customers, after the batch
// looked them up and before it is committed: it is there for the batch's
// last check, as it is for the customer after it one at a time, and the
// batch leaves what one customer at a time leaves when the shop's customer
// came just before the pass's.
TEST(PulseCustomerBatches, ACustomerTheShopRegistersDuringABatchIsMetAsOneAtATimeMeetsIt)
{
    const struct {
        const char* label;
        const char* account;
        const char* email;
    } cases[] = {{"an e-mail address of the batch", "WEBSHOP", "C3@x.example"},
                 {"an account of the batch", "c4", "shop4@x.example"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CustomerFixture alone(QStringLiteral("pulse_shop_alone"));
        CustomerFixture batched(QStringLiteral("pulse_shop_batched"));
        ASSERT_TRUE(alone.ready() && batched.ready());
        const auto registerInShop = [&c](CustomerFixture& f) {
            f.web.exec(QStringLiteral("INSERT INTO customers (VisionAccount, email) VALUES (?, ?)"),
                       {QString::fromUtf8(c.account), QString::fromUtf8(c.email)});
            f.web.exec(QStringLiteral("INSERT INTO customers_users (idCustomer, email)"
                                      " SELECT idCustomer, email FROM customers WHERE VisionAccount = ?"),
                       {QString::fromUtf8(c.account)});
        };
        addNewCustomers(alone, 8);
        addNewCustomers(batched, 8);
        registerInShop(alone);
        alone.oneAtATime();
        // The shop's customer comes as the batch sends its customers' rows.
        bool registered = false;
        batched.webScript->failWhen = [&](const QString& sql) {
            if (!registered && sql.startsWith(QLatin1String("INSERT INTO customers ("))) {
                registered = true;
                registerInShop(batched);
            }
            return false;
        };
        EXPECT_EQ(batched.inBatches(kPulseCustomersPerBatch), 0);
        EXPECT_TRUE(registered);
        EXPECT_EQ(firstDifference(shopSnapshot(batched.web), shopSnapshot(alone.web)), "");
        EXPECT_EQ(firstDifference(batched.flags(), alone.flags()), "");
        EXPECT_EQ(batched.p.state.counters.CustomersBadCount, alone.p.state.counters.CustomersBadCount);
        EXPECT_EQ(firstDifference(withoutStamps(batched.p.state.ErrorText, batched.p.folder()),
                                  withoutStamps(alone.p.state.ErrorText, alone.p.folder())),
                  "");
    }
}

// A batch the server fails for another reason than its data (here a lock
// time-out) is rolled back and written again in halves, which land.
TEST(PulseCustomerBatches, ABatchTheServerFailsIsWrittenAgainInHalves)
{
    CustomerFixture f(QStringLiteral("pulse_batches_halves"));
    ASSERT_TRUE(f.ready());
    addNewCustomers(f, 8);
    int userInserts = 0;
    f.webScript->failureCode = QStringLiteral("1205");
    f.webScript->failWhen = [&](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO customers_users")) && ++userInserts == 1;
    };
    EXPECT_EQ(f.inBatches(8), 0);
    EXPECT_EQ(f.webScript->statements.filter(QRegularExpression(QStringLiteral("^INSERT INTO customers \\("))).size(),
              3);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 8) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 0);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT CustAlias FROM Customers WHERE CustID IN (1, 8)"
                                                     " ORDER BY CustID")),
              lines({QStringLiteral("CustAlias=C1"), QStringLiteral("CustAlias=C8")}));
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers")), 8);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 16);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM addresses")), 16);
}

} // namespace
} // namespace quorvel
