// The order writers that send to a server, with the server down, frozen or
// refusing: one dead server costs one time-out per pass, the orders behind it
// wait for the next pass without being tried, nothing is shown on an
// unattended pass, and once the server is back every order arrives once.
#include "orders/OrderDispatcher.h"
#include "orders/SqlServerConnection.h"
#include "orders/WatchedFtpClient.h"
#include "orders/writers/SqlServerOrderTables.h"
#include "support/OwnFtpServer.h"
#include "support/OwnMariaDb.h"
#include "support/FreePort.h"
#include "support/OwnTdsServer.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::OwnFtpServer;
using testing::TestProgram;
using testing::WatchedFtpClient;

constexpr int kTimeout = 2; // seconds, the client's connect and stall time-outs

OrderRecords anOrder(const QString& id)
{
    OrderRecords o;
    o.header.WebOrderReference = id;
    o.header.OrderDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    CustomerRecord& c = o.ordCustomer;
    c.AccountCode = QStringLiteral("ACC1");
    c.Name = QStringLiteral("Ann Buyer");
    c.CompanyName = QStringLiteral("Buyer Ltd");
    c.Address = QStringLiteral("1 Road\r\nTown");
    c.Address1 = QStringLiteral("1 Road");
    c.City = QStringLiteral("Town");
    c.Postcode = QStringLiteral("AB1 2CD");
    c.WebAddressId = QStringLiteral("9");
    for (int i = 1; i <= 2; ++i) {
        OrderLine& l = o.lines[i];
        l.LineNumber = i;
        l.ProductCode = QStringLiteral("P%1").arg(i);
        l.ProductDescription = QStringLiteral("Product %1").arg(i);
        l.PackSize = 1;
        l.QtyOrdered = i;
        l.UnitNet = 2.5;
        l.LineNet = 2.5 * i;
        l.VATRate = 20;
    }
    return o;
}

// A back office that sends to the FTP server, and where each order's file
// lands there.
struct FtpBackOffice {
    const char* system;
    const char* remoteFolder;
    QString (*remoteName)(const QString& id);
};

const FtpBackOffice kFtpBackOffices[] = {
    {"Progress", "", [](const QString& id) { return QStringLiteral("ord_S1_") + id + QStringLiteral(".xml"); }},
    {"Horizon", "", [](const QString& id) { return QStringLiteral("ord_S1_") + id + QStringLiteral(".xml"); }},
    {"Vision", "OrderImport", [](const QString& id) { return QStringLiteral("ProfS_") + id + QStringLiteral(".csv"); }},
};

struct FtpRoad {
    explicit FtpRoad(const FtpBackOffice& b, long timeoutSeconds = kTimeout,
                     const testing::OwnFtpServerOptions& options = {})
        : backOffice(b), server(options), ftp(timeoutSeconds)
    {
        p.settings.cmbSystem = QLatin1String(b.system);
        p.settings.chkUsingSpicerLink = QStringLiteral("0");
        site = siteWith(server.login(), server.password());
        if (QLatin1String(b.system) == QLatin1String("Vision"))
            server.makeFolder(QStringLiteral("OrderImport"));
    }
    // A site of the back office that reaches the server with this account.
    SiteValues siteWith(const QString& login, const QString& password) const
    {
        SiteValues s;
        s.sitePrefix = QStringLiteral("S1");
        s.documentPath = p.folder();
        if (QLatin1String(backOffice.system) == QLatin1String("Vision")) {
            s.profsUrl = server.server();
            s.profsLogin = login;
            s.profsPassword = password;
        } else {
            s.ftpAddress = server.server();
            s.ftpLogin = login;
            s.ftpPassword = password;
        }
        return s;
    }
    bool deliver(const QString& id) { return deliver(id, site); }
    bool deliver(const QString& id, const SiteValues& from)
    {
        OrderDelivery d;
        d.orderId = id;
        d.site = from;
        d.silent = true;
        d.ftp = &ftp;
        OrderRecords order;
        const OrderReader reader = [&id](OrderRecords& o, OrderTotals& t, bool&, QString&) {
            o = anOrder(id);
            t.newLineNumber = 2;
        };
        return SendOrderToBackOffice(p.ctx, d, order, reader);
    }
    // One pass over the orders, begun as the processing clock begins one.
    int pass(const QStringList& ids)
    {
        p.state.deadServers.clear();
        int delivered = 0;
        for (const QString& id : ids)
            delivered += deliver(id) ? 1 : 0;
        return delivered;
    }
    QStringList remoteFiles() const
    {
        return QDir(server.path(QLatin1String(backOffice.remoteFolder))).entryList(QDir::Files, QDir::Name);
    }
    QString serverName() const { return QStringLiteral("FTP server ") + server.server(); }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    const FtpBackOffice& backOffice;
    OwnFtpServer server;
    TestProgram p;
    SiteValues site;
    WatchedFtpClient ftp;
};

