/*
 * Amends one product the shop already holds. amendRows updates the store's shared product row and,
 * for an inactive product, its catalogue listing, then the cost file, then looks up the product id
 * the site's catalogues give the code and, when there is one, updates that id's site and shared
 * catalogue rows and its category. Any failed statement or look-up throws WebDbFailure.
 * AmendTirovanProduct catches it, shows it through ErrorHandlerControl and returns the
 * reportProductFailure status.
 */
#include "webdb/ProductRows.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "webdb/ProductFailure.h"
#include "webdb/ProductRules.h"
#include "webdb/ProductStatements.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// A SET list built column by column with its bound values; `table` is the
// alias its columns are qualified with, if any.
struct SetList {
    // Prefix put before every column name, such as "cp."; empty for the unaliased shared product
    // UPDATE.
    QString table;
    QString sql;
    QVariantList values;

    // Placeholders and values grow together, so the SQL and the bound list stay aligned: with
    // table "cp.", two adds give " SET cp.vatCode = ?, cp.costPrice = ?" and two values. A SetList
    // with no adds keeps empty sql.
    void add(const char* column, const QVariant& value)
    {
        sql += (sql.isEmpty() ? QStringLiteral(" SET ") : QStringLiteral(", ")) + table + QLatin1String(column)
               + QStringLiteral(" = ?");
        values << value;
    }
};

// The category and brand columns, which an amend leaves alone when the
// product has no category ("0") or no brand.
void addCategoryAndBrand(SetList& set, const QString& ispc, const std::optional<QString>& brand)
{
    // ISPC columns are written only when the code is set; brand only when brandForAmend gave a
    // value.
    if (ispcIsSet(ispc)) {
        set.add("ISPCfull", ispc);
        set.add("ISPCstandard", ispc);
    }
    if (brand)
        set.add("brandGroup", *brand);
}

