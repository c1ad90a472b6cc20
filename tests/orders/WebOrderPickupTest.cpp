/*
 * Tests for the route that picks up a web shop's orders. Each test builds a ShopFixture (its own
 * program folder and shop database, usually seeded with the sample shop), changes settings or
 * rows, and runs one or more passes through ProcessWebOrders. It then checks the good and bad
 * counters, the files in the order folder, the orders and orders_transactions rows, the status
 * lines, the log and the error text. Counters and error text build up across passes of one
 * fixture, so a second pass that handles nothing leaves the counts where the first left them. With
 * default settings a pass delivers orders 1001 and 1002.
 */
#include "orders/ShopFixture.h"
#include "support/FullDisk.h"
#include "support/OwnMariaDb.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ShopFixture;

// The log is read as Latin-1 so tests can search it for whole lines with contains and count.
QString logText(const ShopFixture& f)
{
    return QString::fromLatin1(f.p.logBytes());
}

// Checks that only the order on the configured channel (lblOPTranValue, matched against opTran)
// with the configured status (optStatusToProcess) is taken. Delivering it raises its opTran by
// one, sets orderStatus to 1 only when chkUpdateInProgress is "1", and writes one transaction row.
TEST(WebOrderPickup, SelectsByStatusAndChannelAndMarksInOneStep)
{
    // channel goes both to lblOPTranValue and to order 1001's opTran; status both to
    // optStatusToProcess and to 1001's orderStatus; inProgress to chkUpdateInProgress;
    // expectedStatusAfter is 1001's orderStatus once it is delivered.
    struct Case {
        const char* name;
        int16_t channel;
        const char* status;
        const char* inProgress;
        int expectedStatusAfter;
    };
    // For example, channel2_inProgressOrders puts 1001 at opTran 2 and status 1 with in-progress
    // on, so it ends at opTran 3 with status still 1. channel0_new_inProgress moves status from 0
    // to 1.
    const Case cases[] = {
        {"channel0_new_inProgress", 0, "0", "1", 1},        {"channel0_new_keepStatus", 0, "0", "0", 0},
        {"channel2_new_inProgress", 2, "0", "1", 1},        {"channel2_inProgressOrders", 2, "1", "1", 1},
        {"channel4_inProgressOrders_keep", 4, "1", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without the sample shop; the script is loaded below only after the database is
        // asserted ready, so a missing database fails the case at once.
        ShopFixture f(QString::fromLatin1(c.name), false);
        ASSERT_TRUE(f.web.ready());
        f.web.runScript(QStringLiteral(QUORVEL_TEST_DATA "/sample_shop.sql"));
        // The status as a number, 0 or 1, for the SQL parameters and for the opposite status 1 -
        // status.
        const int status = QString::fromLatin1(c.status).toInt();
        // Order 1001 waits on this channel and status; 1002 on another channel,
        // 1006 on the other status.
        f.web.exec(QStringLiteral("UPDATE orders SET opTran = ?, orderStatus = ? WHERE idOrder = 1001"),
                   {c.channel, status});
        // 1002 goes two channels above, out of reach of the filter and distinct from the channel+1
        // that 1001 moves to. With channel 0, 1002 sits at opTran 2 and 1001 ends at 1.
        f.web.exec(QStringLiteral("UPDATE orders SET opTran = ? WHERE idOrder = 1002"), {c.channel + 2});
        // 1006 shares the channel but has the opposite status (status "0" gives it orderStatus 1),
        // so only the status filter keeps it out.
        f.web.exec(
            QStringLiteral(
                "INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, rptSubTotal, rptDiscount) "
                "VALUES (1006, ?, ?, 101, 7001, 0, 0)"),
            {1 - status, c.channel});
        f.p.settings.lblOPTranValue = c.channel;
        f.p.settings.optStatusToProcess = QString::fromLatin1(c.status);
        f.p.settings.chkUpdateInProgress = QString::fromLatin1(c.inProgress);
        f.pass();

        // Exactly one order passes both filters.
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
        EXPECT_EQ(f.p.state.counters.OrdersBadCount, 0);
        EXPECT_EQ(f.orderFiles(), QStringList{QStringLiteral("1001.csv")});
        // Maps each idOrder to its (opTran, orderStatus). A missing order would read as (0, 0),
        // because QMap's operator[] inserts a default pair.
        SqlRows rows = f.web.rows(QStringLiteral("SELECT idOrder, opTran, orderStatus FROM orders ORDER BY idOrder"));
        QMap<int, std::pair<int, int>> state;
        for (int i = 0; i < rows.size(); ++i)
            state[rows.value(i, QStringLiteral("idOrder")).toInt()] = {
                rows.value(i, QStringLiteral("opTran")).toInt(), rows.value(i, QStringLiteral("orderStatus")).toInt()};
        // The delivered order moves to the next channel, for example 4 to 5, with the status the
        // case expects.
        EXPECT_EQ(state[1001], std::make_pair(c.channel + 1, c.expectedStatusAfter));
        EXPECT_EQ(state[1002], std::make_pair(c.channel + 2, 0));
        // The cast is needed because channel is int16_t; without it make_pair would build a pair
        // of int16_t and int, which does not compare with the map's pair of ints.
        EXPECT_EQ(state[1006], std::make_pair(int(c.channel), 1 - status));

        // The text names the status change only when the in-progress setting is "1".
        const QString expectedText =
            QString::fromLatin1(c.inProgress) == QLatin1String("1")
                ? QStringLiteral(
                    "Quorvel (v 4.127.0) processed the order for Pulse and updated status from New Order to In Progress")
                : QStringLiteral("Quorvel (v 4.127.0) processed the order for Pulse");
        SqlRows tx = f.web.rows(
            QStringLiteral("SELECT IdOrder, IdUser, transactionType, transaction, dateTime FROM orders_transactions"));
        // Only the delivered order gets a transaction row; 1002 and 1006 get none.
        ASSERT_EQ(tx.size(), 1);
        EXPECT_EQ(tx.value(0, QStringLiteral("IdOrder")).toInt(), 1001);
        EXPECT_EQ(tx.value(0, QStringLiteral("IdUser")).toInt(), 0);
        EXPECT_EQ(tx.value(0, QStringLiteral("transactionType")).toInt(), 0);
        EXPECT_EQ(tx.value(0, QStringLiteral("transaction")).toString(), expectedText);
        EXPECT_FALSE(tx.isNull(0, QStringLiteral("dateTime")));
        // LENGTH counts bytes, which equals the character count of this ASCII text, so the stored
        // text has nothing trimmed and nothing added.
        EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT LENGTH(transaction) FROM orders_transactions")).toInt(),
                  expectedText.size());

        // A second pass finds nothing: the delivered order's marker is odd.
        f.pass();
        // Still 1 because counters accumulate across passes: the second pass added no good order.
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    }
}

