#include "twoway/progress/ProgressCustomers.h"

#include "core/SettingsTable.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "support/QtPrinters.h"
#include "support/RecordingDatabase.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"
#include "webdb/TirovanConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;
using testing::TestWebDatabase;

// Two customers, one without an e-mail address, with an invoice and a
// delivery address, a new description for the delivery address and a cost
// centre, as the back office writes them.
const QByteArray kControlFile =
    "addAccountFromProgress'AB 1','Smith, Jones','','','','','','','','','','GBP','Jane','Smith','jane@example.com'\r\n"
    "addAccountVat'AB1','GB123'\r\n"
    "addAddress'LS1 1AA','Smith, Jones'+CHAR(13)+CHAR(10)+'1 High St'+CHAR(13)+CHAR(10)+'Leeds','AB1','0','','',"
    "'','','','UK'\r\n"
    "addAddress'HU1 1AA','Depot'+CHAR(13)+CHAR(10)+'2 Dock Rd'+CHAR(13)+CHAR(10)+'Hull','AB1','D1','','','','','',"
    "'GB'\r\n"
    "addNewAddressReference'AB1','D1','Back door'\r\n"
    "addNewReferenceElementOption 'CC1','NULL','AB1'\r\n"
    "addAccountFromProgress'NOMAIL','Quiet Ltd','','','','','','','','','','GBP','Al','Lee','NULL'\r\n";

// Fixture shared by the database and REST tests. SetUp writes the default control file, which a
// test may replace through writeFile before running.
class ProgressCustomersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        path = p.folder() + "/SITE_control.txt";
        writeFile(kControlFile);
    }
    // Opening WriteOnly truncates, so a shorter file fully replaces the default. The ASSERT here
    // only returns from this helper, not from the test.
    void writeFile(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool run(const SiteValues& site) { return customers.processProgressCustomers(path, site, true); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    // p and connection must be declared before customers, which is initialised from them.
    TestProgram p;
    TirovanConnection connection;
    ProgressCustomers customers{p.ctx, connection};
    QString path;
};

TEST_F(ProgressCustomersTest, IntoTheWebDatabaseWithAddressesDescriptionsAndCostCentres)
{
    TestWebDatabase web(QStringLiteral("progress_customers"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);

    // ASSERT so the row checks below never run against a failed import.
    ASSERT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();

    // One row only, because NOMAIL has no e-mail address. The account line writes 'AB 1' while the
    // other lines use 'AB1', and the address query by this idCustomer shows they all reached the
    // same customer.
    const SqlRows customer = web.rows(QStringLiteral("SELECT idCustomer, customerCompany, email FROM customers"));
    ASSERT_EQ(customer.size(), 1) << log().toStdString();
    EXPECT_EQ(customer.value(0, QStringLiteral("customerCompany")).toString(), QStringLiteral("Smith, Jones"));
    EXPECT_EQ(customer.value(0, QStringLiteral("email")).toString(), QStringLiteral("jane@example.com"));
    const QVariant id = customer.value(0, QStringLiteral("idCustomer"));

    // Ordering by BackOfficeAccount puts the invoice address '0' in row 0 and 'D1' in row 1.
    const SqlRows addresses = web.rows(QStringLiteral("SELECT BackOfficeAccount, description, address, city, zip,"
                                                      " idOP FROM addresses WHERE idCustomer = ?"
                                                      " ORDER BY BackOfficeAccount"),
                                       {id});
    ASSERT_EQ(addresses.size(), 2) << log().toStdString();
    // For the invoice address the stored address is "1 High St", not the company line that comes
    // before it in the file.
    EXPECT_EQ(addresses.value(0, QStringLiteral("BackOfficeAccount")).toString(), QStringLiteral("0"));
    EXPECT_EQ(addresses.value(0, QStringLiteral("address")).toString(), QStringLiteral("1 High St"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("BackOfficeAccount")).toString(), QStringLiteral("D1"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("idOP")).toString(), QStringLiteral("AB1"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("city")).toString(), QStringLiteral("Hull"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("zip")).toString(), QStringLiteral("HU1 1AA"));
    // The description comes from the addNewAddressReference line for D1.
    EXPECT_EQ(addresses.value(1, QStringLiteral("description")).toString(), QStringLiteral("Back door"));

    // The cost-centre line gives 'NULL' as its description, and the stored description is the code
    // CC1.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT costCentredescription FROM customers_costcentres"
                                        " WHERE idCustomer = ? AND costCentreCode = 'CC1'"),
                         {id})
                  .toString(),
              QStringLiteral("CC1"));

    // The customer without an e-mail address is reported and counted.
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("No email address for account: NOMAIL")));
    EXPECT_TRUE(log().contains(QLatin1String("No email address for account: NOMAIL")));
    // The one bad customer is NOMAIL.
    EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
    EXPECT_EQ(p.person.statuses.last(), QStringLiteral("6 customer lines processed"));
    // The run closes the connection it opened.
    EXPECT_FALSE(connection.isOpen());

    // A second run writes nothing twice.
    ASSERT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();
    // The counts match the first run, so the repeated file added no duplicate rows.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses")).toInt(), 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_costcentres")).toInt(), 1);
}

