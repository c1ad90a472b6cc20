#pragma once
// Replacing a file in one step: the bytes go to a temporary file in the same
// folder, which is then renamed over the old file. A reader sees the old file
// or the new one, never a half-written one, and a write that fails leaves
// nothing behind. The temporary name starts with "." and does not end like
// the final name, so a reader that looks for "*.csv" or "ORIMPORT.0??" never
// picks it up.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// Who may read the new file.
enum class FileAccess {
    OwnerOnly, // 0600: files that hold secrets (tirovan.ini)
    Shared,    // 0666 less the process's umask, as any new file: files another program takes
};

Status writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access = FileAccess::OwnerOnly);

} // namespace quorvel
