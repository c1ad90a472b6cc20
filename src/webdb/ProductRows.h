#pragma once
// The two roads of the product import: a new product's rows, or an existing
// product's rows amended. UpdateTirovanProduct chooses the road; these are
// not called from elsewhere.
//
// Both normalise the record's ISPC code for their road and write it back
// into the record. A failure is logged ("modTirovan_InsertTirovanProduct" /
// "modTirovan_AmendTirovanProduct"), shown unless silent ("Problem saving
// product to web." / "Error updating web product." with the reason on the
// next line) and returned.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// Writes a new product of `store`: its shared row, cost-file row, catalogue
// 5 rows (site and shared), category and search rows, in one transaction so
// that a failure leaves none of them. `idProduct` receives the new id.
Status InsertTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                            const QString& store, bool noImages, bool silent, QString& idProduct);

// Amends the existing product of `store` with that sku: its shared row, and
// when withdrawn its catalogue rows switched off and listed for deactivation;
// its cost-file row; then, for the web product id that getidProduct finds
// (`idProduct`, "" when the site's catalogues list none), its catalogue rows
// and category.
Status AmendTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                           const QString& store, bool keepDescription, bool noImages, bool silent,
                           QString& idProduct);

} // namespace quorvel