// A control file of plain customers, one account line each with its
// invoice address.
QByteArray customerLines(const QList<QPair<QByteArray, QByteArray>>& accountsAndEmails)
{
    // Each account produces two lines: an account line named "<account> Ltd" with the given
    // e-mail, and an invoice address with code '0' in Leeds.
    QByteArray file;
    for (const auto& [account, email] : accountsAndEmails)
        file += "addAccountFromProgress'" + account + "','" + account
                + " Ltd','','','','','','','','','','GBP','Al',"
                  "'Lee','"
                + email + "'\r\naddAddress'LS1 1AA','1 High St'+CHAR(13)+CHAR(10)+'Leeds','" + account
                + "','0','','','','','','UK'\r\n";
    return file;
}

// A customer whose data the shop refuses (an e-mail address too long for
// its column) counts bad with the server's reason; the customers after it
// are written and the file is done with.
TEST_F(ProgressCustomersTest, ARefusedCustomerCountsBadAndTheFileGoesOn)
{
    TestWebDatabase web(QStringLiteral("progress_customers_refused"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);
    // 300 characters plus "@example.com" give a 312-character address.
    const QByteArray longEmail = QByteArray(300, 'x') + "@example.com";
    writeFile(customerLines({{"AB1", longEmail}, {"CD2", "cd2@example.com"}}));

    // A refusal is not a failure, so the file is done and the run reports true.
    EXPECT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();

    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'CD2'")).toInt(), 1);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'AB1'")).toInt(), 0);
    EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
    // The error block starts with a time, the header and the file path, each ended by "\r\n".
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("10:30:00 Error encountered in Progress 2-way\r\n") + path
                                           + QStringLiteral("\r\n")))
        << p.state.ErrorText.toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("Data too long for column 'email'")));
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("\r\nCustomer code: AB1")));
    EXPECT_TRUE(log().contains(QLatin1String("Data too long for column 'email'")));
    // The file is not kept, so no "kept" line is logged.
    EXPECT_FALSE(log().contains(QLatin1String("kept for the next cycle")));
}