const QStringList kOrders{QStringLiteral("501"), QStringLiteral("502"), QStringLiteral("503"), QStringLiteral("504")};

// The pass's closing line for `server`, which must say what the server did
// ("did not answer", "refused the connection", "refused the login ...") and
// how many orders wait: one line, whatever its reason says.
void expectClosingLine(const DeadServers& dead, const QString& server, const QString& what, int waiting)
{
    const QStringList lines = dead.waitingReport();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" orders left for the next pass because ") + server
                                    + QLatin1Char(' ') + what + QStringLiteral(" (")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("): %1").arg(waiting))) << lines[0].toStdString();
}

TEST(DeadServer, AFrozenFtpServerHoldsThePassForOneTimeOutAndEveryOrderArrivesOnceItIsBack)
{
    for (const FtpBackOffice& b : kFtpBackOffices) {
        SCOPED_TRACE(b.system);
        FtpRoad road(b);
        ASSERT_TRUE(road.server.ready());

        road.server.freeze();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(road.pass(kOrders), 0);
        const qint64 ms = timer.elapsed();
        road.server.resume();
        // One time-out for the first order; the others do not try the
        // server at all.
        EXPECT_LT(ms, 2 * kTimeout * 1000 + 1500) << "the pass waited for the frozen server more than once";
        EXPECT_EQ(road.p.state.deadServers.waiting(road.serverName(), QStringLiteral("orders")), 3);
        expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("did not answer"), 3);
        EXPECT_EQ(road.p.state.ErrorText.count(QStringLiteral("Web Order Ref:")), 1)
            << road.p.state.ErrorText.toStdString();
        // libcurl words it by the step it waited at: "timed out", "timeout".
        EXPECT_TRUE(road.p.state.ErrorText.contains(QRegularExpression(QStringLiteral("time(d )?out"))))
            << road.p.state.ErrorText.toStdString();
        EXPECT_TRUE(road.p.person.messages.isEmpty());
        EXPECT_EQ(road.ftp.uploads + road.ftp.sessions, 1);

        // The next pass, with the server answering again: each order once.
        road.ftp.uploads = 0;
        EXPECT_EQ(road.pass(kOrders), 4) << road.p.state.ErrorText.toStdString();
        EXPECT_EQ(road.ftp.uploads, 4);
        QStringList expected;
        for (const QString& id : kOrders)
            expected << b.remoteName(id);
        EXPECT_EQ(road.remoteFiles(), expected);
    }
}

TEST(DeadServer, AKilledOrRefusingFtpServerIsTriedOncePerPass)
{
    for (const FtpBackOffice& b : kFtpBackOffices) {
        SCOPED_TRACE(b.system);
        {
            // Refused login: the first order fails with the server's answer,
            // the others wait without a login of their own. (The server
            // answers a wrong password after 3 seconds.)
            FtpRoad road(b, 10);
            ASSERT_TRUE(road.server.ready());
            road.site.ftpPassword = road.site.profsPassword = QStringLiteral("Wr0ngSecret!");
            if (road.site.profsUrl.isEmpty())
                road.site.profsPassword.clear();
            EXPECT_EQ(road.pass(kOrders), 0);
            EXPECT_EQ(road.ftp.uploads + road.ftp.sessions, 1);
            EXPECT_EQ(road.p.state.deadServers.waiting(road.serverName(), QStringLiteral("orders")), 3);
            expectClosingLine(road.p.state.deadServers, road.serverName(),
                              QStringLiteral("refused the login \"progress\""), 3);
            EXPECT_TRUE(road.p.state.ErrorText.contains(QStringLiteral("530"))) << road.p.state.ErrorText.toStdString();
            EXPECT_FALSE(road.log().contains(QStringLiteral("Wr0ngSecret!")));
            EXPECT_TRUE(road.p.person.messages.isEmpty());
        }
        // Killed: refused at once, once.
        FtpRoad road(b);
        ASSERT_TRUE(road.server.ready());
        road.server.stop();
        EXPECT_EQ(road.pass(kOrders), 0);
        EXPECT_EQ(road.ftp.uploads + road.ftp.sessions, 1);
        EXPECT_EQ(road.p.state.deadServers.waiting(road.serverName(), QStringLiteral("orders")), 3);
        expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("refused the connection"), 3);
        EXPECT_TRUE(road.p.person.messages.isEmpty());
        EXPECT_EQ(road.log().count(QStringLiteral("ftp failed.")), 1) << road.log().toStdString();
    }
}

