#pragma once
// Reading zip archives with libarchive: no shell and no outside program.
// The reader walks the entries in archive order and hands each one's bytes
// to a sink; where they end up (and which entries may be written at all)
// is the caller's choice.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

struct ZipEntry {
    enum class Type {
        File,
        Folder,
        Other,   // links, devices and the like: nothing to unpack
    };
    QString path;   // as the archive names it ("/" between folders)
    Type type = Type::File;
};

class ZipEntrySink {
public:
    virtual ~ZipEntrySink() = default;
    // An entry begins; false skips its bytes.
    virtual bool begin(const ZipEntry& entry) = 0;
    // The next piece of the entry's bytes; false stops the reading (the
    // sink's own failure, which the sink keeps).
    virtual bool write(const char* data, qsizetype size) = 0;
    // The entry's bytes are complete (`complete`), or they broke off and
    // the archive cannot be read any further.
    virtual void end(bool complete) = 0;
};

// Reads the archive at `path` (or in `bytes`) entry by entry into `sink`.
// Fails, with libarchive's reason, when the archive cannot be opened or an
// entry cannot be read (the sink's end(false) has then been called for an
// entry it began), or when the sink stopped it.
Status readZipArchive(const QString& path, ZipEntrySink& sink);
Status readZipArchive(const QByteArray& bytes, ZipEntrySink& sink);

} // namespace quorvel
