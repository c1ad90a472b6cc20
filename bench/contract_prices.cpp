// Progress replace price files turned into ContractPrices documents: a file
// of 1,000,000 rows over 5,000 accounts (rows of an account scattered over
// the file, as the worst case for the slow method) through the fast and the
// slow method, and both also at 250,000 and 500,000 rows to show that their
// time grows with the rows while the slow method's memory does not. Each
// document is written and deleted as the sending does before its hand-over;
// the hand-over itself (network) is left out. Three rounds each.
//
// Printed per run: rows per second, peak memory of the process during the
// run (VmHWM, reset before each run), and the ratio to the floor: reading
// the price file and writing the same documents' bytes as files, measured
// in the same run. At the end: the medians of the rounds, the slow method
// against the fast one at 1,000,000 rows, and the load average.
//
//   build/bench/bench_contract_prices

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/ContractPricesSending.h"
#include "twoway/progress/ProgressContractPrices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <unistd.h>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <vector>
#include <string>

namespace quorvel {
namespace {

using Steady = std::chrono::steady_clock;

// CPU time of this process: on a busy machine it tells the program's own
// work from the wait for a core and the disk.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Took {
    double wall = 0;
    double cpu = 0;
};

template <typename F>
Took timed(F f)
{
    const auto start = Steady::now();
    const double cpu = cpuSeconds();
    f();
    return Took{std::chrono::duration<double>(Steady::now() - start).count(), cpuSeconds() - cpu};
}

constexpr int kAccounts = 5000;

class QuietPerson final : public Person {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString&) override { return false; }
    void setStatus(const QString&) override {}
    void showCounters(const Counters&) override {}
    void setWebReference(const QString&) override {}
};

