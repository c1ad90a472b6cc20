// The "SM" back office's statements, checked as text, then executed through
// the program's ODBC code against the loopback MariaDB (SQL Server itself
// cannot run here); and a refused connection through the FreeTDS driver.
#include "orders/ShopFixture.h"
#include "orders/SqlServerConnection.h"
#include "orders/writers/SqlServerOrderTables.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"

#include <QThread>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::TestWebDatabase;

// Builds an order with three lines and values that need converting: apostrophes, backslashes, HTML
// entities and a three-decimal discount. The delivery address repeats the invoice address except
// for Address1 and the title.
OrderRecords order()
{
    OrderRecords o;
    OrderHeader& h = o.header;
    h.OrderDate = QDateTime(QDate(2026, 12, 5), QTime(14, 30));
    h.DespatchNotes = QStringLiteral("Gate 2");
    h.DeliveryNet = 4.95;
    h.TotalTax = 3.1;
    h.PORef = QStringLiteral("PO-9");
    h.DeliveryMethod = QStringLiteral("Next Day");
    h.PayMethod = QStringLiteral("Card");
    h.Total = 12.5;
    h.CreditCardAuthCode = QStringLiteral("AUTH");
    // Bound as 1.01 and read back from the table as "1.01".
    h.DiscountValue = 1.005;
    CustomerRecord& c = o.ordCustomer;
    c.WebCustomerId = QStringLiteral("101");
    c.CompanyName = QStringLiteral("O'Brien \\ Sons");
    c.FirstName = QStringLiteral("Ann");
    c.LastName = QStringLiteral("O'Neil");
    c.Telephone = QStringLiteral("0100");
    c.Email = QStringLiteral("ann\\o'neil@example.com");
    c.AccountCode = QStringLiteral("OBR01");
    c.Mobile = QStringLiteral("0770");
    o.InvoiceCustomer.Address1 = QStringLiteral("1 Mill Lane");
    o.InvoiceCustomer.Address2 = QStringLiteral("Holbeck");
    o.InvoiceCustomer.City = QStringLiteral("Leeds");
    o.InvoiceCustomer.Postcode = QStringLiteral("LS1 1AB");
    o.InvoiceCustomer.CountryCode = QStringLiteral("GB");
    o.InvoiceCustomer.AddressTitle = QStringLiteral("Head Office");
    // Copies the invoice address, so delivery Address2, City and Postcode repeat it, and County
    // stays empty in both.
    o.delCustomer = o.InvoiceCustomer;
    o.delCustomer.Address1 = QStringLiteral("Unit 7");
    o.delCustomer.AddressTitle = QStringLiteral("Warehouse");
    for (int i = 1; i <= 3; ++i) {
        OrderLine& l = o.lines[i];
        // A LineNumber of 40 + i tests that the stored number comes from the line's position, not
        // from this field.
        l.LineNumber = 40 + i; // not what the table gets: it numbers the lines itself
        l.ProductCode = QStringLiteral("SKU&#45;%1").arg(i);
        l.ProductDescription = QStringLiteral("Kid's pen &#163;%1").arg(i);
        l.CostCentreCode = i == 2 ? QStringLiteral("CC-1") : QString();
        l.QtyOrdered = i;
        l.UnitNet = 12.5;
        l.VATRate = 20;
        l.PackSize = 12;
    }
    return o;
}

// The values as "type:text", to see both what is bound and as what.
QStringList shown(const QVariantList& params)
{
    // Each value becomes its type name, a colon and its text, for example "qlonglong:1001", so one
    // comparison checks both.
    QStringList out;
    for (const QVariant& v : params)
        out << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
    return out;
}