// Sites or accounts that share an FTP server: one whose login is refused (an
// expired password) holds back no other account's orders, which go in the
// same pass. A server that is down for everyone still costs one try.
TEST(DeadServer, ARefusedLoginHoldsBackThatAccountAloneAndTheOtherAccountsOrdersGoInTheSamePass)
{
    for (const FtpBackOffice& b : kFtpBackOffices) {
        SCOPED_TRACE(b.system);
        testing::OwnFtpServerOptions twoAccounts;
        twoAccounts.moreAccounts = {{QStringLiteral("second"), QStringLiteral("second-pw")}};
        FtpRoad road(b, 10, twoAccounts);
        ASSERT_TRUE(road.server.ready());
        const SiteValues refused = road.siteWith(road.server.login(), QStringLiteral("Exp1red-pw"));
        const SiteValues other = road.siteWith(QStringLiteral("second"), QStringLiteral("second-pw"));

        road.p.state.deadServers.clear();
        const QList<std::pair<QString, const SiteValues*>> pass{{kOrders[0], &refused},
                                                                {kOrders[1], &other},
                                                                {kOrders[2], &refused},
                                                                {kOrders[3], &other}};
        QStringList delivered;
        for (const auto& [id, site] : pass) {
            if (road.deliver(id, *site))
                delivered << id;
        }
        EXPECT_EQ(delivered, (QStringList{kOrders[1], kOrders[3]})) << road.p.state.ErrorText.toStdString();
        EXPECT_EQ(road.remoteFiles(), (QStringList{b.remoteName(kOrders[1]), b.remoteName(kOrders[3])}));
        // The refused account tried once; its second order waits.
        // ProfS looks into its folder before each upload.
        const int callsPerOrder = QLatin1String(b.system) == QLatin1String("Vision") ? 2 : 1;
        EXPECT_EQ(road.ftp.uploads + road.ftp.sessions, 1 + 2 * callsPerOrder);
        EXPECT_TRUE(road.p.state.deadServers.isDown(road.serverName(), road.server.login()));
        EXPECT_FALSE(road.p.state.deadServers.isDown(road.serverName(), QStringLiteral("second")));
        expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("refused the login \"progress\""),
                          1);
        EXPECT_FALSE(road.log().contains(QStringLiteral("Exp1red-pw")));

        // Stopped, the server refuses every account: one try in the pass.
        // (New orders: Vision has not yet taken the LEO files of the others.)
        road.server.stop();
        road.ftp.uploads = road.ftp.sessions = 0;
        road.p.state.deadServers.clear();
        for (const auto& [id, site] : pass)
            EXPECT_FALSE(road.deliver(QLatin1Char('6') + id.mid(1), *site)) << id.toStdString();
        EXPECT_EQ(road.ftp.uploads + road.ftp.sessions, 1);
        expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("refused the connection"), 3);
    }
}

// A refused rename is the command's failure, not the server's: each order
// tries it and fails on its own, and none is marked delivered. (ProfS's
// folder holding its final name means ProfS has not taken an earlier file:
// see ProfSOrderCsv.)
TEST(DeadServer, ARefusedRenameFailsEachOrderWithoutStoppingTheServer)
{
    for (const FtpBackOffice& b : {kFtpBackOffices[0], kFtpBackOffices[1]}) {
        SCOPED_TRACE(b.system);
        FtpRoad road(b);
        ASSERT_TRUE(road.server.ready());
        // A folder under each final name: the server refuses to rename onto it.
        for (const QString& id : kOrders)
            QDir().mkpath(road.server.path(QLatin1String(b.remoteFolder)) + QLatin1Char('/') + b.remoteName(id)
                          + QStringLiteral("/held"));
        const QStringList two{kOrders[0], kOrders[1]};
        EXPECT_EQ(road.pass(two), 0);
        EXPECT_FALSE(road.p.state.deadServers.isDown(road.serverName()));
        EXPECT_EQ(road.ftp.uploads, 2);
        EXPECT_EQ(road.log().count(QStringLiteral("Could not rename remote file")), 2) << road.log().toStdString();
        EXPECT_TRUE(road.p.person.messages.isEmpty());
    }
}

