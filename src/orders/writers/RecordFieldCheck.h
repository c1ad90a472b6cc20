#pragma once
// A value written between the separators of a record-based order file must
// not hold one of them: a line break would add records that the back office
// reads as real ones, a field separator would shift every field after it.
// Such a value fails the order instead, naming the field and the value, so
// the order stays on the shop until its data is put right. Every writer of
// a separated format checks its values with its own separators.

#include "core/Status.h"

#include <QString>
#include <QStringView>

namespace quorvel {

// The record separators of every order file (CR LF), each on its own.
inline constexpr QStringView kLineBreakChars = u"\r\n";
// A field followed by others in a comma-separated record.
inline constexpr QStringView kCommaOrLineBreak = u",\r\n";

// Fails when `value` holds any character of `separators`. The text names
// `field` ("product code of line 2"), the value with control characters
// shown as <CR>, <LF>, <TAB> or <0xNN>, and the separator found.
Status checkRecordField(const QString& field, const QString& value, QStringView separators);

// `value` as a log line can show it: control characters made visible, cut
// to a sensible length.
QString visibleValue(const QString& value);

} // namespace quorvel
