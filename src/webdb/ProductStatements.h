#pragma once
// Statements of the product import that reach a product's rows through the
// keys a shop has (docs/webdb.md, "Web database keys"): a shared product by its sku
// and store, a catalogue row by catalogue and then product, a cost-file row
// by product and catalogue. A shop has no key that finds a catalogue row by
// its product alone, so these statements go through the catalogue ids that
// the table holds (read by that key's first column, a few rows, in a
// statement of their own: inside an UPDATE of the same table the server
// reads them all) and then take each catalogue's row of the product: a
// handful of rows read per product however large the shop, where a plain
// "WHERE idProductCatalogue =" reads every catalogue row.

#include <QString>
#include <QVariantList>

namespace quorvel {

class WebDbStatements;

// COUNT(*) AS Cnt of this site's catalogue rows, in the `catalogues`
// catalogues (their ids are the first parameters), that list a product of
// the core catalogue (store 0) with the sku (the last parameter).
QString coreCatalogueCount(qsizetype catalogues);

// Sets the cost of catalogue 5's cost-file rows of the sku's shared products
// (parameters: cost, sku, sku).
extern const QString kCostFileUpdate;

// The catalogue ids the site's (or, with `shared`, the shared) catalogue
// rows hold, read by the first column of the table's key: one short read
// a catalogue however many products the catalogues list. Throws
// WebDbFailure.
QVariantList catalogueIdsOf(WebDbStatements& db, bool shared);

// "UPDATE" of the site's catalogue rows of one product with `setList`
// (" SET cp.<column> = ?, ..."), in the `catalogues` catalogues (their ids
// follow the SET values as parameters), then the product id as the last
// parameter.
QString siteCatalogueRowsUpdate(const QString& setList, qsizetype catalogues);

// The same for the shared catalogue rows of one product and store: the
// catalogue ids, then the product id and the store are the last parameters.
QString sharedCatalogueRowsUpdate(const QString& setList, qsizetype catalogues);

// "?, ?, ..." for `count` values.
QString placeholders(qsizetype count);

} // namespace quorvel
