#pragma once
// Numbers as the program shows, stores and converts them, independent of the
// machine's locale: "." is the decimal separator, there is no grouping.
// Amounts are rounded half away from zero on the value's 15-significant-digit
// decimal image (1.005 -> 1.01, 2.675 -> 2.68); conversions to whole numbers
// round half to even (2.5 -> 2, 3.5 -> 4).

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvel {

// `value` with exactly `decimals` decimals ("0.00" for 2), rounded half away
// from zero on its 15-significant-digit image. A result of zero carries no
// sign. Infinity and NaN give the empty text.
QString formatFixed(double value, int decimals);

// Format(x, "0.00").
inline QString formatMoney(double value)
{
    return formatFixed(value, 2);
}

// The number formatFixed shows, read back ("rounded to two decimals").
double roundHalfAwayFromZero(double value, int decimals);
inline double roundMoney(double value)
{
    return roundHalfAwayFromZero(value, 2);
}

// Whole numbers, half to even; nothing when the result does not fit.
std::optional<int32_t> toInt32(double value);
std::optional<int16_t> toInt16(double value);

// A number written with "." as the decimal separator: optional blanks around,
// optional sign, digits, optional fraction and exponent. No grouping; ","
// only when `allowComma` (then read as the decimal separator). Nothing when
// the text is not such a number (the empty text is not a number).
std::optional<double> parseNumber(const QString& text, bool allowComma = false);

// A whole number of 16 bits from text: parsed as above, then rounded half to
// even; nothing when not a number or out of range.
std::optional<int16_t> parseInt16(const QString& text);

// The shortest text of up to 15 significant digits that shows `value`
// ("20", "17.5", "0.3"): how a number is written into a settings line.
QString numberToText(double value);

// That text read back as parseNumber reads it, without making the text:
// `value` to 15 significant digits, +0 for -0; nothing for infinity, NaN
// and the largest doubles, whose text reads as beyond them.
std::optional<double> numberAsShown(double value);

} // namespace quorvel
