#pragma once
// Reading zip archives with libarchive: no shell and no outside program.
// The reader walks the entries in archive order and hands each one's bytes
// to a sink; where they end up (and which entries may be written at all)
// is the caller's choice. What an archive may unpack to is bounded (see
// ZipLimits), so a small hostile archive cannot fill the disk or hold the
// program. An archive is read through its central directory, which a zip
// writes last: bytes that end before it (an upload still under way, a copy
// cut short) do not read as an archive, even where they end between two
// entries.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

struct ZipEntry {
    enum class Type {
        File,
        Folder,
        Other, // links, devices and the like: nothing to unpack
    };
    QString path; // as the archive names it ("/" between folders)
    Type type = Type::File;
};

// How far an archive may unpack. An entry is cut off and refused when its
// bytes pass `maxEntryBytes`, or pass `ratioFloorBytes` while being more
// than `maxRatio` times what they were packed into. The archive as a whole
// is held to the same ratio against its own size, so that many entries
// below the floor cannot add up to what one entry may not be; past it the
// reading stops. The bytes of an entry that was cut off are thrown away, so
// they do not count toward that ratio (the entries after a bomb still
// unpack); they count toward `maxCutOffBytes` instead, which bounds the time
// an archive of many bombs can take. An archive of more than `maxEntries`
// entries (folders and links included) is not read at all.
struct ZipLimits {
    qint64 maxEntryBytes = qint64(4) << 30;     // 4 GiB
    qint64 ratioFloorBytes = qint64(100) << 20; // 100 MiB
    qint64 maxRatio = 1000;
    qint64 maxEntries = 100000;
    qint64 maxCutOffBytes = qint64(4) << 30; // 4 GiB
};

// How a reading ended.
enum class ZipReadEnd {
    Whole,      // every entry was read (entries cut off at their limits included)
    Unreadable, // the bytes cannot be opened or read to their end as a zip archive
    OverLimit,  // the archive as a whole passed one of its limits
    Stopped,    // the sink stopped it
};

enum class ZipEntryChoice {
    Unpack, // hand over the entry's bytes
    Skip,   // go on with the next entry
    Stop,   // stop the reading (the sink's own failure, which it keeps)
};

enum class ZipEntryEnd {
    Complete,  // every byte of the entry was handed over
    OverLimit, // the entry passed a limit and was cut off (the reason says which)
    BrokenOff, // the archive cannot be read any further
    Stopped,   // the sink's write asked to stop
};

class ZipEntrySink {
public:
    virtual ~ZipEntrySink() = default;
    // An entry begins.
    virtual ZipEntryChoice begin(const ZipEntry& entry) = 0;
    // The next piece of the entry's bytes; false stops the reading (the
    // sink's own failure, which the sink keeps).
    virtual bool write(const char* data, qsizetype size) = 0;
    // An entry that was begun with Unpack ends; `reason` says why when it
    // did not end Complete.
    virtual void end(ZipEntryEnd how, const QString& reason) = 0;
};

// Reads the archive at `path` (or in `bytes`) entry by entry into `sink`.
// An entry over a limit of `limits` ends OverLimit and the reading goes on
// with the next one. Fails, with the reason, when the archive cannot be
// opened or read to its end, when the archive as a whole passes a limit, or
// when the sink stopped it; the entry in hand has then been ended. `end`,
// when given, says which.
Status readZipArchive(const QString& path, ZipEntrySink& sink, const ZipLimits& limits = ZipLimits(),
                      ZipReadEnd* end = nullptr);
Status readZipArchive(const QByteArray& bytes, ZipEntrySink& sink, const ZipLimits& limits = ZipLimits(),
                      ZipReadEnd* end = nullptr);

} // namespace quorvel
