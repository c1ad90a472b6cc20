#pragma once
// Moving a file that the 2-way links hand on, back up, park or rename: a
// file that already has the new name is never replaced (it is another file,
// still waiting to be processed). Where two files meet under one name, the
// same bytes are the same file come again; other bytes take a free name.

#include <QString>
#include <QStringList>

namespace quorvel {

// Moves `from` to `to`; "" when done, else what stopped it, naming the paths.
QString moveFileKeepingOthers(const QString& from, const QString& to);

// Whether the files `a` and `b` hold the same bytes (read in pieces, never
// whole); false when either cannot be read.
bool filesHoldTheSameBytes(const QString& a, const QString& b);

// `name` when no file or folder of that name is in any of `folders`, else
// the first of "stem_1.ext", "stem_2.ext", ... that is free in all of them
// (the ending is what follows the last "."; a name without one gets the
// number at its end).
QString freeNumberedName(const QStringList& folders, const QString& name);

// Whether `candidate` is `name` or one of its numbered forms as
// freeNumberedName gives them ("stem_<digits>.ext").
bool isNumberedFormOf(const QString& candidate, const QString& name);

} // namespace quorvel
