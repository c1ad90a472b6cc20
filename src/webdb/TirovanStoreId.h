#pragma once
// The store number that the product writers put into their statements: the
// second "_"-separated part of the site's database name ("shop_12" -> "12"),
// set for each site of the walk (AppState::TirovanStoreId). A database name
// without one would otherwise give a broken statement for every product of
// the site, so the product links check it once per site, before the site's
// first product, and write none of its products when the check fails.

#include "core/Status.h"

#include <QString>

namespace quorvel {

// Success when `storeId` is digits only. The failure text names the database
// and says why, for the caller to log once for the site.
Status checkTirovanStoreId(const QString& storeId, const QString& databaseName);

} // namespace quorvel
