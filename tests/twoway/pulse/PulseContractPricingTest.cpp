/*
 * Checks the Pulse contract-pricing helpers, which are pure functions with no database.
 * pulseSellNet turns a pricing rule, a price, the RRP and the costs into a two-decimal net price,
 * or a failing Status that names the missing input. pulseContractCode accepts only whole numbers.
 * pulseDiscountRule maps a rule and a price to a web discount type and percentage. The band and
 * colour helpers look up letters in the '|'-separated band settings, in which a colour band lists
 * its names separated by ';'.
 */
#include "twoway/pulse/PulseContractPricing.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using std::nullopt;
using std::optional;

// One table row per case. A null sellNet means pulseSellNet must fail and leave the output empty.
struct SellNetCase {
    const char* name;
    optional<int> type;
    optional<double> price;
    optional<double> rrp;
    optional<double> itemCost;
    double contractCost;
    const char* sellNet; // nullptr: the row fails
};

TEST(PulseContractPricing, NetPriceByPricingRule)
{
    // Worked values: rule 2 takes 20 less 10 percent, giving 18.00; rule 3 gives 8 × 1.25 = 10.00;
    // rule 4 gives 8 / (1 − 0.20) = 10.00, and 1200 / 0.8 = 1500.00 with no thousands separator. A
    // positive contract cost of 2 replaces the item cost: 2 × 1.5 = 3.00. A contract cost of 5
    // fills in for a missing item cost: 5 / 0.5 = 10.00. A margin of 100 percent fails.
    const SellNetCase cases[] = {
        {"fixed net price", 1, 12.345, nullopt, nullopt, 0, "12.35"},
        {"fixed needs neither RRP nor cost", 1, 7, nullopt, nullopt, 0, "7.00"},
        {"percent off RRP", 2, 10, 20, nullopt, 0, "18.00"},
        {"markup on cost", 3, 25, nullopt, 8, 0, "10.00"},
        {"margin on cost", 4, 20, nullopt, 8, 0, "10.00"},
        {"margin never grouped", 4, 20, nullopt, 1200, 0, "1500.00"},
        {"contract cost replaces item cost", 3, 50, nullopt, 8, 2, "3.00"},
        {"contract cost of 0 keeps item cost", 3, 50, nullopt, 8, 0, "12.00"},
        {"negative contract cost keeps item cost", 3, 50, nullopt, 8, -4, "12.00"},
        {"contract cost stands in for a missing item cost", 4, 50, nullopt, nullopt, 5, "10.00"},
        {"rounded half away from zero", 1, 2.675, nullopt, nullopt, 0, "2.68"},
        {"no price", 1, nullopt, 5, 5, 0, nullptr},
        {"no pricing rule", nullopt, 5, 5, 5, 0, nullptr},
        {"unknown pricing rule", 5, 5, 5, 5, 0, nullptr},
        {"off RRP without RRP", 2, 10, nullopt, 8, 0, nullptr},
        {"markup without cost", 3, 10, 20, nullopt, 0, nullptr},
        {"margin of 100 percent", 4, 100, nullopt, 8, 0, nullptr},
    };
    for (const SellNetCase& c : cases) {
        // The output is preset to "stale" so that a failing case proves it is cleared.
        QString sellNet = QStringLiteral("stale");
        const Status s = pulseSellNet(c.type, c.price, c.rrp, c.itemCost, c.contractCost, sellNet);
        if (c.sellNet) {
            EXPECT_TRUE(s) << c.name << ": " << s.errorText().toStdString();
            EXPECT_EQ(sellNet, QString::fromLatin1(c.sellNet)) << c.name;
        } else {
            EXPECT_FALSE(s) << c.name;
            EXPECT_TRUE(sellNet.isEmpty()) << c.name;
            EXPECT_FALSE(s.errorText().isEmpty()) << c.name;
        }
    }
}

// Each failure text names the missing column, or quotes an unknown rule as "is 9".
TEST(PulseContractPricing, FailuresNameWhatIsMissing)
{
    QString sellNet;
    EXPECT_TRUE(pulseSellNet(1, nullopt, 1, 1, 0, sellNet).errorText().contains(QStringLiteral("ContractPrice1")));
    EXPECT_TRUE(pulseSellNet(2, 1, nullopt, 1, 0, sellNet).errorText().contains(QStringLiteral("ItemRRP")));
    EXPECT_TRUE(pulseSellNet(3, 1, 1, nullopt, 0, sellNet).errorText().contains(QStringLiteral("ItemCost")));
    EXPECT_TRUE(pulseSellNet(9, 1, 1, 1, 0, sellNet).errorText().contains(QStringLiteral("is 9")));
}

