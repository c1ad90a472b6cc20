// Byte-exact order files for the sample shop's orders, delivered through the
// whole road (pick-up, reader, dispatcher, writer), against golden files.
#include "orders/ShopFixture.h"
#include "orders/writers/XmlOrderTesting.h"
#include "support/TestFtpServer.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ShopFixture;
using testing::readFileBytes;

QByteArray golden(const QString& name)
{
    return readFileBytes(QStringLiteral(QUORVEL_TEST_DATA "/orders/") + name);
}

void expectFile(const QString& path, const QString& goldenName)
{
    const QByteArray actual = readFileBytes(path);
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(QUORVEL_TEST_DATA "/orders/") + goldenName);
        out.open(QIODevice::WriteOnly);
        out.write(actual);
    }
    EXPECT_EQ(actual, golden(goldenName))
        << "file " << path.toStdString() << " differs from " << goldenName.toStdString();
}

TEST(OrderFiles, PulseOrderLayout)
{
    ShopFixture f(QStringLiteral("files_pulse"));
    ASSERT_TRUE(f.web.ready());
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    expectFile(f.orderFolder() + QStringLiteral("/1001.csv"), QStringLiteral("pulse_order_1001.csv"));
    expectFile(f.orderFolder() + QStringLiteral("/1002.csv"), QStringLiteral("pulse_order_1002.csv"));
}

TEST(OrderFiles, PulseInterfaceLayout)
{
    ShopFixture f(QStringLiteral("files_interface"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.chkUseOpipsInterface = QStringLiteral("1");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("S1_1001.csv"), QStringLiteral("S1_1002.csv")}));
    expectFile(f.orderFolder() + QStringLiteral("/S1_1001.csv"), QStringLiteral("pulse_interface_1001.csv"));
    expectFile(f.orderFolder() + QStringLiteral("/S1_1002.csv"), QStringLiteral("pulse_interface_1002.csv"));
}

TEST(OrderFiles, SpicerLinkAfterPulse)
{
    ShopFixture f(QStringLiteral("files_spicer"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    expectFile(f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.001"), QStringLiteral("spicerlink_1001.txt"));
    expectFile(f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.002"), QStringLiteral("spicerlink_1002.txt"));
    EXPECT_EQ(readFileBytes(f.orderFolder() + QStringLiteral("/SpicerLink/ORIMPORT.001")),
              golden(QStringLiteral("spicerlink_1001.txt")));
}

// Vision: each order goes to ProfS (on the FTP test server) and then into a
// LEO file. Order 1001 is worth more than 18.00 and is split into sub-orders.
TEST(OrderFiles, VisionLeoAndProfS)
{
    testing::TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    const QString& root = ftp.root;
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("OrderImport")));
    ShopFixture f(QStringLiteral("files_vision"));
    ASSERT_TRUE(f.web.ready());
    Settings& s = f.p.settings;
    s.cmbSystem = QStringLiteral("Vision");
    for (QString* on : {&s.chkVisionShowPayMethod, &s.chkVisionShowCreditCardAuth, &s.chkVisionShowTelephone})
        *on = QStringLiteral("1");
    for (QString* off : {&s.chkDontLimitLEOPOField, &s.chkVisionDontLimitCostCentre, &s.chkVisionIgnore0AddressID,
                         &s.chkDontMergeAddressLine3, &s.chkVisionUseDescriptionForAccountCustomer,
                         &s.chkPutCarriageOntoEveryOrder, &s.chkDontLimitLEOFilename})
        *off = QStringLiteral("0");
    f.site.carriageCode = QStringLiteral("CARR");
    f.site.profsUrl = ftp.server();
    f.site.profsLogin = ftp.login;
    f.site.profsPassword = ftp.password;
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("LEO001.ORDER"), QStringLiteral("LEO002.ORDER"),
                                           QStringLiteral("ProfS_1001.csv"), QStringLiteral("ProfS_1002.csv")}));
    for (const char* id : {"1001", "1002"}) {
        const QString n = QString::fromLatin1(id);
        expectFile(f.orderFolder() + QStringLiteral("/LEO00") + n.right(1) + QStringLiteral(".ORDER"),
                   QStringLiteral("leo_") + n + QStringLiteral(".order"));
        const QString profs = QStringLiteral("ProfS_") + n + QStringLiteral(".csv");
        expectFile(f.orderFolder() + QLatin1Char('/') + profs, QStringLiteral("profs_") + n + QStringLiteral(".csv"));
        // pyftpdlib stores an ASCII upload with LF line ends.
        EXPECT_EQ(readFileBytes(root + QStringLiteral("/OrderImport/") + profs),
                  golden(QStringLiteral("profs_") + n + QStringLiteral(".csv")).replace("\r\n", "\n"));
        QFile::remove(root + QStringLiteral("/OrderImport/") + profs);
    }
}

