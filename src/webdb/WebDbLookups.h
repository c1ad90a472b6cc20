#pragma once
// The small look-ups that the web database writers and the 2-way links share.
// Each runs on the shared connection of the site being processed and gives
// "" when nothing is found. A database failure is never that empty answer:
// it comes back as the look-up's failure, with a log line naming the
// look-up, and the caller fails what it was doing (a product the look-up
// was for keeps its source) instead of going on as if nothing were there.

#include "core/Status.h"

#include <QString>

#include <optional>

namespace quorvel {

struct Context;
class TirovanConnection;

// What a look-up found: its value ("" when there is none), or the failure
// that kept it from answering; `value` is read only when ok().
struct WebDbAnswer {
    QString value;
    Status failure = Status::success();

    bool ok() const { return failure.ok(); }
};

// The web product id of a product code in this site's catalogues: the shared
// product with that sku (only an active one, active = -1, when `activeOnly`)
// that one of the site's catalogues lists, taking catalogue 5 first and
// otherwise the catalogue with the lowest Priority; of rows that rank alike,
// the lowest catalogue id, then the lowest product id. "" when none.
WebDbAnswer getidProduct(Context& ctx, TirovanConnection& connection, const QString& sku, bool activeOnly);

// The statement getidProduct runs, with the sku as its one parameter. It
// reads the sku's shared rows by their sku key and then, for each of the
// site's catalogues, the catalogue row by the catalogue's key (catalogue,
// product): a handful of rows, however many products the shop has.
QString productIdStatement(bool activeOnly);

// The shared brand table's name for a brand id ("" when the table has none).
// An id that is not digits only gives "" without a statement.
WebDbAnswer getTirovanBrandName(Context& ctx, TirovanConnection& connection, const QString& brandId);

// The markup percentage that gives `margin` percent of margin, with two
// decimals (20 -> 25, 50 -> 100, 0 -> 0). Nothing for a margin that no
// markup gives (100, or one that is no number): a markup of 0 would sell at
// cost.
std::optional<double> GetMarkup(double margin);

} // namespace quorvel
