#pragma once
// The two contracts that price products for every customer of a site:
// "Dravolt Global Qty Breaks" (priority 4) with each product's quantity-break
// discounts, and "Dravolt Global Net Prices" (priority 5) with each product's
// net price. Each call keeps its contract alive: it is created when missing
// (from today, active) and its end moves to today + 366 days.
//
// Both run on the site's shared connection, log a failure as
// "modTirovan_<name>: Product <code>: <what the database said>" and return
// it. Statements already run stay: a failure inside the break loop leaves
// the breaks written so far, and the next import writes them all again.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QString>
#include <optional>

namespace quorvel {

struct Context;
class Database;
class TirovanConnection;
class WebDbStatements;

inline const QString kQtyBreakContract = QStringLiteral("Dravolt Global Qty Breaks");
inline const QString kNetPriceContract = QStringLiteral("Dravolt Global Net Prices");

// The id of the named global contract, which is created when missing (from
// today, active, with `priority`) and whose end is moved to today + 366
// days with its priority set again when found. Throws WebDbFailure.
QString keepGlobalContractAlive(Context& ctx, WebDbStatements& db, const QString& name, int priority);

// Replaces the product's rows in the quantity-break contract with entries
// 1..QtyBreakCount (at most kMaxQtyBreaks) of its breaks; with no breaks it
// only removes them. The discount per unit is stored with four decimals;
// with CalcQtyBreakPrices set it is 0, as no break price calculation is
// configured. `option` belongs to that calculation.
Status UpdateQtyBreak(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                      const ProductImportRecord& product, int16_t option);

// Writes the product's net price, worked out from its back-office price row
// (`backOffice`: tables webprices and products, the row of `webSite`), into
// the net-price contract. A product without such a row, or whose net price
// is not above 0, writes nothing. Without a back-office database it fails.
Status UpdateGlobalContract(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                            const ProductImportRecord& product, Database* backOffice, const QString& webSite);

// The net price of a back-office price row (see UpdateGlobalContract):
// SellNet; with the discount flag, unitNet less Percentage per cent (four
// decimals), but never below UnitCost with ProtectedMargin per cent of
// margin (two decimals); else, with the margin flag and a cost, UnitCost
// with Percentage per cent of margin (two decimals). Nothing when a margin
// of 100 per cent leaves no price.
struct BackOfficePrice {
    double Percentage = 0, Margin = 0, FixedNet = 0, Discount = 0, ProtectedMargin = 0;
    double unitNet = 0, UnitCost = 0, SellNet = 0;
};
std::optional<double> globalNetPrice(const BackOfficePrice& price);

} // namespace quorvel
