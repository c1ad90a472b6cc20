#pragma once

#include <QString>

namespace quorvel {

// A text folded as loosely as a shop's collation could compare it (letter
// case, accents, trailing blanks). Batches use it to leave to the one-row
// writers whatever the database might take for something already in hand;
// the database still has the last word.
QString collationKey(const QString& text);

// "a, b, c" of `row` repeated `rows` times, for multi-row statements.
QString repeatedRow(const QString& row, qsizetype rows);

} // namespace quorvel