TEST(SqlServerOrderTables, StatementsBindEveryValue)
{
    // Three lines give four statements: the header insert first, then one insert per line in slot
    // order.
    const QList<SqlStatement> s = sqlServerOrderStatements(QStringLiteral("1001"), 3, QStringLiteral("S1"), order());
    ASSERT_EQ(s.size(), 4);
    // 34 placeholders, with Processed written as a literal 0. In the params, index 12 is
    // CustomerID, OrderNumber and CustomerID bind as qlonglong, and OrderDate binds as text.
    EXPECT_EQ(s[0].sql, QStringLiteral(
                            "INSERT INTO quorvel_order_header (WebSite, OrderNumber, DespatchNotes, DeliveryChargeNet, "
                            "TotalTax, PORef, DeliveryMethod, PayMethod, Total, CreditCardAuthCode, OrderDate, "
                            "DiscountValueNet, CustomerID, CompanyName, FirstName, LastName, Telephone, Email, "
                            "BackOfficeAccount, Mobile, InvoiceAddress1, InvoiceAddress2, InvoiceCity, InvoiceCounty, "
                            "InvoicePostcode, InvoiceCountryCode, InvoiceAddressDescription, DeliveryAddress1, "
                            "DeliveryAddress2, DeliveryCity, DeliveryCounty, DeliveryPostcode, DeliveryCountryCode, "
                            "DeliveryAddressDescription, Processed) VALUES "
                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"));
    // Apostrophes become "&#39;" as the stored rows always had them; a
    // backslash stays single in every value.
    EXPECT_EQ(shown(s[0].params), (QStringList{"QString:S1",
                                               "qlonglong:1001",
                                               "QString:Gate 2",
                                               "double:4.95",
                                               "double:3.1",
                                               "QString:PO-9",
                                               "QString:Next Day",
                                               "QString:Card",
                                               "double:12.5",
                                               "QString:AUTH",
                                               "QString:05 Dec 2026",
                                               "double:1.01",
                                               "qlonglong:101",
                                               "QString:O&#39;Brien \\ Sons",
                                               "QString:Ann",
                                               "QString:O&#39;Neil",
                                               "QString:0100",
                                               "QString:ann\\o&#39;neil@example.com",
                                               "QString:OBR01",
                                               "QString:0770",
                                               "QString:1 Mill Lane",
                                               "QString:Holbeck",
                                               "QString:Leeds",
                                               "QString:",
                                               "QString:LS1 1AB",
                                               "QString:GB",
                                               "QString:Head Office",
                                               "QString:Unit 7",
                                               "QString:Holbeck",
                                               "QString:Leeds",
                                               "QString:",
                                               "QString:LS1 1AB",
                                               "QString:GB",
                                               "QString:Warehouse"}));
    // Ten placeholders and no Processed column.
    EXPECT_EQ(s[1].sql,
              QStringLiteral("INSERT INTO quorvel_order_lines (WebSite, OrderNumber, LineNumber, ProductCode, "
                             "ProductDescription, CostCentreCode, OrderQuantity, UnitNet, VATPercentage, "
                             "PackSize) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    // s[2] is the second line. It binds LineNumber 2 rather than 42, decodes "&#45;" and "&#163;",
    // and writes its apostrophe as "&#39;". Quantity and PackSize go as int, UnitNet and VATRate
    // as double.
    EXPECT_EQ(shown(s[2].params),
              (QStringList{"QString:S1", "qlonglong:1001", "int:2", "QString:SKU-2", "QString:Kid&#39;s pen \u00a32",
                           "QString:CC-1", "int:2", "double:12.5", "double:20", "int:12"}));

    // A web customer id that is not a number is 0; no lines, no line rows.
    OrderRecords o = order();
    // "12a" binds 0 too, despite its numeric start, and the 0 goes as int, not as the qlonglong a
    // valid id gets.
    for (const char* id : {"", "abc", "12a"}) {
        o.ordCustomer.WebCustomerId = QLatin1String(id);
        // A line count of 0 gives the header statement alone, and an empty site is accepted.
        const QList<SqlStatement> h = sqlServerOrderStatements(QStringLiteral("7"), 0, QString(), o);
        ASSERT_EQ(h.size(), 1);
        EXPECT_EQ(shown({h[0].params[12]}), QStringList{"int:0"}) << id;
    }
}

// A database of the loopback MariaDB standing in for the back office's SQL
// Server database, reached through the MariaDB ODBC driver.
struct SqlServerStandIn {
    // `ready` is true only when the test database is up and the script creating the two order
    // tables has run. configure() then points the program's SQL Server settings at this database.
    explicit SqlServerStandIn(const QString& label) : web(label)
    {
        if (web.ready())
            ready = web.runScript(QStringLiteral(QUORVEL_TEST_DATA "/sqlserver_orders.sql"));
        configure(p.settings, p.platform);
    }
    void configure(Settings& s, PlatformConfig& platform) const
    {
        // Host and port as "host:port", one of the forms that sqlServerConnectionString splits
        // into SERVER and PORT.
        s.txtMSSQLServer = web.server().host + QLatin1Char(':') + web.server().port;
        s.txtMSSQLUid = web.server().user;
        s.txtMSSQLpwd = web.server().password;
        s.txtMSSQLDatabase = web.name();
        // A driver other than FreeTDS makes the connection string name it and use its own timeout
        // keys.
        platform.SqlServerOdbcDriver = QStringLiteral("MariaDB Unicode");
    }
    int rows(const char* table)
    {
        return web.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }
    // Connections whose current database is this one: the test's own, plus
    // any the writer left open.
    int connections()
    {
        // Counts the sessions whose current database is this one. The test's own session makes 1.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ?");
        int n = 0;
        // Polls up to 50 times, 20 ms apart, about a second in all, because a closed session can
        // linger briefly in the process list. The last count is returned, so a connection the
        // writer left open shows as more than 1.
        for (int tries = 0; tries < 50; ++tries) {
            n = web.scalar(sql, {web.name()}).toInt();
            if (n == 1)
                break;
            QThread::msleep(20);
        }
        return n;
    }

    TestProgram p;
    TestWebDatabase web;
    bool ready = false;
};

TEST(SqlServerOrderTables, RowsAreWrittenAndTheConnectionClosed)
{
    SqlServerStandIn db(QStringLiteral("sm_rows"));
    ASSERT_TRUE(db.ready);
    // The log and any shown messages are printed if the insert fails, to show the cause.
    ASSERT_TRUE(InsertSqlServerOrder(db.p.ctx, QStringLiteral("1001"), 3, QStringLiteral("S1"), order()))
        << db.p.logBytes().toStdString() << db.p.person.messages.join(QLatin1Char('\n')).toStdString();
    // Exactly one session left means the writer closed its connection after inserting.
    EXPECT_EQ(db.connections(), 1);
    // CAST AS CHAR reads the stored decimals as the server keeps them: a Total of 12.5 comes back
    // as "12.50", the DiscountValueNet of 1.005 as "1.01".
    SqlRows h = db.web.rows(QStringLiteral("SELECT WebSite, OrderNumber, CAST(Total AS CHAR) AS Total, "
                                           "CAST(DiscountValueNet AS CHAR) AS Discount, OrderDate, CustomerID, "
                                           "CompanyName, Email, Processed FROM quorvel_order_header"));
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h.value(0, QStringLiteral("OrderNumber")).toLongLong(), 1001);
    EXPECT_EQ(h.value(0, QStringLiteral("Total")).toString(), QStringLiteral("12.50"));
    EXPECT_EQ(h.value(0, QStringLiteral("Discount")).toString(), QStringLiteral("1.01"));
    EXPECT_EQ(h.value(0, QStringLiteral("OrderDate")).toString(), QStringLiteral("05 Dec 2026"));
    EXPECT_EQ(h.value(0, QStringLiteral("CustomerID")).toInt(), 101);
    EXPECT_EQ(h.value(0, QStringLiteral("CompanyName")).toString(), QStringLiteral("O&#39;Brien \\ Sons"));
    EXPECT_EQ(h.value(0, QStringLiteral("Email")).toString(), QStringLiteral("ann\\o&#39;neil@example.com"));
    EXPECT_EQ(h.value(0, QStringLiteral("Processed")).toInt(), 0);
    SqlRows l = db.web.rows(
        QStringLiteral("SELECT LineNumber, ProductCode, ProductDescription, OrderQuantity, UnitNet, "
                       "VATPercentage FROM quorvel_order_lines ORDER BY LineNumber"));
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.value(2, QStringLiteral("LineNumber")).toInt(), 3);
    EXPECT_EQ(l.value(2, QStringLiteral("ProductCode")).toString(), QStringLiteral("SKU-3"));
    EXPECT_EQ(l.value(2, QStringLiteral("ProductDescription")).toString(), QStringLiteral("Kid&#39;s pen \u00a33"));
    EXPECT_EQ(l.value(2, QStringLiteral("UnitNet")).toDouble(), 12.5);

    // An order without lines gives its header row alone.
    ASSERT_TRUE(InsertSqlServerOrder(db.p.ctx, QStringLiteral("1002"), 0, QStringLiteral("S1"), order()));
    EXPECT_EQ(db.rows("quorvel_order_header"), 2);
    EXPECT_EQ(db.rows("quorvel_order_lines"), 3);
}

TEST(SqlServerOrderTables, AFailureHalfWayLeavesNoRow)
{
    SqlServerStandIn db(QStringLiteral("sm_half"));
    ASSERT_TRUE(db.ready);
    OrderRecords o = order();
    // The failing value is in the third line, the last statement of the order.
    o.lines[3].ProductCode = QString(31, QLatin1Char('X')); // longer than the column takes
    QString failure;
    EXPECT_FALSE(InsertSqlServerOrder(db.p.ctx, QStringLiteral("1001"), 3, QStringLiteral("S1"), o, &failure));
    // Neither table keeps a row, though the header and first two lines come before the failing
    // statement. Either all of an order's rows are kept or none.
    EXPECT_EQ(db.rows("quorvel_order_header"), 0);
    EXPECT_EQ(db.rows("quorvel_order_lines"), 0);
    // The connection is closed on failure too.
    EXPECT_EQ(db.connections(), 1);
    EXPECT_TRUE(failure.startsWith(QStringLiteral("No row of the order was kept: "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("ProductCode"))) << failure.toStdString();
    // This statement failure shows no message, even though the call is not marked unattended.
    EXPECT_TRUE(db.p.person.messages.isEmpty());
}

// Binding to port 0 lets the system choose a free loopback port. The socket is closed without
// listening, so a connection to that port is then refused.
int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

TEST(SqlServerOrderTables, ARefusedConnectionThroughFreeTdsIsLoggedUnattendedAndShownByHand)
{
    TestProgram p;
    // With no driver named in platform, FreeTDS is used. Host and port go into separate braced
    // SERVER and PORT values.
    p.settings.txtMSSQLServer = QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort());
    p.settings.txtMSSQLUid = QStringLiteral("sa");
    p.settings.txtMSSQLpwd = QStringLiteral("secret-pw");
    p.settings.txtMSSQLDatabase = QStringLiteral("Orders");
    EXPECT_EQ(sqlServerConnectionString(p.settings, p.platform),
              QStringLiteral("DRIVER={FreeTDS};SERVER={127.0.0.1};PORT={%1};UID={sa};PWD={secret-pw};DATABASE={Orders}")
                  .arg(p.settings.txtMSSQLServer.section(QLatin1Char(':'), 1)));
    // Unattended: nothing is shown; the cause goes back for the order's
    // error block, and the server is not tried again in this pass.
    QString failure;
    // The seventh argument marks the call as unattended. Nothing is shown, the failure carries the
    // driver's reason, and the password appears nowhere in it.
    EXPECT_FALSE(InsertSqlServerOrder(p.ctx, QStringLiteral("1001"), 3, QStringLiteral("S1"), order(), &failure, true));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(failure.contains(QStringLiteral("Unable to connect"))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral("secret-pw")));
    // Marked down under "SQL Server " plus the server setting, so later orders in the pass do not
    // try it.
    EXPECT_TRUE(p.state.deadServers.isDown(QStringLiteral("SQL Server ") + p.settings.txtMSSQLServer));

    // Run by hand, in a new pass: shown.
    p.state.deadServers.clear();
    // Passing the same `failure` overwrites it, so the shown message below is compared with this
    // run's failure text.
    EXPECT_FALSE(InsertSqlServerOrder(p.ctx, QStringLiteral("1001"), 3, QStringLiteral("S1"), order(), &failure));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_EQ(QStringLiteral("Error connecting to database\r\n") + failure, p.person.messages[0]);
    const QString& m = p.person.messages[0];
    EXPECT_TRUE(m.startsWith(QStringLiteral("Error connecting to database\r\n"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("[FreeTDS]"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("Unable to connect"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("(server \"") + p.settings.txtMSSQLServer)) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("secret-pw")));

    // The settings window's test opens and closes the same way.
    SqlServerConnection c;
    EXPECT_FALSE(OpenSqlServerConnection(p.ctx, c));
    EXPECT_FALSE(c.db);
    EXPECT_EQ(p.person.messages.size(), 2);
    CloseSqlServerConnection(c);
}

// What the connection string adds so that the driver gives up on a silent
// server: FreeTDS keeps its time-out only with a TDS version named, so it
// gets one (7.4 unless platform.ini names another); another driver gets the
// MariaDB driver's keys. A version FreeTDS would not take for SQL Server
// fails, naming the key, and no server is marked down for it.
TEST(SqlServerOrderTables, TheConnectionStringBoundsTheWaitForTheDriverInUse)
{
    struct Case {
        const char* driver;
        const char* version;
        const char* keys; // null: the setting is refused
    };
    // An empty driver means FreeTDS. A driver given as the library's path is treated as FreeTDS
    // here. The version is trimmed, so " 7.2 " gives 7.2. "auto" and "5.0" are refused for
    // FreeTDS, while the MariaDB driver ignores the version and gets its three timeout keys.
    const Case cases[] = {
        {"", "", ";TDS_Version=7.4;Timeout=60"},
        {"FreeTDS", " 7.2 ", ";TDS_Version=7.2;Timeout=60"},
        {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "8.0", ";TDS_Version=8.0;Timeout=60"},
        {"", "auto", nullptr},
        {"FreeTDS", "5.0", nullptr},
        {"MariaDB Unicode", "auto", ";CONN_TIMEOUT=60;READ_TIMEOUT=60;WRITE_TIMEOUT=60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " / " + c.version);
        PlatformConfig platform;
        platform.SqlServerOdbcDriver = QLatin1String(c.driver);
        platform.SqlServerTdsVersion = QLatin1String(c.version);
        QString keys;
        // `keys` receives the text to append to the connection string. The expected values show
        // that kSqlServerTimeoutSeconds is 60.
        const Status s = sqlServerTimeoutKeys(platform, kSqlServerTimeoutSeconds, keys);
        if (c.keys) {
            EXPECT_TRUE(s) << s.errorText().toStdString();
            EXPECT_EQ(keys, QLatin1String(c.keys));
        } else {
            EXPECT_FALSE(s);
            EXPECT_TRUE(s.errorText().startsWith(QStringLiteral("platform.ini SqlServerTdsVersion \"")))
                << s.errorText().toStdString();
        }
    }

    TestProgram p;
    p.settings.txtMSSQLServer = QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort());
    // A refused TDS version fails the insert before any connection is tried. The failure names the
    // setting, and the server is not marked down.
    p.platform.SqlServerTdsVersion = QStringLiteral("auto");
    QString failure;
    EXPECT_FALSE(InsertSqlServerOrder(p.ctx, QStringLiteral("1001"), 3, QStringLiteral("S1"), order(), &failure, true));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("platform.ini SqlServerTdsVersion \"auto\"")))
        << failure.toStdString();
    EXPECT_FALSE(p.state.deadServers.isDown(QStringLiteral("SQL Server ") + p.settings.txtMSSQLServer));
}

