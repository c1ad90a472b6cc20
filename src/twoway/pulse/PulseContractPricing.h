#pragma once
// The rules that turn one Pulse contract into prices: the net price of an
// item under a contract's pricing rule, and the discount rows of a contract
// on an item group, a price band or a colour code. None touches a database.

#include "core/Status.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

struct Settings;

// What a Contract_Prices row covers (ContractFormatID).
enum class PulseContractFormat {
    Item = 1,       // one item (ItemID)
    PriceList = 2,  // every web item of a price list (PriceListID)
    ItemGroup1 = 3, // an Item_Group_1 group
    ItemGroup2 = 4, // an Item_Group_2 group
    PriceBand = 6,  // a price band
    ColourCode = 7, // a colour code
};

// The pricing rule (ContractTypeID) of a contract.
enum class PulseContractType {
    FixedNet = 1,     // the price is the net price
    OffRrp = 2,       // the price is a percentage off the RRP
    MarkupOnCost = 3, // the price is a markup percentage on cost
    MarginOnCost = 4, // the price is a margin percentage on cost
};

// A whole-number code of a Contract_Prices column; nothing when null or not
// a whole number.
std::optional<int> pulseContractCode(std::optional<double> value);

// The net price of one item as the ContractPrices file carries it ("0.00":
// two decimals, rounded half away from zero, no digit grouping):
//   1: price; 2: (100 - price) x RRP / 100; 3: price x C / 100 + C;
//   4: C / (1 - price / 100);
// C being `contractCost` when it is above 0, else the item's cost. Fails,
// naming what is missing, when the type is none of these, the price is
// null, the rule needs an RRP or a cost the item does not have, or there is
// no price to give (a margin of 100 percent).
Status pulseSellNet(std::optional<int> type, std::optional<double> price, std::optional<double> rrp,
                    std::optional<double> itemCost, double contractCost, QString& sellNet);

// One row of a customer's discount matrix, to be written for every
// catalogue of the shop.
struct PulseDiscountRow {
    QString letter;
    double percentage = 0.0;
    int discountType = 0;

    bool operator==(const PulseDiscountRow&) const = default;
};

// The discount type and percentage of a contract on an item group
// (`group`) or on a price band or colour code: percent off RRP gives 4
// (group) or 0; markup on cost 5 or 1 with the price as it is; any other
// rule 5 or 1 with the price read as a margin and turned into its markup;
// nothing for a margin that no markup gives (100 percent).
std::optional<PulseDiscountRow> pulseDiscountRule(bool group, std::optional<int> type, double price);

// The discount letter of a contract on an Item_Group_1 group: "1" and the
// first two characters of the group code.
QString pulseItemGroup1Letter(const QString& groupCode);

// Letters of the matrix bands, by position in txtPulseSpicersPriceBands
// (the settings window's boxes "A - ..." to "I - ..."), and of the colour
// bands, by position in txtPulseVOWPriceBands (boxes "1 - Blue" to
// "8 - White").
inline const QStringList kPulseBandLetters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                                           QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I")};
inline const QStringList kPulseColourLetters{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                             QStringLiteral("7"), QStringLiteral("8")};

// The letters a contract on price band `band` writes rows for: the letter
// of the matrix band the band is (whole entries compared), or the band
// itself when it is none; then the letter of the first colour band whose
// ";"-separated names hold it, if any.
QStringList pulseBandLetters(const Settings& settings, const QString& band);

// The letter of the colour band that `colour` is (whole entries compared);
// none when it is no colour band.
QStringList pulseColourLetters(const Settings& settings, const QString& colour);

} // namespace quorvel
