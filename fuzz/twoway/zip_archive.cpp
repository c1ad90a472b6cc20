// Zip archives from the Progress server: any bytes are read entry by entry
// or refused with a reason, and every entry that would be unpacked has a
// plain name that stays inside its folder. Never a crash.

#include "FuzzInput.h"
#include "adapters/ZipArchive.h"
#include "twoway/ArchiveUnpacking.h"

using namespace quorvel;

namespace {

class CheckingSink final : public ZipEntrySink {
public:
    bool begin(const ZipEntry& entry) override
    {
        QString reason;
        const QString name = unpackedFileName(entry, reason);
        if (name.isEmpty())
            return false;
        fuzz::require(entry.type == ZipEntry::Type::File, "only files are unpacked");
        fuzz::require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != ".."
                          && name != "." && !name.contains(QChar(0)),
                      "an unpacked name stays inside the folder");
        for (const QChar c : name)
            fuzz::require(c.unicode() >= 0x20 && c.unicode() != 0x7f, "no control character in a name");
        return true;
    }
    bool write(const char*, qsizetype size) override
    {
        // Bounded, as a fuzzer's memory is.
        m_total += size;
        return m_total < (64 << 20);
    }
    void end(bool) override {}

private:
    qint64 m_total = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingSink sink;
    (void)readZipArchive(fuzz::bytesOf(data, size), sink);
    return 0;
}
