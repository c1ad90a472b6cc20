// One order pass of the web-database route against the loopback MariaDB:
// 1,000 and 10,000 seeded orders of 5 lines each, delivered as "PULSE ORDER"
// CSV files. Reports orders per second, the share of the pass's wall time
// spent waiting on the database, and time(10,000) / time(1,000).
//
// Needs the QUORVEL_TEST_MYSQL_* variables of scripts/servers/mariadb.sh:
//   export QUORVEL_TEST_RUN=$(mktemp -d); source scripts/servers/common.sh
//   source scripts/servers/mariadb.sh; start_mariadb; build/bench/bench_order_pass

#include "BenchSupport.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "orders/TirovanConnection.h"
#include "orders/WebOrderPickup.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

namespace quorvel {
namespace {

using bench::DatabaseTime;
using bench::MeasuredDatabase;
using bench::QuietPerson;
using bench::Server;
using bench::runScript;
using Clock = bench::Steady;

// A fresh shop with `orders` orders of 5 lines each, waiting on channel 0.
bool seedShop(const Server& server, const QString& name, int orders)
{
    auto db = createOdbcDatabase();
    if (!db->open(server.connectionString(QString())))
        return false;
    const QString seq = QStringLiteral("seq_1_to_%1").arg(orders);
    const QStringList statements = {
        QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name),
        QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(name),
        QStringLiteral("USE `%1`").arg(name),
    };
    for (const QString& st : statements)
        if (!db->execute(st, {}))
            return false;
    if (!runScript(*db, QStringLiteral("webdb_products.sql")) || !db->execute(QStringLiteral("USE `%1`").arg(name), {})
        || !runScript(*db, QStringLiteral("webdb_orders.sql")) || !runScript(*db, QStringLiteral("webdb_customers.sql")))
        return false;
    const QStringList seed = {
        QStringLiteral("INSERT INTO _config_store VALUES ('cs_defaultVat', '20')"),
        QStringLiteral("INSERT INTO shipments VALUES (1, 'Next Day Delivery')"),
        QStringLiteral("INSERT INTO payments VALUES (1, 'On Account', 2)"),
        QStringLiteral("INSERT IGNORE INTO pelmor_gravik.gv_p_products (idProduct, sku, description, vatCode, PackSize1, idSupplier) "
                       "SELECT 910000 + seq, CONCAT('WEB-BENCH-', seq), CONCAT('Bench product ', seq), '1', 'EACH', 7 FROM seq_1_to_5"),
        QStringLiteral("INSERT INTO customers (idCustomer, name, lastName, customerCompany, phone, fax, email, mobileNumber, "
                       "visionAccount, idAddress) VALUES (1, 'Bench', 'Buyer', 'Bench Ltd', '0113 000', NULL, 'b@bench.example', NULL, 'BENCH01', 1)"),
        QStringLiteral("INSERT INTO addresses (idAddress, name, lastName, address, address1, city, state, countryCode, zip, "
                       "description, BackOfficeAccount) VALUES (1, 'Bench', 'Buyer', '1 Test Street', 'Suite 2', 'Leeds', 'West Yorkshire', 'GB', 'LS1 1AA', 'Office', 'B-1')"),
        QStringLiteral("INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, idCustomerUser, reportDate, obs, "
                       "user1, user2, user3, deliveryCharge, taxAmount, total, rptSubTotal, rptDiscount, address, address1, city, "
                       "state, countryCode, zip, idAddressInvoice, idAddressDelivery) "
                       "SELECT seq, 0, 0, 1, seq, 0, '2026-12-10 10:00:00', 'Bench order', CONCAT('PO', seq), 1, 1, 5.00, 4.00, "
                       "24.00, 15.00, 0, '1 Test Street', 'Suite 2', 'Leeds', 'West Yorkshire', 'GB', 'ls11aa', 1, 1 FROM %1").arg(seq),
        QStringLiteral("INSERT INTO cartRows (idDbSessionCart, idProduct, idCostCenter, quantity, unitPrice) "
                       "SELECT o.seq, 910000 + p.seq, -1, p.seq, 1.00 FROM %1 o, seq_1_to_5 p").arg(seq),
    };
    for (const QString& st : seed) {
        if (Status s = db->execute(st, {}); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.errorText()));
            return false;
        }
    }
    return true;
}

std::map<int64_t, double> g_seconds;

void BM_OrderPass(benchmark::State& state)
{
    const int orders = static_cast<int>(state.range(0));
    const Server server;
    if (server.host.isEmpty()) {
        state.SkipWithError("QUORVEL_TEST_MYSQL_* not set: start scripts/servers/mariadb.sh first");
        return;
    }
    const QString name = QStringLiteral("bench_pass_%1").arg(orders);
    for (auto _ : state) {
        if (!seedShop(server, name, orders)) {
            state.SkipWithError("could not seed the bench shop");
            return;
        }
        QTemporaryDir folder;
        QDir().mkpath(folder.path() + QStringLiteral("/orders"));
        Settings settings;
        settings.cmbODBC = QStringLiteral("MariaDB Unicode");
        settings.txtServer = server.host;
        settings.txtPort = server.port;
        settings.txtLogin = server.user;
        settings.DatabasePassword = server.password;
        settings.cmbSystem = QStringLiteral("Pulse");
        settings.chkUseOpipsInterface = QStringLiteral("0");
        settings.chkUpdateInProgress = QStringLiteral("1");
        settings.optStatusToProcess = QStringLiteral("0");
        settings.chkForceUserName = QStringLiteral("1");
        settings.chkFormatPostcode = QStringLiteral("1");
        settings.chkUsingSpicerLink = QStringLiteral("0");
        settings.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
        PlatformConfig platform;
        AppState appState;
        QuietPerson person;
        SystemClock clock;
        Log log(folder.path(), clock);
        Context ctx{settings, platform, appState, person, clock, log, folder.path()};

        DatabaseTime dbTime;
        TirovanConnection connection(MeasuredDatabase::factory(dbTime));
        WebDatabaseOrderRoute route(ctx, connection);
        SiteValues site;
        site.databaseName = name;
        site.sitePrefix = QStringLiteral("B");
        site.documentPath = folder.path() + QStringLiteral("/orders");

        const auto start = Clock::now();
        route.ProcessWebOrders(site, true);
        const auto wall = Clock::now() - start;
        if (appState.counters.OrdersGoodCount != orders) {
            state.SkipWithError(qPrintable(QStringLiteral("delivered %1 of %2 orders: %3")
                                               .arg(appState.counters.OrdersGoodCount)
                                               .arg(orders)
                                               .arg(appState.ErrorText.left(300))));
            return;
        }
        const double seconds = std::chrono::duration<double>(wall).count();
        state.SetIterationTime(seconds);
        g_seconds[orders] = seconds;
        state.counters["orders_per_s"] = orders / seconds;
        // Share of the pass inside database calls, and of that the part our
        // own process spent computing (driver and Qt) rather than waiting.
        state.counters["db_call_share"] = std::chrono::duration<double>(dbTime.waited).count() / seconds;
        state.counters["db_client_cpu_share"] = dbTime.clientCpu / seconds;
    }
}

BENCHMARK(BM_OrderPass)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& s = quorvel::g_seconds;
    if (s.count(1000) && s.count(10000))
        std::printf("time(10000) / time(1000) = %.2f (linear: 10)\n", s.at(10000) / s.at(1000));
    return 0;
}