// A plain pass on the sample shop: two orders delivered, with status lines, log lines, an audit
// trail and the shop's own tax rate.
TEST(WebOrderPickup, SamplePassLogsStatusesAndCounts)
{
    ShopFixture f(QStringLiteral("sample_pass"));
    ASSERT_TRUE(f.web.ready());
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 0);
    // The status goes from checking, to processing, to sleeping.
    EXPECT_EQ(f.p.person.statuses,
              (QStringList{QStringLiteral("Checking for orders"), QStringLiteral("Processing orders"),
                           QStringLiteral("Process running (sleeping)")}));
    // The last web reference shown is the last order handled, tagged with the shop database's
    // name.
    EXPECT_EQ(f.p.person.webReferences.last(), QStringLiteral("1002 (") + f.web.name() + QStringLiteral(")"));
    EXPECT_FALSE(f.p.state.OrdersBusy);
    // The fixture set 17.5, so 20.0 shows that the pass read the rate from the shop.
    EXPECT_DOUBLE_EQ(f.p.settings.txtDefaultTaxRate, 20.0);
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("1001.csv"), QStringLiteral("1002.csv")}));
    const QString log = logText(f);
    // The "started" line is tagged with the database name, while the "processed OK" lines are
    // tagged with the site prefix S1.
    EXPECT_TRUE(log.contains(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 (") + f.web.name()
                             + QStringLiteral(") Web ref: 1001 started\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 (S1) Web ref: 1001 processed OK\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 (S1) Web ref: 1002 processed OK\r\n")));
    // One audit block per delivered order, each closed by a line of 41 dashes, and nothing after
    // the last block.
    EXPECT_EQ(f.p.state.AuditTrailText,
              QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order number:       (S1) 1001      \r\n")
                  + QString(41, QLatin1Char('-'))
                  + QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order number:       (S1) 1002      \r\n")
                  + QString(41, QLatin1Char('-')));
    // The two delivered orders make two of these three rows.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 1 AND orderStatus = 1")).toInt(),
              3);
}

