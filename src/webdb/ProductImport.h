#pragma once
// The product import: one back-office product into the web database of the
// site being processed, with its side data (attributes, quantity breaks,
// net-price contract, stock, offer list, extra text). The XML product link
// and the Pulse product link call it once per product.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QString>

namespace quorvel {

struct Context;
class Database;
class TirovanConnection;

// The results of UpdateTirovanProduct.
inline const QString kStandardCatalogue = QStringLiteral("Standard Catalogue");
inline const QString kProductInserted = QStringLiteral("Inserted");
inline const QString kProductUpdated = QStringLiteral("Updated");

// What the caller asks of one import besides the product. The defaults are
// what the XML and Pulse product links pass.
struct ProductImportOptions {
    bool keepDescription = true;   // an existing product keeps its description
    bool noImages = false;         // image columns left empty (new) or unchanged (existing)
    QString stockLevel;            // "" leaves stock alone; a number replaces the store's stock row
    bool netPriceContract = false; // writes the product's net price into the global net-price contract
    bool offerList = false;        // rewrites the product's offer-list row from OnOffer
    int16_t qtyBreakOption = 0;    // handed to the quantity-break price calculation
    bool silent = true;            // false: a failed insert or amend is also shown to the person

    // The back-office price database that the net-price contract reads
    // (tables webprices and products) and this site's name in it. No link
    // provides one yet; without it the net-price contract fails and writes
    // nothing.
    Database* backOfficePrices = nullptr;
    QString backOfficeWebSite;
};

// Imports `product` over `connection`, which must be open on the site's
// database, into the store ctx.state.TirovanStoreId (digits only; any other
// store number fails the product before any statement).
//
// Returns
// - kStandardCatalogue when the sku is a product of store 0 (the shared core
//   catalogue) that this site's catalogues list: the product row is not
//   written, only its quantity breaks, net price, offer-list row and extra
//   text (a failure among these is logged and given in `failure`); the
//   caller refuses the product with its own message;
// - kProductInserted or kProductUpdated when the product and all the side
//   data asked for were written;
// - "" when anything failed (bad record values, a failed statement). The
//   reason, naming the step, goes to `failure` when given and to the log,
//   never to the error text (the caller reports the product). A new product
//   is written whole or not at all; the side data of a product that was
//   written are each written or left on their own, as the next import
//   writes them again. When not silent a failed insert or amend is also
//   shown ("Problem saving product to web." / "Error updating web product.").
//
// `product.BOSSFCode` is written back in the form the import stored.
QString UpdateTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                             const ProductImportOptions& options = {}, QString* failure = nullptr);

// What became of one product: UpdateTirovanProduct's result and failure
// text, and, when a step failed because the web database itself was gone
// (isConnectionLevelFailure), that failure; ok otherwise. `dataRefused`
// says that the product failed and every failing statement was the
// database refusing its data (isWebDataRefusal: a value too long for its
// column, out of range, of the wrong kind): the same product would be
// refused again, whatever the state of the server.
struct ProductOutcome {
    QString result;
    QString failure;
    Status connectionFailure = Status::success();
    bool dataRefused = false;
};

// UpdateTirovanProduct with the whole outcome.
ProductOutcome importProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                             const ProductImportOptions& options = {});

} // namespace quorvel
