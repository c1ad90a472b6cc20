#pragma once
// Statements of the product import that reach a product's rows through the
// keys a shop has (README, "Web database keys"): a shared product by its sku
// and store, a catalogue row by catalogue and then product, a cost-file row
// by product and catalogue. A shop has no key that finds a catalogue row by
// its product alone, so these statements go through the catalogue ids that
// the table holds (read by that key's first column, a few rows) and then
// take each catalogue's row of the product: a handful of rows read per
// product however large the shop, where a plain "WHERE idProductCatalogue ="
// reads every catalogue row.

#include <QString>

namespace quorvel {

// COUNT(*) AS Cnt of this site's catalogue rows that list a product of the
// core catalogue (store 0) with the sku (the one parameter).
extern const QString kCoreCatalogueCount;

// Sets the cost of catalogue 5's cost-file rows of the sku's shared products
// (parameters: cost, sku, sku).
extern const QString kCostFileUpdate;

// "UPDATE" of the site's catalogue rows of one product with `setList`
// (" SET cp.<column> = ?, ..."), then the product id as the last parameter.
QString siteCatalogueRowsUpdate(const QString& setList);

// The same for the shared catalogue rows of one product and store: the
// product id and the store are the last two parameters.
QString sharedCatalogueRowsUpdate(const QString& setList);

} // namespace quorvel