// The "SM" back office's rows go to a MariaDB server of the test's own
// standing in for SQL Server, which freezes or goes away on cue.
struct SqlRoad {
    SqlRoad() : web(QStringLiteral("sm_dead"), server.server())
    {
        if (server.ready() && web.ready())
            ready = web.runScript(QStringLiteral(QUORVEL_TEST_DATA "/sqlserver_orders.sql"));
        Settings& s = p.settings;
        s.txtMSSQLServer = server.server().host + QLatin1Char(':') + server.server().port;
        s.txtMSSQLUid = server.server().user;
        s.txtMSSQLpwd = server.server().password;
        s.txtMSSQLDatabase = web.name();
        p.platform.SqlServerOdbcDriver = QStringLiteral("MariaDB Unicode");
        access.timeoutSeconds = kTimeout;
    }
    bool insert(const QString& id, QString* failure = nullptr)
    {
        return InsertSqlServerOrder(p.ctx, id, 2, QStringLiteral("S1"), anOrder(id), failure, true, access);
    }
    int headers() { return web.scalar(QStringLiteral("SELECT COUNT(*) FROM quorvel_order_header")).toInt(); }

    testing::OwnMariaDb server;
    TestProgram p;
    testing::TestWebDatabase web;
    SqlServerAccess access;
    bool ready = false;
};

TEST(DeadServer, AFrozenSqlServerFailsTheOrderWithinTheTimeOutAndTheOrdersAfterItWait)
{
    SqlRoad road;
    ASSERT_TRUE(road.ready);
    const QString name = sqlServerName(road.p.settings);

    road.server.freeze();
    QElapsedTimer timer;
    timer.start();
    QString failure;
    EXPECT_FALSE(road.insert(QStringLiteral("501"), &failure));
    const qint64 first = timer.elapsed();
    EXPECT_FALSE(road.insert(QStringLiteral("502")));
    EXPECT_FALSE(road.insert(QStringLiteral("503")));
    const qint64 all = timer.elapsed();
    road.server.resume();
    EXPECT_LT(first, 5 * kTimeout * 1000) << failure.toStdString();
    EXPECT_LT(all - first, 500) << "the orders after the first tried the frozen server again";
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The SQL Server did not answer within 2 seconds: ")))
        << failure.toStdString();
    EXPECT_EQ(road.p.state.deadServers.waiting(name, QStringLiteral("orders")), 2);
    EXPECT_TRUE(road.p.person.messages.isEmpty());

    // The next pass writes each order once.
    road.p.state.deadServers.clear();
    for (const char* id : {"501", "502", "503"})
        EXPECT_TRUE(road.insert(QLatin1String(id))) << id;
    EXPECT_EQ(road.headers(), 3);
}

// Forwards to the real connection; freezes the server just before the
// statement that `when` picks, as a hung host would at that moment.
class FreezingConnection final : public Database {
public:
    FreezingConnection(std::unique_ptr<Database> real, testing::OwnMariaDb& server, QString when, bool& frozen)
        : m_real(std::move(real)), m_server(server), m_when(std::move(when)), m_frozen(frozen)
    {
    }
    Status open(const QString& connectionString) override { return m_real->open(connectionString); }
    bool isOpen() const override { return m_real->isOpen(); }
    void close() override { m_real->close(); }
    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        return m_real->query(sql, params, rows);
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        freezeAt(sql.startsWith(m_when));
        return m_real->execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_real->beginTransaction(); }
    void setTimeouts(int loginSeconds, int statementSeconds) override
    {
        m_real->setTimeouts(loginSeconds, statementSeconds);
    }
    Status commit() override
    {
        freezeAt(m_when == QLatin1String("COMMIT"));
        return m_real->commit();
    }
    Status rollback() override { return m_real->rollback(); }

private:
    void freezeAt(bool now)
    {
        if (now && !m_frozen) {
            m_server.freeze();
            m_frozen = true;
        }
    }
    std::unique_ptr<Database> m_real;
    testing::OwnMariaDb& m_server;
    QString m_when;
    bool& m_frozen;
};

