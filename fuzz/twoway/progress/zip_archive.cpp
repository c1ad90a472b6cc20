// Zip archives from the Progress server: any bytes are read entry by entry
// or refused with a reason, every entry that would be unpacked has a plain
// name that stays inside its folder and is none prolink keeps for itself,
// none unpacks past its limits, an archive never has more entries read
// than it may, and neither what it unpacks to nor what its entries cut off
// threw away passes its bound. Never a crash.

#include "FuzzInput.h"
#include "adapters/ZipArchive.h"
#include "twoway/progress/ArchiveUnpacking.h"
#include "twoway/progress/ProgressFileNames.h"

#include <algorithm>

using namespace quorvel;

namespace {

class CheckingSink final : public ZipEntrySink {
public:
    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        ++m_entries;
        fuzz::require(m_entries <= kLimits.maxEntries, "no more entries are read than an archive may have");
        QString reason;
        const QString name = unpackedFileName(entry, reason, prolinkReservedName);
        if (name.isEmpty())
            return ZipEntryChoice::Skip;
        fuzz::require(entry.type == ZipEntry::Type::File, "only files are unpacked");
        fuzz::require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != ".."
                          && name != "." && !name.contains(QChar(0)),
                      "an unpacked name stays inside the folder");
        for (const QChar c : name)
            fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7f, "no control character in a name");
        fuzz::require(prolinkReservedName(name).isEmpty() && !isUnfinishedUnpackingName(name),
                      "no entry takes a name prolink keeps for itself");
        m_entry = 0;
        return ZipEntryChoice::Unpack;
    }
    bool write(const char*, qsizetype size) override
    {
        m_entry += size;
        fuzz::require(m_entry <= kLimits.maxEntryBytes, "no entry passes its limit");
        return true;
    }
    void end(ZipEntryEnd how, const QString& reason) override
    {
        fuzz::require(how == ZipEntryEnd::Complete || !reason.isEmpty(), "an entry cut short says why");
        if (how == ZipEntryEnd::Complete)
            m_kept += m_entry;
        else if (how == ZipEntryEnd::OverLimit)
            m_cutOff += m_entry;
        fuzz::require(m_cutOff <= kLimits.maxCutOffBytes + kLimits.maxEntryBytes,
                      "the bytes cut off stay within their bound");
    }

    // What the archive as a whole may unpack to.
    void checkTotal(qint64 archiveBytes) const
    {
        const qint64 bound = std::max(kLimits.ratioFloorBytes, kLimits.maxRatio * (archiveBytes + 1));
        fuzz::require(m_kept <= bound, "the archive unpacks within its bound");
    }

    // Small, as a fuzzer's time and memory are.
    static constexpr ZipLimits kLimits{8 << 20, 1 << 20, 100, 1000, 16 << 20};

private:
    qint64 m_entries = 0;
    qint64 m_entry = 0;
    qint64 m_kept = 0;
    qint64 m_cutOff = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    CheckingSink sink;
    ZipReadEnd end = ZipReadEnd::Whole;
    const Status status = readZipArchive(bytes, sink, CheckingSink::kLimits, &end);
    fuzz::require(status.ok() == (end == ZipReadEnd::Whole), "a reading fails exactly when it did not end whole");
    fuzz::require(status.ok() || !status.errorText().isEmpty(), "a failed reading says why");
    sink.checkTotal(bytes.size());
    return 0;
}
