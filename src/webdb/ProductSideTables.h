#pragma once
// A web product's side data, kept by the product import once the product's
// row exists: its stock row for the store, its extra content text and its
// filterable attributes. Each writes one row, replacing or updating what is
// there, for the web product id the import found (an empty id writes
// nothing). Each logs a failure as "modTirovan_<name>: Product <code>:
// <reason>" and returns it.

#include "core/Status.h"
#include "webdb/ProductImportRecord.h"

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// Replaces the product's stock row for `store` with `stockLevel`, which must
// be a number (anything else fails before the old row is removed).
Status UpdateTirovanStockLevel(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                               const ProductImportRecord& product, const QString& stockLevel, const QString& store);

// Sets the product's extra content text, dated today when it replaces an
// earlier text.
Status UpdateTirovanExtraText(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                              const ProductImportRecord& product, const QString& text);

// Sets one attribute of the product in `store`. For "Brand" the value is a
// brand id and the brand's name is stored ("" when the id names none).
Status updateTirovanAttribute(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                              const QString& store, const ProductImportRecord& product, const QString& name,
                              const QString& value);

inline const QString kEcoAwareAttribute = QStringLiteral("Eco-Aware");
inline const QString kBrandAttribute = QStringLiteral("Brand");

} // namespace quorvel
