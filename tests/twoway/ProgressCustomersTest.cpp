#include "twoway/ProgressCustomers.h"

#include "core/SettingsTable.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "orders/TirovanConnection.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"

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

class ProgressCustomersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Defaults are applied before each test changes the database or REST settings it needs.
        applySettingDefaults(p.settings, p.folder(), p.platform);
        path = p.folder() + "/SITE_control.txt";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kControlFile);
    }
    bool run(const SiteValues& site) { return customers.processProgressCustomers(path, site, true); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    TestProgram p;
    TirovanConnection connection;
    // Members are built in declaration order, so p and connection already exist when customers is
    // given p.ctx and connection.
    ProgressCustomers customers{p.ctx, connection};
    QString path;
};

// The file yields one customer, with NOMAIL reported instead of stored. It also yields two
// addresses for AB1: the invoice address under code 0 and the delivery address D1 with its new
// description. Last, it yields one cost centre.
TEST_F(ProgressCustomersTest, IntoTheWebDatabaseWithAddressesDescriptionsAndCostCentres)
{
    TestWebDatabase web(QStringLiteral("progress_customers"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);

    ASSERT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();

    const SqlRows customer = web.rows(QStringLiteral("SELECT idCustomer, customerCompany, email FROM customers"));
    ASSERT_EQ(customer.size(), 1) << log().toStdString();
    EXPECT_EQ(customer.value(0, QStringLiteral("customerCompany")).toString(), QStringLiteral("Smith, Jones"));
    EXPECT_EQ(customer.value(0, QStringLiteral("email")).toString(), QStringLiteral("jane@example.com"));
    const QVariant id = customer.value(0, QStringLiteral("idCustomer"));

    // Each address is given as CHAR(13)+CHAR(10)-joined lines, and the street and the city land in
    // separate columns, such as Hull for D1.
    const SqlRows addresses = web.rows(QStringLiteral("SELECT BackOfficeAccount, description, address, city, zip,"
                                                      " idOP FROM addresses WHERE idCustomer = ?"
                                                      " ORDER BY BackOfficeAccount"),
                                       {id});
    ASSERT_EQ(addresses.size(), 2) << log().toStdString();
    EXPECT_EQ(addresses.value(0, QStringLiteral("BackOfficeAccount")).toString(), QStringLiteral("0"));
    EXPECT_EQ(addresses.value(0, QStringLiteral("address")).toString(), QStringLiteral("1 High St"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("BackOfficeAccount")).toString(), QStringLiteral("D1"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("idOP")).toString(), QStringLiteral("AB1"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("city")).toString(), QStringLiteral("Hull"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("zip")).toString(), QStringLiteral("HU1 1AA"));
    EXPECT_EQ(addresses.value(1, QStringLiteral("description")).toString(), QStringLiteral("Back door"));

    // The cost-centre line gives 'NULL' as its second value, and the stored description is the
    // code CC1.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT costCentredescription FROM customers_costcentres"
                                        " WHERE idCustomer = ? AND costCentreCode = 'CC1'"),
                         {id})
                  .toString(),
              QStringLiteral("CC1"));

    // The customer without an e-mail address is reported and counted.
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String("No email address for account: NOMAIL")));
    EXPECT_TRUE(log().contains(QLatin1String("No email address for account: NOMAIL")));
    EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
    EXPECT_EQ(p.person.statuses.last(), QStringLiteral("6 customer lines processed"));
    EXPECT_FALSE(connection.isOpen());

    // A second run writes nothing twice.
    ASSERT_TRUE(run(readSiteValues(p.settings, 1, 1))) << log().toStdString();
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM addresses")).toInt(), 2);
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers_costcentres")).toInt(), 1);
}

// Without the cost-centre table, the cost-centre line fails and the run stops with a ref 5 report.
// The customer written before stays, and NOMAIL on the last line is never reached, so the bad
// count stays 0.
TEST_F(ProgressCustomersTest, AFailureStopsTheFileWithAReport)
{
    TestWebDatabase web(QStringLiteral("progress_customers_fail"));
    if (!web.ready())
        GTEST_SKIP() << "no MariaDB";
    web.configure(p.settings);
    ASSERT_TRUE(web.exec(QStringLiteral("DROP TABLE customers_costcentres")));

    EXPECT_FALSE(run(readSiteValues(p.settings, 1, 1)));
    EXPECT_TRUE(p.state.ErrorText.contains(QLatin1String(". Error in processProgressCustomers - ref: 5")))
        << p.state.ErrorText.toStdString();
    // What came before the failure stays written.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 1);
    EXPECT_EQ(p.state.counters.CustomersBadCount, 0);
    EXPECT_FALSE(connection.isOpen());

    // An unknown database name makes the connect itself fail, and the connection error ends the
    // error text.
    p.settings.txtDatabase = "no_such_shop";
    p.state.ErrorText.clear();
    EXPECT_FALSE(run(readSiteValues(p.settings, 1, 1)));
    EXPECT_TRUE(p.state.ErrorText.endsWith(QLatin1String(" - cannot connect to Tirovan Server")))
        << p.state.ErrorText.toStdString();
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
    ASSERT_EQ(model["customers"].count(), 1) << log().toStdString();
    // The model's lists are read from index 1, and the first line's "AB 1" arrives as AB1.
    EXPECT_EQ(model["customers"].at(1)["account_number"].text(), QStringLiteral("AB1"));
    EXPECT_EQ(model["customers"].at(1)["company"].text(), QStringLiteral("Smith, Jones"));
    EXPECT_EQ(model["cost_centers"].at(1)["code"].text(), QStringLiteral("CC1"));
    QStringList codes;
    for (int i = 1; i <= model["addresses"].count(); ++i)
        codes << model["addresses"].at(i)["code"].text();
    EXPECT_TRUE(codes.contains(QStringLiteral("D1"))) << codes.join(QLatin1Char(',')).toStdString();
    // NOMAIL is counted as bad on this path too.
    EXPECT_EQ(p.state.counters.CustomersBadCount, 1);
}

} // namespace
} // namespace quorvel
