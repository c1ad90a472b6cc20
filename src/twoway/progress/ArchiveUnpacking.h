#pragma once
// Unpacking an archive that came from outside into one folder: every file
// of the archive lands directly inside that folder under its own name, and
// nothing lands anywhere else. An entry whose name reaches into a folder
// (a "/" or "\"), is "." or "..", holds a control character, that is a
// link, whose name is taken by a folder or by an earlier entry of the
// archive, that the folder's owner keeps for itself, or that unpacks past
// the limits of ZipLimits, is refused and leaves nothing behind; the entries
// after it are still unpacked. Folder entries add nothing. An archive of
// more entries than ZipLimits allows is refused whole before anything of it
// is written.
//
// The files are written under hidden temporary names first and take their
// own names together once the archive is read, after one sync of the
// folder's file system: an archive of many small entries costs one sync,
// not one per entry, and no file takes its name before its bytes are on
// disk.

#include "adapters/ZipArchive.h"
#include "core/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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
    // Why the archive was refused whole, with nothing of it unpacked (it has
    // more entries than it may); "" when it was not.
    QString refusedWhole;
};

// Why the owner of the folder keeps `name` for itself (its own folders,
// files it takes for something else); "" when an entry may take it.
using ReservedNames = std::function<QString(const QString& name)>;

// The name `entry` gets in the folder, or "" with `reason` set when it is
// refused (also for a folder entry, with an empty reason: nothing to write).
QString unpackedFileName(const ZipEntry& entry, QString& reason, const ReservedNames& reserved = {});

// Unpacks the zip archive at `archivePath` into `folder` as above; a file
// of the same name already in the folder is replaced once the archive has
// been read. Fails only when the folder itself fails (a file cannot be
// created or written there: a full disk, no permission), with the system's
// reason and the path: then none of the archive's files is left in the
// folder (nor does any replace an older one of its name), so that none is
// taken for unpacked until the archive is unpacked whole.
Status unpackArchiveIntoFolder(const QString& archivePath, const QString& folder, UnpackedArchive& result,
                               const ZipLimits& limits = ZipLimits(), const ReservedNames& reserved = {});

// The names the files of the archive at `archivePath` would have in a
// folder, in archive order (refused entries left out), as far as the
// archive can be read; none when the archive would be refused whole.
QStringList unpackedFileNames(const QString& archivePath, const ZipLimits& limits = ZipLimits(),
                              const ReservedNames& reserved = {});

// Why the file at `path` is not a whole zip archive ("" when it is): it
// cannot be opened as one, or read to its end through its central
// directory, every entry's bytes included. An archive that passes a limit
// of `limits` is whole for this (it is refused when unpacked).
QString whyNotWholeArchive(const QString& path, const ZipLimits& limits = ZipLimits());

// Whether `name` is the form of a temporary file of unpacking.
bool isUnfinishedUnpackingName(const QString& name);

// Removes the temporary files of unpacking that a stopped program left in
// `folder`.
void removeUnfinishedUnpacking(const QString& folder);

} // namespace quorvel
