// Zip archives from the Progress server: any bytes are read entry by entry
// or refused with a reason, every entry that would be unpacked has a plain
// name that stays inside its folder, and none unpacks past its limits.
// Never a crash.

#include "FuzzInput.h"
#include "adapters/ZipArchive.h"
#include "twoway/progress/ArchiveUnpacking.h"

using namespace quorvel;

namespace {

class CheckingSink final : public ZipEntrySink {
public:
    ZipEntryChoice begin(const ZipEntry& entry) override
    {
        QString reason;
        const QString name = unpackedFileName(entry, reason);
        if (name.isEmpty())
            return ZipEntryChoice::Skip;
        fuzz::require(entry.type == ZipEntry::Type::File, "only files are unpacked");
        fuzz::require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != ".."
                          && name != "." && !name.contains(QChar(0)),
                      "an unpacked name stays inside the folder");
        for (const QChar c : name)
            fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7f, "no control character in a name");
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
    }

    // Small, as a fuzzer's time and memory are.
    static constexpr ZipLimits kLimits{8 << 20, 1 << 20, 100};

private:
    qint64 m_entry = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingSink sink;
    (void)readZipArchive(fuzz::bytesOf(data, size), sink, CheckingSink::kLimits);
    return 0;
}
