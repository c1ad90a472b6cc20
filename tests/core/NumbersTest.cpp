#include "core/Numbers.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quorvel {
namespace {

TEST(Numbers, FormatMoneyRoundsHalfAwayFromZeroOnTheDecimalImage)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.005, "1.01"},   {2.675, "2.68"},   {-0.125, "-0.13"}, {0.125, "0.13"},
        {1.004999, "1.00"}, {0.0, "0.00"},    {-0.0, "0.00"},    {-0.004, "0.00"},
        {0.005, "0.01"},   {9.995, "10.00"},  {99.999, "100.00"}, {1234567.891, "1234567.89"},
        {12.5, "12.50"},   {-3.0, "-3.00"},   {0.1 + 0.2, "0.30"}, {1e-20, "0.00"},
        {123456789012.345, "123456789012.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMoney(c.value), QLatin1String(c.text)) << c.value;
}

TEST(Numbers, FormatFixedOtherWidths)
{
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
    std::vector<double> values = {0.0, -0.0, 1.005, -1.005, 2.675, 0.125, -0.125, 1e-9, 123456789012.345,
                                  9007199254740993.0, 1e22, -1e300, std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    uint64_t seed = 17;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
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

TEST(Numbers, ToInt32RoundsHalfToEven)
{
    const struct {
        double value;
        int32_t whole;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {2147483647.0, 2147483647}, {-2147483648.0, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(toInt32(c.value), std::optional<int32_t>(c.whole)) << c.value;
    EXPECT_FALSE(toInt32(2147483648.0));
    EXPECT_FALSE(toInt32(std::nan("")));
    EXPECT_EQ(toInt16(32767.4), std::optional<int16_t>(32767));
    EXPECT_FALSE(toInt16(32767.5));
    EXPECT_FALSE(toInt16(-32769.0));
}

TEST(Numbers, ParseNumberTakesDotsOnly)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"20", 20.0},  {" 17.5 ", 17.5}, {"-3.25", -3.25}, {"+4", 4.0}, {".5", 0.5},
        {"1e3", 1000.0}, {"", std::nullopt}, {" ", std::nullopt}, {"abc", std::nullopt},
        {"1,5", std::nullopt}, {"1,000", std::nullopt}, {"12a", std::nullopt},
        {"1.2.3", std::nullopt}, {"\xd9\xa3", std::nullopt},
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
    EXPECT_EQ(numberToText(20), QStringLiteral("20"));
    EXPECT_EQ(numberToText(17.5), QStringLiteral("17.5"));
    EXPECT_EQ(numberToText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(numberToText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(numberToText(-12.25), QStringLiteral("-12.25"));
}

} // namespace
} // namespace quorvel
