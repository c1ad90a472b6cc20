#pragma once
// Back-office order files: Windows-1252 text that replaces any file of the
// same name in one step, never appended to. The text goes to a temporary file
// in the same folder that is renamed when complete, so a back office never
// sees a half-written order and a failed write leaves nothing behind.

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
// not safe, the folder does not exist or the file cannot be written; the
// folder then holds what it held before.
Status writeOrderFile(const QString& folder, const QString& name, const QString& text);

} // namespace quorvel
