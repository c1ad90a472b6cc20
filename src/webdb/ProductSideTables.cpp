/*
 * Writes a product's side data once its web id is known: the store's stock row, the extra content
 * text and one named attribute. Each function returns success without running a statement when
 * idProduct is empty. Each runs its statements through WebDbStatements. A WebDbFailure, or bad
 * input the function detects itself, becomes the status that reportProductFailure gives for the
 * product. The functions share no state, so each can be called on its own.
 */
#include "webdb/ProductSideTables.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/ProductFailure.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status UpdateTirovanStockLevel(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                               const ProductImportRecord& product, const QString& stockLevel, const QString& store)
{
    // An empty id means there is no web product to attach stock to, which counts as done rather
    // than failed.
    if (idProduct.isEmpty())
        return Status::success();
    const std::optional<double> stock = parseNumber(stockLevel);
    // Checked before any statement, so a text such as "ten" leaves the existing stock row
    // untouched.
    if (!stock)
        return reportProductFailure(ctx, "UpdateTirovanStockLevel", product,
                                    Status::failure(
                                        QStringLiteral("the stock level \"%1\" is not a number").arg(stockLevel)));
    try {
        WebDbStatements db(connection);
        // Deleting and then inserting replaces the store's row whether or not one existed.
        db.execute(QStringLiteral("DELETE FROM `pelmor_gravik`.`stock` WHERE idproduct = ? AND tirovan_store = ?"),
                   {webIdParameter(idProduct), webIdParameter(store)});
        db.execute(QStringLiteral("INSERT INTO `pelmor_gravik`.`stock` (idproduct, stock, idsupplier, tirovan_store)"
                                  " VALUES (?, ?, 5, ?)"),
                   {webIdParameter(idProduct), *stock, webIdParameter(store)});
        return Status::success();
    } catch (const WebDbFailure& failure) {
        return reportProductFailure(ctx, "UpdateTirovanStockLevel", product, failure.status);
    }
}

Status UpdateTirovanExtraText(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                              const ProductImportRecord& product, const QString& text)
{
    if (idProduct.isEmpty())
        return Status::success();
    try {
        WebDbStatements db(connection);
        // An empty answer means the product has no content row yet, so one is inserted; otherwise
        // the row found is updated.
        const QString content = db.firstText(QStringLiteral(
                                                 "SELECT IdProductContent FROM products_content WHERE idProduct = ?"),
                                             {webIdParameter(idProduct)}, QStringLiteral("IdProductContent"));
        if (!content.isEmpty())
            db.execute(QStringLiteral(
                           "UPDATE `products_content` SET content = ?, dateAdded = ? WHERE IdProductContent = ?"),
                       {EscapeSqlValue(text), FormatDateDMY(ctx.clock.now().date()), webIdParameter(content)});
        else
            db.execute(QStringLiteral("INSERT INTO `products_content` (idProduct, content) VALUES (?, ?)"),
                       {webIdParameter(idProduct), EscapeSqlValue(text)});
        return Status::success();
    } catch (const WebDbFailure& failure) {
        return reportProductFailure(ctx, "UpdateTirovanExtraText", product, failure.status);
    }
}

Status updateTirovanAttribute(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                              const QString& store, const ProductImportRecord& product, const QString& name,
                              const QString& value)
{
    if (idProduct.isEmpty())
        return Status::success();
    QString stored = value;
    // For the brand attribute the value is a brand id, and the name the look-up returns is stored
    // instead; a failed look-up returns before any write.
    if (name == kBrandAttribute) {
        // A brand the look-up could not read is not written as no brand.
        const WebDbAnswer brand = getTirovanBrandName(ctx, connection, value);
        if (!brand.ok())
            return reportProductFailure(ctx, "updateTirovanAttribute", product, brand.failure);
        stored = brand.value;
    }
    try {
        WebDbStatements db(connection);
        // The same three key values, in the WHERE clauses' order, serve the count and, after the
        // new value, the update.
        const QVariantList key{webIdParameter(store), webIdParameter(idProduct), name};
        const SqlRows rows = db.query(QStringLiteral(
                                          "SELECT COUNT(*) AS Counter FROM `gravik_data`.`products_attributes`"
                                          " WHERE IdStore = ? AND IdProduct = ? AND attribute_name = ?"),
                                      key);
        // A count above 0 amends the existing row. Otherwise a new row is inserted with the
        // escaped sku, filter 'Y' and sequence 0.
        if (rows.value(0, QStringLiteral("Counter")).toLongLong() > 0)
            db.execute(QStringLiteral("UPDATE `gravik_data`.`products_attributes` SET attribute_value = ?"
                                      " WHERE IdStore = ? AND IdProduct = ? AND attribute_name = ?"),
                       QVariantList{EscapeSqlValue(stored)} + key);
        else
            db.execute(QStringLiteral("INSERT INTO `gravik_data`.`products_attributes` (Idproduct, IdSupplier, IdStore,"
                                      " filter, sku, sequence, attribute_name, attribute_value)"
                                      " VALUES (?, 5, ?, 'Y', ?, 0, ?, ?)"),
                       {webIdParameter(idProduct), webIdParameter(store), EscapeSqlValue(product.ProductCode), name,
                        EscapeSqlValue(stored)});
        return Status::success();
    } catch (const WebDbFailure& failure) {
        return reportProductFailure(ctx, "updateTirovanAttribute", product, failure.status);
    }
}

} // namespace quorvel
