/*
 * Writes a new product's rows into the web database. kNewRowStatements holds each table's INSERT
 * as head, one row's placeholders and tail. newRowsStatement repeats the row part as often as
 * asked, and newRowValues gives one row's parameters in that same order. InsertTirovanProduct
 * normalises the record's ISPC code and picks the image, then runs insertRows inside a
 * transaction: the product row first, then the six rows that carry its new id. It commits on
 * success, and on any failure it rolls back, logs and reports.
 */
#include "webdb/ProductRows.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "webdb/ProductFailure.h"
#include "webdb/ProductRules.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// Each statement's text up to its rows, the placeholders of one row, and
// what follows the rows.
struct NewRowStatement {
    const char* head;
    const char* row;
    // Appended after the last row. Only the cost-file statement has one, so inserting an existing
    // cost-file key updates costPrice and date instead of being refused as a duplicate.
    const char* tail;
};

// The product tables' fixed values for products of this import: supplier,
// catalogue, Gravik catalogue, supplier and manufacturer are all 5. The
// sku goes into the site's catalogue row too: a withdrawn product's
// catalogue rows are found by it when it is amended.
const NewRowStatement kNewRowStatements[] = {
    {"INSERT INTO pelmor_gravik.gv_p_products"
     " (vatCode, idSupplier, description, shortDescription, details, price, listPrice, bToBPrice,"
     " sku, weight, active, cost, dateAdded, discountLetter, kingfieldCode, spicersCode,"
     " manufacturerCode, ISPCstandard, packSize1, packSize2, idGravikCatalogue, idGravikSupplier,"
     " idGravikManufacturer, recycled, priority, manufacturerGroup, brandGroup, supplierGroup,"
     " idInsert, tirovan_store, furniture, ISPCfull, imageUrl, smallImageUrl) VALUES ",
     "(?, 5, ?, ?, ?, ?, ?, ?, ?, ?, -1, ?, NOW(), ?, ?, ?, ?, ?, ?, ?, 5, 5, 5, ?, 1, 0, ?, 1, 0, ?, 0, ?, ?, ?)", ""},
    {"INSERT INTO products_costfile (idProduct, costPrice, catalogue, sku, date) VALUES ", "(?, ?, '5', ?, CURDATE())",
     " ON DUPLICATE KEY UPDATE costPrice = VALUES(costPrice), date = VALUES(date)"},
    {"INSERT INTO catalogues_products"
     " (IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active,"
     " ISPCStandard, ISPCFull, vatCode, recycled, brandGroup, sku) VALUES ",
     "(5, ?, ?, ?, ?, -1, ?, ?, ?, ?, ?, ?)", ""},
    {"INSERT INTO pelmor_gravik.catalogues_products"
     " (IdCatalogueProduct, idProductCatalogue, matrix, costPrice, rrpPrice, active,"
     " ISPCStandard, tirovan_store, vatCode, atomic, ISPCFull, brandGroup, recycled) VALUES ",
     "(5, ?, ?, ?, ?, -1, ?, ?, ?, '0', ?, ?, ?)", ""},
    {"INSERT INTO categories_products (idProduct, idCategory) VALUES ", "(?, ?)", ""},
    {"INSERT INTO pelmor_gravik.product_searches (tirovan_store, keyword) VALUES ", "(?, ?)", ""},
    {"INSERT INTO pelmor_gravik.product_search (idProduct, search) VALUES ", "(?, ?)", ""},
};

void insertRows(WebDbStatements& db, const NewProductValues& values, QString& idProduct)
{
    // The product row goes first because its generated key is the id that every later row carries.
    db.execute(newRowsStatement(NewRow::Product, 1), newRowValues(NewRow::Product, values, QVariant()));
    // Read before any other insert runs on the connection, so the id belongs to the product row
    // just written.
    idProduct = db.lastInsertId(QStringLiteral("idProduct"));
    const QVariant id = webIdParameter(idProduct);
    // A WebDbFailure from any of these statements leaves the remaining rows unwritten;
    // InsertTirovanProduct catches it and rolls back.
    for (NewRow table : {NewRow::CostFile, NewRow::SiteCatalogue, NewRow::SharedCatalogue, NewRow::Category,
                         NewRow::SearchWord, NewRow::Search})
        db.execute(newRowsStatement(table, 1), newRowValues(table, values, id));
}

} // namespace