// A memory figure of /proc/self/status ("VmHWM:" the peak since the last
// reset, "VmRSS:" now), in MiB (Linux).
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Workspace {
    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/prolink");
    QString out = folder + QStringLiteral("/temp");
    Settings settings;
    PlatformConfig platform;
    AppState state;
    QuietPerson person;
    SystemClock clock;
    Log log{dir.path(), clock};
    Context ctx{settings, platform, state, person, clock, log, dir.path()};

    Workspace() { QDir().mkpath(out); }

    QString priceFile(int rows)
    {
        const QString name = QStringLiteral("bench%1_accountproducts_replace.txt").arg(rows);
        const QString path = folder + QLatin1Char('/') + name;
        if (QFile::exists(path))
            return name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; i < rows; ++i) {
            const uint32_t account = uint32_t(uint64_t(i) * 2654435761u >> 7) % kAccounts;
            chunk += "X|5012345678900|PRD" + QByteArray::number(i % 20000) + "|ACC" + QByteArray::number(account)
                     + "|a|b|c|d|" + QByteArray::number(i % 2) + "|e|" + QByteArray::number(i % 10000) + "\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return name;
    }

    // Writes each document as the sending would, then deletes it.
    ContractPricesOutlet outlet(qint64& bytes, int& documents)
    {
        return [this, &bytes, &documents](const ContractPricesDocument& d, ContractPricesKind kind, bool& taken) {
            const QString path = out + QLatin1Char('/')
                                 + contractPricesFileName(kind, d.account(), QString(), true, clock.now());
            const Status s = writeContractPricesFile(path, d.bytes());
            QFile::remove(path);
            bytes += d.bytes().size();
            ++documents;
            taken = true;
            return s;
        };
    }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

// What the disk alone needs for the same work: the price file read, and
// `bytes` written as `documents` files and deleted.
Took floorTime(const QString& path, qint64 bytes, int documents)
{
    return timed([&] {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        while (in.read(buffer.data(), buffer.size()) > 0) {
        }
        const QByteArray document(qsizetype(bytes / std::max(documents, 1)), 'x');
        const QString out = workspace().out;
        for (int i = 0; i < documents; ++i) {
            const QString file = out + QStringLiteral("/floor%1.xml").arg(i);
            (void)writeContractPricesFile(file, document);
            QFile::remove(file);
        }
    });
}

struct Round {
    Took took;
    double peakMiB = 0;
};
// Every round of each method and size: (rows, slow) -> rounds.
std::map<std::pair<int, bool>, std::vector<Round>> g_rounds;

void BM_ContractPrices(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const bool slow = state.range(1) == 1;
    Workspace& w = workspace();
    const QString name = w.priceFile(rows);
    ProgressPriceJob job;
    job.folder = w.folder;
    job.fileName = name;
    job.sitePrefix = QStringLiteral("BENCH");
    for (auto _ : state) {
        qint64 bytes = 0;
        int documents = 0;
        const double before = statusMiB("VmRSS:");
        resetPeak();
        bool ok = false;
        const Took took = timed([&] {
            ok = slow ? ProcessProgressContractPricesSlow(w.ctx, job, w.outlet(bytes, documents))
                      : ProcessProgressContractPrices(w.ctx, job, w.outlet(bytes, documents));
        });
        const double peak = statusMiB("VmHWM:");
        if (!ok || documents != kAccounts)
            state.SkipWithError("the conversion failed");
        state.SetIterationTime(took.wall);
        const Took floor = floorTime(w.folder + QLatin1Char('/') + name, bytes, documents);
        state.counters["rows_per_s"] = rows / took.wall;
        state.counters["rows_per_cpu_s"] = rows / took.cpu;
        state.counters["rss_before_MiB"] = before;
        state.counters["peak_MiB"] = peak;
        state.counters["floor_s"] = floor.wall;
        state.counters["ratio_to_floor"] = took.wall / floor.wall;
        state.counters["cpu_ratio_to_floor"] = took.cpu / floor.cpu;
        state.counters["documents"] = documents;
        g_rounds[{rows, slow}].push_back(Round{took, peak});
    }
}

BENCHMARK(BM_ContractPrices)
    ->ArgNames({"rows", "slow"})
    ->Args({250000, 0})
    ->Args({500000, 0})
    ->Args({1000000, 0})
    ->Args({250000, 1})
    ->Args({500000, 1})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

template <typename F>
double median(const std::vector<Round>& rounds, F value)
{
    std::vector<double> v;
    for (const Round& r : rounds)
        v.push_back(value(r));
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void printMedians()
{
    std::printf("\nmedians of the rounds (wall s, CPU s, peak MiB):\n");
    for (const auto& [key, rounds] : g_rounds) {
        std::printf("  %-4s %8d rows, %zu rounds: %7.2f s  %7.2f s CPU  %7.1f MiB\n", key.second ? "slow" : "fast",
                    key.first, rounds.size(), median(rounds, [](const Round& r) { return r.took.wall; }),
                    median(rounds, [](const Round& r) { return r.took.cpu; }),
                    median(rounds, [](const Round& r) { return r.peakMiB; }));
    }
    const auto fast = g_rounds.find({1000000, false});
    const auto slow = g_rounds.find({1000000, true});
    if (fast != g_rounds.end() && slow != g_rounds.end()) {
        const auto wall = [](const Round& r) { return r.took.wall; };
        const auto cpu = [](const Round& r) { return r.took.cpu; };
        std::printf("slow against fast at 1,000,000 rows (target 2.0 or less): wall time %.2f, CPU time %.2f\n",
                    median(slow->second, wall) / median(fast->second, wall),
                    median(slow->second, cpu) / median(fast->second, cpu));
    }
    for (const bool slowMethod : {false, true}) {
        const auto small = g_rounds.find({250000, slowMethod});
        const auto large = g_rounds.find({1000000, slowMethod});
        if (small == g_rounds.end() || large == g_rounds.end())
            continue;
        std::printf("%s method, 1,000,000 rows against 250,000 (linear: 4): wall time %.2f, peak memory %.2f\n",
                    slowMethod ? "slow" : "fast",
                    median(large->second, [](const Round& r) { return r.took.wall; })
                        / median(small->second, [](const Round& r) { return r.took.wall; }),
                    median(large->second, [](const Round& r) { return r.peakMiB; })
                        / median(small->second, [](const Round& r) { return r.peakMiB; }));
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                    sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    quorvel::printMedians();
    return 0;
}
