#pragma once
// Unpacking an archive that came from outside into one folder: every file
// of the archive lands directly inside that folder under its own name, and
// nothing lands anywhere else. An entry whose name reaches into a folder
// (a "/" or "\"), is "." or "..", holds a control character, or that is a
// link, is refused and written nowhere; folder entries add nothing.

#include "core/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

struct ZipEntry;

struct RefusedEntry {
    QString path;     // as the archive names it, control characters shown as "?"
    QString reason;
};

struct UnpackedArchive {
    QStringList written;           // names of the files written, in archive order
    QList<RefusedEntry> refused;
};

// The name `entry` gets in the folder, or "" with `reason` set when it is
// refused (also for a folder entry, with an empty reason: nothing to write).
QString unpackedFileName(const ZipEntry& entry, QString& reason);

// Unpacks the zip archive at `archivePath` into `folder`. Each file's bytes
// go to a temporary file that replaces any file of that name once they are
// complete. Fails, naming the archive, when it cannot be read to the end or
// a file cannot be written; the files written before stay.
Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result);

} // namespace quorvel
