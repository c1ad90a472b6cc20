/*
 * Checks the number helpers against reference forms in former, which read text through the C
 * QLocale and round on a decimal digit string. Fixed lists of awkward values are joined by
 * thousands of values from a linear congruential generator. formatFixed, roundHalfAwayFromZero,
 * parseNumber and numberAsShown must match the references bit for bit, compared through memcmp so
 * that signed zeros count. The other tests pin single cases: money rounding, half-to-even integer
 * conversion and dot-only parsing.
 */
#include "core/Numbers.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// The readers and rounding as they were first written, through QLocale and
// std::string: what the faster forms must give, value for value.
namespace former {

// Trims, turns commas into dots when allowed ("1,5" becomes 1.5), and refuses any character but
// ASCII digits, '.', '+', '-', 'e' and 'E'. The C locale, refusing group separators, reads the
// rest, and a failed or non-finite result gives nullopt.
std::optional<double> parseNumber(const QString& text, bool allowComma)
{
    QString t = text.trimmed();
    if (allowComma)
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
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

// Rounds half away from zero on printed digits rather than on the double. For 1.005 the 15-digit
// image is 100500000000000 with exponent 0, so three digits, 100, are kept. The next digit is 5,
// which gives 1.01.
std::string fixedText(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    bool negative = false;
    std::string image;
    size_t i = 0;
    if (s[i] == '-') {
        negative = true;
        ++i;
    }
    const size_t e = s.find('e');
    for (size_t j = i; j < e; ++j)
        if (s[j] != '.')
            image += s[j];
    const int exponent = std::stoi(s.substr(e + 1));
    // kept counts the digits from the first significant one through the last decimal. It is 0 or
    // less when the value lies below the last decimal place.
    const long kept = static_cast<long>(exponent) + 1 + decimals;
    std::string digits;
    int roundDigit = 0;
    // At kept 0 the round digit is the first significant one, so 0.005 at two decimals keeps no
    // digits yet still rounds on its 5. Below 0 the value becomes zero.
    if (kept >= 0) {
        const long n = static_cast<long>(image.size());
        digits = image.substr(0, static_cast<size_t>(std::min(kept, n)));
        if (kept > n)
            digits.append(static_cast<size_t>(kept - n), '0');
        if (kept < n)
            roundDigit = image[static_cast<size_t>(kept)] - '0';
    }
    // The carry turns each trailing 9 into 0. If every digit was 9, or there were none, k wraps
    // past zero and a leading 1 is added, so 9.995 turns 999 into 1000, written 10.00.
    if (roundDigit >= 5) {
        size_t k = digits.size();
        for (; k-- > 0;) {
            if (digits[k] != '9') {
                ++digits[k];
                break;
            }
            digits[k] = '0';
        }
        if (k == size_t(-1))
            digits.insert(digits.begin(), '1');
    }
    // Leading zeros give at least one integer digit: 0.005 at two decimals has digits "1", padded
    // to 001, written 0.01.
    if (digits.size() < static_cast<size_t>(decimals) + 1)
        digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
    const size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    if (decimals > 0)
        out += '.' + digits.substr(intLen);
    // The sign goes on only when some digit is nonzero, so -0.004 and -0.0 print as 0.00.
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return out;
}

} // namespace former

// Equal when both are empty or both hold the same bits, so 0.0 and -0.0 differ here.
bool sameNumber(std::optional<double> a, std::optional<double> b)
{
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
}

// Doubles of every size and sign, with the awkward ones.
std::vector<double> sampleDoubles()
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.005,
                                  -1.005,
                                  2.675,
                                  0.125,
                                  9.995,
                                  99.999,
                                  0.5,
                                  1e15,
                                  1e16,
                                  1e22,
                                  123456789012.345,
                                  9007199254740993.0,
                                  1e-300,
                                  1e308,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min()};
    uint64_t seed = 29;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Every fourth value reinterprets the 64 bits as a double and keeps it if finite. The
        // others take whole cents from the top 24 bits, from -8388608 to 8388607, then add 0.005,
        // just under 0.005, or nothing, to sit on or beside a half.
        if (i % 4 == 0) {
            // Any bit pattern but infinities and NaNs.
            double v;
            std::memcpy(&v, &seed, sizeof v);
            if (std::isfinite(v))
                values.push_back(v);
        } else {
            // Amounts of a few decimals, near halves.
            const double cents = double(int64_t(seed >> 40) - (1LL << 23));
            values.push_back(cents / 100 + (i % 4 == 1 ? 0.005 : i % 4 == 2 ? 0.0049999999 : 0));
        }
    }
    return values;
}

