// The customer imports against the loopback MariaDB. The XML link's: a
// customer file of 5,000 customers, each with an invoice address, two
// delivery addresses, two cost centres, two discounts of its price-band
// contract, a group contract and two further users, imported into a fresh
// site database through ImportXmlCustomerFile as the XML folder poller calls
// it. The Progress link's: a control file of 5,000 accounts, each with its
// VAT line, its invoice address and two delivery addresses, through
// processProgressCustomers as the Progress link calls it.
// The floor is the database alone writing the same rows: every row the
// import left in the customer tables, loaded with LOAD DATA LOCAL INFILE
// through the `mariadb` client into a second fresh site database in the
// same run. Prints customers per second of the import and of the floor,
// how many times the floor the import takes, the statements per customer,
// the statements that took the import's time (by their first words) and
// the machine's load average. The import should take at most 5 times the
// floor.
//
// BM_PulseCustomerImport does the same for the Pulse link: 5,000 flagged
// customers of a Pulse database (an SQLite file through ODBC, as the tests
// stand it in for Access), each with what a Pulse back office holds for a
// trade customer (a contact, telephones, a postal address, two delivery
// addresses and two contacts with e-mail addresses), carried into a fresh
// site database by the Pulse link, against the LOAD DATA floor of the web
// rows it left; it prints the Pulse database's statements beside the web
// database's.
//
// Needs the QUORVEL_TEST_MYSQL_* variables of scripts/servers/mariadb.sh
// (see bench/product_import.cpp).

