// The rows the web database examines for each e-mail look-up of the
// customer writer, in a shop of 5,000 and of 50,000 web users: 200
// customers of two addresses each (100 new, 100 of the shop's own with their
// addresses in another letter case) go through InsertTirovanCustomer, and the
// server's slow log (every statement of the writer's own session, with
// log_slow_verbosity) gives each statement's Rows_examined. Prints, per kind
// of look-up, the rows examined per statement and per customer; they stay
// the same however many users the shop has when the look-ups go through
// the shop's keys.
//
// Needs the QUORVEL_TEST_MYSQL_* variables of scripts/servers/mariadb.sh
// (see bench/product_import.cpp) and a server this benchmark may switch the
// slow log of (the test server; it is switched off again at the end).

#include "BenchSupport.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace quorvel {
namespace {

using bench::QuietPerson;
using bench::Server;
using bench::runScript;
using bench::runStatement;

constexpr int kNewCustomers = 200;

// A site database of `users` web users: half as many customers, each with
// its main address as its first user's and a second user.
bool createShop(Database& db, const QString& name, int users)
{
    const int customers = users / 2;
    return runStatement(db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
           && runStatement(db, QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(name))
           && runStatement(db, QStringLiteral("USE `%1`").arg(name))
           && runScript(db, QStringLiteral("webdb_customers.sql"))
           && runStatement(db, QStringLiteral("INSERT INTO addresses (idAddress, idCustomer, description, idOP,"
                                              " BackOfficeAccount) SELECT seq, seq, 'Office', CONCAT('WEB', seq), '0'"
                                              " FROM seq_1_to_%1")
                                   .arg(customers))
           && runStatement(db, QStringLiteral("INSERT INTO customers (idCustomer, name, email, visionAccount, idUser,"
                                              " idAddress) SELECT seq, 'Web', CONCAT('Buyer', seq, '@Shop', seq,"
                                              " '.example'), CONCAT('WEB', seq), 2 * seq - 1, seq FROM seq_1_to_%1")
                                   .arg(customers))
           && runStatement(db, QStringLiteral("INSERT INTO customers_users (idUser, idCustomer, email) SELECT"
                                              " 2 * seq - 1, seq, CONCAT('buyer', seq, '@shop', seq, '.example')"
                                              " FROM seq_1_to_%1 UNION ALL SELECT 2 * seq, seq, CONCAT('other', seq,"
                                              " '@shop', seq, '.example') FROM seq_1_to_%1")
                                   .arg(customers))
           && runStatement(db, QStringLiteral("ANALYZE TABLE customers, customers_users, addresses"));
}

struct Examined {
    long statements = 0;
    long rows = 0;
};

// Rows_examined of each statement of the slow log that names an e-mail
// column, by the kind of statement (its words up to the first condition).
QMap<QString, Examined> examinedByKind(const QString& path)
{
    QMap<QString, Examined> kinds;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kinds;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression examined(QStringLiteral("Rows_examined: (\\d+)"));
    long rows = -1;
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = examined.match(line); m.hasMatch()) {
            rows = m.captured(1).toLong();
            continue;
        }
        if (rows < 0 || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("SET timestamp"))
            || line.startsWith(QLatin1String("use ")))
            continue;
        if (line.contains(QLatin1String("email"), Qt::CaseInsensitive) && line.startsWith(QLatin1String("SELECT"))) {
            QString kind = line;
            kind.truncate(kind.indexOf(QLatin1String(" WHERE ")) > 0 ? kind.indexOf(QLatin1String(" WHERE ")) : 70);
            Examined& e = kinds[kind.left(70)];
            ++e.statements;
            e.rows += rows;
        }
        rows = -1;
    }
    return kinds;
}

void BM_EmailLookupRows(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    const Server server;
    if (server.host.isEmpty()) {
        state.SkipWithError("QUORVEL_TEST_MYSQL_* not set: start scripts/servers/mariadb.sh first");
        return;
    }
    const QString name = QStringLiteral("bench_email_lookups");
    for (auto _ : state) {
        auto admin = createOdbcDatabase();
        if (!admin->open(server.connectionString(QString())) || !createShop(*admin, name, users)) {
            state.SkipWithError("could not create the bench shop");
            return;
        }
        QTemporaryDir folder;
        const QString slowLog = folder.path() + QStringLiteral("/slow.log");
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                 | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                 | QFileDevice::ExeOther);
        Settings settings;
        PlatformConfig platform;
        applySettingDefaults(settings, folder.path(), platform);
        AppState appState;
        QuietPerson person;
        SystemClock clock;
        Log log(folder.path(), clock);
        Context ctx{settings, platform, appState, person, clock, log, folder.path()};
        TirovanConnection connection;
        if (!connection.open(server.connectionString(name), name)
            || !runStatement(*admin, QStringLiteral("SET GLOBAL slow_query_log_file = '%1'").arg(slowLog))
            || !runStatement(*admin, QStringLiteral("SET GLOBAL slow_query_log = ON"))
            || !connection.execute(QStringLiteral("SET SESSION slow_query_log = ON, long_query_time = 0,"
                                                  " log_slow_verbosity = 'query_plan', log_slow_filter = ''"),
                                   {})) {
            state.SkipWithError("could not open the bench shop or switch its slow log on");
            return;
        }
        int written = 0;
        for (int i = 1; i <= kNewCustomers; ++i) {
            // Every other customer is one of the shop's, its addresses in
            // another case: those look-ups find rows.
            const int known = i * (users / 2 / kNewCustomers);
            CustomerRecord c;
            c.AccountCode = i % 2 ? QStringLiteral("NEW%1").arg(i) : QStringLiteral("WEB%1").arg(known);
            c.Name = QStringLiteral("New Buyer");
            c.Email = i % 2 ? QStringLiteral("New%1@Buyer%1.example;Second%1@buyer%1.EXAMPLE").arg(i)
                            : QStringLiteral("BUYER%1@SHOP%1.EXAMPLE;Other%1@shop%1.example").arg(known);
            c.Address = QStringLiteral("1 High St\r\nLeeds");
            c.DeliveryAddressRefs = QStringList{QString()};
            QString message;
            NewWebUserList newUsers{NewWebUserEntry{}};
            if (!InsertTirovanCustomer(ctx, connection, c, true, message, CustomerUpdateFlags::fromSettings(settings),
                                       newUsers)
                     .isEmpty())
                ++written;
        }
        connection.close();
        runStatement(*admin, QStringLiteral("SET GLOBAL slow_query_log = OFF"));
        if (written != kNewCustomers) {
            state.SkipWithError("the customer writer refused or failed a customer");
            return;
        }
        const QMap<QString, Examined> kinds = examinedByKind(slowLog);
        if (kinds.isEmpty()) {
            state.SkipWithError("the slow log holds no e-mail look-up");
            return;
        }
        long rows = 0;
        std::printf("%d web users: rows examined by the e-mail look-ups of %d customers (two addresses each)\n", users,
                    kNewCustomers);
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            rows += it->rows;
            std::printf("  %6.1f rows per look-up, %4.1f look-ups per customer  %s\n",
                        double(it->rows) / double(it->statements), double(it->statements) / kNewCustomers,
                        qPrintable(it.key()));
        }
        std::printf("  %.1f rows examined per customer by its e-mail look-ups\n", double(rows) / kNewCustomers);
        std::fflush(stdout);
        state.counters["rows_per_customer"] = double(rows) / kNewCustomers;
        runStatement(*admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    }
}

BENCHMARK(BM_EmailLookupRows)->Arg(5000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
