#include "core/Numbers.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace quorvel {

namespace {

// The 15 significant digits of |value| and the power of ten of the first.
struct DecimalImage {
    bool negative = false;
    std::string digits;  // exactly 15 digits
    int exponent = 0;    // value = d.ddd... * 10^exponent
};

DecimalImage imageOf(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    DecimalImage img;
    size_t i = 0;
    if (s[i] == '-') {
        img.negative = true;
        ++i;
    }
    const size_t e = s.find('e');
    for (size_t j = i; j < e; ++j)
        if (s[j] != '.')
            img.digits += s[j];
    img.exponent = std::stoi(s.substr(e + 1));
    return img;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

namespace {

// formatFixed's text for a finite value.
std::string fixedText(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    const DecimalImage img = imageOf(value);
    // Digits of the image that lie before the cut (the integer part and
    // `decimals` fraction digits); the first digit after it decides.
    const long kept = static_cast<long>(img.exponent) + 1 + decimals;
    std::string digits;
    int roundDigit = 0;
    if (kept >= 0) {
        const long n = static_cast<long>(img.digits.size());
        digits = img.digits.substr(0, static_cast<size_t>(std::min(kept, n)));
        if (kept > n)
            digits.append(static_cast<size_t>(kept - n), '0');
        if (kept < n)
            roundDigit = img.digits[static_cast<size_t>(kept)] - '0';
    }
    if (roundDigit >= 5)
        incrementDigits(digits);
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    const size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0)
        out += '.' + digits.substr(intLen);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (img.negative && !zero)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    return QString::fromStdString(fixedText(value, decimals));
}

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // The text read back as the nearest double; rounding up past the largest
    // double gives an infinity.
    const std::string text = fixedText(value, decimals);
    double result = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), result).ec == std::errc::result_out_of_range)
        return std::copysign(HUGE_VAL, value);
    return result;
}

std::optional<int32_t> toInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value);  // default rounding: half to even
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

std::optional<double> parseNumber(const QString& text, bool allowComma)
{
    QString t = text.trimmed();
    if (allowComma)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    // Only digits, one ".", a sign and an exponent: the C locale's parser
    // would also take group separators, which the files never hold.
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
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

QString numberToText(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    if (s == "-0")
        s = "0";
    return QString::fromStdString(s);
}

} // namespace quorvel