#include "BenchSupport.h"
#include "adapters/PulseDatabase.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "twoway/progress/ProgressCustomers.h"
#include "twoway/pulse/PulseLink.h"
#include "twoway/xml/CustomerXmlImport.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace quorvel {
namespace {

using bench::QuietPerson;
using bench::Server;
using bench::Steady;
using bench::runScript;
using bench::runStatement;

// The tables the customer import writes.
const char* const kCustomerTables[] = {
    "customers",           "addresses",       "customers_users", "customers_settings", "customers_costcentres",
    "customers_contracts", "discountsmatrix", "group_customers"};

// A fresh site database with the customer tables, the catalogues (none) and
// two group contracts.
bool createShop(const Server& server, const QString& name)
{
    auto db = createOdbcDatabase();
    if (!db->open(server.connectionString(QString())))
        return false;
    return runStatement(*db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
           && runStatement(*db, QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(name))
           && runScript(*db, QStringLiteral("webdb_products.sql"))
           && runStatement(*db, QStringLiteral("USE `%1`").arg(name))
           && runScript(*db, QStringLiteral("webdb_orders.sql"))
           && runScript(*db, QStringLiteral("webdb_customers.sql"))
           && runScript(*db, QStringLiteral("webdb_contracts.sql"))
           && runScript(*db, QStringLiteral("webdb_catalogues.sql"))
           && runStatement(*db,
                           QStringLiteral("INSERT INTO group_contracts (contractName, contractStart, contractEnd,"
                                          " contractPriority, active) VALUES ('Trade', CURDATE(), CURDATE(), 3, -1),"
                                          " ('Schools', CURDATE(), CURDATE(), 3, -1)"));
}

// The customer file: `customers` customers, each with what the import
// writes for a customer of a real back office.
QByteArray customerFile(int customers)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Customers>\n";
    for (int i = 1; i <= customers; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<Customer><BackOfficeAccount>ACC" + n
               + "</BackOfficeAccount>"
                 "<FirstName>First"
               + n
               + "</FirstName><LastName>O'Last</LastName>"
                 "<CompanyName>Company "
               + n + " &amp; Sons</CompanyName><Telephone>0113 496 " + n
               + "</Telephone>"
                 "<Email>buyer"
               + n + "@company" + n + ".example</Email><Password>pass" + n
               + "</Password>"
                 "<Gender>M</Gender><RECEIVENEWSLETTER>Y</RECEIVENEWSLETTER><Active>Y</Active>"
                 "<InvoiceAddress><Description>Head office</Description><Address1>"
               + n
               + " High St</Address1>"
                 "<City>Leeds</City><POSTCODE>LS1 1AA</POSTCODE><CountryCode>GB</CountryCode></InvoiceAddress>"
                 "<CostCentre><Code>CC1</Code><Description>Stores</Description></CostCentre>"
                 "<CostCentre><Code>CC2</Code><Description>Office</Description></CostCentre>"
                 "<DiscountMatrix><DiscountLetter>A</DiscountLetter><DiscountPercentage>12.5</DiscountPercentage>"
                 "<DiscountType>1</DiscountType><DiscountCatalogue>5</DiscountCatalogue></DiscountMatrix>"
                 "<DiscountMatrix><DiscountLetter>B</DiscountLetter><DiscountPercentage>5</DiscountPercentage>"
                 "<DiscountType>2</DiscountType><DiscountCatalogue>5</DiscountCatalogue></DiscountMatrix>"
                 "<DeliveryAddress><Description>Depot</Description><Address1>2 Mill Lane</Address1><City>York</City>"
                 "<POSTCODE>YO1 1AA</POSTCODE><CountryCode>GB</CountryCode><DeliveryBranchCode>D1</DeliveryBranchCode>"
                 "</DeliveryAddress>"
                 "<DeliveryAddress><Description>Yard</Description><Address1>3 Dock Rd</Address1><City>Hull</City>"
                 "<POSTCODE>HU1 1AA</POSTCODE><CountryCode>GB</CountryCode><DeliveryBranchCode>D2</DeliveryBranchCode>"
                 "</DeliveryAddress>"
                 "<OtherUser><FirstName>Ann</FirstName><LastName>Lee</LastName><Email>ann"
               + n + "@company" + n
               + ".example</Email><Gender>F</Gender><Password>annpass</Password></OtherUser>"
                 "<OtherUser><FirstName>Bob</FirstName><LastName>Ray</LastName><Email>bob"
               + n + "@company" + n
               + ".example</Email><Gender>M</Gender><Password>bobpass</Password></OtherUser>"
                 "<GroupContracts><ContractID>Trade</ContractID></GroupContracts></Customer>\n";
    }
    return xml + "</Customers>\n";
}

// Wall time and count of the import's statements by their first words, to
// name what costs most.
struct StatementTimes {
    struct Kind {
        Steady::duration time{};
        long count = 0;
    };
    QHash<QString, Kind> kinds;
    Steady::duration total{};
    long count = 0;
};

QString kindOf(const QString& sql)
{
    // The statement up to its first value or condition.
    QString head = sql.simplified();
    for (const char* stop : {" WHERE ", " VALUES", " SET ", " (SELECT"}) {
        const qsizetype at = head.indexOf(QLatin1String(stop));
        if (at > 0)
            head.truncate(at);
    }
    return head.left(90);
}

class TimedDatabase final : public Database {
public:
    TimedDatabase(std::unique_ptr<Database> inner, StatementTimes& times) : m_inner(std::move(inner)), m_times(times) {}
    Status open(const QString& c) override { return m_inner->open(c); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    Status query(const QString& sql, const QVariantList& p, SqlRows& rows) override
    {
        return timed(sql, [&] { return m_inner->query(sql, p, rows); });
    }
    Status execute(const QString& sql, const QVariantList& p, int* n) override
    {
        return timed(sql, [&] { return m_inner->execute(sql, p, n); });
    }
    Status beginTransaction() override
    {
        return timed(QStringLiteral("START TRANSACTION"), [&] { return m_inner->beginTransaction(); });
    }
    Status commit() override
    {
        return timed(QStringLiteral("COMMIT"), [&] { return m_inner->commit(); });
    }
    Status rollback() override
    {
        return timed(QStringLiteral("ROLLBACK"), [&] { return m_inner->rollback(); });
    }

private:
    template <typename F>
    Status timed(const QString& sql, F f)
    {
        const auto start = Steady::now();
        Status s = f();
        const auto spent = Steady::now() - start;
        StatementTimes::Kind& kind = m_times.kinds[kindOf(sql)];
        kind.time += spent;
        ++kind.count;
        m_times.total += spent;
        ++m_times.count;
        return s;
    }
    std::unique_ptr<Database> m_inner;
    StatementTimes& m_times;
};

// One value as LOAD DATA reads it back: \N for NULL, the escapes of its
// default field and line format.
QString loadDataValue(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\\N");
    QString text;
    switch (v.typeId()) {
    case QMetaType::QDate:
        text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        break;
    case QMetaType::Double:
        text = QString::number(v.toDouble(), 'g', 17);
        break;
    default:
        text = v.toString();
    }
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

// Writes every row of the import's tables into one file a table; the LOAD
// DATA statements that load them, and the number of rows.
QString dumpRows(Database& shop, const QString& folder, long& rows)
{
    QString sql;
    rows = 0;
    for (const char* table : kCustomerTables) {
        SqlRows data;
        if (!shop.query(QStringLiteral("SELECT * FROM `%1`").arg(QLatin1String(table)), {}, data))
            return QString();
        const QString path = folder + QStringLiteral("/floor_%1.tsv").arg(QLatin1String(table));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray out;
        for (int r = 0; r < data.size(); ++r) {
            QStringList cells;
            for (int c = 0; c < data.columns().size(); ++c)
                cells << loadDataValue(data.value(r, c));
            out += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
        }
        file.write(out);
        rows += data.size();
        QStringList columns;
        for (const QString& c : data.columns())
            columns << QLatin1Char('`') + c + QLatin1Char('`');
        sql += QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE `%2` CHARACTER SET utf8mb4 (%3);\n")
                   .arg(path, QLatin1String(table), columns.join(QStringLiteral(", ")));
    }
    return sql;
}

double loadFloor(const Server& server, const QString& database, const QString& sql)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), server.password);
    client.setProcessEnvironment(env);
    const auto start = Steady::now();
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--local-infile=1"),
                                             QStringLiteral("-h"), server.host, QStringLiteral("-P"), server.port,
                                             QStringLiteral("-u"), server.user, database, QStringLiteral("-e"), sql});
    if (!client.waitForFinished(600000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());
        return -1;
    }
    return std::chrono::duration<double>(Steady::now() - start).count();
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

