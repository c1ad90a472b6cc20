#include "twoway/progress/ProgressPriceFileByAccount.h"

#include "core/WholeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <cstring>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

// Runs merged at once; more are merged in groups first, so the open files
// and their buffers stay few whatever the file's length.
constexpr size_t kMaxMergedRuns = 32;
constexpr qsizetype kReaderBuffer = 64 << 10;
constexpr qsizetype kWriterBuffer = 1 << 20;

// A line as a run holds it: the account's rank (order of first appearance)
// and the lengths of product, price and NA6, then their bytes.
struct Header {
    int32_t rank;
    int32_t product;
    int32_t price;
    int32_t onContract;
};
constexpr qsizetype kHeaderBytes = qsizetype(sizeof(Header));

struct Record {
    Header header;
    const char* bytes; // product, price and NA6, back to back
};

qsizetype payloadOf(const Header& h)
{
    return qsizetype(h.product) + h.price + h.onContract;
}

// A run's temporary file, read and written unbuffered: the runs are
// written and read in large pieces of their own, and the write that meets
// a full disk is then the one that says so.
class RunFile final : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

// One run written out, read back record by record.
class RunReader {
public:
    explicit RunReader(std::unique_ptr<RunFile> file) : m_file(std::move(file)) {}

    Status start()
    {
        if (!m_file->seek(0))
            return failure();
        return advance();
    }
    bool atEnd() const { return m_atEnd; }
    const Record& head() const { return m_head; }

    // Moves to the next record; the views of the last one are then gone.
    Status advance()
    {
        m_used += m_headBytes;
        m_headBytes = 0;
        if (Status s = fill(kHeaderBytes); !s)
            return s;
        if (m_buffer.size() - m_used < kHeaderBytes) {
            m_atEnd = true;
            return Status::success();
        }
        std::memcpy(&m_head.header, m_buffer.constData() + m_used, sizeof(Header));
        const qsizetype need = kHeaderBytes + payloadOf(m_head.header);
        if (Status s = fill(need); !s)
            return s;
        if (m_buffer.size() - m_used < need)
            return Status::failure(m_file->fileName() + QStringLiteral(": the sorted prices end part way"));
        m_head.bytes = m_buffer.constData() + m_used + kHeaderBytes;
        m_headBytes = need;
        return Status::success();
    }

private:
    // At least `bytes` unread in the buffer, unless the file ends first.
    Status fill(qsizetype bytes)
    {
        if (m_buffer.size() - m_used >= bytes)
            return Status::success();
        m_buffer.remove(0, m_used);
        m_used = 0;
        while (m_buffer.size() < bytes) {
            const qsizetype kept = m_buffer.size();
            const qsizetype want = std::max(kReaderBuffer, bytes - kept);
            m_buffer.resize(kept + want);
            const qint64 got = m_file->read(m_buffer.data() + kept, want);
            if (got < 0) {
                m_buffer.resize(kept);
                return failure();
            }
            m_buffer.resize(kept + got);
            if (got == 0)
                break;
        }
        return Status::success();
    }
    Status failure() const
    {
        return Status::failure(m_file->fileName() + QStringLiteral(": ") + m_file->errorString());
    }

    std::unique_ptr<RunFile> m_file;
    QByteArray m_buffer;
    qsizetype m_used = 0;      // bytes of the buffer before the head record
    qsizetype m_headBytes = 0; // the head record's, header included
    Record m_head{};
    bool m_atEnd = false;
};

// Records written out in large pieces.
class RunWriter {
public:
    explicit RunWriter(RunFile& file) : m_file(file) {}

    Status add(const Header& h, const char* bytes)
    {
        m_buffer.append(reinterpret_cast<const char*>(&h), kHeaderBytes);
        m_buffer.append(bytes, payloadOf(h));
        return m_buffer.size() >= kWriterBuffer ? flush() : Status::success();
    }
    Status flush()
    {
        if (const QString why = writeWhole(m_file, m_buffer); !why.isEmpty())
            return Status::failure(m_file.fileName() + QStringLiteral(": ") + why);
        m_buffer.clear();
        return Status::success();
    }

private:
    RunFile& m_file;
    QByteArray m_buffer;
};