void amendRows(Context& ctx, TirovanConnection& connection, const ProductImportRecord& product, const QString& store,
               bool keepDescription, bool noImages, QString& idProduct)
{
    WebDbStatements db(connection);
    const QString sku = EscapeSqlValue(product.ProductCode);
    const QString ispc = product.BOSSFCode;
    const int vat = vatFlag(ctx.state, product);
    const int recycled = recycledFlag(product);
    const std::optional<QString> brand = brandForAmend(product.BrandId);

    // The WHERE parameters (store, sku) are appended after these values, matching the placeholder
    // order.
    SetList shared;
    shared.add("vatCode", vat);
    // Any nonzero Inactive writes 0; zero writes -1.
    shared.add("active", product.Inactive != 0 ? 0 : -1);
    shared.add("shortDescription", EscapeSqlValue(product.ShortDescription));
    shared.add("details", EscapeSqlValue(product.LongDescription));
    // price, listPrice and bToBPrice all take UnitSell, as packSize1 and packSize2 both take
    // PackSize.
    shared.add("price", product.UnitSell);
    shared.add("listPrice", product.UnitSell);
    shared.add("bToBPrice", product.UnitSell);
    shared.add("weight", product.Weight);
    shared.add("cost", product.UnitCost);
    shared.add("discountLetter", product.DiscountLetter);
    shared.add("kingfieldCode", EscapeSqlValue(product.KingFieldCode));
    shared.add("spicersCode", EscapeSqlValue(product.SpicersCode));
    shared.add("manufacturerCode", EscapeSqlValue(product.ManufacturesCode));
    shared.add("packSize1", product.PackSize);
    shared.add("packSize2", product.PackSize);
    shared.add("recycled", recycled);
    addCategoryAndBrand(shared, ispc, brand);
    if (const std::optional<QString> image = imageForAmend(product, store, noImages)) {
        shared.add("imageUrl", EscapeSqlValue(*image));
        shared.add("smallImageUrl", EscapeSqlValue(*image));
    }
    // With keepDescription the description column is left out of the SET list and keeps its value.
    if (!keepDescription)
        shared.add("description", EscapeSqlValue(product.ShortDescription));
    db.execute(QStringLiteral("UPDATE pelmor_gravik.gv_p_products") + shared.sql
                   + QStringLiteral(" WHERE tirovan_store = ? AND sku = ?"),
               shared.values + QVariantList{webIdParameter(store), sku});

    // Only Inactive exactly 1 touches the catalogue listing, while the active column above turns 0
    // for any nonzero value.
    if (product.Inactive == 1) {
        db.execute(QStringLiteral("UPDATE catalogues_products SET active = 0 WHERE sku = ?"), {sku});
        // DISTINCT: a product listed in several catalogues is still listed
        // for deactivation once.
        db.execute(QStringLiteral("INSERT INTO catalogues_products_deactivate (idProduct)"
                                  " SELECT DISTINCT cp.idProductCatalogue FROM catalogues_products cp WHERE cp.sku = ?"
                                  " AND (SELECT COUNT(*) FROM catalogues_products_deactivate cpd"
                                  " WHERE cpd.idProduct = cp.idProductCatalogue) = 0"),
                   {sku});
    }
    db.execute(kCostFileUpdate, {product.UnitCost, sku, sku});

    // A look-up that failed is no answer: the product fails with it rather
    // than be counted amended without its catalogue rows.
    const WebDbAnswer catalogued = getidProduct(ctx, connection, product.ProductCode, false);
    if (!catalogued.ok())
        throw WebDbFailure{catalogued.failure};
    // Set before the early return so the caller gets the id; empty means no site catalogue lists
    // the code, and the catalogue and category updates are skipped.
    idProduct = catalogued.value;
    if (idProduct.isEmpty())
        return;
    const QVariant id = webIdParameter(idProduct);

    // Parameters go SET values, then catalogue ids, then the product id; the shared list below
    // adds the store id last.
    SetList site{QStringLiteral("cp."), {}, {}};
    site.add("vatCode", vat);
    site.add("costPrice", product.UnitCost);
    site.add("matrix", product.DiscountLetter);
    site.add("rrpPrice", product.UnitSell);
    site.add("recycled", recycled);
    addCategoryAndBrand(site, ispc, brand);
    const QVariantList siteCatalogues = catalogueIdsOf(db, false);
    // With no catalogue ids of this kind the statement is not run at all.
    if (!siteCatalogues.isEmpty())
        db.execute(siteCatalogueRowsUpdate(site.sql, siteCatalogues.size()),
                   site.values + siteCatalogues + QVariantList{id});

    SetList sharedCatalogue{QStringLiteral("cp."), {}, {}};
    sharedCatalogue.add("matrix", product.DiscountLetter);
    sharedCatalogue.add("costPrice", product.UnitCost);
    sharedCatalogue.add("vatCode", vat);
    sharedCatalogue.add("rrpPrice", product.UnitSell);
    sharedCatalogue.add("recycled", recycled);
    addCategoryAndBrand(sharedCatalogue, ispc, brand);
    const QVariantList sharedCatalogues = catalogueIdsOf(db, true);
    if (!sharedCatalogues.isEmpty())
        db.execute(sharedCatalogueRowsUpdate(sharedCatalogue.sql, sharedCatalogues.size()),
                   sharedCatalogue.values + sharedCatalogues + QVariantList{id, webIdParameter(store)});

    // Same rule as the SET lists: no category row change without an ISPC code.
    if (ispcIsSet(ispc))
        db.execute(QStringLiteral("UPDATE categories_products SET idCategory = ? WHERE idProduct = ?"), {ispc, id});
}

} // namespace

Status AmendTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                           const QString& store, bool keepDescription, bool noImages, bool silent, QString& idProduct)
{
    // Cleared first, so a failure before the catalogue look-up returns an empty id.
    idProduct.clear();
    // Rewrites the caller's record before any statement, so every row and the caller see the same
    // ISPC code.
    product.BOSSFCode = ispcForAmend(product.BOSSFCode);
    try {
        amendRows(ctx, connection, product, store, keepDescription, noImages, idProduct);
        return Status::success();
    } catch (const WebDbFailure& failure) {
        QString shown;
        ErrorHandlerControl(ctx, QStringLiteral("Error updating web product.") + kCrLf + failure.status.errorText(), 0,
                            QStringLiteral("modTirovan_AmendTirovanProduct"), silent, shown);
        return reportProductFailure(ctx, "AmendTirovanProduct", product, failure.status);
    }
}

} // namespace quorvel
