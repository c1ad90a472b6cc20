#include "core/Numbers.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {

namespace {

// A number's text while it is made: short texts stay on the stack.
using Chars = QVarLengthArray<char, 64>;

// formatFixed's text for a finite value: the value's 15-significant-digit
// decimal image cut after `decimals` decimals, the first digit cut off
// deciding whether the kept digits go up by one. Money is rounded this way
// for every line and total of every order, so no step makes a string on
// the heap.
void fixedText(double value, int decimals, Chars& out)
{
    if (decimals < 0)
        decimals = 0;
    // "d.dddddddddddddde±x": the 15 significant digits of the value and the
    // power of ten of the first.
    char image[40];
    const char* const imageEnd =
        std::to_chars(image, image + sizeof image, value, std::chars_format::scientific, 14).ptr;
    const char* p = image;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* const e = std::find(p, imageEnd, 'e');
    char significant[16];
    long n = 0;
    for (; p < e; ++p)
        if (*p != '.')
            significant[n++] = *p;
    int exponent = 0;
    const char* exponentText = e + 1;
    if (exponentText < imageEnd && *exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, imageEnd, exponent);

    // The digits before the cut (the whole part and `decimals` decimals).
    const long kept = long(exponent) + 1 + decimals;
    Chars digits;
    int roundDigit = 0;
    if (kept >= 0) {
        digits.append(significant, std::min(kept, n));
        for (long i = n; i < kept; ++i)
            digits.append('0');
        if (kept < n)
            roundDigit = significant[kept] - '0';
    }
    if (roundDigit >= 5) {
        qsizetype i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i > 0)
            ++digits[i - 1];
        else
            digits.insert(qsizetype(0), '1');
    }
    if (digits.size() < qsizetype(decimals) + 1)
        digits.insert(qsizetype(0), qsizetype(decimals) + 1 - digits.size(), '0');
    const qsizetype wholeLength = digits.size() - decimals;
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    out.clear();
    if (negative && !zero)
        out.append('-');
    out.append(digits.constData(), wholeLength);
    if (decimals > 0) {
        out.append('.');
        out.append(digits.constData() + wholeLength, decimals);
    }
}

// The double a text of digits reads as; an infinity of `sign`'s sign when
// it is beyond the largest double.
double readBack(const Chars& text, double sign)
{
    double result = 0;
    if (std::from_chars(text.begin(), text.end(), result).ec == std::errc::result_out_of_range)
        return std::copysign(HUGE_VAL, sign);
    return result;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    Chars text;
    fixedText(value, decimals, text);
    return QString::fromLatin1(text.constData(), text.size());
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // The text read back as the nearest double; rounding up past the largest
    // double gives an infinity.
    Chars text;
    fixedText(value, decimals, text);
    return readBack(text, value);
}

std::optional<int32_t> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // default rounding: half to even
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<int16_t> toInt16(double value)
{
    const auto whole = toInt32(value);
    if (!whole || *whole < -32768 || *whole > 32767)
        return std::nullopt;
    return static_cast<int16_t>(*whole);
}

namespace {

// Whether `text` is a number as parseNumber takes it: an optional sign,
// digits with at most one ".", at least one digit, and an optional exponent
// of "e" or "E", an optional sign and digits.
bool isPlainNumber(const char* p, const char* end)
{
    const auto digits = [&p, end] {
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p - start;
    };
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    qsizetype mantissa = digits();
    if (p < end && *p == '.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    return p == end;
}

} // namespace

std::optional<double> parseNumber(const QString& text, bool allowComma)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only digits, one ".", a sign and an exponent: a general parser would
    // also take group separators, which the files never hold. Read without
    // a locale or a copy of the text: a number is read for every value of
    // every order.
    Chars ascii;
    ascii.reserve(t.size());
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (allowComma && u == u',')
            ascii.append('.');
        else if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+' || u == u'e' || u == u'E')
            ascii.append(char(u));
        else
            return std::nullopt;
    }
    const char* begin = ascii.begin();
    const char* const end = ascii.end();
    if (!isPlainNumber(begin, end))
        return std::nullopt;
    if (*begin == '+')
        ++begin;
    double v = 0;
    const std::from_chars_result read = std::from_chars(begin, end, v);
    // Beyond the largest double, or so small that it reads as zero, is no
    // number; a value below the normal range but above zero is one.
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int16_t> parseInt16(const QString& text)
{
    const auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    return toInt16(*v);
}

namespace {

// numberToText's characters; false for infinity and NaN.
bool shownText(double value, char (&text)[32], qsizetype& length)
{
    if (!std::isfinite(value))
        return false;
    length = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr - text;
    if (length == 2 && text[0] == '-' && text[1] == '0')
        length = 1, text[0] = '0';
    return true;
}

} // namespace

QString numberToText(double value)
{
    char text[32];
    qsizetype length = 0;
    if (!shownText(value, text, length))
        return QString();
    return QString::fromLatin1(text, length);
}

std::optional<double> numberAsShown(double value)
{
    char text[32];
    qsizetype length = 0;
    if (!shownText(value, text, length))
        return std::nullopt;
    double v = 0;
    // Fifteen digits of the largest doubles round up past the largest.
    if (std::from_chars(text, text + length, v).ec != std::errc())
        return std::nullopt;
    return v;
}

} // namespace quorvel