// With the site's order folder missing, each pass fails both orders, so two passes count 4 bad. No
// order is marked, no transaction row is written and nothing goes to the audit trail.
TEST(WebOrderPickup, FailedDeliveryLeavesTheOrderAndCountsBadOnEveryPass)
{
    ShopFixture f(QStringLiteral("failed_delivery"));
    ASSERT_TRUE(f.web.ready());
    f.site.documentPath = f.p.folder() + QStringLiteral("/no/such/folder");
    f.pass();
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 4);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0 AND orderStatus = 0")).toInt(),
              4);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders_transactions")).toInt(), 0);
    EXPECT_TRUE(f.p.state.AuditTrailText.isEmpty());

    // The failure says why, in the system's words.
    const QString why = QStringLiteral("Couldn't send to Pulse. Check that the path exists\r\n"
                                       "Cannot create a temporary file beside ")
                        + f.site.documentPath + QStringLiteral("/1001.csv: No such file or directory");
    // The error block for one order closes with 67 dashes. Only 1001's block is counted, so 2
    // means one block per pass.
    const QString block = QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order Ref:  (S1) 1001\r\n\r\n") + why
                          + QStringLiteral("\r\nFile not processed\r\n") + QString(67, QLatin1Char('-'));
    EXPECT_EQ(f.p.state.ErrorText.count(block), 2) << f.p.state.ErrorText.toStdString();
    const QString log = logText(f);
    // Every log line carries the version prefix. This sequence appears once per pass, ending with
    // the DID NOT process line.
    EXPECT_EQ(log.count(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 - \r\nv 4.127.0 - Web Order Ref:  (S1) 1001\r\n"
                                       "v 4.127.0 - ")
                        + why
                        + QStringLiteral("\r\nv 4.127.0 - File not processed\r\n"
                                         "v 4.127.0 - 12/12/2026 10:30:00 (S1) Web ref: 1001 DID NOT process\r\n")),
              2);
}

// Needs a folder on a full file system; the test is skipped where none can be made.
TEST(WebOrderPickup, AFullDiskFailsTheOrderWithTheSystemsReasonAndLeavesIt)
{
    testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "no full disk can be made here: " << disk.why().toStdString();
    ShopFixture f(QStringLiteral("full_disk"));
    ASSERT_TRUE(f.web.ready());
    f.site.documentPath = disk.folder();
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0 AND orderStatus = 0")).toInt(),
              4);
    // The folder is left fully empty, hidden entries included, so no partial or temporary file
    // remains after the failed write.
    EXPECT_TRUE(QDir(disk.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // Here the temporary file is created but the write fails, so the reason is "Cannot write" with
    // the system's no-space message.
    const QString why = QStringLiteral("Couldn't send to Pulse. Check that the path exists\r\nCannot write ")
                        + disk.folder() + QStringLiteral("/1001.csv: No space left on device");
    EXPECT_TRUE(f.p.state.ErrorText.contains(why)) << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(logText(f).contains(QStringLiteral("v 4.127.0 - ") + why + QStringLiteral("\r\n")));
}

// Forwards to the real connection; freezes the server just before the first
// statement that marks an order, as a network partition would at that moment.
class FreezingBeforeTheMark final : public Database {
public:
    // The flag is the test's own bool, passed by reference. It makes the freeze happen only once
    // across every connection the factory builds, and it lets the test confirm the freeze took
    // place.
    FreezingBeforeTheMark(std::unique_ptr<Database> real, testing::OwnMariaDb& server, bool& frozen)
        : m_real(std::move(real)), m_server(server), m_frozen(frozen)
    {
    }
    Status open(const QString& connectionString) override { return m_real->open(connectionString); }
    bool isOpen() const override { return m_real->isOpen(); }
    void close() override { m_real->close(); }
    // Queries pass through unchanged; only execute can trigger the freeze.
    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        return m_real->query(sql, params, rows);
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        // The match is on the statement's case-sensitive prefix. Once the flag is set, later
        // passes mark orders normally.
        if (!m_frozen && sql.startsWith(QLatin1String("UPDATE orders SET OPTran"))) {
            m_server.freeze();
            m_frozen = true;
        }
        // The statement is still sent, now to a frozen server, so the route has to hit its
        // time-out.
        return m_real->execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_real->beginTransaction(); }
    Status commit() override { return m_real->commit(); }
    Status rollback() override { return m_real->rollback(); }

private:
    // Owns the real connection; the server and the flag are borrowed and must outlive this object.
    std::unique_ptr<Database> m_real;
    testing::OwnMariaDb& m_server;
    bool& m_frozen;
};

