/*
 * Pure pricing rules with no database access. Contract_Prices codes become whole numbers, and an
 * item's net price text is worked out under the four contract types. A group, band or colour
 * contract becomes a discount rule and the letters that rule is written for. Letters are found by
 * position in "|"-separated settings lists, which entryPosition searches for both bands and
 * colours.
 */
#include "twoway/pulse/PulseContractPricing.h"

#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/WebDbLookups.h"

#include <cmath>

namespace quorvel {

namespace {

const QString kBar = QStringLiteral("|");

// Position (from 1) of the entry of the "|"-separated `list` that equals
// `name`, among its first `count` entries; 0 when none does.
int entryPosition(const QString& list, int count, const QString& name)
{
    // Whole entries are compared and the first match wins; entries past count are never looked at.
    for (int k = 1; k <= count; ++k) {
        if (GetField(list, k, kBar) == name)
            return k;
    }
    return 0;
}

} // namespace

std::optional<int> pulseContractCode(std::optional<double> value)
{
    // 2.0 gives 2, while 2.5 or null gives nothing.
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    return toInt32(*value);
}

Status pulseSellNet(std::optional<int> type, std::optional<double> price, std::optional<double> rrp,
                    std::optional<double> itemCost, double contractCost, QString& sellNet)
{
    // Cleared first so that any failure leaves sellNet empty.
    sellNet.clear();
    if (!price)
        return Status::failure(QStringLiteral("the contract has no price (ContractPrice1 is empty)"));
    const double p = *price;
    // A contractCost above 0 replaces the item cost. With contractCost 0 and ItemCost 8, C is 8.
    const std::optional<double> cost = contractCost > 0 ? std::optional<double>(contractCost) : itemCost;
    double net = 0.0;
    // A null type becomes 0 and falls to default, which names it "empty".
    switch (type ? *type : 0) {
    case int(PulseContractType::FixedNet):
        net = p;
        break;
    case int(PulseContractType::OffRrp):
        if (!rrp)
            return Status::failure(QStringLiteral("the item has no RRP (ItemRRP is empty)"));
        // Price 25 with RRP 40 gives 75 × 40 / 100 = 30.
        net = (100 - p) * *rrp / 100;
        break;
    case int(PulseContractType::MarkupOnCost):
        if (!cost)
            return Status::failure(QStringLiteral("the item has no cost (ItemCost is empty)"));
        // Price 20 on cost 50 gives 10 + 50 = 60.
        net = p * *cost / 100 + *cost;
        break;
    case int(PulseContractType::MarginOnCost):
        if (!cost)
            return Status::failure(QStringLiteral("the item has no cost (ItemCost is empty)"));
        // Checked first because p equal to 100 would divide by zero below. Price 20 on cost 80
        // gives 80 / 0.8 = 100.
        if (p == 100)
            return Status::failure(QStringLiteral("a margin of 100 percent gives no price"));
        net = *cost / (1 - p / 100);
        break;
    default:
        return Status::failure(QStringLiteral("the contract type (ContractTypeID) is %1, not one of 1 to 4")
                                   .arg(type ? QString::number(*type) : QStringLiteral("empty")));
    }
    sellNet = formatMoney(net);
    // An empty result from formatMoney is reported as a failure rather than sent.
    if (sellNet.isEmpty())
        return Status::failure(QStringLiteral("the price cannot be worked out"));
    return Status::success();
}

std::optional<PulseDiscountRow> pulseDiscountRule(bool group, std::optional<int> type, double price)
{
    PulseDiscountRow row;
    row.percentage = price;
    // A null optional never equals 2 or 3, so a null type takes the margin path through GetMarkup.
    if (type == int(PulseContractType::OffRrp)) {
        row.discountType = group ? 4 : 0;
    } else {
        row.discountType = group ? 5 : 1;
        // MarkupOnCost keeps the price as its percentage. FixedNet, MarginOnCost, null and unknown
        // types all read it as a margin.
        if (type != int(PulseContractType::MarkupOnCost)) {
            const std::optional<double> markup = GetMarkup(price);
            if (!markup)
                return std::nullopt;
            row.percentage = *markup;
        }
    }
    return row;
}

QString pulseItemGroup1Letter(const QString& groupCode)
{
    return QStringLiteral("1") + groupCode.left(2);
}

QStringList pulseBandLetters(const Settings& settings, const QString& band)
{
    QStringList letters;
    // The position is sought among the first nine entries. An unmatched band becomes its own
    // letter, so "X" writes a row for "X".
    const int matrix = entryPosition(settings.txtPulseSpicersPriceBands, int(kPulseBandLetters.size()), band);
    letters << (matrix > 0 ? kPulseBandLetters.at(matrix - 1) : band);
    // Each of the first eight "|" entries holds ";"-separated names. The scan of an entry stops at
    // its first empty name, and the first match adds its colour letter and ends the search.
    for (int j = 1; j <= kPulseColourLetters.size(); ++j) {
        const QString names = GetField(settings.txtPulseVOWPriceBands, j, kBar);
        for (int part = 1;; ++part) {
            const QString name = GetField(names, part, QStringLiteral(";"));
            if (name.isEmpty())
                break;
            if (name == band) {
                letters << kPulseColourLetters.at(j - 1);
                return letters;
            }
        }
    }
    return letters;
}

QStringList pulseColourLetters(const Settings& settings, const QString& colour)
{
    const int k = entryPosition(settings.txtPulseVOWPriceBands, int(kPulseColourLetters.size()), colour);
    // The colour is compared against whole "|" entries, not against the ";" names inside them.
    return k > 0 ? QStringList{kPulseColourLetters.at(k - 1)} : QStringList{};
}

} // namespace quorvel
