#pragma once
// The small look-ups that the web database writers and the 2-way links share.
// Each runs on the shared connection of the site being processed and gives
// "" (or 0) when nothing is found; a database failure gives the same empty
// result and a log line naming the look-up, and is never shown.

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// The web product id of a product code in this site's catalogues: the shared
// product with that sku (only an active one, active = -1, when `activeOnly`)
// that one of the site's catalogues lists, taking catalogue 5 first and
// otherwise the catalogue with the lowest Priority; of rows that rank alike,
// the lowest catalogue id, then the lowest product id. "" when none.
QString getidProduct(Context& ctx, TirovanConnection& connection, const QString& sku, bool activeOnly);

// The statement getidProduct runs, with the sku as its one parameter. It
// reads the sku's shared rows by their sku key and then, for each of the
// site's catalogues, the catalogue row by the catalogue's key (catalogue,
// product): a handful of rows, however many products the shop has.
QString productIdStatement(bool activeOnly);

// The shared brand table's name for a brand id. An id that is not digits only
// gives "" without a statement.
QString getTirovanBrandName(Context& ctx, TirovanConnection& connection, const QString& brandId);

// The markup percentage that gives `margin` percent of margin, with two
// decimals (20 -> 25, 50 -> 100, 0 -> 0). A margin of 100, which has no
// markup, gives 0.
double GetMarkup(double margin);

} // namespace quorvel
