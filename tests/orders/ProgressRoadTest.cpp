// The back office "Progress" on both order roads: the sample shop's orders
// picked up, written as BASDA documents, uploaded with the customer file of
// a customer without an account, and marked taken only when all of it
// arrived.
#include "orders/RestOrderPickup.h"
#include "orders/ShopFixture.h"
#include "support/RestStandIn.h"
#include "support/TestFtpServer.h"

#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::ShopFixture;
using testing::TestFtpServer;

// Orders go to the FTP server's start folder under a site prefix of their
// own; customer files into a folder of their own.
void useProgress(Settings& s, SiteValues& site, const TestFtpServer& ftp, const QString& customerFolder)
{
    s.cmbSystem = QStringLiteral("Progress");
    s.txtProgressFormating = QStringLiteral("00000");
    s.txtFTPAddress2 = ftp.server();
    s.txtFtpLogin2 = ftp.login;
    s.txtFtpPassword2 = ftp.password;
    s.txtFtpPath2 = customerFolder;
    site.sitePrefix = TestFtpServer::uniqueName(QStringLiteral("R"));
    site.newCustomerPrefix = QStringLiteral("W");
    site.carriageCode = QStringLiteral("CARR");
    site.ftpAddress = ftp.server();
    site.ftpLogin = ftp.login;
    site.ftpPassword = ftp.password;
}

QString buyerCode(const QByteArray& document)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(document));
    return doc.documentElement().elementsByTagName(QStringLiteral("SuppliersCodeForBuyer")).at(0).toElement().text();
}

class ProgressDatabaseRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ready());
        ASSERT_TRUE(f.web.ready());
        customerFolder = TestFtpServer::uniqueName(QStringLiteral("cus-"));
        ftp.makeFolder(customerFolder);
        useProgress(f.p.settings, f.site, ftp, customerFolder);
    }
    QString orderName(const char* id) const
    {
        return QStringLiteral("ord_") + f.site.sitePrefix + QLatin1Char('_') + QLatin1String(id)
               + QStringLiteral(".xml");
    }
    QString customerFile() const
    {
        return ftp.path(customerFolder + QStringLiteral("/cus_") + f.site.sitePrefix + QStringLiteral("_W00102.csv"));
    }
    int opTran(int id)
    {
        return f.web.scalar(QStringLiteral("SELECT opTran FROM orders WHERE idOrder = ?"), {id}).toInt();
    }
    QVariant account(int id)
    {
        return f.web.scalar(QStringLiteral("SELECT visionAccount FROM customers WHERE idcustomer = ?"), {id});
    }
    QString log() const { return QString::fromLatin1(f.p.logBytes()); }

    TestFtpServer ftp;
    ShopFixture f{QStringLiteral("progress_road")};
    QString customerFolder;
};

TEST_F(ProgressDatabaseRoad, DeliversBothOrdersAndStoresTheNewAccount)
{
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(opTran(1001), 1);
    EXPECT_EQ(opTran(1002), 1);
    // The account customer as it stands; the surfer gets W and his web id,
    // not the site's surfer account, and the shop keeps the number.
    EXPECT_EQ(buyerCode(readFileBytes(ftp.path(orderName("1001")))), QStringLiteral("ARCH 001"));
    EXPECT_EQ(buyerCode(readFileBytes(ftp.path(orderName("1002")))), QStringLiteral("W00102"));
    EXPECT_TRUE(readFileBytes(customerFile()).startsWith("IDENT,ADDREF,NAME,"));
    EXPECT_TRUE(readFileBytes(customerFile()).contains("\nW00102,0,Bob S"));
    EXPECT_EQ(account(102).toString(), QStringLiteral("W00102"));
    EXPECT_EQ(account(101).toString(), QStringLiteral("ARCH 001"));
    EXPECT_TRUE(f.orderFiles().isEmpty());
}

TEST_F(ProgressDatabaseRoad, AFailedUploadLeavesTheOrdersForTheNextPass)
{
    f.site.ftpAddress = QStringLiteral("127.0.0.1:9");
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_EQ(opTran(1001), 0);
    EXPECT_EQ(opTran(1002), 0);
    const QString prefix = f.site.sitePrefix;
    EXPECT_TRUE(log().contains(QStringLiteral(" (%1) Web ref: 1001 DID NOT process").arg(prefix)));
    EXPECT_TRUE(log().contains(QStringLiteral(" (%1) Web ref: 1002 DID NOT process").arg(prefix)));
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Couldn't send to Progress\r\nThe upload of %1 to FTP "
                                                            "server 127.0.0.1:9 failed; the file stays in %2\r\n")
                                                 .arg(orderName("1001"), f.orderFolder())))
        << f.p.state.ErrorText.toStdString();
    // The server refused the first order: the second waits for the next pass
    // without trying it again, and nothing of it went ahead, not even its
    // customer's file.
    EXPECT_EQ(f.orderFiles(), QStringList{orderName("1001")});
    EXPECT_FALSE(f.p.state.ErrorText.contains(QStringLiteral(") 1002"))) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.deadServers.waiting(QStringLiteral("FTP server 127.0.0.1:9"), QStringLiteral("orders")), 1);
    EXPECT_FALSE(QFile::exists(customerFile()));
    EXPECT_TRUE(account(102).isNull());

    f.site.ftpAddress = ftp.server();
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2);
    EXPECT_EQ(opTran(1001), 1);
    EXPECT_EQ(opTran(1002), 1);
    EXPECT_TRUE(f.orderFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(ftp.path(orderName("1002"))));
    EXPECT_TRUE(QFile::exists(customerFile()));
    EXPECT_EQ(account(102).toString(), QStringLiteral("W00102"));
}