// The whole road on a clock-driven pass with the SQL Server down: no message
// window holds the pass, the log says why the first order did not process,
// and the order after it waits for the next pass without trying the server.
TEST(SqlServerOrderTables, AnUnreachableServerOnAnUnattendedPassIsLoggedAndThePassGoesOn)
{
    // The fixture's two orders, 1001 and 1002, meet a refused port on an unattended pass. The
    // MariaDB driver is named so that the failure comes from that driver.
    testing::ShopFixture f(QStringLiteral("road_sm_down"));
    ASSERT_TRUE(f.web.ready());
    Settings& s = f.p.settings;
    s.cmbSystem = QStringLiteral("SM");
    s.txtMSSQLServer = QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort());
    s.txtMSSQLUid = f.web.server().user;
    s.txtMSSQLpwd = QStringLiteral("Sql-Secret-9");
    s.txtMSSQLDatabase = f.web.name();
    f.p.platform.SqlServerOdbcDriver = QStringLiteral("MariaDB Unicode");
    f.pass();
    EXPECT_TRUE(f.p.person.messages.isEmpty()) << f.p.person.messages.join(QLatin1Char('\n')).toStdString();
    // Both orders count as bad. Only the first reached the server, so the error text holds a
    // single order block, and the second is recorded as one order waiting on the down server.
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    const QString log = QString::fromLatin1(f.p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral("v 4.127.0 - Couldn't send to Microsoft SQL server\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Can't connect"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Web ref: 1001 DID NOT process")));
    EXPECT_TRUE(log.contains(QStringLiteral("Web ref: 1002 DID NOT process")));
    // The password set above must not appear in the log.
    EXPECT_FALSE(log.contains(QStringLiteral("Sql-Secret-9")));
    EXPECT_EQ(f.p.state.ErrorText.count(QStringLiteral("Web Order Ref:")), 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.deadServers.waiting(QStringLiteral("SQL Server ") + s.txtMSSQLServer, QStringLiteral("orders")),
              1);
    // Neither order is marked taken, so both stay for the next pass.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0 AND idOrder IN (1001, 1002)"))
                  .toInt(),
              2);
}