// A whole double converts to int. A fraction or no value gives nullopt.
TEST(PulseContractPricing, ContractCodesAreWholeNumbers)
{
    EXPECT_EQ(pulseContractCode(2.0), 2);
    EXPECT_EQ(pulseContractCode(nullopt), nullopt);
    EXPECT_EQ(pulseContractCode(2.5), nullopt);
}

// Group cases: rule 2 gives discount type 4, and the others give 5. Otherwise rule 2 gives 0 and
// the rest give 1. Rules 1, 7 and none are treated as a margin and turned into a markup, for
// example 20 / (100 − 20) × 100 = 25 and 50 / 50 × 100 = 100.
TEST(PulseContractPricing, DiscountTypeAndPercentageByRuleAndCover)
{
    struct Case {
        bool group;
        optional<int> type;
        double price;
        int discountType;
        double percentage;
    } const cases[] = {
        {true, 2, 10, 4, 10},  {true, 3, 10, 5, 10},       {true, 4, 20, 5, 25},
        {true, 1, 50, 5, 100}, {true, nullopt, 20, 5, 25}, {false, 2, 10, 0, 10},
        {false, 3, 10, 1, 10}, {false, 4, 20, 1, 25},      {false, 7, 50, 1, 100},
    };
    for (const Case& c : cases) {
        const std::optional<PulseDiscountRow> row = pulseDiscountRule(c.group, c.type, c.price);
        ASSERT_TRUE(row.has_value()) << c.group << " type " << c.type.value_or(-1);
        EXPECT_EQ(row->discountType, c.discountType) << c.group << " type " << c.type.value_or(-1);
        EXPECT_DOUBLE_EQ(row->percentage, c.percentage) << c.group << " type " << c.type.value_or(-1);
    }
    // A margin of 100 percent is given by no markup: no row, rather than a
    // markup of 0 that would sell at cost. As a percentage off RRP or a
    // markup on cost it stands as it is.
    EXPECT_FALSE(pulseDiscountRule(true, 1, 100).has_value());
    EXPECT_FALSE(pulseDiscountRule(false, nullopt, 100).has_value());
    EXPECT_TRUE(pulseDiscountRule(false, 2, 100).has_value());
    EXPECT_TRUE(pulseDiscountRule(false, 3, 100).has_value());
}

// Spicers bands are given letters A, B, … by position, and the empty third slot still takes C. VOW
// colour bands are numbered from 1.
TEST(PulseContractPricing, GroupBandAndColourLetters)
{
    Settings settings;
    settings.txtPulseSpicersPriceBands = QStringLiteral("GOLD|SILVER||BRONZE|E|F|G|H|N|");
    settings.txtPulseVOWPriceBands = QStringLiteral("NAVY;SKY|RED||GOLD;BRONZE;;SILVER|Y|Z|W|K|");

    // "1" followed by the first two letters, or fewer when the code is shorter.
    EXPECT_EQ(pulseItemGroup1Letter(QStringLiteral("PEN")), QStringLiteral("1PE"));
    EXPECT_EQ(pulseItemGroup1Letter(QStringLiteral("P")), QStringLiteral("1P"));

    // Matrix band by position, then the first colour band naming it.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("SILVER")), QStringList{QStringLiteral("B")});
    // GOLD is first in the Spicers list, giving A, and is named by VOW colour band 4.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("GOLD")),
              (QStringList{QStringLiteral("A"), QStringLiteral("4")}));
    // BRONZE sits in the fourth slot, after the empty one, so it gets D, and it is also in colour
    // band 4.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("BRONZE")),
              (QStringList{QStringLiteral("D"), QStringLiteral("4")}));
    // N is ninth, giving I, and no colour band names it.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("N")), QStringList{QStringLiteral("I")});
    // Not a matrix band: the band itself; "SKY" is the second name of colour 1.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("SKY")),
              (QStringList{QStringLiteral("SKY"), QStringLiteral("1")}));
    // An empty name ends a colour band's list.
    EXPECT_EQ(pulseBandLetters(settings, QStringLiteral("PLAIN")), QStringList{QStringLiteral("PLAIN")});

    // Colour codes compare with whole colour bands.
    EXPECT_EQ(pulseColourLetters(settings, QStringLiteral("RED")), QStringList{QStringLiteral("2")});
    // K is the whole eighth colour band.
    EXPECT_EQ(pulseColourLetters(settings, QStringLiteral("K")), QStringList{QStringLiteral("8")});
    // NAVY is only one name inside band 1, so the whole-band comparison fails.
    EXPECT_TRUE(pulseColourLetters(settings, QStringLiteral("NAVY")).isEmpty());
    EXPECT_TRUE(pulseColourLetters(settings, QStringLiteral("PINK")).isEmpty());
}

} // namespace
} // namespace quorvel
