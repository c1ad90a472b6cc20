#pragma once
// The web product id of a product code as the XML link's products are kept:
// the shared product of the site's own store, or else of the core
// catalogue (store 0). Nothing in the program calls it yet.

#include "webdb/WebDbLookups.h"

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// `getXMLidProduct`: the idProduct of the shared product with sku `sku` in
// the store being processed (AppState::TirovanStoreId) or in store 0, the
// site's own row first. "" when there is none; a database failure is the
// answer's failure, with a log line naming the look-up.
WebDbAnswer getXMLidProduct(Context& ctx, TirovanConnection& connection, const QString& sku);

} // namespace quorvel
