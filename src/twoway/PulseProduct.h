#pragma once
// One flagged Pulse item into the web shop of site 1 (ProcessPulseProduct):
// its Items row becomes a product record for the product import, the row's
// waiting flag is cleared whatever the import said (a product the shop
// refused is not offered again until Pulse flags it anew), and the result is
// counted on the main window.

#include "webdb/ProductImportRecord.h"

namespace quorvel {

struct PulseRun;
struct Settings;
class SqlRows;

// The flagged items with the columns the link reads.
inline constexpr char kPulseFlaggedItems[] =
    "SELECT ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemManCode, ItemXref10, ItemPack, ItemVat"
    " FROM Items WHERE WebUpdate <> 0";

// The product record of row `row` of `items` (the columns above). Texts are
// plain: the product import stores them in the shop's form itself. A null
// short description is "N/A"; a null price or cost 999; a null pack size or
// VAT code 1; a category code (ItemXref10) that is null, empty, "0" or no
// number is "99900". Prices keep two decimals, rounded. Throws PulseFailure
// for an item without a product code, or a pack size or VAT code that is no
// whole number of their range.
ProductImportRecord pulseProductRecord(const Settings& settings, const SqlRows& items, int row);

// Imports row `row` of `items` on the run's web database connection, which
// must be open on site 1's database.
void ProcessPulseProduct(PulseRun& run, const SqlRows& items, int row);

} // namespace quorvel