TEST_F(ProgressDatabaseRoad, ARefusedCustomerFileLeavesTheSurfersOrder)
{
    f.p.settings.txtFtpPassword2 = QStringLiteral("Wr0ngSecret!");
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(opTran(1001), 1);
    EXPECT_EQ(opTran(1002), 0);
    EXPECT_TRUE(account(102).isNull());
    EXPECT_FALSE(QFile::exists(ftp.path(orderName("1002"))));
    // An unattended pass shows nothing; the log says what the server
    // answered and that the order was not processed.
    EXPECT_TRUE(f.p.person.messages.isEmpty()) << f.p.person.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00Sending to Progress PCICON server\r\nftp failed.")));
    EXPECT_TRUE(log().contains(QStringLiteral("(server: 530"))); // what the server answered
    EXPECT_TRUE(log().contains(QStringLiteral("Web ref: 1002 DID NOT process")));
    EXPECT_TRUE(log().contains(QStringLiteral("Couldn't send to Progress\r\nThe upload of cus_%1_W00102.csv "
                                              "to FTP server %2 failed; the file stays in ")
                                   .arg(f.site.sitePrefix, ftp.server())))
        << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Wr0ngSecret!")));

    // Run by hand with messages, the same failure is shown.
    f.web.exec(QStringLiteral("UPDATE orders SET opTran = 0 WHERE idOrder = 1001"));
    f.pass(false);
    ASSERT_EQ(f.p.person.messages.size(), 1);
    EXPECT_TRUE(f.p.person.messages[0].startsWith(QStringLiteral("Sending to Progress PCICON server\r\nftp failed.")));
    EXPECT_FALSE(f.p.person.messages[0].contains(QStringLiteral("Wr0ngSecret!")));
}

// The REST road: the customer file is sent, but no statement runs on the
// web-database connection, whichever shop it happens to be open on.
TEST(ProgressRestRoad, SendsTheCustomerFileAndLeavesTheOpenDatabaseAlone)
{
    TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    testing::RestStandIn api;
    testing::TestProgram p;
    testing::TestWebDatabase web(QStringLiteral("progress_rest"));
    ASSERT_TRUE(web.ready());
    web.exec(QStringLiteral("INSERT INTO customers (idcustomer, name, visionAccount) VALUES (501, 'Ann', NULL)"));
    TirovanConnection connection;
    ASSERT_TRUE(connection.open(web.server().connectionString(web.name())));

    const QString customerFolder = TestFtpServer::uniqueName(QStringLiteral("cus-"));
    ftp.makeFolder(customerFolder);
    SiteValues site;
    useProgress(p.settings, site, ftp, customerFolder);
    p.settings.optStatusToProcess = QStringLiteral("0");
    p.settings.txtDefaultTaxRate = 20;
    p.settings.chkTiroXPaymentStatus = QStringLiteral("1|1|1");
    site.restEndpoint = api.baseUrl();
    site.restApiKey = QStringLiteral("KEY");
    site.restBatchSize = 2;
    site.documentPath = p.folder();
    QByteArray order = readFileBytes(QStringLiteral(QUORVEL_TEST_DATA "/rest/order_full.json"));
    order.replace("\"account_number\": \"ACME01\"", "\"account_number\": null");
    api.script("GET", QStringLiteral("/orders/unprocessed?limit=2&status=1"),
               {{200, "{\"status\":\"success\",\"data\":[" + order + "]}", {}}});

    ProcessTirovanXOrders(p.ctx, connection, site, true);
    EXPECT_EQ(p.state.counters.OrdersGoodCount, 1) << p.state.ErrorText.toStdString();
    const QString orderFile = ftp.path(QStringLiteral("ord_") + site.sitePrefix + QStringLiteral("_1001.xml"));
    EXPECT_EQ(buyerCode(readFileBytes(orderFile)), QStringLiteral("W00501"));
    EXPECT_TRUE(QFile::exists(
        ftp.path(customerFolder + QStringLiteral("/cus_") + site.sitePrefix + QStringLiteral("_W00501.csv"))));
    EXPECT_TRUE(web.scalar(QStringLiteral("SELECT visionAccount FROM customers WHERE idcustomer = 501")).isNull());
    EXPECT_EQ(api.requests().back().path, QStringLiteral("/orders/unprocessed?ids[0]=1001"));
}

} // namespace
} // namespace quorvel