TEST(SqlServerOrderTables, ServerSettingForms)
{
    TestProgram p;
    struct Form {
        const char* setting;
        const char* server;
        const char* port;
    };
    // "host:port" and "host,port" both give a braced PORT. A named instance after a backslash
    // stays inside SERVER with no PORT. `*f.port != 0` expects the PORT key only when a port is
    // given.
    for (const Form& f : {Form{"db.example", "{db.example}", ""}, Form{"db.example:1444", "{db.example}", "{1444}"},
                          Form{"db.example,1444", "{db.example}", "{1444}"},
                          Form{"db.example\\SQLEXPRESS", "{db.example\\SQLEXPRESS}", ""}}) {
        p.settings.txtMSSQLServer = QLatin1String(f.setting);
        const QString s = sqlServerConnectionString(p.settings, p.platform);
        EXPECT_TRUE(s.contains(QStringLiteral(";SERVER=") + QLatin1String(f.server) + QLatin1Char(';')))
            << s.toStdString();
        EXPECT_EQ(s.contains(QStringLiteral(";PORT=") + QLatin1String(f.port)), *f.port != 0) << s.toStdString();
    }
    // Braces keep a ";" in the password from changing the string.
    p.settings.txtMSSQLpwd = QStringLiteral("a;b}c");
    // Inside braces a "}" is doubled, so "a;b}c" becomes "{a;b}}c}" and the ";" stays part of the
    // value.
    EXPECT_TRUE(sqlServerConnectionString(p.settings, p.platform).contains(QStringLiteral(";PWD={a;b}}c};")));
}