class Grouping {
public:
    explicit Grouping(const PriceLinesByAccount& walk) : m_walk(walk) {}

    Status read(QIODevice& device)
    {
        Status failed = Status::success();
        const Status read = forEachPriceLine(device, [&](QByteArrayView line, qint64) {
            if (failed && !line.isEmpty())
                failed = add(splitPriceLine(line));
        });
        if (!read)
            return read;
        if (!failed)
            return failed;
        // A file that fits one run needs no temporary file.
        if (m_runs.empty())
            return deliverSorted();
        if (Status s = spill(); !s)
            return s;
        return merge();
    }

private:
    Status add(const PriceLineFields& fields)
    {
        if (!m_walk.keep(fields))
            return Status::success();
        const QByteArrayView account = fields[kAccountCodeField - 1];
        const QByteArrayView product = fields[kProductCodeField - 1];
        const QByteArrayView price = fields[kContractPriceField - 1];
        const QByteArrayView onContract = fields[kOnContractField - 1];
        int32_t rank;
        const auto found = m_rankOf.constFind(QByteArray::fromRawData(account.data(), account.size()));
        if (found != m_rankOf.constEnd()) {
            rank = found.value();
        } else {
            rank = int32_t(m_accounts.size());
            m_accounts.push_back(account.toByteArray());
            m_rankOf.insert(m_accounts.back(), rank);
        }
        m_index.push_back({rank, m_data.size()});
        const Header h{rank, int32_t(product.size()), int32_t(price.size()), int32_t(onContract.size())};
        m_data.append(reinterpret_cast<const char*>(&h), kHeaderBytes);
        m_data.append(product.data(), product.size());
        m_data.append(price.data(), price.size());
        m_data.append(onContract.data(), onContract.size());
        if (m_data.size() + qsizetype(m_index.size() * sizeof(Entry)) >= m_walk.runBytes)
            return spill();
        return Status::success();
    }

    // The run's lines in account order, each account's in file order: a
    // counting sort over the ranks.
    std::vector<int32_t> sortedRun() const
    {
        std::vector<int32_t> start(m_accounts.size() + 1, 0);
        for (const Entry& e : m_index)
            ++start[size_t(e.rank) + 1];
        for (size_t r = 1; r < start.size(); ++r)
            start[r] += start[r - 1];
        std::vector<int32_t> order(m_index.size());
        for (size_t i = 0; i < m_index.size(); ++i)
            order[size_t(start[size_t(m_index[i].rank)]++)] = int32_t(i);
        return order;
    }

    Record recordAt(int32_t i) const
    {
        Record r;
        const char* at = m_data.constData() + m_index[size_t(i)].offset;
        std::memcpy(&r.header, at, sizeof(Header));
        r.bytes = at + kHeaderBytes;
        return r;
    }

    Status deliver(const Record& r)
    {
        const QByteArray& account = m_accounts[size_t(r.header.rank)];
        const char* p = r.bytes;
        PriceLineOfAccount line;
        line.account = QByteArrayView(account);
        line.product = QByteArrayView(p, r.header.product);
        p += r.header.product;
        line.price = QByteArrayView(p, r.header.price);
        p += r.header.price;
        line.onContract = QByteArrayView(p, r.header.onContract);
        return m_walk.onLine(line);
    }

    Status deliverSorted()
    {
        for (const int32_t i : sortedRun()) {
            if (Status s = deliver(recordAt(i)); !s)
                return s;
        }
        return Status::success();
    }

    std::unique_ptr<RunFile> newRunFile() const
    {
        const QString folder = m_walk.workFolder.isEmpty() ? QDir::tempPath() : m_walk.workFolder;
        return std::make_unique<RunFile>(folder + QStringLiteral("/quorvel-prices-XXXXXX.run"));
    }