// Uses a database server of the test's own that can be frozen. The first pass freezes before
// connecting, the second freezes just before 1001 is marked, and the third, with the server
// answering, delivers and marks each order once.
TEST(WebOrderPickup, AServerThatStopsAnsweringFailsThePassInBoundedTimeAndLosesNoOrder)
{
    testing::OwnMariaDb server;
    ASSERT_TRUE(server.ready());
    // The fixture runs on the test's own server, so freezing it touches no other test.
    ShopFixture f(QStringLiteral("frozen_server"), true, server.server());
    ASSERT_TRUE(f.web.ready());
    constexpr int kTimeout = 3;
    bool frozen = false;
    // The factory wraps each new ODBC database in FreezingBeforeTheMark and gives the connection a
    // kTimeout of 3 seconds. The lambda captures server and frozen by reference.
    f.connection = TirovanConnection(
        [&] { return std::make_unique<FreezingBeforeTheMark>(createOdbcDatabase(), server, frozen); }, kTimeout);
    // The message prefix names the same 3 seconds as kTimeout.
    const QString silent = QStringLiteral("The web database did not answer within 3 seconds: ");

    // Frozen before the pass: the connection is not made.
    server.freeze();
    QElapsedTimer timer;
    timer.start();
    f.pass();
    // Elapsed whole seconds. The server is resumed before any check, so a failed expectation does
    // not leave it frozen.
    qint64 seconds = timer.elapsed() / 1000;
    server.resume();
    // Thirty seconds allows for several timed-out steps, but not for waiting on the frozen server
    // without end.
    EXPECT_LT(seconds, 10 * kTimeout) << "the pass waited for the frozen server";
    EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    // No order was reached, so the log's web reference is empty.
    EXPECT_TRUE(logText(f).contains(QStringLiteral("10:30:00 - Web ref:  - ") + silent)) << logText(f).toStdString();

    // Order 1001 is written, then the server freezes as it is marked.
    timer.restart();
    f.pass();
    seconds = timer.elapsed() / 1000;
    server.resume();
    // Shows that the freeze came from the marking statement and not from an earlier step.
    EXPECT_TRUE(frozen);
    EXPECT_LT(seconds, 10 * kTimeout) << "the pass waited for the frozen server";
    // Zero after two passes: neither the refused connection nor the frozen mark counted a good
    // order.
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    EXPECT_TRUE(logText(f).contains(QStringLiteral("10:30:00 - Web ref: 1001 - ") + silent))
        << logText(f).toStdString();
    EXPECT_TRUE(f.p.state.ErrorText.contains(silent));
    // All four unmarked sample orders still have opTran 0, so the interrupted mark of 1001 did not
    // land.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0")).toInt(), 4)
        << "no order is marked";
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders_transactions")).toInt(), 0);

    // Once it answers again, the next pass delivers and marks each order once.
    QDir(f.orderFolder()).removeRecursively();
    QDir().mkpath(f.orderFolder());
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2);
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("1001.csv"), QStringLiteral("1002.csv")}));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders_transactions")).toInt(), 2);
    // The distinct count equals the row count, so no order got two transaction rows.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(DISTINCT IdOrder) FROM orders_transactions")).toInt(), 2);
}

