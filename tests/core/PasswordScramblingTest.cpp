/*
 * Checks the password scrambling helpers. SwapCharPairs exchanges each pair of neighbouring
 * characters. scramblePassword turns a password into hex text and reports a Status.
 * unscramblePassword reads that text back, or gives an empty optional when it cannot. Fixed
 * vectors are checked in both directions, and the limit tests show where scrambling must refuse.
 */
#include "core/PasswordScrambling.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PasswordScrambling, SwapCharPairs)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "bac"}, {"abcd", "badc"}};
    for (const auto& c : cases)
        EXPECT_EQ(SwapCharPairs(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST(PasswordScrambling, KnownVectorsBothWays)
{
    const struct {
        const char* plain; // UTF-8
        const char* scrambled;
    } cases[] = {
        {"", ""}, {"abc", "072747"}, {"Secret1", "26574748878864"}, {"\xc2\xa3x\xe2\x82\xac", "2B8819"}, // £x€
    };
    for (const auto& c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        QString scrambled;
        ASSERT_TRUE(scramblePassword(plain, scrambled)) << c.plain;
        EXPECT_EQ(scrambled, QLatin1String(c.scrambled)) << c.plain;
        EXPECT_EQ(unscramblePassword(QLatin1String(c.scrambled)), std::optional<QString>(plain)) << c.scrambled;
    }
    // Lower-case hex digits are read as well.
    EXPECT_EQ(unscramblePassword(QStringLiteral("2b8819")),
              std::optional<QString>(QString::fromUtf8("\xc2\xa3x\xe2\x82\xac")));
}

TEST(PasswordScrambling, RefusesCharactersThatCannotBeReadBack)
{
    QString scrambled = QStringLiteral("unchanged");
    // 255 + 14 + 1 needs three hex digits.
    const Status high = scramblePassword(QString(QChar(0xFF)), scrambled);
    EXPECT_FALSE(high);
    // Positions in the error text count from 1.
    EXPECT_TRUE(high.errorText().contains(QStringLiteral("position 1")));
    EXPECT_TRUE(high.errorText().contains(QStringLiteral("more than two hex digits")));
    // Position counts too: 'z' (122) at position 120 gives 256.
    EXPECT_FALSE(scramblePassword(QString(119, QLatin1Char('a')) + QLatin1Char('z'), scrambled));
    // With 'y' (121), the same position gives 255, the largest value two hex digits hold, so it is
    // accepted.
    EXPECT_TRUE(scramblePassword(QString(119, QLatin1Char('a')) + QLatin1Char('y'), scrambled));
    // No Windows-1252 code at all.
    EXPECT_FALSE(scramblePassword(QStringLiteral("\u0416"), scrambled));
}

TEST(PasswordScrambling, InvalidStoredTextsGiveNothing)
{
    // Odd lengths, characters that are not hex digits and the other listed texts all give an empty
    // optional rather than a partial password.
    for (const char* bad : {"072", "07274", "0G2747", "zz", "00", "0 2747"})
        EXPECT_FALSE(unscramblePassword(QLatin1String(bad))) << bad;
}

} // namespace
} // namespace quorvel
