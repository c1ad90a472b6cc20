#include "webdb/ProductRows.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "orders/TirovanConnection.h"
#include "webdb/ProductFailure.h"
#include "webdb/ProductRules.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// The product tables' fixed values for products of this import: supplier,
// catalogue, Gravik catalogue, supplier and manufacturer are all 5.
void insertRows(Context& ctx, WebDbStatements& db, const ProductImportRecord& product, const QString& store,
                const QString& ispc, const QString& image, QString& idProduct)
{
    const QString sku = EscapeSqlValue(product.ProductCode);
    const QString shortDescription = EscapeSqlValue(product.ShortDescription);
    const int vat = vatFlag(ctx.state, product);
    const int recycled = recycledFlag(product);
    const QString brand = brandForInsert(product.BrandId);
    const QVariant storeId = webIdParameter(store);

    db.execute(QStringLiteral(
                   "INSERT INTO pelmor_gravik.gv_p_products"
                   " (vatCode, idSupplier, description, shortDescription, details, price, listPrice, bToBPrice,"
                   " sku, weight, active, cost, dateAdded, discountLetter, kingfieldCode, spicersCode,"
                   " manufacturerCode, ISPCstandard, packSize1, packSize2, idGravikCatalogue, idGravikSupplier,"
                   " idGravikManufacturer, recycled, priority, manufacturerGroup, brandGroup, supplierGroup,"
                   " idInsert, tirovan_store, furniture, ISPCfull, imageUrl, smallImageUrl)"
                   " VALUES (?, 5, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, NOW(), ?, ?, ?, ?, ?, ?, ?, 5, 5, 5, ?, 1, 0, ?, 1,"
                   " 0, ?, 0, ?, ?, ?)"),
               {vat, shortDescription, shortDescription, EscapeSqlValue(product.LongDescription), product.UnitSell,
                product.UnitSell, product.UnitSell, sku, product.Weight, product.UnitCost, product.DiscountLetter,
                EscapeSqlValue(product.KingFieldCode), EscapeSqlValue(product.SpicersCode),
                EscapeSqlValue(product.ManufacturesCode), ispc, product.PackSize, product.PackSize, recycled, brand,
                storeId, ispc, EscapeSqlValue(image), EscapeSqlValue(image)});
    idProduct = db.lastInsertId(QStringLiteral("idProduct"));
    const QVariant id = webIdParameter(idProduct);

    db.execute(QStringLiteral("INSERT INTO products_costfile (idProduct, costPrice, catalogue, sku, date)"
                              " VALUES (?, ?, '5', ?, CURDATE())"
                              " ON DUPLICATE KEY UPDATE costPrice = VALUES(costPrice), date = VALUES(date)"),
               {id, product.UnitCost, sku});
    // The sku goes into the site's catalogue row too: a withdrawn product's
    // catalogue rows are found by it when it is amended.
    db.execute(QStringLiteral("INSERT INTO catalogues_products"
                              " (IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active,"
                              " ISPCStandard, ISPCFull, vatCode, recycled, brandGroup, sku)"
                              " VALUES (5, ?, ?, ?, ?, -1, ?, ?, ?, ?, ?, ?)"),
               {id, product.DiscountLetter, product.UnitCost, product.UnitSell, ispc, ispc, vat, recycled, brand, sku});
    db.execute(QStringLiteral("INSERT INTO pelmor_gravik.catalogues_products"
                              " (IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active,"
                              " ISPCStandard, tirovan_store, vatCode, atomic, ISPCFull, brandGroup, recycled)"
                              " VALUES (5, ?, ?, ?, ?, -1, ?, ?, ?, '0', ?, ?, ?)"),
               {id, product.DiscountLetter, product.UnitCost, product.UnitSell, ispc, storeId, vat, ispc, brand,
                recycled});
    db.execute(QStringLiteral("INSERT INTO categories_products (idProduct, idCategory) VALUES (?, ?)"), {id, ispc});
    db.execute(QStringLiteral("INSERT INTO pelmor_gravik.product_searches (tirovan_store, keyword) VALUES (?, ?)"),
               {storeId, sku});
    db.execute(QStringLiteral("INSERT INTO pelmor_gravik.product_search (idProduct, search) VALUES (?, ?)"),
               {id, shortDescription + QLatin1Char(' ') + sku});
}

} // namespace

Status InsertTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                            const QString& store, bool noImages, bool silent, QString& idProduct)
{
    idProduct.clear();
    product.BOSSFCode = ispcForInsert(product.BOSSFCode);
    const QString image = imageForInsert(product, store, noImages);
    Status outcome = connection.beginTransaction();
    if (outcome) {
        try {
            WebDbStatements db(connection);
            insertRows(ctx, db, product, store, product.BOSSFCode, image, idProduct);
            outcome = connection.commit();
        } catch (const WebDbFailure& failure) {
            outcome = failure.status;
        }
    }
    if (outcome)
        return outcome;
    // Nothing of a product that failed half way stays: the next import
    // inserts it whole instead of amending rows that were never written.
    connection.rollback();
    idProduct.clear();
    QString shown;
    ErrorHandlerControl(ctx, QStringLiteral("Problem saving product to web.") + kCrLf + outcome.errorText(), 0,
                        QStringLiteral("modTirovan_InsertTirovanProduct"), silent, shown);
    return reportProductFailure(ctx, "InsertTirovanProduct", product, outcome);
}

} // namespace quorvel
