// The Pulse link's price files when the price-file server is down: one
// failed hand-over holds the pass, the customers after it wait, flagged.

#include "twoway/pulse/PulseLink.h"

#include "core/AppState.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/FreePort.h"
#include "support/QtPrinters.h"
#include "twoway/PriceFileHandOver.h"
#include "twoway/pulse/PulseFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PulseFixture;

TEST(PulsePriceHandOver, ADeadPriceServerCostsOneTryAndTheOtherCustomersWait)
{
    PulseFixture f(QStringLiteral("pulse_price_down"));
    ASSERT_TRUE(f.ready());
    Settings& s = f.p.settings;
    s.chkPulseIncludeCustomers = QStringLiteral("1");
    s.txtPulseDefaultCountryCode = QStringLiteral("GB");
    s.txtFailuresEmailAddress = QStringLiteral("fail@example.com");
    // The port is free and nothing is set to listen on it, so the hand-over fails at once instead
    // of waiting on a timeout.
    f.p.platform.PriceFileFtpServer = QStringLiteral("127.0.0.1:%1").arg(testing::freePort()); // refuses
    f.p.platform.PriceFileFtpLogin = QStringLiteral("quorvel!");
    f.p.platform.PriceFileFtpPassword = QStringLiteral("secret");
    // Created only if absent, so a fixture that already holds these tables keeps them as they are.
    f.web.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS customers_contracts (idContract INT NOT NULL AUTO_INCREMENT"
                       " PRIMARY KEY, contractName VARCHAR(255) NULL, contractStart DATE NULL,"
                       " contractEnd DATE NULL, contractPriority INT NULL, idCustomer INT NULL, active INT NULL)"));
    f.web.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS discountsmatrix (idCustomer INT NULL, discountLetter"
                              " VARCHAR(50) NULL, discountPercentage DOUBLE NULL, discountType INT NULL,"
                              " idContract INT NULL, date DATE NULL, catalogue INT NULL)"));
    f.pulse.exec(
        QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemRRP, ItemCost, WebItem) VALUES (1, 'PEN', 2, 1, -1)"));
    // Taken from the fixture's clock, not the real one, so the contract dates below match the date
    // the link sees.
    const QDate today = f.p.clock.now().date();
    // Three customers, each flagged for the web, so each one has a price file to hand over.
    for (int id : {60, 70, 80}) {
        const QString code = QStringLiteral("C%1").arg(id);
        f.pulse.exec(QStringLiteral(
                         "INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1,"
                         " CustPostCode, WebAcc, WebUpdate) VALUES (?, ?, 'Acme', ?, 'Al Pha', 'LS1', -1, -1)"),
                     {id, code, code + QStringLiteral("@web.example")});
        // Start and end are both today, so each contract covers the day of the run.
        f.pulse.exec(QStringLiteral("INSERT INTO Contract_Prices (ContractCustID, ContractTypeID, ContractFormatID,"
                                    " ContractFormatDescID, ContractPrice1, ContractCost1, ContractStart, ContractEnd,"
                                    " WebUpdate) VALUES (?, 1, 1, 1, 1.5, 0, ?, ?, -1)"),
                     {id, today, today});
    }

    PulseLink link(f.p.ctx, f.connection);
    link.ProcessPulseTwoWay(f.site, true);

    // One hand-over tried, once: no seven-second pauses.
    EXPECT_TRUE(f.p.clock.sleeps.empty());
    // None lands, and only one is bad: the first failed hand-over is counted, and the two after it
    // are not tried.
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    // All three keep their flags, so the next pass takes them again.
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")), 3);
    // The dead-server record is kept under the name priceFileServer works out, so the test asks
    // for the same key the link used.
    const QString server = priceFileServer(f.p.ctx, QString(), QString());
    // All three customers are recorded as waiting on the price-file server, the failed one
    // included.
    EXPECT_EQ(f.p.state.deadServers.waiting(server, QStringLiteral("price files")), 3);
    // No document piled up for the customers that waited.
    EXPECT_LE(QDir(f.p.folder() + QStringLiteral("/contractPrices/temp")).entryList(QDir::Files).size(), 1);
}

} // namespace
} // namespace quorvel
