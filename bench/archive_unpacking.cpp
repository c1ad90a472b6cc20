// Unpacking a Progress archive of 100,000 empty entries into a folder, and
// refusing one of 100,001, against the floor of what the disk alone needs
// for the same files: creating 100,000 empty files, one sync of the file
// system and one of the folder. Prints the times and the ratio to the
// floor. The folder is in the system's temporary folder (TMPDIR).

#include "twoway/progress/ArchiveUnpacking.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

using namespace quorvel;

constexpr int kEntries = 100000;

// Write callback for libarchive: appends each block to the QByteArray given as client data and
// reports every byte as written, so the writer never sees a short write.
la_ssize_t appendTo(archive*, void* target, const void* data, size_t size)
{
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

QByteArray emptyEntries(int count)
{
    QByteArray bytes;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // One byte per last block means the final block is not padded, so the archive ends right after
    // its last entry.
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &bytes, nullptr, appendTo, nullptr);
    for (int i = 0; i < count; ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, ("E" + std::to_string(i) + "_control.txt").c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, 0);
        archive_write_header(a, entry);
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return bytes;
}

QString writeArchive(const QTemporaryDir& dir, const QString& name, int entries)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(emptyEntries(entries));
    return path;
}

// One temporary folder for the whole process, made on first use and removed with the static at
// exit; both archives and the unpacking folder live in it.
const QTemporaryDir& work()
{
    static const QTemporaryDir dir;
    return dir;
}

// Built once and kept; main calls this and tooMany() before any benchmark runs, so building the
// archives is never timed.
const QString& allowed()
{
    static const QString path = writeArchive(work(), QStringLiteral("allowed.zip"), kEntries);
    return path;
}

// One entry past kEntries, the case the unpacking must refuse.
const QString& tooMany()
{
    static const QString path = writeArchive(work(), QStringLiteral("too-many.zip"), kEntries + 1);
    return path;
}

// Removes and recreates "prolink" so each iteration of every benchmark starts from an empty
// folder; all three benchmarks share it.
QString freshFolder()
{
    const QString folder = work().filePath(QStringLiteral("prolink"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

void unpackAllowed(benchmark::State& state)
{
    for (auto _ : state) {
        // Paused so that deleting the previous iteration's 100,000 files is not counted.
        state.PauseTiming();
        const QString folder = freshFolder();
        state.ResumeTiming();
        UnpackedArchive result;
        const Status status = unpackArchiveIntoFolder(allowed(), folder, result);
        // Success needs both a good status and exactly kEntries written files.
        if (!status || result.written.size() != kEntries)
            state.SkipWithError("the archive was not unpacked whole");
    }
    state.counters["entries"] = kEntries;
}

void refuseTooMany(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = freshFolder();
        state.ResumeTiming();
        UnpackedArchive result;
        // A refusal counts only as a good status with refusedWhole filled in; a failing status is
        // an error here.
        if (!unpackArchiveIntoFolder(tooMany(), folder, result) || result.refusedWhole.isEmpty())
            state.SkipWithError("the archive was not refused");
    }
}

// The disk's share: the same number of empty files made and made durable.
void diskFloor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray folder = QFile::encodeName(freshFolder());
        state.ResumeTiming();
        for (int i = 0; i < kEntries; ++i) {
            const QByteArray path = folder + "/E" + QByteArray::number(i) + "_control.txt";
            // O_EXCL would fail on an existing file, which freshFolder rules out.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || ::close(fd) != 0)
                state.SkipWithError("cannot create a file");
        }
        // syncfs flushes the whole file system holding the folder, then fsync makes the folder's
        // entries durable.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::syncfs(dir);
        ::fsync(dir);
        ::close(dir);
    }
}

// Records each iteration run's adjusted real time, keyed by its full benchmark name, then prints
// as the console reporter does. With kMillisecond as the unit, dividing by 1e3 gives seconds.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    (void)allowed();
    (void)tooMany();
    // Real time is used because the work mostly waits on the disk, not on this thread's CPU.
    benchmark::RegisterBenchmark("unpack/100000 empty entries", unpackAllowed)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("refuse/100001 entries", refuseTooMany)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RegisterBenchmark("floor/100000 empty files", diskFloor)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    TimeCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The keys carry the "/iterations:3/real_time" suffix the library adds to the registered
    // names. A name that does not match reads as 0, and a zero floor prints a ratio of 0.
    const double unpack = reporter.seconds["unpack/100000 empty entries/iterations:3/real_time"];
    const double refuse = reporter.seconds["refuse/100001 entries/iterations:3/real_time"];
    const double floor = reporter.seconds["floor/100000 empty files/iterations:3/real_time"];
    std::printf("\n%-32s %10s %12s\n", "work", "seconds", "to floor");
    std::printf("%-32s %10.2f %11.2fx\n", "unpack 100000 empty entries", unpack, floor > 0 ? unpack / floor : 0.0);
    std::printf("%-32s %10.2f %11.2fx\n", "refuse 100001 entries", refuse, floor > 0 ? refuse / floor : 0.0);
    std::printf("%-32s %10.2f\n", "floor: 100000 empty files", floor);
    return 0;
}
