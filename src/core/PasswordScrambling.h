#pragma once
// The web-database password as tirovan.ini stores it (line 2, the settings
// window's "Tirovan Code" box): for the character at position k (from 1) its
// Windows-1252 code + 14 + k as two upper-case hex digits, then each pair of
// adjacent characters exchanged. Obfuscation only; the file is kept 0600.

#include "core/Status.h"

#include <QString>
#include <optional>

namespace quorvel {

// Characters 1 and 2 exchanged, 3 and 4, ...; an odd last character stays.
QString SwapCharPairs(const QString& text);

// Scrambles `plain` into `scrambled`. Fails, with a text naming the position,
// for a character that has no Windows-1252 code or whose scrambled value
// does not fit two hex digits (only those can be read back).
Status scramblePassword(const QString& plain, QString& scrambled);

// The plain password of a stored text; "" for "". Nothing when the text is
// not a scrambled password: odd length, a non-hex character, or a value that
// gives no Windows-1252 character.
std::optional<QString> unscramblePassword(const QString& scrambled);

} // namespace quorvel