TEST(DeadServer, ASqlServerThatFreezesHalfWayKeepsNoRowOrSaysTheOrderMayGoTwice)
{
    SqlRoad road;
    ASSERT_TRUE(road.ready);
    const QString name = sqlServerName(road.p.settings);
    bool frozen = false;

    // Frozen as the first line row goes: the transaction never commits.
    road.access.factory = [&] {
        return std::make_unique<FreezingConnection>(createOdbcDatabase(), road.server,
                                                    QStringLiteral("INSERT INTO quorvel_order_lines"), frozen);
    };
    QString failure;
    EXPECT_FALSE(road.insert(QStringLiteral("501"), &failure));
    EXPECT_TRUE(frozen);
    road.server.resume();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("No row of the order was kept: The SQL Server did not answer "
                                                  "within 2 seconds: ")))
        << failure.toStdString();
    EXPECT_TRUE(road.p.state.deadServers.isDown(name));
    EXPECT_FALSE(road.insert(QStringLiteral("502")));
    EXPECT_EQ(road.p.state.deadServers.waiting(name, QStringLiteral("orders")), 1);
    for (int i = 0; i < 50 && road.headers() != 0; ++i)
        QThread::msleep(100);
    EXPECT_EQ(road.headers(), 0);

    // Frozen as the rows are committed: the outcome is unknown, and the
    // failure says which order the back office may now get twice.
    road.p.state.deadServers.clear();
    frozen = false;
    road.access.factory = [&] {
        return std::make_unique<FreezingConnection>(createOdbcDatabase(), road.server, QStringLiteral("COMMIT"),
                                                    frozen);
    };
    EXPECT_FALSE(road.insert(QStringLiteral("503"), &failure));
    road.server.resume();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("The SQL Server went away while the order's rows were committed, "
                                                  "so they may be there: the next attempt writes them again, and "
                                                  "quorvel_order_header may then hold order 503 of site \"S1\" "
                                                  "twice. The SQL Server did not answer within 2 seconds: ")))
        << failure.toStdString();
    EXPECT_TRUE(road.p.person.messages.isEmpty());
}

// The "SM" back office through the real FreeTDS driver, the program's
// default, against a stand-in of a SQL Server that fails on cue.
constexpr int kTdsTimeout = 4; // seconds; the program's is 60

struct TdsRoad {
    explicit TdsRoad(const testing::OwnTdsServerOptions& options) : server(options)
    {
        Settings& s = p.settings;
        s.cmbSystem = QStringLiteral("SM");
        s.chkUsingSpicerLink = QStringLiteral("0");
        s.txtMSSQLServer = server.server();
        s.txtMSSQLUid = QStringLiteral("sa");
        s.txtMSSQLpwd = QStringLiteral("Tds-Secret-7");
        s.txtMSSQLDatabase = QStringLiteral("Orders");
        access.timeoutSeconds = kTdsTimeout;
        site.sitePrefix = QStringLiteral("S1");
        site.documentPath = p.folder();
    }
    int pass(const QStringList& ids)
    {
        p.state.deadServers.clear();
        int delivered = 0;
        for (const QString& id : ids) {
            OrderDelivery d;
            d.orderId = id;
            d.site = site;
            d.silent = true;
            d.sqlServer = &access;
            OrderRecords order;
            const OrderReader reader = [&id](OrderRecords& o, OrderTotals& t, bool&, QString&) {
                o = anOrder(id);
                t.newLineNumber = 2;
            };
            delivered += SendOrderToBackOffice(p.ctx, d, order, reader) ? 1 : 0;
        }
        return delivered;
    }
    // How many of the stand-in's log lines start with `event`.
    int seen(const QString& event) const
    {
        int n = 0;
        for (const QString& line : server.log())
            n += line.startsWith(event) ? 1 : 0;
        return n;
    }
    QString serverName() const { return QStringLiteral("SQL Server ") + server.server(); }

    testing::OwnTdsServer server;
    TestProgram p;
    SiteValues site;
    SqlServerAccess access;
};