void printStatementKinds(const StatementTimes& times, double seconds, int customers)
{
    QList<QPair<QString, StatementTimes::Kind>> kinds;
    for (auto it = times.kinds.cbegin(); it != times.kinds.cend(); ++it)
        kinds.append({it.key(), it.value()});
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second.time > b.second.time; });
    for (int i = 0; i < std::min<int>(8, kinds.size()); ++i)
        std::printf("  %5.1f%% %6.2f per customer  %s\n",
                    100.0 * std::chrono::duration<double>(kinds[i].second.time).count() / seconds,
                    double(kinds[i].second.count) / customers, qPrintable(kinds[i].first));
}

// The import failed or counted other than `customers` written: skips the
// run with what the program said.
bool importFailed(benchmark::State& state, const AppState& appState, bool failed)
{
    if (!failed)
        return false;
    state.SkipWithError(qPrintable(QStringLiteral("import failed: %1 good, %2 bad: %3")
                                       .arg(appState.counters.CustomersGoodCount)
                                       .arg(appState.counters.CustomersBadCount)
                                       .arg(appState.ErrorText.left(400))));
    return true;
}

// The LOAD DATA floor of the rows the import left in `shop` (site database
// `name`), loaded into `floorName`; -1 (the run skipped) when it could not be
// measured. `rows` counts the rows.
double importFloor(benchmark::State& state, const Server& server, Database& shop, const QString& name,
                   const QString& floorName, const QString& folder, long& rows)
{
    const QString loads = shop.open(server.connectionString(name)) ? dumpRows(shop, folder, rows) : QString();
    const double floor = loads.isEmpty() ? -1 : loadFloor(server, floorName, loads);
    if (floor < 0)
        state.SkipWithError("LOAD DATA LOCAL INFILE through the mariadb client failed");
    return floor;
}

