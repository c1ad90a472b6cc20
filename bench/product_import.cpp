// The product import against the loopback MariaDB: 10,000 (and 40,000)
// products inserted into a site's database, then the same products amended,
// through the file import as the XML link runs it (ProductFileImport, in
// batches), and through the Pulse link: the same number of flagged items of
// a Pulse database (an SQLite file through ODBC, as the tests stand it in for
// Access) imported by one run of the link, flags cleared and all, then
// flagged again with new prices and categories and imported again. The
// floor is the database alone writing the same
// rows: the rows of the new products loaded with LOAD DATA LOCAL INFILE
// through the `mariadb` client in the same run, into a shop database of its
// own. Both shops are new databases whose tables have held the floor's
// rows once (see growShop), as a shop's tables have held products before.
// Prints products per second
// of each road and of the floor, how many times the floor each road takes,
// the rows the server read per product (its handler reads, as the slow log
// counts examined rows), how the time in the database calls divides
// between our own process (the ODBC driver binding and converting values)
// and waiting on the server, the CPU our thread spent on each road in all
// (driver, link and the Pulse database's own engine), and the machine's load
// average.
//
// Needs the QUORVEL_TEST_MYSQL_* variables of scripts/servers/mariadb.sh:
//   export QUORVEL_TEST_RUN=$(mktemp -d); source scripts/servers/common.sh
//   source scripts/servers/mariadb.sh; start_mariadb; build/bench/bench_product_import

