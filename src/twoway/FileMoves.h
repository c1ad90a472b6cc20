#pragma once
// Moving a file that the 2-way links hand on, back up or rename: a file that
// already has the new name is never replaced (it is another file, still
// waiting to be processed).

#include <QString>

namespace quorvel {

// Moves `from` to `to`; "" when done, else what stopped it, naming the paths.
QString moveFileKeepingOthers(const QString& from, const QString& to);

// Whether the files `a` and `b` hold the same bytes (read in pieces, never
// whole); false when either cannot be read.
bool filesHoldTheSameBytes(const QString& a, const QString& b);

} // namespace quorvel