// Drops the run's two site databases.
void dropShops(Database& shop, const QString& name, const QString& floorName)
{
    if (shop.isOpen())
        runStatement(shop, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
            && runStatement(shop, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(floorName));
}

// One customer file of `customers` into a fresh site database, against the
// LOAD DATA floor of the rows it left, in the same run.
using CustomerFileImport = std::function<bool(Context& ctx, TirovanConnection& connection, const QString& path)>;
void measureCustomerImport(benchmark::State& state, const QString& fileName, const QByteArray& fileBytes,
                           const CustomerFileImport& import)
{
    const int customers = static_cast<int>(state.range(0));
    const Server server;
    if (server.host.isEmpty()) {
        state.SkipWithError("QUORVEL_TEST_MYSQL_* not set: start scripts/servers/mariadb.sh first");
        return;
    }
    const QString name = QStringLiteral("bench_customers");
    const QString floorName = name + QStringLiteral("_floor");
    for (auto _ : state) {
        if (!createShop(server, name) || !createShop(server, floorName)) {
            state.SkipWithError("could not create the bench shops");
            return;
        }
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1Char('/') + fileName;
        {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) < 0) {
                state.SkipWithError("could not write the customer file");
                return;
            }
        }
        Settings settings;
        PlatformConfig platform;
        applySettingDefaults(settings, folder.path(), platform);
        server.reachedBy(settings);
        settings.txtDatabase = name;
        settings.chkXMLOnlyCreateAddresses = QStringLiteral("0");
        settings.chkDontUpdateDefaultPaymethod = QStringLiteral("0");
        settings.chkDontUpdateNewsLetter = QStringLiteral("0");
        settings.txtXMLMatrixPriority = QStringLiteral("3");
        AppState appState;
        QuietPerson person;
        SystemClock clock;
        Log log(folder.path(), clock);
        Context ctx{settings, platform, appState, person, clock, log, folder.path()};
        StatementTimes times;
        TirovanConnection connection([&times] { return std::make_unique<TimedDatabase>(createOdbcDatabase(), times); });
        if (!connection.open(server.connectionString(name), name)) {
            state.SkipWithError("could not open the bench shop");
            return;
        }
        const double loadBefore = loadAverage();
        const auto start = Steady::now();
        const bool done = import(ctx, connection, path);
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        connection.close();
        // The Progress link counts only the customers that failed.
        const int good = appState.counters.CustomersGoodCount;
        if (importFailed(state, appState,
                         !done || appState.counters.CustomersBadCount != 0 || (good != customers && good != 0)))
            return;
        auto shop = createOdbcDatabase();
        long rows = 0;
        const double floor = importFloor(state, server, *shop, name, floorName, folder.path(), rows);
        if (floor < 0)
            return;
        const double load = (loadBefore + loadAverage()) / 2;
        state.SetIterationTime(seconds);
        state.counters["import_per_s"] = customers / seconds;
        state.counters["load_data_per_s"] = customers / floor;
        state.counters["import_x_floor"] = seconds / floor;
        state.counters["statements_each"] = double(times.count) / customers;
        state.counters["db_call_share"] = std::chrono::duration<double>(times.total).count() / seconds;
        state.counters["load_avg"] = load;
        std::printf("%d customers (%ld rows): import %.0f/s, LOAD DATA floor %.0f/s; the import takes %.1fx the floor;"
                    " %.1f statements per customer, %.0f%% of the time in database calls; load average %.1f\n",
                    customers, rows, customers / seconds, customers / floor, seconds / floor,
                    double(times.count) / customers,
                    100.0 * std::chrono::duration<double>(times.total).count() / seconds, load);
        printStatementKinds(times, seconds, customers);
        std::fflush(stdout);
        dropShops(*shop, name, floorName);
    }
}

void BM_CustomerXmlImport(benchmark::State& state)
{
    measureCustomerImport(state, QStringLiteral("CUS1.xml"), customerFile(static_cast<int>(state.range(0))),
                          [](Context& ctx, TirovanConnection& connection, const QString& path) {
        return ImportXmlCustomerFile(ctx, connection, path, QString(), QString(), true);
    });
}