// A write the web database fails (here a table it cannot find) counts the
// customer bad, lets the customers after it through, and keeps the file;
// the next cycle writes what was missing, and nothing twice.
TEST_F(ProgressCustomersTest, AFailureOfTheWebDatabaseKeepsTheFileForTheNextCycle)
{
    TestWebDatabase web(QStringLiteral("progress_customers_fail"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);
    // Hiding the table makes the cost-centre write fail while the customer and address writes
    // still succeed.
    ASSERT_TRUE(web.exec(QStringLiteral("RENAME TABLE customers_costcentres TO away")));

    EXPECT_FALSE(run(readSiteValues(p.settings, 1, 1)));
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("Error encountered in Progress 2-way\r\n") + path
                                           + QStringLiteral("\r\nCost centre: ")))
        << p.state.ErrorText.toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("customers_costcentres' doesn't exist")));
    EXPECT_TRUE(log().contains(QStringLiteral(" - ") + path
                               + QStringLiteral(" kept for the next cycle: 1 write "
                                                "failed on the web site")))
        << log().toStdString();
    // The lines after the failure were worked: the customer without an
    // e-mail address is reported too.
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("No email address for account: NOMAIL")));
    // Two bad customers: AB1 for its cost centre and NOMAIL for its missing e-mail.
    EXPECT_EQ(p.state.counters.CustomersBadCount, 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    EXPECT_FALSE(connection.isOpen());

    // After the table is restored, the kept file runs again and the counts match a clean import,
    // so the customer and addresses written in the first cycle are not duplicated.
    ASSERT_TRUE(web.exec(QStringLiteral("RENAME TABLE away TO customers_costcentres")));
    EXPECT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses")).toInt(), 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_costcentres")).toInt(), 1);

    // With a database name that does not exist the connection fails. ErrorText is cleared first so
    // the check sees only this run's text.
    p.settings.txtDatabase = "no_such_shop";
    p.state.ErrorText.clear();
    EXPECT_FALSE(run(readSiteValues(p.settings, 1, 1)));
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String(" - cannot connect to Tirovan Server\r\n")))
        << p.state.ErrorText.toStdString();
}

// The customer itself cannot be written (the server fails its settings
// row): it counts bad and the file stays; the next cycle completes it.
TEST_F(ProgressCustomersTest, ACustomerTheWebDatabaseFailedOnKeepsTheFile)
{
    TestWebDatabase web(QStringLiteral("progress_customers_unwritten"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);
    writeFile(customerLines({{"AB1", "ab1@example.com"}, {"CD2", "cd2@example.com"}}));
    // Without customers_settings neither customer can be written, so both count bad and the log
    // reports two failed writes.
    ASSERT_TRUE(web.exec(QStringLiteral("RENAME TABLE customers_settings TO away")));

    EXPECT_FALSE(run(readSiteValues(p.settings, 1, 1)));
    EXPECT_EQ(p.state.counters.CustomersBadCount, 2);
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("Error occurred with customer update to web site.")))
        << p.state.ErrorText.toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("\r\nCustomer code: CD2")));
    EXPECT_TRUE(log().contains(QLatin1String(" kept for the next cycle: 2 writes failed on the web site")));

    ASSERT_TRUE(web.exec(QStringLiteral("RENAME TABLE away TO customers_settings")));
    // The second cycle writes both customers in full, including their users and settings rows.
    EXPECT_TRUE(run(readSiteValues(p.settings, 1, 1))) << p.state.ErrorText.toStdString();
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_users")).toInt(), 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_settings")).toInt(), 2);
}