// A server that takes the connection and never answers: FreeTDS gives up
// after the time-out, once in the pass, and the orders after it wait.
TEST(DeadServer, ASqlServerThroughFreeTdsThatNeverAnswersHoldsThePassForOneTimeOut)
{
    testing::OwnTdsServerOptions never;
    never.neverAnswers = true;
    TdsRoad road(never);
    ASSERT_TRUE(road.server.ready());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(road.pass(kOrders), 0);
    const qint64 ms = timer.elapsed();
    EXPECT_LT(ms, kTdsTimeout * 1000 + 1500) << "the pass waited longer than the time-out for a silent server";
    // The stand-in's readiness probe, then the pass's one try.
    EXPECT_EQ(road.seen(QStringLiteral("connect")), 2) << road.server.log().join(QLatin1Char('\n')).toStdString();
    expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("did not answer"), 3);
    const QString& errors = road.p.state.ErrorText;
    EXPECT_EQ(errors.count(QStringLiteral("Web Order Ref:")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The SQL Server did not answer within %1 seconds: ").arg(kTdsTimeout)))
        << errors.toStdString();
    EXPECT_FALSE(road.p.logBytes().contains("Tds-Secret-7"));
    EXPECT_TRUE(road.p.person.messages.isEmpty());
}

// A server that takes the login and falls silent in the middle of the
// order's statements: the statement's time-out ends the wait, no row is
// kept, the orders after it wait; once the server answers, each order goes
// once.
TEST(DeadServer, ASqlServerThroughFreeTdsThatFallsSilentMidStatementHoldsThePassForOneTimeOut)
{
    testing::OwnTdsServerOptions silent;
    silent.silentOn = QStringLiteral("INSERT INTO quorvel_order_lines");
    TdsRoad road(silent);
    ASSERT_TRUE(road.server.ready());
    road.server.setSilent(true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(road.pass(kOrders), 0);
    const qint64 ms = timer.elapsed();
    const QString log = road.server.log().join(QLatin1Char('\n'));
    EXPECT_LT(ms, kTdsTimeout * 1000 + 1500) << "the pass waited longer than the time-out for a silent server";
    EXPECT_EQ(road.seen(QStringLiteral("login sa Orders")), 1) << log.toStdString();
    EXPECT_EQ(road.seen(QStringLiteral("silent INSERT INTO quorvel_order_lines")), 1) << log.toStdString();
    EXPECT_EQ(road.seen(QStringLiteral("tm commit")), 0) << log.toStdString();
    expectClosingLine(road.p.state.deadServers, road.serverName(), QStringLiteral("did not answer"), 3);
    const QString& errors = road.p.state.ErrorText;
    EXPECT_EQ(errors.count(QStringLiteral("Web Order Ref:")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("No row of the order was kept: The SQL Server did not answer within "
                                               "%1 seconds: ")
                                    .arg(kTdsTimeout)))
        << errors.toStdString();
    EXPECT_TRUE(road.p.person.messages.isEmpty());

    // The server answers again: the next pass delivers each order once.
    road.server.setSilent(false);
    EXPECT_EQ(road.pass(kOrders), 4) << road.p.state.ErrorText.toStdString();
    EXPECT_EQ(road.seen(QStringLiteral("login sa Orders")), 1 + 4);
    EXPECT_EQ(road.seen(QStringLiteral("tm commit")), 4);
}

// What the closing line says of a SQL Server that refused, for each way of
// refusing; the orders after the first wait either way.
TEST(DeadServer, TheClosingLineSaysWhatTheSqlServerDid)
{
    testing::OwnTdsServerOptions refusing;
    refusing.refusesLogins = true;
    TdsRoad refusesLogin(refusing);
    ASSERT_TRUE(refusesLogin.server.ready());
    EXPECT_EQ(refusesLogin.pass(kOrders), 0);
    expectClosingLine(refusesLogin.p.state.deadServers, refusesLogin.serverName(),
                      QStringLiteral("refused the login \"sa\""), 3);
    EXPECT_TRUE(refusesLogin.p.state.ErrorText.contains(QStringLiteral("Login failed for user 'sa'")))
        << refusesLogin.p.state.ErrorText.toStdString();

    TdsRoad stopped{testing::OwnTdsServerOptions{}};
    ASSERT_TRUE(stopped.server.ready());
    stopped.p.settings.txtMSSQLServer = QStringLiteral("127.0.0.1:%1").arg(testing::freePort());
    stopped.pass(kOrders);
    expectClosingLine(stopped.p.state.deadServers, QStringLiteral("SQL Server ") + stopped.p.settings.txtMSSQLServer,
                      QStringLiteral("refused the connection"), 3);
}

} // namespace
} // namespace quorvel