BENCHMARK(BM_CustomerXmlImport)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A Progress customer control file as the back office writes it: each
// account with its VAT line, its invoice address and two delivery
// addresses.
QByteArray progressControlFile(int customers)
{
    QByteArray file;
    for (int i = 0; i < customers; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray account = "P" + n.rightJustified(6, '0');
        file += "addAccountFromProgress'" + account + "','Bench Trading " + n
                + " Ltd','','','','','','','','','','GBP','Jane','O''Brien " + n + "','buyer" + n
                + "@bench.example'\r\naddAccountVat'" + account + "','GB" + n.rightJustified(9, '0')
                + "'\r\naddAddress'LS" + QByteArray::number(i % 30) + " " + QByteArray::number(i % 9)
                + "AB','Bench Trading " + n + " Ltd'+CHAR(13)+CHAR(10)+'" + n
                + " High Street'+CHAR(13)+CHAR(10)+'Leeds'+CHAR(13)+CHAR(10)+"
                  "'West Yorkshire','"
                + account + "','0','','','','','','UK'\r\n";
        for (const char* depot : {"D1", "D2"})
            file += "addAddress'HU" + QByteArray::number(i % 20) + " 1AA','Depot " + QByteArray(depot)
                    + "'+CHAR(13)+CHAR(10)+'Unit " + n + ", Dock Road'+CHAR(13)+CHAR(10)+'Hull','" + account + "','"
                    + QByteArray(depot) + "','','','','','','GB'\r\n";
    }
    return file;
}

void BM_ProgressCustomerImport(benchmark::State& state)
{
    measureCustomerImport(state, QStringLiteral("SITE_control.txt"),
                          progressControlFile(static_cast<int>(state.range(0))),
                          [](Context& ctx, TirovanConnection& connection, const QString& path) {
        return ProgressCustomers(ctx, connection)
            .processProgressCustomers(path, readSiteValues(ctx.settings, 1, 1), true);
    });
}

BENCHMARK(BM_ProgressCustomerImport)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The Pulse database of the Pulse line: an SQLite file with Pulse's tables,
// through the SQLite ODBC driver the tests reach it with.
const QString kPulseDriver = QStringLiteral("SQLite3");

// `customers` flagged web customers of a Pulse back office, each with two
// delivery addresses and two contacts.
bool createPulseCustomers(const QString& path, int customers)
{
    QFile file(path); // the link opens only a file that is there
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    auto pulse = createPulseDatabase();
    if (!openPulseDatabase(*pulse, kPulseDriver, path) || !runScript(*pulse, QStringLiteral("pulse_database.sql")))
        return false;
    const QString numbers = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ")
                            + QString::number(customers) + QStringLiteral(") ");
    return runStatement(*pulse,
                        QStringLiteral(
                            "INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1, CustContact2,"
                            " CustPhone1, CustPhone2, CustMainPhone, CustFax, CustStreet1, CustStreet2, CustTown,"
                            " CustCounty, CustPostCode, WebAcc, WebUpdate) ")
                            + numbers
                            + QStringLiteral(
                                "SELECT n, printf('PC%05d', n), 'Company ' || n || ' & Sons',"
                                " 'buyer' || n || '@company' || n || '.example', 'Mr John O''Hara ' || n, NULL,"
                                " '0113 496 ' || n, NULL, '0113 496 0000', '0113 496 0001', n || ' High St',"
                                " 'Holbeck', 'Leeds', 'West Yorkshire LS1 1AA', 'LS1 1AA', -1, -1 FROM s"))
           && runStatement(*pulse,
                           QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1,"
                                          " DelStreet2, DelTown, DelCounty, DelPostCode) ")
                               + numbers
                               + QStringLiteral("SELECT n, d, CASE d WHEN 1 THEN 'Depot' ELSE 'Yard' END,"
                                                " d || ' Mill Lane', NULL, CASE d WHEN 1 THEN 'York' ELSE 'Hull' END,"
                                                " 'North Yorkshire', CASE d WHEN 1 THEN 'YO1 1AA' ELSE 'HU1 1AA' END"
                                                " FROM s, (SELECT 1 AS d UNION ALL SELECT 2)"))
           && runStatement(*pulse,
                           QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact) ")
                               + numbers
                               + QStringLiteral("SELECT n, CASE c WHEN 1 THEN 'Mrs Ann Lee' ELSE 'Bob Ray' END,"
                                                " CASE c WHEN 1 THEN 'ann' ELSE 'bob' END || n || '@company' || n"
                                                " || '.example', '0113 496 100' || c, -1"
                                                " FROM s, (SELECT 1 AS c UNION ALL SELECT 2)"));
}

