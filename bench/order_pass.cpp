// One order pass of the web-database route against the loopback MariaDB, as
// the clock runs it: two site databases sharing 1,000, 5,000 or 10,000
// seeded orders of 5 lines each, delivered as "PULSE ORDER" CSV files.
//
// The floor, measured in the same run on the same server: the statements the
// pass sent (recorded on the way, each value written as a literal) sent
// again through one `mariadb` client session against freshly seeded copies of
// the same databases, plus writing the same files the same way (a temporary
// file, fsync, rename; in memory unless QUORVEL_BENCH_FOLDER names a folder).
// Reports orders per second, the pass's time as a
// multiple of the floor, our own CPU per order, the server's CPU against the
// floor's, and time(10,000) / time(1,000).
//
// Each round also runs the pass as a user meets it: the real program
// (build/quorvel, see ProgramPass.h) with auto start on the same freshly
// seeded shops, timed from its first "started" log line to its last outcome
// line, against the same round's floor, with the program's CPU per order
// over that span (the window's own work included).
//
// Needs the QUORVEL_TEST_MYSQL_* variables of scripts/servers/mariadb.sh
// (and QUORVEL_TEST_RUN for the server's CPU):
//   export QUORVEL_TEST_RUN=$(mktemp -d); source scripts/servers/common.sh
//   source scripts/servers/mariadb.sh; start_mariadb; build/bench/bench_order_pass

