#include "adapters/ZipArchive.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Through the central directory only: libarchive's streaming reader would
// take bytes that stop between two entries for a whole archive.
ArchivePtr newZipReader()
{
    ArchivePtr a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    return a;
}

QString errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown zip error");
}

QString entryPath(archive_entry* entry)
{
    // Names the archive marks as UTF-8 come as such; others (old Windows
    // tools write the OEM code page) as their bytes.
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLatin1(raw) : QString();
}

ZipEntry::Type entryType(archive_entry* entry)
{
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        // A hard link entry is a regular file that names another one.
        return archive_entry_hardlink(entry) ? ZipEntry::Type::Other : ZipEntry::Type::File;
    case AE_IFDIR:
        return ZipEntry::Type::Folder;
    default:
        return ZipEntry::Type::Other;
    }
}

// A size as the limits are usually given ("4 GiB", "100 MiB").
QString sizeText(qint64 bytes)
{
    if (bytes > 0 && bytes % (qint64(1) << 30) == 0)
        return QString::number(bytes >> 30) + QStringLiteral(" GiB");
    if (bytes > 0 && bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// The bytes of one archive as they come out, held against the limits. The
// packed side is what the reader has taken of the archive for the entry so
// far, so the ratio is known while the entry unpacks, whatever its header
// claims.
class Budget {
public:
    Budget(const ZipLimits& limits, qint64 archiveBytes) : m_limits(limits), m_archiveBytes(archiveBytes) {}

    // False, with `reason`, when the archive has more entries than it may.
    bool countEntry(QString& reason)
    {
        if (++m_entries <= m_limits.maxEntries)
            return true;
        reason = QStringLiteral("the archive holds more than %1 entries").arg(m_limits.maxEntries);
        return false;
    }

    void beginEntry(qint64 archivePosition)
    {
        m_entryStart = archivePosition;
        m_entryBytes = 0;
    }

    // Whether `more` bytes may follow; else `reason` names the limit, and
    // `wholeArchive` says that the archive itself is past one of its own.
    bool allows(qint64 more, qint64 archivePosition, QString& reason, bool& wholeArchive)
    {
        const qint64 entry = m_entryBytes + more;
        const qint64 total = m_totalBytes + more;
        const qint64 packed = std::max<qint64>(archivePosition - m_entryStart, 1);
        wholeArchive = false;
        if (entry > m_limits.maxEntryBytes) {
            reason = QStringLiteral("it unpacks to more than ") + sizeText(m_limits.maxEntryBytes);
            return cutOff(reason, wholeArchive);
        }
        if (entry > m_limits.ratioFloorBytes && entry / m_limits.maxRatio > packed) {
            reason = QStringLiteral("it unpacks to more than %1 times its packed size (past %2)")
                         .arg(m_limits.maxRatio)
                         .arg(sizeText(m_limits.ratioFloorBytes));
            return cutOff(reason, wholeArchive);
        }
        if (total > m_limits.ratioFloorBytes && total / m_limits.maxRatio > std::max<qint64>(m_archiveBytes, 1)) {
            wholeArchive = true;
            reason = QStringLiteral("the archive unpacks to more than %1 times its size (past %2)")
                         .arg(m_limits.maxRatio)
                         .arg(sizeText(m_limits.ratioFloorBytes));
            return false;
        }
        m_entryBytes = entry;
        m_totalBytes = total;
        return true;
    }

private:
    // The entry in hand is cut off: its bytes are thrown away, so they no
    // longer count toward what the archive unpacks to, only toward the
    // bound on the work spent on entries cut off.
    bool cutOff(QString& reason, bool& wholeArchive)
    {
        m_totalBytes -= m_entryBytes;
        m_cutOffBytes += m_entryBytes;
        if (m_cutOffBytes > m_limits.maxCutOffBytes) {
            wholeArchive = true;
            reason += QStringLiteral("; the entries cut off at their limits unpack to more than ")
                      + sizeText(m_limits.maxCutOffBytes) + QStringLiteral(" between them");
        }
        return false;
    }

    ZipLimits m_limits;
    qint64 m_archiveBytes;
    qint64 m_entries = 0;
    qint64 m_entryStart = 0;
    qint64 m_entryBytes = 0;
    qint64 m_totalBytes = 0;
    qint64 m_cutOffBytes = 0;
};

// A failure of the reading and which kind it is.
struct Reading {
    Status status = Status::success();
    ZipReadEnd end = ZipReadEnd::Whole;

    static Reading failed(ZipReadEnd end, const QString& reason) { return Reading{Status::failure(reason), end}; }
};

// What the reader has consumed of the archive's own bytes.
qint64 archivePosition(archive* a)
{
    return archive_filter_bytes(a, 0);
}

// Hands one entry's bytes to the sink. Success also when the entry alone
// was cut off at a limit (the reader skips the rest of it without
// unpacking it); a failure stops the archive.
Reading readEntryData(archive* a, const ZipEntry& entry, ZipEntrySink& sink, Budget& budget, QByteArray& buffer)
{
    budget.beginEntry(archivePosition(a));
    for (;;) {
        const la_ssize_t got = archive_read_data(a, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            break;
        if (got < 0) {
            const QString reason = entry.path + QStringLiteral(": ") + errorOf(a);
            sink.end(ZipEntryEnd::BrokenOff, reason);
            return Reading::failed(ZipReadEnd::Unreadable, reason);
        }
        QString reason;
        bool wholeArchive = false;
        if (!budget.allows(got, archivePosition(a), reason, wholeArchive)) {
            sink.end(ZipEntryEnd::OverLimit, reason);
            return wholeArchive ? Reading::failed(ZipReadEnd::OverLimit, reason) : Reading();
        }
        if (!sink.write(buffer.constData(), qsizetype(got))) {
            sink.end(ZipEntryEnd::Stopped, QString());
            return Reading::failed(ZipReadEnd::Stopped, entry.path + QStringLiteral(": could not be written"));
        }
    }
    sink.end(ZipEntryEnd::Complete, QString());
    return Reading();
}

Reading readEntries(archive* a, ZipEntrySink& sink, Budget& budget)
{
    archive_entry* header = nullptr;
    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const int next = archive_read_next_header(a, &header);
        if (next == ARCHIVE_EOF)
            return Reading();
        if (next < ARCHIVE_WARN)
            return Reading::failed(ZipReadEnd::Unreadable, errorOf(a));
        QString reason;
        if (!budget.countEntry(reason))
            return Reading::failed(ZipReadEnd::OverLimit, reason);
        const ZipEntry entry{entryPath(header), entryType(header)};
        switch (sink.begin(entry)) {
        case ZipEntryChoice::Skip:
            continue;
        case ZipEntryChoice::Stop:
            return Reading::failed(ZipReadEnd::Stopped, entry.path + QStringLiteral(": could not be written"));
        case ZipEntryChoice::Unpack:
            break;
        }
        if (Reading reading = readEntryData(a, entry, sink, budget, buffer); !reading.status)
            return reading;
    }
}

Status finished(const Reading& reading, ZipReadEnd* end)
{
    if (end)
        *end = reading.end;
    return reading.status;
}

} // namespace

Status readZipArchive(const QString& path, ZipEntrySink& sink, const ZipLimits& limits, ZipReadEnd* end)
{
    ArchivePtr a = newZipReader();
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), kBlockSize) != ARCHIVE_OK)
        return finished(Reading::failed(ZipReadEnd::Unreadable, path + QStringLiteral(": ") + errorOf(a.get())), end);
    Budget budget(limits, QFileInfo(path).size());
    Reading reading = readEntries(a.get(), sink, budget);
    if (!reading.status)
        reading.status = Status::failure(path + QStringLiteral(": ") + reading.status.errorText());
    return finished(reading, end);
}

Status readZipArchive(const QByteArray& bytes, ZipEntrySink& sink, const ZipLimits& limits, ZipReadEnd* end)
{
    ArchivePtr a = newZipReader();
    if (archive_read_open_memory(a.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return finished(Reading::failed(ZipReadEnd::Unreadable, errorOf(a.get())), end);
    Budget budget(limits, bytes.size());
    return finished(readEntries(a.get(), sink, budget), end);
}

} // namespace quorvel