void BM_PulseCustomerImport(benchmark::State& state)
{
    const int customers = static_cast<int>(state.range(0));
    const Server server;
    if (server.host.isEmpty()) {
        state.SkipWithError("QUORVEL_TEST_MYSQL_* not set: start scripts/servers/mariadb.sh first");
        return;
    }
    const QString name = QStringLiteral("bench_pulse_customers");
    const QString floorName = name + QStringLiteral("_floor");
    for (auto _ : state) {
        if (!createShop(server, name) || !createShop(server, floorName)) {
            state.SkipWithError("could not create the bench shops");
            return;
        }
        QTemporaryDir folder;
        const QString pulsePath = folder.path() + QStringLiteral("/pulse.db");
        if (!createPulseCustomers(pulsePath, customers)) {
            state.SkipWithError("could not create the Pulse database");
            return;
        }
        Settings settings;
        PlatformConfig platform;
        applySettingDefaults(settings, folder.path(), platform);
        // The Pulse link opens the site's database from the settings.
        server.reachedBy(settings);
        settings.txtPulsePath = pulsePath;
        settings.chkPulseIncludeProducts = QStringLiteral("0");
        settings.chkPulseIncludeCustomers = QStringLiteral("1");
        settings.txtPulseDefaultCountryCode = QStringLiteral("GB");
        platform.PulseOdbcDriver = kPulseDriver;
        AppState appState;
        QuietPerson person;
        SystemClock clock;
        Log log(folder.path(), clock);
        Context ctx{settings, platform, appState, person, clock, log, folder.path()};
        StatementTimes times;
        StatementTimes pulseTimes;
        TirovanConnection connection([&times] { return std::make_unique<TimedDatabase>(createOdbcDatabase(), times); });
        SiteValues site;
        site.databaseName = name;
        site.documentPath = folder.path();
        const double loadBefore = loadAverage();
        const auto start = Steady::now();
        PulseLink(ctx, connection, [&pulseTimes] {
            return std::make_unique<TimedDatabase>(createPulseDatabase(), pulseTimes);
        }).ProcessPulseTwoWay(site, true);
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        connection.close();
        if (importFailed(state, appState, appState.counters.CustomersGoodCount != customers))
            return;
        auto shop = createOdbcDatabase();
        long rows = 0;
        const double floor = importFloor(state, server, *shop, name, floorName, folder.path(), rows);
        if (floor < 0)
            return;
        const double load = (loadBefore + loadAverage()) / 2;
        const double webShare = std::chrono::duration<double>(times.total).count() / seconds;
        const double pulseShare = std::chrono::duration<double>(pulseTimes.total).count() / seconds;
        state.SetIterationTime(seconds);
        state.counters["import_per_s"] = customers / seconds;
        state.counters["load_data_per_s"] = customers / floor;
        state.counters["import_x_floor"] = seconds / floor;
        state.counters["statements_each"] = double(times.count) / customers;
        state.counters["pulse_statements_each"] = double(pulseTimes.count) / customers;
        state.counters["load_avg"] = load;
        std::printf("%d Pulse customers (%ld rows): import %.0f/s, LOAD DATA floor %.0f/s; the import takes %.1fx the"
                    " floor; %.1f web statements per customer (%.0f%% of the time), %.1f Pulse statements per customer"
                    " (%.0f%%); load average %.1f\n",
                    customers, rows, customers / seconds, customers / floor, seconds / floor,
                    double(times.count) / customers, 100.0 * webShare, double(pulseTimes.count) / customers,
                    100.0 * pulseShare, load);
        std::printf(" web database:\n");
        printStatementKinds(times, seconds, customers);
        std::printf(" Pulse database:\n");
        printStatementKinds(pulseTimes, seconds, customers);
        std::fflush(stdout);
        dropShops(*shop, name, floorName);
    }
}

BENCHMARK(BM_PulseCustomerImport)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