// The double nearest 1.005 lies just below it, yet its 15-digit image ends in 5, so it still gives
// 1.01.
TEST(Numbers, FormatMoneyRoundsHalfAwayFromZeroOnTheDecimalImage)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.005, "1.01"},
        {2.675, "2.68"},
        {-0.125, "-0.13"},
        {0.125, "0.13"},
        {1.004999, "1.00"},
        {0.0, "0.00"},
        {-0.0, "0.00"},
        {-0.004, "0.00"},
        {0.005, "0.01"},
        {9.995, "10.00"},
        {99.999, "100.00"},
        {1234567.891, "1234567.89"},
        {12.5, "12.50"},
        {-3.0, "-3.00"},
        {0.1 + 0.2, "0.30"},
        {1e-20, "0.00"},
        {123456789012.345, "123456789012.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(c.value), QLatin1String(c.text)) << c.value;
}

TEST(Numbers, FormatFixedOtherWidths)
{
    // Half away from zero holds at no decimals too, so -2.5 gives -3. roundMoney returns the
    // two-decimal value as a double.
    EXPECT_EQ(formatFixed(2.5, 0), QStringLiteral("3"));
    EXPECT_EQ(formatFixed(-2.5, 0), QStringLiteral("-3"));
    EXPECT_EQ(formatFixed(1.0005, 3), QStringLiteral("1.001"));
    EXPECT_EQ(formatFixed(7, 4), QStringLiteral("7.0000"));
    EXPECT_DOUBLE_EQ(roundMoney(2.675), 2.68);
    EXPECT_DOUBLE_EQ(roundMoney(-1.005), -1.01);
}

TEST(Numbers, RoundingIsTheFormattedTextReadBack)
{
    // Exactly the double that the "0.00" text reads back as, bit for bit,
    // also for halves, negatives, huge values and rounding past the largest
    // double (an infinity, as a text parser gives).
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.005,
                                  -1.005,
                                  2.675,
                                  0.125,
                                  -0.125,
                                  1e-9,
                                  123456789012.345,
                                  9007199254740993.0,
                                  1e22,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min()};
    uint64_t seed = 17;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // seed >> 60 runs from 0 to 15, so magnitudes run from 1e-4 to 1e11. The fraction from the
        // top 53 bits lies in [-0.5, 0.5).
        const double magnitude = std::pow(10.0, int(seed >> 60) - 4);
        values.push_back((double(seed >> 11) / double(1ULL << 53) - 0.5) * magnitude);
    }
    for (const double v : values) {
        for (const int decimals : {0, 2, 3}) {
            const double expected = formatFixed(v, decimals).toDouble();
            const double rounded = roundHalfAwayFromZero(v, decimals);
            EXPECT_EQ(std::memcmp(&rounded, &expected, sizeof rounded), 0) << v << " to " << decimals;
        }
    }
}

TEST(Numbers, FixedTextAndRoundingAreAsTheyWereFirstWritten)
{
    for (const double v : sampleDoubles()) {
        for (const int decimals : {-1, 0, 1, 2, 3, 4, 6, 10}) {
            const std::string text = former::fixedText(v, decimals);
            ASSERT_EQ(formatFixed(v, decimals), QString::fromStdString(text)) << v << " to " << decimals;
            double formerRounded = 0;
            // from_chars leaves its output untouched on an out-of-range text, so that case is set
            // to an infinity with v's sign.
            if (std::from_chars(text.data(), text.data() + text.size(), formerRounded).ec
                == std::errc::result_out_of_range)
                formerRounded = std::copysign(HUGE_VAL, v);
            const double rounded = roundHalfAwayFromZero(v, decimals);
            ASSERT_EQ(std::memcmp(&rounded, &formerRounded, sizeof rounded), 0) << v << " to " << decimals;
        }
    }
}