// A cost centre code holding CR, LF and commas would start a new record in the CSV order file.
// That order is failed and left unmarked, while the other order goes through.
TEST(WebOrderPickup, ACostCentreCodeThatWouldAddRecordsFailsTheOrderAndLeavesIt)
{
    ShopFixture f(QStringLiteral("hostile_cost_centre"));
    ASSERT_TRUE(f.web.ready());
    f.web.exec(QStringLiteral("UPDATE customers_costcentres SET costCentreCode = ?"),
               {QStringLiteral("CC\r\n9,FREE,0.00,999")});
    f.pass();
    // Order 1001 has the cost centre; 1002 goes through.
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_EQ(f.orderFiles(), QStringList{QStringLiteral("1002.csv")});
    // opTran still 0: the failed order stays waiting for a later pass.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT opTran FROM orders WHERE idOrder = 1001")).toInt(), 0);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("\" holds a line break (CR), which would change the "
                                                            "structure of the order file")))
        << f.p.state.ErrorText.toStdString();
    // The error text quotes the value with CR and LF written out as <CR><LF>.
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("\"CC<CR><LF>9,FREE,0.00,999\"")));
}

// With 1002's cart lines gone, its reader fails. The error block reads "Web Order Ref: 1002" with
// no "(S1)", unlike the writer failures above. Equality also shows that 1001 added nothing to the
// error text.
TEST(WebOrderPickup, ReaderFailureBlockHasNoSitePart)
{
    ShopFixture f(QStringLiteral("reader_failure"));
    ASSERT_TRUE(f.web.ready());
    f.web.exec(QStringLiteral("DELETE FROM cartRows WHERE idDbSessionCart = 7002"));
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_EQ(f.p.state.ErrorText,
              QStringLiteral("\r\n\r\n(12/12/2026 - 10:30:00)\r\nWeb Order Ref: 1002\r\n\r\n"
                             "No order lines present for web order: 1002\r\nFile not processed\r\n")
                  + QString(67, QLatin1Char('-')));
}

// Without the shop's default VAT row the run stops before any order. It leaves one timestamped
// error line, a log line with an empty web ref, and all four waiting orders unmarked.
TEST(WebOrderPickup, MissingDefaultVatEndsTheRunBeforeAnyOrder)
{
    ShopFixture f(QStringLiteral("no_default_vat"));
    ASSERT_TRUE(f.web.ready());
    f.web.exec(QStringLiteral("DELETE FROM _config_store WHERE cs_name = 'cs_defaultVat'"));
    f.pass();
    EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount + f.p.state.counters.OrdersBadCount, 0);
    EXPECT_TRUE(f.orderFiles().isEmpty());
    EXPECT_FALSE(f.p.state.OrdersBusy);
    EXPECT_EQ(f.p.state.ErrorText,
              QStringLiteral("\r\n12/12/2026 10:30:00 - The shop's _config_store has no cs_defaultVat row"));
    EXPECT_TRUE(logText(f).contains(QStringLiteral(
        "v 4.127.0 - 12/12/2026 10:30:00 - Web ref:  - The shop's _config_store has no cs_defaultVat row\r\n")));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0")).toInt(), 4);
}

// Port 1 makes the connection fail. Run interactively, the failure shows one message without the
// password and stops the process timer, while OrdersBusy stays as the caller set it. Run silently,
// it shows no message and the timer keeps running.
TEST(WebOrderPickup, UnreachableServerInteractiveShowsMessageAndStopsTimer)
{
    ShopFixture f(QStringLiteral("unreachable"), false);
    f.p.settings.txtPort = QStringLiteral("1");
    f.p.state.ProcessRunning = true;
    f.p.state.OrdersBusy = true; // a manual run holds the flag
    // false runs the pass interactively, so the failure is shown as a message.
    f.pass(false);
    ASSERT_EQ(f.p.person.messages.size(), 1);
    EXPECT_TRUE(f.p.person.messages[0].startsWith(QStringLiteral(
        "There is a problem connecting to the Tirovan server\r\n\r\nCheck that this PC can connect to the internet\r\n\r\n")));
    EXPECT_TRUE(f.p.person.messages[0].endsWith(QStringLiteral("\r\nerr tracking: 2")));
    EXPECT_FALSE(f.p.person.messages[0].contains(f.p.settings.DatabasePassword));
    EXPECT_FALSE(f.p.state.ProcessRunning);
    EXPECT_TRUE(f.p.state.OrdersBusy);
    EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));

    // Silent: only the log and the error text; the timer keeps running.
    ShopFixture g(QStringLiteral("unreachable_silent"), false);
    g.p.settings.txtPort = QStringLiteral("1");
    g.p.state.ProcessRunning = true;
    g.pass(true);
    EXPECT_TRUE(g.p.person.messages.isEmpty());
    EXPECT_TRUE(g.p.state.ProcessRunning);
    // OrdersBusy was never set here, and the silent failure leaves it false.
    EXPECT_FALSE(g.p.state.OrdersBusy);
    EXPECT_FALSE(g.p.state.ErrorText.isEmpty());
}

