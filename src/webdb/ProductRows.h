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
#include <QVariant>
#include <QVariantList>

namespace quorvel {

struct AppState;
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
                           const QString& store, bool keepDescription, bool noImages, bool silent, QString& idProduct);

// The rows of a new product, as the insert writes them and as the file
// import writes many products' rows a statement: the shared product row
// first (its key is the product id), then the rows that carry that id.
enum class NewRow { Product, CostFile, SiteCatalogue, SharedCatalogue, Category, SearchWord, Search };

// What a new product's rows are made of, worked out once per product.
// `product` must outlive it.
struct NewProductValues {
    const ProductImportRecord* product = nullptr;
    QString sku;              // as stored
    QString shortDescription; // as stored
    int vat = 0;
    int recycled = 0;
    QString brand;
    QVariant store;
    QString ispc;
    QString image; // as stored
};

// The values of a new `product` of `store`, with its ISPC code and image
// name already worked out for the insert.
NewProductValues newProductValues(const AppState& state, const ProductImportRecord& product, const QString& store,
                                  const QString& ispc, const QString& image);

// The INSERT of `rows` rows into `table`, each row's placeholders in the
// order newRowValues gives its values.
QString newRowsStatement(NewRow table, int rows);
// One product's row of `table`; `id` is the new product id (not used for
// the product row itself).
QVariantList newRowValues(NewRow table, const NewProductValues& values, const QVariant& id);

} // namespace quorvel