TEST(Numbers, ParseNumberReadsWhatTheCLocaleRead)
{
    std::vector<QString> texts;
    for (const char* t : {"",
                          " ",
                          "0",
                          "-0",
                          "+0",
                          "00012",
                          "5.",
                          ".5",
                          "-.5",
                          "+.5",
                          ".",
                          "-",
                          "+",
                          "+-5",
                          "--5",
                          "1e5",
                          "1E5",
                          "1e+5",
                          "1e-5",
                          "1e",
                          "1e+",
                          "e5",
                          ".e5",
                          "5e.5",
                          "1e5e5",
                          "1.2.3",
                          "1..2",
                          "1e400",
                          "-1e400",
                          "1e-400",
                          "0e-400",
                          "1e-310",
                          "2e-324",
                          "3e-324",
                          "0.000e99999",
                          "1.79769313486232e308",
                          "1.7976931348623157e308",
                          " \t12.5\n",
                          "1,5",
                          "1,000",
                          "1,2,3",
                          ",5",
                          "5,",
                          "12a",
                          "0x10",
                          "inf",
                          "nan",
                          "1 2",
                          "\u0663",
                          "\u00a012\u00a0",
                          "9007199254740993",
                          "0.1000000000000000055511151231257827",
                          "123456789012345678901234567890123456789"})
        texts.push_back(QString::fromUtf8(t));
    // Nineteen characters: ten digits, then '.', '+', '-', 'e', 'E', ',', space, 'x' and a tab.
    const QString alphabet = QStringLiteral("0123456789.+-eE, x\t");
    uint64_t seed = 41;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        QString t;
        for (int n = int(seed >> 60); n > 0; --n) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // Mostly digits, so that many texts are numbers.
            const int pick = int((seed >> 33) % 30);
            // Picks below 20 land on a digit, two in three. The other ten cover the nine remaining
            // characters, with '.' taken twice.
            t += pick < 20 ? alphabet[pick % 10] : alphabet[10 + (pick - 20) % (alphabet.size() - 10)];
        }
        texts.push_back(t);
    }
    for (const QString& t : texts) {
        for (const bool comma : {false, true})
            ASSERT_TRUE(sameNumber(parseNumber(t, comma), former::parseNumber(t, comma)))
                << t.toStdString() << (comma ? " with commas" : "");
    }
}

TEST(Numbers, NumberAsShownIsItsTextReadBack)
{
    std::vector<double> values = sampleDoubles();
    values.insert(values.end(),
                  {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan(""),
                   std::nextafter(std::numeric_limits<double>::max(), 0.0), 1.79769313486231e308});
    for (const double v : values)
        ASSERT_TRUE(sameNumber(numberAsShown(v), former::parseNumber(numberToText(v), false))) << v;
    // The largest double's shown text reads back beyond it, so there is no number as shown.
    EXPECT_FALSE(numberAsShown(std::numeric_limits<double>::max()));
    EXPECT_TRUE(sameNumber(numberAsShown(-0.0), 0.0));
    EXPECT_TRUE(sameNumber(numberAsShown(0.1 + 0.2), 0.3));
}

TEST(Numbers, ToInt32RoundsHalfToEven)
{
    const struct {
        double value;
        int32_t whole;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {3.5, 4},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {2.4999, 2},
                 {2.5001, 3},
                 {2147483647.0, 2147483647},
                 {-2147483648.0, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(toInt32(c.value), std::optional<int32_t>(c.whole)) << c.value;
    EXPECT_FALSE(toInt32(2147483648.0));
    EXPECT_FALSE(toInt32(std::nan("")));
    EXPECT_EQ(toInt16(32767.4), std::optional<int16_t>(32767));
    // 32767.5 rounds to the even 32768, past the int16 top, so it is refused, while 32767.4 rounds
    // down and fits.
    EXPECT_FALSE(toInt16(32767.5));
    EXPECT_FALSE(toInt16(-32769.0));
}

TEST(Numbers, ParseNumberTakesDotsOnly)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"20", 20.0},
        {" 17.5 ", 17.5},
        {"-3.25", -3.25},
        {"+4", 4.0},
        {".5", 0.5},
        {"1e3", 1000.0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"1,000", std::nullopt},
        {"12a", std::nullopt},
        {"1.2.3", std::nullopt},
        {"\xd9\xa3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(parseNumber(QStringLiteral("1,5"), true), std::optional<double>(1.5));
}

TEST(Numbers, ParseInt16)
{
    EXPECT_EQ(parseInt16(QStringLiteral("100")), std::optional<int16_t>(100));
    EXPECT_EQ(parseInt16(QStringLiteral("2.5")), std::optional<int16_t>(2));
    EXPECT_EQ(parseInt16(QStringLiteral("-32768")), std::optional<int16_t>(-32768));
    EXPECT_FALSE(parseInt16(QStringLiteral("32768")));
    EXPECT_FALSE(parseInt16(QString()));
    EXPECT_FALSE(parseInt16(QStringLiteral("x")));
}

TEST(Numbers, NumberToTextIsShortest)
{
    // Whole numbers carry no point and -0.0 shows as 0. 0.1 + 0.2 shows as 0.3, so the text is not
    // a full round-trip form of that double.
    EXPECT_EQ(numberToText(20), QStringLiteral("20"));
    EXPECT_EQ(numberToText(17.5), QStringLiteral("17.5"));
    EXPECT_EQ(numberToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(numberToText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(numberToText(-12.25), QStringLiteral("-12.25"));
}

} // namespace
} // namespace quorvel
