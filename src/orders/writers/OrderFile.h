#pragma once
// Back-office order files: Windows-1252 text written in one write into a new
// or overwritten file, never appended to.

#include "core/Status.h"

#include <QString>

namespace quorvel {

// Whether `name` may be used as a file name inside a folder: not empty, no
// "/" or "\", not "." or "..". Names made from outside data (order ids,
// account codes) are checked before use.
bool isSafeFileName(const QString& name);

// `folder` + "/" + `name`, "\" in the stored folder read as a separator.
QString orderFilePath(const QString& folder, const QString& name);

// Writes `text` into folder/name. Fails, with the cause, when the name is
// not safe, the folder does not exist or the file cannot be written.
Status writeOrderFile(const QString& folder, const QString& name, const QString& text);

} // namespace quorvel