#include "BenchSupport.h"
#include "ProgramPass.h"
#include "adapters/SqlPlaceholders.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "orders/WebOrderPickup.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvel {
namespace {

using bench::QuietPerson;
using bench::Server;
using bench::runScript;
using Clock = bench::Steady;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds used so far in user space and in the kernel, by this process
// or by its child processes that have ended (the mariadb client of the floor).
struct CpuUse {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    CpuUse operator-(const CpuUse& o) const { return {user - o.user, system - o.system}; }
};

CpuUse cpuUse(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

// CPU seconds the database server has used so far, from its pid file under
// QUORVEL_TEST_RUN; negative when it cannot be read.
double serverCpuSeconds()
{
    QFile pidFile(qEnvironmentVariable("QUORVEL_TEST_RUN") + QStringLiteral("/mariadb/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pidFile.readAll().trimmed())));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the parenthesised command name; utime and stime are the
    // 14th and 15th of the whole line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// A statement's values as SQL literals, for the floor's script only: the
// program itself binds every value.
QString sqlLiteral(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return v.toString();
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    default:
        break;
    }
    QString text = v.toString();
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    text.replace(QChar(0), QStringLiteral("\\0"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A statement with its values as SQL text, "?" by "?" outside quotes.
QString withLiterals(const QString& sql, const QVariantList& params)
{
    return replacePlaceholders(sql, [&params](qsizetype index) {
        return index < params.size() ? sqlLiteral(params[index]) : QStringLiteral("?");
    });
}

// The statements of a pass, kept as they were sent (cheap: the texts and
// values are shared) and written out as one script for the mariadb client
// after the pass.
class StatementScript {
public:
    void add(const QString& sql, const QVariantList& params = {}) { m_statements.push_back({sql, params}); }
    long count() const { return long(m_statements.size()); }
    QByteArray text() const
    {
        QString out;
        for (const auto& [sql, params] : m_statements)
            out += withLiterals(sql, params) + QStringLiteral(";\n");
        return out.toUtf8();
    }

private:
    std::vector<std::pair<QString, QVariantList>> m_statements;
};

// Forwards to the real connection, adds up the wall time spent in it and
// records each statement (a transaction's start and end too) for the floor.
// (No CPU clock per call: reading a thread's CPU time is a system call,
// which would add to the pass what it measures.)
class RecordingDatabase final : public Database {
public:
    struct Totals {
        Clock::duration waited{};
    };

    RecordingDatabase(std::unique_ptr<Database> inner, Totals& totals, StatementScript& script)
        : m_inner(std::move(inner)), m_totals(totals), m_script(script)
    {
    }
    Status open(const QString& c) override
    {
        return timed([&] { return m_inner->open(c); });
    }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override
    {
        timed([&] {
            m_inner->close();
            return Status::success();
        });
    }
    Status query(const QString& sql, const QVariantList& p, SqlRows& rows) override
    {
        m_script.add(sql, p);
        return timed([&] { return m_inner->query(sql, p, rows); });
    }
    Status execute(const QString& sql, const QVariantList& p, int* n) override
    {
        m_script.add(sql, p);
        return timed([&] { return m_inner->execute(sql, p, n); });
    }
    Status beginTransaction() override
    {
        m_script.add(QStringLiteral("BEGIN"));
        return timed([&] { return m_inner->beginTransaction(); });
    }
    Status commit() override
    {
        m_script.add(QStringLiteral("COMMIT"));
        return timed([&] { return m_inner->commit(); });
    }
    Status rollback() override
    {
        m_script.add(QStringLiteral("ROLLBACK"));
        return timed([&] { return m_inner->rollback(); });
    }

private:
    template <typename F>
    Status timed(F f)
    {
        const auto start = Clock::now();
        Status s = f();
        m_totals.waited += Clock::now() - start;
        return s;
    }
    std::unique_ptr<Database> m_inner;
    Totals& m_totals;
    StatementScript& m_script;
};

// A fresh shop with `orders` orders of 5 lines each, waiting on channel 0;
// `firstId` is the first order id.
bool seedShop(const Server& server, const QString& name, int firstId, int orders)
{
    auto db = createOdbcDatabase();
    if (Status s = db->open(server.connectionString(QString())); !s) {
        std::fprintf(stderr, "cannot reach the server: %s\n", qPrintable(s.errorText()));
        return false;
    }
    const QString seq = QStringLiteral("seq_%1_to_%2").arg(firstId).arg(firstId + orders - 1);
    const QStringList statements = {
        QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name),
        QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(name),
        QStringLiteral("USE `%1`").arg(name),
    };
    for (const QString& st : statements)
        if (!db->execute(st, {}))
            return false;
    if (!runScript(*db, QStringLiteral("webdb_products.sql")) || !db->execute(QStringLiteral("USE `%1`").arg(name), {})
        || !runScript(*db, QStringLiteral("webdb_orders.sql"))
        || !runScript(*db, QStringLiteral("webdb_customers.sql")))
        return false;
    const QStringList seed = {
        QStringLiteral("INSERT INTO _config_store VALUES ('cs_defaultVat', '20')"),
        QStringLiteral("INSERT INTO shipments VALUES (1, 'Next Day Delivery')"),
        QStringLiteral("INSERT INTO payments VALUES (1, 'On Account', 2)"),
        QStringLiteral(
            "INSERT IGNORE INTO pelmor_gravik.gv_p_products (idProduct, sku, description, vatCode, PackSize1, idSupplier) "
            "SELECT 910000 + seq, CONCAT('WEB-BENCH-', seq), CONCAT('Bench product ', seq), '1', 'EACH', 7 FROM seq_1_to_5"),
        QStringLiteral(
            "INSERT INTO customers (idCustomer, name, lastName, customerCompany, phone, fax, email, mobileNumber, "
            "visionAccount, idAddress) VALUES (1, 'Bench', 'Buyer', 'Bench Ltd', '0113 000', NULL, 'b@bench.example', NULL, 'BENCH01', 1)"),
        QStringLiteral(
            "INSERT INTO addresses (idAddress, name, lastName, address, address1, city, state, countryCode, zip, "
            "description, BackOfficeAccount) VALUES (1, 'Bench', 'Buyer', '1 Test Street', 'Suite 2', 'Leeds', 'West Yorkshire', 'GB', 'LS1 1AA', 'Office', 'B-1')"),
        QStringLiteral(
            "INSERT INTO orders (idOrder, orderStatus, opTran, idCustomer, idDbSessionCart, idCustomerUser, reportDate, obs, "
            "user1, user2, user3, deliveryCharge, taxAmount, total, rptSubTotal, rptDiscount, address, address1, city, "
            "state, countryCode, zip, idAddressInvoice, idAddressDelivery) "
            "SELECT seq, 0, 0, 1, seq, 0, '2026-12-10 10:00:00', 'Bench order', CONCAT('PO', seq), 1, 1, 5.00, 4.00, "
            "24.00, 15.00, 0, '1 Test Street', 'Suite 2', 'Leeds', 'West Yorkshire', 'GB', 'ls11aa', 1, 1 FROM %1")
            .arg(seq),
        QStringLiteral("INSERT INTO cartRows (idDbSessionCart, idProduct, idCostCenter, quantity, unitPrice) "
                       "SELECT o.seq, 910000 + p.seq, -1, p.seq, 1.00 FROM %1 o, seq_1_to_5 p")
            .arg(seq),
    };
    for (const QString& st : seed) {
        if (Status s = db->execute(st, {}); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.errorText()));
            return false;
        }
    }
    return true;
}

// The benchmark's sites: two databases, each with half of the orders.
struct BenchSite {
    QString database;
    int firstId;
    int orders;
};

std::vector<BenchSite> benchSites(int orders)
{
    const int half = orders / 2;
    return {{QStringLiteral("bench_pass_a"), 1, half}, {QStringLiteral("bench_pass_b"), 1 + half, orders - half}};
}

bool seedSites(const Server& server, const std::vector<BenchSite>& sites)
{
    for (const BenchSite& s : sites)
        if (!seedShop(server, s.database, s.firstId, s.orders))
            return false;
    return true;
}

struct FileImage {
    QString folder; // relative to the run's folder
    QString name;
    QByteArray bytes;
};

std::vector<FileImage> readFiles(const QString& root, const QStringList& folders)
{
    std::vector<FileImage> files;
    for (const QString& folder : folders) {
        const QDir dir(root + QLatin1Char('/') + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files.push_back({folder, name, f.readAll()});
        }
    }
    return files;
}

// The files written the way the program's order files are: a new temporary
// file beside the target, written, fsynced, closed and renamed.
bool writeFiles(const QString& root, const std::vector<FileImage>& files)
{
    for (const FileImage& f : files) {
        const QByteArray dir = QFile::encodeName(root + QLatin1Char('/') + f.folder);
        const QByteArray target = dir + '/' + QFile::encodeName(f.name);
        const QByteArray temp = dir + "/." + QFile::encodeName(f.name) + ".floor.tmp";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, f.bytes.constData(), size_t(f.bytes.size())) == f.bytes.size() && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok || std::rename(temp.constData(), target.constData()) != 0)
            return false;
    }
    return true;
}

// Runs the script through one mariadb client session; false when it fails.
bool runClient(const Server& server, const QString& scriptPath)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), server.password);
    client.setProcessEnvironment(env);
    client.setStandardInputFile(scriptPath);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--batch"),
                                             QStringLiteral("--skip-column-names"), QStringLiteral("-h"), server.host,
                                             QStringLiteral("-P"), server.port, QStringLiteral("-u"), server.user});
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Where the pass and the floor write their files: QUORVEL_BENCH_FOLDER, else
// a memory file system when there is one. On a disk each file's fsync costs
// milliseconds that both sides pay alike and that vary with what else the
// machine writes; in memory the ratio shows the program's own overhead.
QString benchFolderBase()
{
    const QString chosen = qEnvironmentVariable("QUORVEL_BENCH_FOLDER");
    if (!chosen.isEmpty())
        return chosen;
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

Settings passSettings(const Server& server)
{
    Settings settings;
    server.reachedBy(settings);
    settings.cmbSystem = QStringLiteral("Pulse");
    settings.chkUseOpipsInterface = QStringLiteral("0");
    settings.chkUpdateInProgress = QStringLiteral("1");
    settings.optStatusToProcess = QStringLiteral("0");
    settings.chkForceUserName = QStringLiteral("1");
    settings.chkFormatPostcode = QStringLiteral("1");
    settings.chkUsingSpicerLink = QStringLiteral("0");
    settings.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
    return settings;
}

struct PassResult {
    QString failure; // empty when every order was delivered
    double seconds = 0;
    CpuUse cpu; // of this process
    double serverCpu = -1;
    double databaseShare = 0; // of the wall time, inside database calls
    StatementScript script;
    std::vector<FileImage> files;
};

// One pass over freshly seeded shops, each site in turn as the clock walks
// them, with its statements recorded and its files kept for the floor.
PassResult runPass(const Server& server, const std::vector<BenchSite>& sites, int orders)
{
    PassResult result;
    if (!seedSites(server, sites)) {
        result.failure = QStringLiteral("could not seed the bench shops");
        return result;
    }
    QTemporaryDir folder(benchFolderBase() + QStringLiteral("/quorvel-bench-XXXXXX"));
    QStringList orderFolders;
    for (const BenchSite& s : sites) {
        orderFolders << QStringLiteral("orders_") + s.database;
        QDir().mkpath(folder.path() + QLatin1Char('/') + orderFolders.last());
    }
    Settings settings = passSettings(server);
    PlatformConfig platform;
    AppState appState;
    QuietPerson person;
    SystemClock clock;
    Log log(folder.path(), clock);
    Context ctx{settings, platform, appState, person, clock, log, folder.path()};
    RecordingDatabase::Totals dbTime;
    TirovanConnection connection([&dbTime, &result] {
        return std::make_unique<RecordingDatabase>(createOdbcDatabase(), dbTime, result.script);
    });
    WebDatabaseOrderRoute route(ctx, connection);

    const CpuUse cpuBefore = cpuUse(RUSAGE_SELF);
    const double serverBefore = serverCpuSeconds();
    const auto start = Clock::now();
    for (size_t i = 0; i < sites.size(); ++i) {
        SiteValues site;
        site.databaseName = sites[i].database;
        site.sitePrefix = QStringLiteral("B%1").arg(i + 1);
        site.documentPath = folder.path() + QLatin1Char('/') + orderFolders[int(i)];
        result.script.add(QStringLiteral("USE `%1`").arg(site.databaseName));
        route.ProcessWebOrders(site, true);
    }
    result.seconds = secondsSince(start);
    result.cpu = cpuUse(RUSAGE_SELF) - cpuBefore;
    if (serverBefore >= 0)
        result.serverCpu = serverCpuSeconds() - serverBefore;
    result.databaseShare = std::chrono::duration<double>(dbTime.waited).count() / result.seconds;
    if (appState.counters.OrdersGoodCount != orders)
        result.failure = QStringLiteral("delivered %1 of %2 orders: %3")
                             .arg(appState.counters.OrdersGoodCount)
                             .arg(orders)
                             .arg(appState.ErrorText.left(300));
    result.files = readFiles(folder.path(), orderFolders);
    return result;
}

struct FloorResult {
    QString failure;
    double seconds = 0;
    double statementSeconds = 0;
    CpuUse clientCpu;
    double serverCpu = -1;
};

// The pass's statements through one mariadb client session on freshly
// seeded shops, then its files written again.
FloorResult runFloor(const Server& server, const std::vector<BenchSite>& sites, const PassResult& pass)
{
    FloorResult result;
    QTemporaryDir folder(benchFolderBase() + QStringLiteral("/quorvel-floor-XXXXXX"));
    for (const FileImage& f : pass.files)
        QDir().mkpath(folder.path() + QLatin1Char('/') + f.folder);
    const QString scriptPath = folder.path() + QStringLiteral("/pass.sql");
    QFile out(scriptPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(pass.script.text()) < 0 || !out.flush()) {
        result.failure = QStringLiteral("could not write the floor's script");
        return result;
    }
    out.close();
    if (!seedSites(server, sites)) {
        result.failure = QStringLiteral("could not seed the floor's shops");
        return result;
    }
    const double serverBefore = serverCpuSeconds();
    const CpuUse clientBefore = cpuUse(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    if (!runClient(server, scriptPath)) {
        result.failure = QStringLiteral("the floor's statements could not run");
        return result;
    }
    result.statementSeconds = secondsSince(start);
    result.clientCpu = cpuUse(RUSAGE_CHILDREN) - clientBefore;
    if (!writeFiles(folder.path(), pass.files)) {
        result.failure = QStringLiteral("the floor's files could not be written");
        return result;
    }
    result.seconds = secondsSince(start);
    if (serverBefore >= 0)
        result.serverCpu = serverCpuSeconds() - serverBefore;
    return result;
}

struct ProgramRun {
    QString failure;
    double seconds = 0;
    double cpuPerOrder = 0; // milliseconds
};

// The same orders through the real program on freshly seeded shops, its
// folder and order folders beside the pass's.
ProgramRun runProgram(const Server& server, const std::vector<BenchSite>& sites, int orders)
{
    ProgramRun run;
    if (!seedSites(server, sites)) {
        run.failure = QStringLiteral("could not seed the program's shops");
        return run;
    }
    QTemporaryDir folder(benchFolderBase() + QStringLiteral("/quorvel-program-XXXXXX"));
    std::vector<bench::ProgramSite> programSites;
    for (size_t i = 0; i < sites.size(); ++i) {
        const QString orderFolder = folder.path() + QStringLiteral("/orders_") + sites[i].database;
        QDir().mkpath(orderFolder);
        programSites.push_back({sites[i].database, QStringLiteral("B%1").arg(i + 1), orderFolder});
    }
    const bench::ProgramPassResult pass = bench::runProgramPass(folder.path(), passSettings(server), programSites,
                                                                orders);
    run.failure = pass.failure;
    run.seconds = pass.seconds;
    run.cpuPerOrder = pass.cpuSeconds * 1000 / orders;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Rounds of pass and floor, QUORVEL_BENCH_ROUNDS of them (3 unless set):
// on a busy machine one round can land on a quiet or a crowded moment, so
// each figure is the median over the rounds, and every other round runs the
// floor first.
int benchRounds()
{
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("QUORVEL_BENCH_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : 3;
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
    const std::vector<BenchSite> sites = benchSites(orders);
    for (auto _ : state) {
        std::vector<double> passSeconds, ratios, cpu, kernelCpu, clientCpu, serverRatios, dbShares;
        std::vector<double> programSeconds, programRatios, programCpu;
        std::optional<PassResult> pass;
        for (int round = 0; round < benchRounds(); ++round) {
            // The floor replays a pass's statements, so the first round
            // passes first; later rounds alternate.
            std::optional<FloorResult> floor;
            if (pass && round % 2 == 1)
                floor = runFloor(server, sites, *pass);
            pass = runPass(server, sites, orders);
            if (!pass->failure.isEmpty()) {
                state.SkipWithError(qPrintable(pass->failure));
                return;
            }
            if (!floor)
                floor = runFloor(server, sites, *pass);
            if (!floor->failure.isEmpty()) {
                state.SkipWithError(qPrintable(floor->failure));
                return;
            }
            passSeconds.push_back(pass->seconds);
            ratios.push_back(pass->seconds / floor->seconds);
            cpu.push_back(pass->cpu.total() * 1000 / orders);
            kernelCpu.push_back(pass->cpu.system * 1000 / orders);
            clientCpu.push_back(floor->clientCpu.total() * 1000 / orders);
            dbShares.push_back(pass->databaseShare);
            if (pass->serverCpu >= 0 && floor->serverCpu > 0)
                serverRatios.push_back(pass->serverCpu / floor->serverCpu);
            std::printf("  %d orders, round %d: pass %.2f s, floor %.2f s (%ld statements %.2f s, %zu files %.2f s): "
                        "%.2f x the floor; program CPU %.3f ms per order (%.3f in the kernel), the floor's client "
                        "%.3f\n",
                        orders, round + 1, pass->seconds, floor->seconds, pass->script.count(), floor->statementSeconds,
                        pass->files.size(), floor->seconds - floor->statementSeconds, ratios.back(), cpu.back(),
                        kernelCpu.back(), clientCpu.back());
            const ProgramRun program = runProgram(server, sites, orders);
            if (!program.failure.isEmpty()) {
                state.SkipWithError(qPrintable(QStringLiteral("the program: ") + program.failure));
                return;
            }
            programSeconds.push_back(program.seconds);
            programRatios.push_back(program.seconds / floor->seconds);
            programCpu.push_back(program.cpuPerOrder);
            std::printf("  %d orders, round %d: the program %.2f s: %.2f x the floor; program CPU %.3f ms per order\n",
                        orders, round + 1, program.seconds, programRatios.back(), programCpu.back());
            std::fflush(stdout);
        }
        const double seconds = median(passSeconds);
        state.SetIterationTime(seconds);
        g_seconds[orders] = seconds;
        state.counters["orders_per_s"] = orders / seconds;
        state.counters["x_floor"] = median(ratios);
        state.counters["cpu_ms_per_order"] = median(cpu);
        state.counters["db_call_share"] = median(dbShares);
        if (!serverRatios.empty())
            state.counters["server_cpu_x_floor"] = median(serverRatios);
        state.counters["program_x_floor"] = median(programRatios);
        state.counters["program_cpu_ms_per_order"] = median(programCpu);
        std::printf("%d orders: the program %.0f orders/s, %.2f x the floor, program CPU %.3f ms per order; the pass "
                    "in-process %.0f orders/s, %.2f x the floor, CPU %.3f ms per order (medians of %zu rounds)\n",
                    orders, orders / median(programSeconds), median(programRatios), median(programCpu),
                    orders / seconds, median(ratios), median(cpu), ratios.size());
        std::fflush(stdout);
    }
}

BENCHMARK(BM_OrderPass)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Iterations(1)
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
    const auto& s = quorvel::g_seconds;
    if (s.count(1000) && s.count(10000))
        std::printf("time(10000) / time(1000) = %.2f (linear: 10)\n", s.at(10000) / s.at(1000));
    return 0;
}