#include "BenchSupport.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "adapters/PulseDatabase.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/SiteValues.h"
#include "twoway/pulse/PulseLink.h"
#include "webdb/ProductFileImport.h"
#include "webdb/ProductImport.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace quorvel {
namespace {

using bench::DatabaseTime;
using bench::MeasuredDatabase;
using bench::QuietPerson;
using bench::Server;
using bench::Steady;
using bench::runScript;
using bench::runStatement;

// The store the benchmark's products belong to, and the one of the floor's
// rows, so neither meets the other's or a test's rows in the shared schema.
const QString kImportStore = QStringLiteral("9001");
const QString kFloorStore = QStringLiteral("9002");
constexpr int kFloorFirstId = 900000000;

// Removes what earlier runs left in the shared schema for the two stores.
bool clearSharedRows(Database& db)
{
    const QString stores = kImportStore + QLatin1Char(',') + kFloorStore;
    const QString products =
        QStringLiteral("SELECT idProduct FROM pelmor_gravik.gv_p_products WHERE tirovan_store IN (%1)").arg(stores);
    return runStatement(
               db, QStringLiteral("DELETE FROM pelmor_gravik.product_search WHERE idProduct IN (%1)").arg(products))
           && runStatement(
               db,
               QStringLiteral("DELETE FROM pelmor_gravik.catalogues_products WHERE tirovan_store IN (%1)").arg(stores))
           && runStatement(
               db, QStringLiteral("DELETE FROM pelmor_gravik.product_searches WHERE tirovan_store IN (%1)").arg(stores))
           && runStatement(
               db, QStringLiteral("DELETE FROM gravik_data.products_attributes WHERE IdStore IN (%1)").arg(stores))
           && runStatement(
               db, QStringLiteral("DELETE FROM pelmor_gravik.gv_p_products WHERE tirovan_store IN (%1)").arg(stores));
}

// A fresh site database with the product tables and catalogue 5.
bool createShop(const Server& server, const QString& name)
{
    auto db = createOdbcDatabase();
    if (!db->open(server.connectionString(QString())))
        return false;
    return runStatement(*db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
           && runStatement(*db, QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(name))
           && runScript(*db, QStringLiteral("webdb_products.sql")) && clearSharedRows(*db)
           && runStatement(*db, QStringLiteral("USE `%1`").arg(name))
           && runScript(*db, QStringLiteral("webdb_catalogues.sql"))
           && runScript(*db, QStringLiteral("webdb_product_tables.sql"))
           && runStatement(*db, QStringLiteral(
                                    "INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
}

// Product i as a back-office link would hand it over; `amended` changes its
// prices, descriptions and category.
ProductImportRecord benchProduct(int i, bool amended)
{
    ProductImportRecord r;
    r.ProductCode = QStringLiteral("BENCH-%1").arg(i, 6, 10, QLatin1Char('0'));
    r.ShortDescription = QStringLiteral("Bench product %1, box of %2").arg(i).arg(i % 50 + 1);
    r.LongDescription = r.ShortDescription + QStringLiteral(" - a longer text as the back office gives it");
    r.TaxCode = 1;
    r.UnitSell = 1.0 + i % 997 / 100.0 + (amended ? 0.5 : 0.0);
    r.UnitCost = r.UnitSell * 0.6;
    r.Weight = 0.25;
    r.PackSize = i % 50 + 1;
    r.DiscountLetter = QStringLiteral("B");
    r.ManufacturesCode = QStringLiteral("M%1").arg(i);
    r.BOSSFCode = QString::number(10000 + i % 900 * 10 + (amended ? 10 : 0));
    r.Recycled = i % 5 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    return r;
}

// Product i as the Pulse link makes it of its item (see flagPulseItems): short
// description for both descriptions, prices rounded to the penny, no
// weight, discount letter or recycled mark.
ProductImportRecord pulseBenchProduct(int i, bool amended)
{
    const ProductImportRecord b = benchProduct(i, amended);
    ProductImportRecord r;
    r.ProductCode = b.ProductCode;
    r.ShortDescription = b.ShortDescription;
    r.LongDescription = b.ShortDescription;
    r.TaxCode = 1;
    r.UnitSell = roundMoney(b.UnitSell);
    r.UnitCost = roundMoney(b.UnitSell * 0.6);
    r.PackSize = b.PackSize;
    r.ManufacturesCode = b.ManufacturesCode;
    r.BOSSFCode = b.BOSSFCode;
    return r;
}

using ProductMaker = ProductImportRecord (*)(int i, bool amended);

// The rows the import writes for a new product, as tab-separated files for
// LOAD DATA, with ids from kFloorFirstId and the floor's store.
struct FloorFile {
    QString table;
    QString columns;
    QString set; // SET clause for values the server fills in
    QString path;
};

QList<FloorFile> writeFloorFiles(const QString& folder, int products, ProductMaker make = benchProduct)
{
    QList<FloorFile> files = {
        {QStringLiteral("pelmor_gravik.gv_p_products"),
         QStringLiteral(
             "idProduct, vatCode, idSupplier, description, shortDescription, details, price, listPrice, "
             "bToBPrice, sku, weight, active, cost, discountLetter, kingfieldCode, spicersCode, "
             "manufacturerCode, ISPCstandard, packSize1, packSize2, idGravikCatalogue, idGravikSupplier, "
             "idGravikManufacturer, recycled, priority, manufacturerGroup, brandGroup, supplierGroup, idInsert, "
             "tirovan_store, furniture, ISPCfull, imageUrl, smallImageUrl"),
         QStringLiteral("dateAdded = NOW()"),
         {}},
        {QStringLiteral("products_costfile"),
         QStringLiteral("idProduct, costPrice, catalogue, sku"),
         QStringLiteral("date = CURDATE()"),
         {}},
        {QStringLiteral("catalogues_products"),
         QStringLiteral("IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active, ISPCStandard, "
                        "ISPCFull, vatCode, recycled, brandGroup, sku"),
         {},
         {}},
        {QStringLiteral("pelmor_gravik.catalogues_products"),
         QStringLiteral("IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active, ISPCStandard, "
                        "tirovan_store, vatCode, atomic, ISPCFull, brandGroup, recycled"),
         {},
         {}},
        {QStringLiteral("categories_products"), QStringLiteral("idProduct, idCategory"), {}, {}},
        {QStringLiteral("pelmor_gravik.product_searches"), QStringLiteral("tirovan_store, keyword"), {}, {}},
        {QStringLiteral("pelmor_gravik.product_search"), QStringLiteral("idProduct, search"), {}, {}},
        {QStringLiteral("gravik_data.products_attributes"),
         QStringLiteral("Idproduct, IdSupplier, IdStore, filter, sku, sequence, attribute_name, attribute_value"),
         {},
         {}},
    };
    QList<QFile*> out;
    QList<QTextStream*> streams;
    for (int f = 0; f < files.size(); ++f) {
        files[f].path = folder + QStringLiteral("/floor_%1.tsv").arg(f);
        out << new QFile(files[f].path);
        out.last()->open(QIODevice::WriteOnly);
        streams << new QTextStream(out.last());
    }
    auto line = [&](int f, const QStringList& values) { *streams[f] << values.join(QLatin1Char('\t')) << '\n'; };
    for (int i = 1; i <= products; ++i) {
        const ProductImportRecord r = make(i, false);
        const QString id = QString::number(kFloorFirstId + i);
        const QString ispc = r.BOSSFCode;
        const QString sell = QString::number(r.UnitSell, 'f', 4), cost = QString::number(r.UnitCost, 'f', 4);
        const QString recycled = r.Recycled == QStringLiteral("1") ? QStringLiteral("-1") : QStringLiteral("0");
        const QString pack = QString::number(r.PackSize);
        line(0, {id,
                 "1",
                 "5",
                 r.ShortDescription,
                 r.ShortDescription,
                 r.LongDescription,
                 sell,
                 sell,
                 sell,
                 r.ProductCode,
                 QString::number(r.Weight),
                 "-1",
                 cost,
                 r.DiscountLetter,
                 "",
                 "",
                 r.ManufacturesCode,
                 ispc,
                 pack,
                 pack,
                 "5",
                 "5",
                 "5",
                 recycled,
                 "1",
                 "0",
                 "801",
                 "1",
                 "0",
                 kFloorStore,
                 "0",
                 ispc,
                 "",
                 ""});
        line(1, {id, cost, "5", r.ProductCode});
        line(2, {"5", id, r.DiscountLetter, cost, sell, "-1", ispc, ispc, "1", recycled, "801", r.ProductCode});
        line(3, {"5", id, r.DiscountLetter, cost, sell, "-1", ispc, kFloorStore, "1", "0", ispc, "801", recycled});
        line(4, {id, ispc});
        line(5, {kFloorStore, r.ProductCode});
        line(6, {id, r.ShortDescription + QLatin1Char(' ') + r.ProductCode});
        if (recycled == QStringLiteral("-1"))
            line(7, {id, "5", kFloorStore, "Y", r.ProductCode, "0", "Eco-Aware", "Yes"});
    }
    for (int f = 0; f < files.size(); ++f) {
        delete streams[f];
        delete out[f];
    }
    return files;
}

// Loads the files through the mariadb client in one session; the seconds
// it took, or a negative number when it failed.
double loadFloor(const Server& server, const QString& database, const QList<FloorFile>& files)
{
    QString sql;
    for (const FloorFile& f : files) {
        sql += QStringLiteral("LOAD DATA LOCAL INFILE '%1' INTO TABLE %2 (%3)%4;\n")
                   .arg(f.path, f.table, f.columns, f.set.isEmpty() ? QString() : QStringLiteral(" SET ") + f.set);
    }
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

// Grows a fresh shop's tables as those of a shop that has held products
// before: the floor's rows loaded and deleted again. The import and the
// floor then both write into tables that have room, and neither pays for
// the first growth of a new table's file (loading into a new shop takes
// about twice as long as into one that has held the rows before).
bool growShop(const Server& server, const QString& name, const QList<FloorFile>& files)
{
    if (loadFloor(server, name, files) < 0)
        return false;
    auto db = createOdbcDatabase();
    if (!db->open(server.connectionString(name)))
        return false;
    for (const char* table : {"products_costfile", "categories_products"}) {
        if (!runStatement(
                *db,
                QStringLiteral("DELETE FROM %1 WHERE idProduct >= %2").arg(QLatin1String(table)).arg(kFloorFirstId)))
            return false;
    }
    return runStatement(
               *db, QStringLiteral("DELETE FROM catalogues_products WHERE idProductCatalogue >= %1").arg(kFloorFirstId))
           && clearSharedRows(*db);
}

// The rows the server has read for this connection so far.
long long rowsRead(TirovanConnection& connection)
{
    SqlRows rows;
    if (!connection.query(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'"), {}, rows))
        return 0;
    long long total = 0;
    for (int i = 0; i < rows.size(); ++i)
        total += rows.value(i, QStringLiteral("Value")).toLongLong();
    return total;
}

// The 1-minute load average, to tell a quiet machine from a busy one.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

// Writes products 1..`products` (amended or not) through the file import,
// or one at a time; an empty text, or what went wrong.
QString importAll(Context& ctx, TirovanConnection& connection, int products, bool amended, bool batches)
{
    const QString expected = amended ? kProductUpdated : kProductInserted;
    QString wrong;
    if (!batches) {
        for (int i = 1; i <= products && wrong.isEmpty(); ++i) {
            ProductImportRecord r = benchProduct(i, amended);
            QString failure;
            if (UpdateTirovanProduct(ctx, connection, r, {}, &failure) != expected)
                wrong = QStringLiteral("product %1 not %2: %3").arg(i).arg(expected, failure);
        }
        return wrong;
    }
    ProductFileImport import(ctx, connection, [&](const ProductImportRecord& r, const ProductOutcome& outcome) {
        if (outcome.result != expected && wrong.isEmpty())
            wrong = QStringLiteral("product %1 not %2: %3").arg(r.ProductCode, expected, outcome.failure);
    });
    for (int i = 1; i <= products; ++i)
        import.add(benchProduct(i, amended));
    if (!import.finish() && wrong.isEmpty())
        wrong = QStringLiteral("the import stopped: ") + import.stopped().errorText();
    return wrong;
}

// The Pulse database of the Pulse line: an SQLite file with Pulse's tables,
// through the SQLite ODBC driver the tests reach it with.
const QString kPulseDriver = QStringLiteral("SQLite3");

bool createPulseFile(const QString& path)
{
    QFile file(path); // the link opens only a file that is there
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    auto pulse = createPulseDatabase();
    return openPulseDatabase(*pulse, kPulseDriver, path).ok()
           && runScript(*pulse, QStringLiteral("pulse_database.sql"));
}

// Items 1..`products` flagged, as pulseBenchProduct(i, amended) reads them:
// inserted the first time, then changed as the back office changes them.
bool flagPulseItems(const QString& path, int products, bool amended)
{
    auto pulse = createPulseDatabase();
    if (!openPulseDatabase(*pulse, kPulseDriver, path))
        return false;
    // As benchProduct(i, amended) gives them.
    const QString price = QStringLiteral("(1.0 + (ItemID % 997) / 100.0 + ")
                          + (amended ? QStringLiteral("0.5)") : QStringLiteral("0.0)"));
    const QString category = QStringLiteral("CAST(") + (amended ? QStringLiteral("10010") : QStringLiteral("10000"))
                             + QStringLiteral(" + ItemID % 900 * 10 AS TEXT)");
    if (!amended
        && !runStatement(
            *pulse, QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemShortDesc, ItemManCode, ItemPack,"
                                   " ItemVat, WebItem) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1"
                                   " FROM s WHERE n < ")
                        + QString::number(products)
                        + QStringLiteral(") SELECT n, printf('BENCH-%06d', n), 'Bench product ' || n || ', box of '"
                                         " || (n % 50 + 1), 'M' || n, n % 50 + 1, 1, -1 FROM s")))
        return false;
    return runStatement(*pulse, QStringLiteral("UPDATE Items SET ItemRRP = ") + price + QStringLiteral(", ItemCost = ")
                                    + price + QStringLiteral(" * 0.6, ItemXref10 = ") + category
                                    + QStringLiteral(", WebUpdate = -1"));
}

// One run of the Pulse link over the flagged items; an empty text, or what
// went wrong.
QString importPulse(Context& ctx, TirovanConnection& connection, const QString& database, int products)
{
    SiteValues site;
    site.databaseName = database;
    const int good = ctx.state.counters.ProductsGoodCount;
    PulseLink(ctx, connection).ProcessPulseTwoWay(site, true);
    if (ctx.state.counters.ProductsGoodCount - good != products)
        return QStringLiteral("the Pulse link wrote %1 of %2 products: %3")
            .arg(ctx.state.counters.ProductsGoodCount - good)
            .arg(products)
            .arg(ctx.state.ErrorText.left(400));
    return QString();
}

enum class Road { FileImport, Pulse };

void runProductImport(benchmark::State& state, Road way)
{
    const bool batches = way == Road::FileImport;
    const int products = static_cast<int>(state.range(0));
    const Server server;
    if (server.host.isEmpty()) {
        state.SkipWithError("QUORVEL_TEST_MYSQL_* not set: start scripts/servers/mariadb.sh first");
        return;
    }
    const QString name = QStringLiteral("bench_products");
    for (auto _ : state) {
        QTemporaryDir folder;
        const QList<FloorFile> floorFiles = writeFloorFiles(folder.path(), products,
                                                            batches ? benchProduct : pulseBenchProduct);
        const QString pulsePath = folder.path() + QStringLiteral("/pulse.db");
        if (!batches && !createPulseFile(pulsePath)) {
            state.SkipWithError("could not create the Pulse database");
            return;
        }
        if (!createShop(server, name) || !growShop(server, name, floorFiles)) {
            state.SkipWithError("could not create the bench shop");
            return;
        }
        Settings settings;
        PlatformConfig platform;
        AppState appState;
        appState.TirovanStoreId = kImportStore;
        QuietPerson person;
        SystemClock clock;
        Log log(folder.path(), clock);
        Context ctx{settings, platform, appState, person, clock, log, folder.path()};
        // The Pulse link opens the site's database from the settings.
        server.reachedBy(settings);
        settings.txtPulsePath = pulsePath;
        settings.chkPulseIncludeProducts = QStringLiteral("1");
        settings.chkPulseIncludeCustomers = QStringLiteral("0");
        platform.PulseOdbcDriver = kPulseDriver;
        DatabaseTime dbTime;
        TirovanConnection connection(MeasuredDatabase::factory(dbTime));
        if (!connection.open(server.connectionString(name), name)) {
            state.SkipWithError("could not open the bench shop");
            return;
        }
        const double loadBefore = loadAverage();

        double seconds[2] = {0, 0};
        long roadStatements[2] = {0, 0};
        double roadRows[2] = {0, 0};
        double roadDriverCpu[2] = {0, 0};
        double roadServer[2] = {0, 0};
        double roadCpu[2] = {0, 0};
        for (int road = 0; road < 2; ++road) {
            if (!batches && !flagPulseItems(pulsePath, products, road == 1)) {
                state.SkipWithError("could not flag the Pulse items");
                return;
            }
            const long long readBefore = batches ? rowsRead(connection) : 0;
            dbTime = {};
            const double cpuBefore = bench::threadCpuSeconds();
            const auto start = Steady::now();
            const QString wrong = batches ? importAll(ctx, connection, products, road == 1, true)
                                          : importPulse(ctx, connection, name, products);
            seconds[road] = std::chrono::duration<double>(Steady::now() - start).count();
            roadCpu[road] = bench::threadCpuSeconds() - cpuBefore;
            if (!wrong.isEmpty()) {
                state.SkipWithError(qPrintable(wrong));
                return;
            }
            roadStatements[road] = dbTime.statements;
            // The link opened and closed its own connection: the server's
            // reads are counted for the file import only.
            roadRows[road] = batches ? double(rowsRead(connection) - readBefore) / products : 0;
            roadDriverCpu[road] = dbTime.clientCpu;
            roadServer[road] = std::chrono::duration<double>(dbTime.waited).count() - dbTime.clientCpu;
            state.counters[road == 0 ? "insert_db_call_share" : "amend_db_call_share"] =
                std::chrono::duration<double>(dbTime.waited).count() / seconds[road];
        }
        if (connection.isOpen())
            connection.close();

        // The floor loads into a shop database of its own, grown as the
        // import's was.
        const QString floorName = name + QStringLiteral("_floor");
        if (!createShop(server, floorName) || !growShop(server, floorName, floorFiles)) {
            state.SkipWithError("could not create the floor's shop");
            return;
        }
        const double floor = loadFloor(server, floorName, floorFiles);
        if (floor < 0) {
            state.SkipWithError("LOAD DATA LOCAL INFILE through the mariadb client failed");
            return;
        }
        const double load = (loadBefore + loadAverage()) / 2;
        state.SetIterationTime(seconds[0] + seconds[1]);
        state.counters["insert_per_s"] = products / seconds[0];
        state.counters["amend_per_s"] = products / seconds[1];
        state.counters["load_data_per_s"] = products / floor;
        state.counters["insert_x_floor"] = seconds[0] / floor;
        state.counters["amend_x_floor"] = seconds[1] / floor;
        state.counters["insert_statements_each"] = double(roadStatements[0]) / products;
        state.counters["amend_statements_each"] = double(roadStatements[1]) / products;
        state.counters["insert_rows_read_each"] = roadRows[0];
        state.counters["amend_rows_read_each"] = roadRows[1];
        state.counters["load_avg"] = load;
        state.counters["insert_driver_cpu_s"] = roadDriverCpu[0];
        state.counters["amend_driver_cpu_s"] = roadDriverCpu[1];
        state.counters["insert_cpu_s"] = roadCpu[0];
        state.counters["amend_cpu_s"] = roadCpu[1];
        std::printf("%s, %d products: insert %.0f/s, amend %.0f/s, LOAD DATA floor %.0f/s; "
                    "insert takes %.2fx the floor, amend %.2fx; rows read per product: insert %.1f, amend %.1f; "
                    "statements per product: insert %.2f, amend %.2f; seconds in our process's driver calls: "
                    "insert %.3f, amend %.3f; seconds waiting on the server: insert %.3f, amend %.3f; "
                    "our thread's CPU seconds in all: insert %.3f, amend %.3f; LOAD DATA %.3f s; "
                    "load average %.1f\n",
                    batches ? "file import" : "Pulse link", products, products / seconds[0], products / seconds[1],
                    products / floor, seconds[0] / floor, seconds[1] / floor, roadRows[0], roadRows[1],
                    double(roadStatements[0]) / products, double(roadStatements[1]) / products, roadDriverCpu[0],
                    roadDriverCpu[1], roadServer[0], roadServer[1], roadCpu[0], roadCpu[1], floor, load);
        std::fflush(stdout);
        auto db = createOdbcDatabase();
        if (db->open(server.connectionString(QString())))
            clearSharedRows(*db) && runStatement(*db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
                && runStatement(*db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(floorName));
    }
}

void BM_ProductFileImport(benchmark::State& state)
{
    runProductImport(state, Road::FileImport);
}

void BM_PulseProducts(benchmark::State& state)
{
    runProductImport(state, Road::Pulse);
}

BENCHMARK(BM_ProductFileImport)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PulseProducts)->Arg(10000)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