// The server drops the connection: the file stops with one line and stays
// whole; the next cycle writes every customer once. In a batch the
// connection takes the batch's transaction with it: the file stops at the
// batch's first customer and nothing of the batch stays. Written one at a
// time, it stops at the customer being written, after those before it.
TEST_F(ProgressCustomersTest, ALostConnectionStopsTheFileWithOneLine)
{
    // killAt is a statement prefix, killAtCount is which occurrence of it drops the connection,
    // stoppedAt is the customer the log must name, and written is how many customers and addresses
    // survive.
    const struct {
        const char* name;
        int stepsPerBatch;
        const char* killAt; // the statement, counted from the file's start
        int killAtCount;
        const char* stoppedAt;
        int written;
    } cases[] = {
        {"in a batch", kProgressStepsPerBatch, "INSERT INTO addresses", 1, "C1", 0},
        {"one at a time", 1, "INSERT INTO customers (", 3, "C3", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWebDatabase web(QStringLiteral("progress_customers_lost"));
        if (!web.ready())
            GTEST_SKIP() << "no MariaDB";
        web.configure(p.settings);
        // The counters are reset because the fixture is shared by both cases.
        p.state.counters = Counters{};
        writeFile(customerLines({{"C1", "c1@example.com"},
                                 {"C2", "c2@example.com"},
                                 {"C3", "c3@example.com"},
                                 {"C4", "c4@example.com"},
                                 {"C5", "c5@example.com"}}));
        auto script = std::make_shared<testing::RecordingDatabase::Script>();
        int seen = 0;
        // This callback never fails a statement itself; it returns false every time. At the chosen
        // occurrence it kills every other connection to this database from web's own connection,
        // so the statement then meets a dropped connection.
        script->failWhen = [&](const QString& sql) {
            // Because of &&, seen only counts statements that start with killAt.
            if (sql.startsWith(QLatin1String(c.killAt)) && ++seen == c.killAtCount) {
                const SqlRows others = web.rows(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST"
                                                               " WHERE DB = ? AND ID <> CONNECTION_ID()"),
                                                {web.name()});
                for (int i = 0; i < others.size(); ++i)
                    web.exec(
                        QStringLiteral("KILL CONNECTION %1").arg(others.value(i, QStringLiteral("ID")).toLongLong()));
            }
            return false;
        };
        TirovanConnection recorded(testing::RecordingDatabase::factory(script));
        ProgressCustomers killed(p.ctx, recorded);
        const SiteValues site = readSiteValues(p.settings, 1, 1);
        // Only log text written after this point is checked, so the earlier case's lines are
        // ignored.
        const qsizetype logBefore = log().size();

        EXPECT_FALSE(killed.processProgressCustomers(path, site, true, c.stepsPerBatch));
        const QString logged = log().mid(logBefore);
        // Exactly one CRLF, so the stopped file is reported on one line.
        EXPECT_EQ(logged.count(QLatin1String("\r\n")), 1) << logged.toStdString();
        EXPECT_TRUE(logged.contains(QStringLiteral(" Error encountered in Progress 2-way: ") + path
                                    + QStringLiteral(" stopped at customer ") + QLatin1String(c.stoppedAt)
                                    + QStringLiteral(" and kept for the next cycle: the web "
                                                     "database connection failed: ")))
            << logged.toStdString();
        // Only the customer the file stopped at counts bad.
        EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), c.written);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses")).toInt(), c.written);
        EXPECT_FALSE(recorded.isOpen());

        // With failWhen cleared, the same ProgressCustomers imports the kept file. COUNT(DISTINCT
        // VisionAccount) equal to COUNT(*) shows no customer was written twice.
        script->failWhen = nullptr;
        EXPECT_TRUE(killed.processProgressCustomers(path, site, true, c.stepsPerBatch));
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(DISTINCT VisionAccount) FROM customers")).toInt(), 5);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 5);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_users")).toInt(), 5);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_settings")).toInt(), 5);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses")).toInt(), 5);
    }
}

