#pragma once
// The flagged Pulse items of a pass into the web shop of site 1: each Items
// row becomes a product record for the product import, and the result is
// counted on the main window. The row's waiting flag is cleared when the
// product was written, and when the shop refused it by rule (a product of
// the shared core catalogue, values the shop does not take): it is not
// offered again until Pulse flags it anew. A product whose import failed on
// a statement keeps its flag and is imported again at the next pass, and so
// does a row that Pulse changed while it was being imported (the flag is
// cleared only where the row still holds what was read, see
// PulseFlags.h). An item one of whose values does not read the same twice
// is refused for it, counted bad once, and loses its flag.

#include "webdb/ProductImportRecord.h"

namespace quorvel {

struct PulseRun;
struct Settings;
class SqlRows;

// The flagged items with their key and the columns the link reads.
inline constexpr char kPulseItemColumns[] =
    "ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemManCode, ItemXref10, ItemPack, ItemVat";
inline constexpr char kPulseFlaggedItems[] =
    "SELECT ItemID, ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemManCode, ItemXref10, ItemPack, ItemVat"
    " FROM Items WHERE WebUpdate <> 0";

// The product record of row `row` of `items` (the columns above). Texts are
// plain: the product import stores them in the shop's form itself. A null
// short description is "N/A"; a null price or cost 999; a null pack size or
// VAT code 1; a category code (ItemXref10) that is null, empty, "0" or no
// number is "99900". Prices keep two decimals, rounded. Throws PulseFailure
// for an item without a product code, or a pack size or VAT code that is no
// whole number of their range.
ProductImportRecord pulseProductRecord(const Settings& settings, const SqlRows& items, int row);

// Imports the flagged `items` (the columns of kPulseFlaggedItems) on the
// run's web database connection, which must be open on site 1's database,
// through the file import's batches (ProductFileImport): a batch the shop
// refuses is written again in halves, so an item refused for its data fails
// alone. Each item is reported in its row's order once its batch is
// written, and its flag cleared only then (see above). When the web
// database goes away, the item in hand counts bad and keeps its flag,
// run.webFailure says why, and the number of items after it, which keep
// their flags for the next pass, is returned; else 0. The items go
// together, rather than one at a time, because one at a time the pass took
// some fifty times as long as the database needs to write its rows.
int ProcessPulseProducts(PulseRun& run, const SqlRows& items);

} // namespace quorvel