// A password shorter than four characters is replaced, in the settings too, by the fallback from
// the platform settings. A four-character one is used as it is. With a short password and no
// fallback, the error names the missing FallbackDatabasePassword.
TEST(WebOrderPickup, ShortPasswordUsesTheFallbackFromPlatformIni)
{
    ShopFixture f(QStringLiteral("fallback_pw"));
    ASSERT_TRUE(f.web.ready());
    // The last 20 characters of the database name make the user unique to this fixture.
    const QString user = QStringLiteral("fb_%1").arg(f.web.name().right(20));
    // The fallback holds a semicolon, a closing brace and a non-ASCII character, which the
    // connection string has to carry intact.
    const QString fallback = QStringLiteral("fall;back}\u00a3pw");
    ASSERT_TRUE(f.web.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(user, fallback)));
    ASSERT_TRUE(f.web.exec(QStringLiteral("GRANT ALL ON *.* TO '%1'@'%'").arg(user)));
    f.p.settings.txtLogin = user;
    f.p.settings.DatabasePassword = QStringLiteral("abc");
    f.p.platform.FallbackDatabasePassword = fallback;
    f.pass();
    EXPECT_EQ(f.p.settings.DatabasePassword, fallback);
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();

    // Four characters are used as they are (and fail here).
    ShopFixture g(QStringLiteral("four_char_pw"));
    g.p.settings.txtLogin = user;
    g.p.settings.DatabasePassword = QStringLiteral("abcd");
    g.p.platform.FallbackDatabasePassword = fallback;
    g.pass();
    EXPECT_EQ(g.p.settings.DatabasePassword, QStringLiteral("abcd"));
    EXPECT_EQ(g.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    // Users are server-wide, so the one created here is dropped through f's database.
    f.web.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));

    // No fallback configured: a clear error, no connection attempt with the short one.
    ShopFixture h(QStringLiteral("no_fallback"), false);
    h.p.settings.DatabasePassword = QStringLiteral("ab");
    h.pass();
    EXPECT_TRUE(h.p.state.ErrorText.contains(QStringLiteral("FallbackDatabasePassword")));
}

// A site with an empty database name makes the route do nothing: no status, no busy flag and no
// connection.
TEST(WebOrderPickup, EmptyDatabaseNameDoesNothing)
{
    testing::TestProgram p;
    TirovanConnection connection;
    WebDatabaseOrderRoute route(p.ctx, connection);
    SiteValues site;
    route.ProcessWebOrders(site, true);
    EXPECT_TRUE(p.person.statuses.isEmpty());
    EXPECT_FALSE(p.state.OrdersBusy);
    EXPECT_FALSE(connection.isOpen());
}