// A "|" in a product description would shift the LEO fields after it: that
// order fails with the field named and stays on the shop; nothing of it is
// written, and the other orders go on.
TEST(OrderFiles, VisionRefusesASeparatorInADescription)
{
    ShopFixture f(QStringLiteral("files_vision_bar"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.cmbSystem = QStringLiteral("Vision");
    // The product schema is shared by every test: a product of this test's
    // own, under the id the schema gives it (other tests add products too, so
    // a fixed id may already be another's).
    const QString sku = QStringLiteral("WEB-PEN-BAR");
    const QString productOfSku = QStringLiteral("SELECT MIN(idProduct) FROM pelmor_gravik.gv_p_products WHERE sku = ?");
    if (f.web.scalar(productOfSku, {sku}).isNull()) {
        ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description, vatCode, "
                                              "PackSize1) VALUES (?, ?, '1', 'EACH')"),
                               {sku, QStringLiteral("Ballpoint Pen | Black")}));
    }
    const QVariant product = f.web.scalar(productOfSku, {sku});
    ASSERT_FALSE(product.isNull());
    ASSERT_TRUE(f.web.exec(QStringLiteral("UPDATE cartRows SET idProduct = ? WHERE idProduct = 900002"), {product}));
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_EQ(f.orderFiles(), QStringList{QStringLiteral("LEO002.ORDER")});
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT opTran FROM orders WHERE idOrder = 1001")).toInt(), 0);
    const QString reason = QStringLiteral("Couldn't send to Vision\r\nThe product description of line 2 "
                                          "\"Ballpoint Pen | Black\" holds \"|\"");
    EXPECT_TRUE(f.p.state.ErrorText.contains(reason)) << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(QString::fromLatin1(f.p.logBytes()).contains(reason)) << f.p.logBytes().toStdString();
}

// Golden XML documents must also read back: the same check as for every
// document the writers' own tests make.
void expectXmlFile(const QString& path, const QString& goldenName)
{
    expectFile(path, goldenName);
    const testing::XmlReadBack doc(readFileBytes(path));
    EXPECT_TRUE(doc.ok()) << goldenName.toStdString() << ": " << doc.error().toStdString();
}

TEST(OrderFiles, PrimaClic2Xml)
{
    ShopFixture f(QStringLiteral("files_prima"));
    ASSERT_TRUE(f.web.ready());
    f.web.exec(QStringLiteral("INSERT INTO customers_departments VALUES (5, 'MKTG')"));
    f.web.exec(QStringLiteral("INSERT INTO customers_settings (idUser, department) VALUES (3001, 5)"));
    Settings& s = f.p.settings;
    s.cmbSystem = QStringLiteral("Prima");
    s.txtPrimaSite = QStringLiteral("LEEDS");
    s.txtVOWCode = QStringLiteral("VOW1");
    s.chkPrimaIncludeDiscountValue = QStringLiteral("1");
    s.chkPrimaShowPaidUnpaid = QStringLiteral("1");
    f.site.carriageCode = QStringLiteral("CARR");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    expectXmlFile(f.orderFolder() + QStringLiteral("/ord_S1_1001.xml"), QStringLiteral("prima_1001.xml"));
    expectXmlFile(f.orderFolder() + QStringLiteral("/ord_S1_1002.xml"), QStringLiteral("prima_1002.xml"));
}

