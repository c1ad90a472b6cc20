#pragma once
// Unpacking an archive that came from outside into one folder: every file
// of the archive lands directly inside that folder under its own name, and
// nothing lands anywhere else. An entry whose name reaches into a folder
// (a "/" or "\"), is "." or "..", holds a control character, that is a
// link, whose name is taken by a folder, or that unpacks past the limits of
// ZipLimits, is refused and leaves nothing behind; the entries after it are
// still unpacked. Folder entries add nothing.

#include "adapters/ZipArchive.h"
#include "core/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

struct RefusedEntry {
    QString path; // as the archive names it, control characters shown as "?"
    QString reason;
};

struct UnpackedArchive {
    QStringList written; // names of the files written, in archive order
    QList<RefusedEntry> refused;
    // Why the archive could not be read to its end (its entries from there
    // on are not unpacked), or why the reading stopped at the archive's own
    // limit; "" when it was read whole. The archive is at fault: reading it
    // again gives the same.
    QString unreadable;
};

// The name `entry` gets in the folder, or "" with `reason` set when it is
// refused (also for a folder entry, with an empty reason: nothing to write).
QString unpackedFileName(const ZipEntry& entry, QString& reason);

// Unpacks the zip archive at `archivePath` into `folder`. Each file's bytes
// go to a hidden temporary file in the folder that replaces any file of that
// name once they are complete and on disk; refused entries and whatever
// stopped part way leave no file behind. Fails only when the folder itself
// fails (a file cannot be created or written there: a full disk, no
// permission), with the system's reason and the path: the entries after it
// are not unpacked and the files written before are removed again, so that
// none of the archive's files is taken for unpacked until it is unpacked
// whole.
Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result,
                               const ZipLimits& limits = ZipLimits());

// The names the files of the archive at `archivePath` would have in a
// folder, in archive order (refused entries left out), as far as the
// archive can be read.
QStringList unpackedFileNames(const QString& archivePath);

// Removes the temporary files of unpacking that a stopped program left in
// `folder`.
void removeUnfinishedUnpacking(const QString& folder);

} // namespace quorvel