// The server fails every statement that writes the third customer's row,
// among others or on its own: the batch is written again in halves, so the
// third customer alone counts bad, with the text it has one at a time, the
// customers beside it land in batches, and the file stays for the next
// cycle, which writes the third one.
TEST_F(ProgressCustomersTest, AFailureInABatchIsWrittenAgainInHalvesAndConcernsOnlyItsCustomer)
{
    // Run holds what the two compared imports must share (errors and log) and how many multi-row
    // customer INSERTs were sent.
    struct Run {
        QString errors;
        QString logged;
        int manyToAStatement = 0; // customer INSERTs of several rows
    };
    // Runs both cycles with the given batch size. An empty Run means no MariaDB, which the caller
    // uses to skip.
    const auto importWith = [this](int stepsPerBatch) {
        Run out;
        TestWebDatabase web(QStringLiteral("progress_customers_halves"));
        if (!web.ready())
            return out;
        web.configure(p.settings);
        p.state.counters = Counters{};
        p.state.ErrorText.clear();
        QList<QPair<QByteArray, QByteArray>> accounts;
        for (int i = 1; i <= 7; ++i)
            accounts << qMakePair("C" + QByteArray::number(i), "c" + QByteArray::number(i) + "@example.com");
        writeFile(customerLines(accounts));
        auto script = std::make_shared<testing::RecordingDatabase::Script>();
        // Fails any customers INSERT whose parameters include C3's e-mail, whether it carries one
        // row or many.
        script->failWhen = [&script](const QString& sql) {
            return sql.startsWith(QLatin1String("INSERT INTO customers ("))
                   && script->lastParams.contains(QVariant(QStringLiteral("c3@example.com")));
        };
        TirovanConnection recorded(testing::RecordingDatabase::factory(script));
        ProgressCustomers customers(p.ctx, recorded);
        const SiteValues site = readSiteValues(p.settings, 1, 1);
        const qsizetype logBefore = log().size();

        EXPECT_FALSE(customers.processProgressCustomers(path, site, true, stepsPerBatch));

        EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
        // Six of seven customers land; only C3 is missing.
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 6);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE VisionAccount = 'C3'")).toInt(), 0);
        out.errors = p.state.ErrorText;
        out.logged = log().mid(logBefore);
        // A multi-row INSERT is recognised by the "), (" between its value lists.
        for (const QString& sql : script->statements)
            if (sql.startsWith(QLatin1String("INSERT INTO customers (")) && sql.contains(QLatin1String("), (")))
                ++out.manyToAStatement;

        script->failWhen = nullptr;
        EXPECT_TRUE(customers.processProgressCustomers(path, site, true, stepsPerBatch));
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 7);
        EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_users")).toInt(), 7);
        return out;
    };
    // A present database always leaves error text for C3, so empty errors can only mean the skip
    // path.
    const Run alone = importWith(1);
    if (alone.errors.isEmpty())
        GTEST_SKIP() << "no MariaDB";
    const Run batched = importWith(kProgressStepsPerBatch);

    EXPECT_TRUE(alone.errors.contains(QLatin1String("Error occurred with customer update to web site.")))
        << alone.errors.toStdString();
    EXPECT_TRUE(alone.errors.endsWith(QLatin1String("\r\nCustomer code: C3"))) << alone.errors.toStdString();
    // Equal errors and logs show that the halving leaves no trace in what is reported.
    EXPECT_EQ(batched.errors, alone.errors);
    EXPECT_EQ(batched.logged, alone.logged);
    // In halves: the seven together, then C1-C3, then C2-C3 fail; C4-C7
    // land together, and C1, C2 and C3 are written on their own.
    EXPECT_EQ(alone.manyToAStatement, 0);
    // Seven rows split as 3 then 4, three as 1 then 2, and two as 1 and 1. The multi-row
    // statements are those of 7, 3, 4 and 2 rows, which makes four.
    EXPECT_EQ(batched.manyToAStatement, 4);
    EXPECT_TRUE(batched.logged.contains(QLatin1String("kept for the next cycle: 1 write failed on the web site")))
        << batched.logged.toStdString();
}

TEST_F(ProgressCustomersTest, ThroughTheRestApi)
{
    RestStandIn api;
    ASSERT_TRUE(api.available());
    api.seedModel("{}");
    p.settings.txtTirovanX0 = api.baseUrl();
    p.settings.txtTirovanX1 = "KEY";

    ASSERT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();

    const JsonValue model = api.model();
    // Only AB1 becomes a customer; NOMAIL, without an e-mail address, is the one bad customer.
    ASSERT_EQ(model["customers"].count(), 1) << log().toStdString();
    // Model entries are indexed from 1, as the address loop below also assumes.
    EXPECT_EQ(model["customers"].at(1)["account_number"].text(), QStringLiteral("AB1"));
    EXPECT_EQ(model["customers"].at(1)["company"].text(), QStringLiteral("Smith, Jones"));
    EXPECT_EQ(model["cost_centers"].at(1)["code"].text(), QStringLiteral("CC1"));
    QStringList codes;
    for (int i = 1; i <= model["addresses"].count(); ++i)
        codes << model["addresses"].at(i)["code"].text();
    // The delivery address D1 must be among the address codes, whatever position it has.
    EXPECT_TRUE(codes.contains(QStringLiteral("D1"))) << codes.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
}

} // namespace
} // namespace quorvel