TEST(OrderFiles, TharsternCxml)
{
    ShopFixture f(QStringLiteral("files_tharstern"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.cmbSystem = QStringLiteral("Tharstern");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("1001.XML"), QStringLiteral("1002.XML")}));
    expectXmlFile(f.orderFolder() + QStringLiteral("/1001.XML"), QStringLiteral("tharstern_1001.XML"));
    expectXmlFile(f.orderFolder() + QStringLiteral("/1002.XML"), QStringLiteral("tharstern_1002.XML"));
}

TEST(OrderFiles, HorizonOrderXml)
{
    ShopFixture f(QStringLiteral("files_horizon"));
    ASSERT_TRUE(f.web.ready());
    f.p.settings.cmbSystem = QStringLiteral("Horizon");
    f.p.settings.chkHorizonExtraXML = QStringLiteral("1");
    f.site.carriageCode = QStringLiteral("CARR");
    f.pass();
    ASSERT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.orderFiles(), (QStringList{QStringLiteral("ord_S1_1001.xml"), QStringLiteral("ord_S1_1002.xml")}));
    expectXmlFile(f.orderFolder() + QStringLiteral("/ord_S1_1001.xml"), QStringLiteral("horizon_1001.xml"));
    expectXmlFile(f.orderFolder() + QStringLiteral("/ord_S1_1002.xml"), QStringLiteral("horizon_1002.xml"));
}

// A Horizon upload that the server refuses: both orders stay on the shop
// untaken for the next pass, the first one's file stays in the order folder,
// the second is not tried against the server that refused the first, and
// the log shows the password masked.
TEST(OrderFiles, HorizonUploadRefusedLeavesTheOrdersUntaken)
{
    ShopFixture f(QStringLiteral("files_horizon_ftp"));
    ASSERT_TRUE(f.web.ready());
    testing::TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    f.p.settings.cmbSystem = QStringLiteral("Horizon");
    // The files go to the account's start folder, which other test runs
    // share: a prefix of this run's own keeps their names apart.
    const QString prefix = testing::TestFtpServer::uniqueName(QStringLiteral("H"));
    const QString name1001 = QStringLiteral("ord_") + prefix + QStringLiteral("_1001.xml");
    const QString name1002 = QStringLiteral("ord_") + prefix + QStringLiteral("_1002.xml");
    f.site.sitePrefix = prefix;
    f.site.ftpAddress = ftp.server();
    f.site.ftpLogin = ftp.login;
    f.site.ftpPassword = QStringLiteral("Not-") + QUuid::createUuid().toString(QUuid::Id128);
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    EXPECT_EQ(f.web
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE opTran = 0 AND orderStatus = 0 "
                                         "AND idOrder IN (1001, 1002)"))
                  .toInt(),
              2);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders_transactions")).toInt(), 0);
    EXPECT_EQ(f.orderFiles(), QStringList{name1001});
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Couldn't send to Horizon\r\nThe upload of ") + name1001
                                             + QStringLiteral(" to FTP server ") + f.site.ftpAddress
                                             + QStringLiteral(" failed; the file stays in ")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.ErrorText.count(QStringLiteral("Web Order Ref:")), 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(QString::fromLatin1(f.p.logBytes()).count(QStringLiteral("ftp failed.")), 1);
    const QString log = QString::fromLatin1(f.p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral("Password: \"********\""))) << log.toStdString();
    EXPECT_FALSE(log.contains(f.site.ftpPassword));
    EXPECT_FALSE(f.p.state.ErrorText.contains(f.site.ftpPassword));

    // With the right password the next pass delivers both and removes the files.
    f.site.ftpPassword = ftp.password;
    f.pass();
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.orderFiles().isEmpty());
    EXPECT_TRUE(QFile::remove(ftp.root + QLatin1Char('/') + name1001));
    EXPECT_TRUE(QFile::remove(ftp.root + QLatin1Char('/') + name1002));
}

} // namespace
} // namespace quorvel
