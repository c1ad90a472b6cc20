#pragma once
// Replacing a file in one step: the bytes go to a temporary file in the same
// folder, created with owner-only permission, which is then renamed over the
// old file. A reader sees the old file or the new one, never a half-written one.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

Status writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace quorvel