// cmbSystem is matched with exact case, so "pulse" finds no writer and both orders fail unmarked.
// Switching to Spicers with SpicerLink on then delivers both, writes ORIMPORT files to the
// SpicerLink URL and to the site's SpicerLink folder, and names Spicers in the transaction text.
TEST(WebOrderPickup, BackOfficeWithoutWriterFailsUnlessSpicerLinkDelivers)
{
    ShopFixture f(QStringLiteral("no_writer"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.cmbSystem = QStringLiteral("pulse"); // exact case only
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_TRUE(f.p.state.ErrorText.contains(
        QStringLiteral("No order writer for the back-office system \"pulse\": the order was not delivered")));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders_transactions")).toInt(), 0);

    f.p.settings.cmbSystem = QStringLiteral("Spicers");
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.pass();
    // 2 is the total after both passes, since the first pass added no good order.
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2);
    EXPECT_TRUE(QFile::exists(f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.001")));
    EXPECT_TRUE(QFile::exists(f.orderFolder() + QStringLiteral("/SpicerLink/ORIMPORT.002")));
    EXPECT_TRUE(QDir(f.orderFolder() + QStringLiteral("/SpicerLink/backup")).exists());
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT transaction FROM orders_transactions LIMIT 1")).toString(),
              QStringLiteral("Quorvel (v 4.127.0) processed the order for Spicers and updated status from New "
                             "Order to In Progress"));
}

// When the main writer fails, SpicerLink is not tried, so its import folder is never created.
TEST(WebOrderPickup, FailedMainWriterSkipsSpicerLink)
{
    ShopFixture f(QStringLiteral("spicer_skipped"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.site.documentPath = f.p.folder() + QStringLiteral("/missing");
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_FALSE(QDir(f.p.settings.txtSpicersURL).exists());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// With orders_transactions gone, the mark cannot be written whole. The order's own update does not
// stay either, the run ends with an error, and the order is not counted as good.
TEST(WebOrderPickup, AFailedTransactionRowLeavesTheOrderUnmarked)
{
    ShopFixture f(QStringLiteral("mark_rollback"));
    ASSERT_TRUE(f.web.ready());
    f.web.exec(QStringLiteral("DROP TABLE orders_transactions"));
    f.pass();
    // Delivered, but the mark could not be written whole: nothing of it stays,
    // the run ends, and the next pass delivers the order again.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0 AND orderStatus = 0")).toInt(),
              4);
    EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_TRUE(logText(f).contains(QStringLiteral(" - Web ref: 1001 - ")));
}

// The writers use the site's documentPath and ignore txtDocumentPath, even when it lists the order
// folder among its ';'-separated entries. With the OPIPS interface on, file names start with the
// site prefix.
TEST(WebOrderPickup, WritersUseTheSitesOwnOrderFolder)
{
    ShopFixture f(QStringLiteral("site_folder"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.txtDocumentPath = f.p.folder() + QStringLiteral("/one;") + f.orderFolder();
    f.p.settings.chkUseOpipsInterface = QStringLiteral("1");
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("S1_1001.csv"), QStringLiteral("S1_1002.csv")}));
    EXPECT_TRUE(QFile::exists(f.orderFolder() + QStringLiteral("/SpicerLink/ORIMPORT.001")));
}

// openTirovan reports the configured database name and leaves the connection usable. The sample
// shop has 5 orders. On a failed open, with the fourth argument false, it shows one message built
// from the failure text, closes the connection and clears its database name, so later queries
// fail.
TEST(WebOrderPickup, OpenTirovanUsesTheConfiguredDatabase)
{
    ShopFixture f(QStringLiteral("open_tirovan"));
    ASSERT_TRUE(f.web.ready());
    QString database;
    EXPECT_TRUE(openTirovan(f.p.ctx, f.connection, database, false));
    EXPECT_EQ(database, f.web.name());
    EXPECT_EQ(f.connection.databaseName(), f.web.name());
    SqlRows rows;
    EXPECT_TRUE(f.connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM orders"), {}, rows));
    EXPECT_EQ(rows.value(0, QStringLiteral("n")).toInt(), 5);
    f.p.settings.txtPort = QStringLiteral("1");
    QString failure;
    EXPECT_FALSE(openTirovan(f.p.ctx, f.connection, database, false, QString(), &failure));
    ASSERT_EQ(f.p.person.messages.size(), 1);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_EQ(f.p.person.messages[0], QStringLiteral("Couldn't connect onto Web Site\r\n") + failure);
    EXPECT_FALSE(f.connection.isOpen());
    EXPECT_TRUE(f.connection.databaseName().isEmpty());
    EXPECT_FALSE(f.connection.query(QStringLiteral("SELECT 1"), {}, rows));
}

} // namespace
} // namespace quorvel