    static Status openFailure(const RunFile& file)
    {
        return Status::failure(QStringLiteral("Cannot write a temporary file in %1: %2")
                                   .arg(QFileInfo(file.fileTemplate()).path(), file.errorString()));
    }

    // Writes the lines gathered so far as a sorted run.
    Status spill()
    {
        if (m_index.empty())
            return Status::success();
        auto file = newRunFile();
        if (!file->openUnbuffered())
            return openFailure(*file);
        RunWriter writer(*file);
        for (const int32_t i : sortedRun()) {
            const Record r = recordAt(i);
            if (Status s = writer.add(r.header, r.bytes); !s)
                return s;
        }
        if (Status s = writer.flush(); !s)
            return s;
        m_runs.push_back(std::move(file));
        m_data.clear();
        m_data.squeeze();
        m_index.clear();
        m_index.shrink_to_fit();
        return Status::success();
    }

    // Runs in file order, merged by rank; within a rank the earlier run
    // comes first, so each account's lines keep their file order.
    static Status mergeRuns(std::vector<RunReader>& readers, const std::function<Status(const Record&)>& sink)
    {
        for (RunReader& r : readers) {
            if (Status s = r.start(); !s)
                return s;
        }
        for (;;) {
            int32_t rank = -1;
            for (const RunReader& r : readers) {
                if (!r.atEnd() && (rank < 0 || r.head().header.rank < rank))
                    rank = r.head().header.rank;
            }
            if (rank < 0)
                return Status::success();
            for (RunReader& r : readers) {
                while (!r.atEnd() && r.head().header.rank == rank) {
                    if (Status s = sink(r.head()); !s)
                        return s;
                    if (Status s = r.advance(); !s)
                        return s;
                }
            }
        }
    }

    Status merge()
    {
        // Groups of consecutive runs become one run each until few are left.
        while (m_runs.size() > kMaxMergedRuns) {
            std::vector<std::unique_ptr<RunFile>> merged;
            for (size_t from = 0; from < m_runs.size(); from += kMaxMergedRuns) {
                std::vector<RunReader> group;
                for (size_t i = from; i < std::min(m_runs.size(), from + kMaxMergedRuns); ++i)
                    group.emplace_back(std::move(m_runs[i]));
                auto file = newRunFile();
                if (!file->openUnbuffered())
                    return openFailure(*file);
                RunWriter writer(*file);
                if (Status s = mergeRuns(group, [&](const Record& r) { return writer.add(r.header, r.bytes); }); !s)
                    return s;
                if (Status s = writer.flush(); !s)
                    return s;
                merged.push_back(std::move(file));
            }
            m_runs = std::move(merged);
        }
        std::vector<RunReader> readers;
        for (auto& run : m_runs)
            readers.emplace_back(std::move(run));
        m_runs.clear();
        return mergeRuns(readers, [this](const Record& r) { return deliver(r); });
    }

    struct Entry {
        int32_t rank;
        qsizetype offset; // of the line's header in m_data
    };

    const PriceLinesByAccount& m_walk;
    std::vector<QByteArray> m_accounts; // by rank
    QHash<QByteArray, int32_t> m_rankOf;
    QByteArray m_data;          // the current run's lines
    std::vector<Entry> m_index; // in file order
    std::vector<std::unique_ptr<RunFile>> m_runs;
};

} // namespace

Status forEachPriceLineByAccount(QIODevice& device, const PriceLinesByAccount& walk)
{
    return Grouping(walk).read(device);
}

Status forEachPriceLineByAccount(const QString& path, const PriceLinesByAccount& walk)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(path + QStringLiteral(": ") + file.errorString());
    Grouping grouping(walk);
    const Status status = grouping.read(file);
    if (!status && file.error() != QFileDevice::NoError)
        return Status::failure(path + QStringLiteral(": ") + status.errorText());
    return status;
}

} // namespace quorvel