// The whole road: the sample shop's orders become rows and are marked taken.
TEST(SqlServerOrderTables, SampleShopOrdersThroughTheDispatcher)
{
    testing::ShopFixture f(QStringLiteral("road_sm"));
    ASSERT_TRUE(f.web.ready());
    // Creates the two order tables in the fixture's database, which stands in for the back
    // office's.
    ASSERT_TRUE(f.web.runScript(QStringLiteral(QUORVEL_TEST_DATA "/sqlserver_orders.sql")));
    Settings& s = f.p.settings;
    s.cmbSystem = QStringLiteral("SM");
    s.txtMSSQLServer = f.web.server().host + QLatin1Char(':') + f.web.server().port;
    s.txtMSSQLUid = f.web.server().user;
    s.txtMSSQLpwd = f.web.server().password;
    s.txtMSSQLDatabase = f.web.name();
    f.p.platform.SqlServerOdbcDriver = QStringLiteral("MariaDB Unicode");
    f.pass();
    // Both orders go through, their header rows keep Processed 0 under site "S1", and they are
    // marked taken with opTran 1.
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE idOrder IN (1001, 1002) AND opTran = 1"))
                  .toInt(),
              2);
    EXPECT_EQ(f.web
                  .scalar(QStringLiteral("SELECT GROUP_CONCAT(OrderNumber ORDER BY OrderNumber) FROM "
                                         "quorvel_order_header WHERE WebSite = 'S1' AND Processed = 0"))
                  .toString(),
              QStringLiteral("1001,1002"));
    // Five line rows in all, across the two sample orders.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM quorvel_order_lines")).toInt(), 5);
    EXPECT_EQ(f.web
                  .scalar(QStringLiteral("SELECT ProductDescription FROM quorvel_order_lines WHERE OrderNumber = "
                                         "1002 AND LineNumber = 1"))
                  .toString(),
              QStringLiteral("Sample Shop Mug \u00a3 special"));
    // Pulled off the table, the order stays: nothing is written, nothing marked.
    f.web.exec(QStringLiteral("UPDATE orders SET opTran = 0, orderStatus = 0 WHERE idOrder = 1002"));
    f.web.exec(QStringLiteral("DROP TABLE quorvel_order_lines"));
    f.pass();
    // Only 1002 is pending, so one bad order. Its opTran stays 0, and the header table still has
    // two rows, so 1002's new header row was not kept.
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT opTran FROM orders WHERE idOrder = 1002")).toInt(), 0);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM quorvel_order_header")).toInt(), 2);
    EXPECT_TRUE(f.p.state.ErrorText.contains(
        QStringLiteral("Couldn't send to Microsoft SQL server\r\nNo row of the order was kept: ")))
        << f.p.state.ErrorText.toStdString();
}

} // namespace
} // namespace quorvel