// Keeps only a pointer to product, so the record must outlive the result. Texts are escaped once
// here, and every row reuses that stored form.
NewProductValues newProductValues(const AppState& state, const ProductImportRecord& product, const QString& store,
                                  const QString& ispc, const QString& image)
{
    NewProductValues v;
    v.product = &product;
    v.sku = EscapeSqlValue(product.ProductCode);
    v.shortDescription = EscapeSqlValue(product.ShortDescription);
    v.vat = vatFlag(state, product);
    v.recycled = recycledFlag(product);
    v.brand = brandForInsert(product.BrandId);
    v.store = webIdParameter(store);
    v.ispc = ispc;
    v.image = EscapeSqlValue(image);
    return v;
}

QString newRowsStatement(NewRow table, int rows)
{
    // The array is indexed by the enum's value, so its entries must stay in NewRow's order.
    const NewRowStatement& st = kNewRowStatements[int(table)];
    QString sql = QLatin1String(st.head);
    const QLatin1String row(st.row);
    // Room for each row group plus its two-character separator, and slack for the tail: 3 rows of
    // a 10-character group reserve head + 36 + 80.
    sql.reserve(sql.size() + rows * (row.size() + 2) + 80);
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += row;
    }
    return sql + QLatin1String(st.tail);
}

QVariantList newRowValues(NewRow table, const NewProductValues& v, const QVariant& id)
{
    const ProductImportRecord& p = *v.product;
    switch (table) {
    case NewRow::Product:
        // The 23 values follow the placeholder order. UnitSell fills the three price columns,
        // PackSize both pack sizes, ispc both ISPC columns and image both image columns.
        return {v.vat,
                v.shortDescription,
                v.shortDescription,
                EscapeSqlValue(p.LongDescription),
                p.UnitSell,
                p.UnitSell,
                p.UnitSell,
                v.sku,
                p.Weight,
                p.UnitCost,
                p.DiscountLetter,
                EscapeSqlValue(p.KingFieldCode),
                EscapeSqlValue(p.SpicersCode),
                EscapeSqlValue(p.ManufacturesCode),
                v.ispc,
                p.PackSize,
                p.PackSize,
                v.recycled,
                v.brand,
                v.store,
                v.ispc,
                v.image,
                v.image};
    case NewRow::CostFile:
        return {id, p.UnitCost, v.sku};
    case NewRow::SiteCatalogue:
        return {id, p.DiscountLetter, p.UnitCost, p.UnitSell, v.ispc, v.ispc, v.vat, v.recycled, v.brand, v.sku};
    case NewRow::SharedCatalogue:
        return {id, p.DiscountLetter, p.UnitCost, p.UnitSell, v.ispc, v.store, v.vat, v.ispc, v.brand, v.recycled};
    case NewRow::Category:
        return {id, v.ispc};
    case NewRow::SearchWord:
        return {v.store, v.sku};
    case NewRow::Search:
        // The search text is the stored short description and the sku joined by a space: "Blue
        // pen" and "BP1" give "Blue pen BP1".
        return {id, v.shortDescription + QLatin1Char(' ') + v.sku};
    }
    return {};
}

Status InsertTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                            const QString& store, bool noImages, bool silent, QString& idProduct)
{
    idProduct.clear();
    // The record keeps the insert form even when the insert fails: " 12 345" becomes "12345", and
    // "0" becomes "99900".
    product.BOSSFCode = ispcForInsert(product.BOSSFCode);
    const QString image = imageForInsert(product, store, noImages);
    // If the transaction cannot begin, no statement runs and control takes the failure path below,
    // as a failed commit does.
    Status outcome = connection.beginTransaction();
    if (outcome) {
        try {
            WebDbStatements db(connection);
            insertRows(db, newProductValues(ctx.state, product, store, product.BOSSFCode, image), idProduct);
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
    // Cleared again so that a caller never takes the id of a rolled-back row as a written product.
    idProduct.clear();
    QString shown;
    ErrorHandlerControl(ctx, QStringLiteral("Problem saving product to web.") + kCrLf + outcome.errorText(), 0,
                        QStringLiteral("modTirovan_InsertTirovanProduct"), silent, shown);
    return reportProductFailure(ctx, "InsertTirovanProduct", product, outcome);
}

} // namespace quorvel
