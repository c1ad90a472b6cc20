/*
 * Imports one back-office product into the site's web database. importProduct builds a
 * ProductImport for the record, and its run checks the store id and the record first. A product
 * listed from the shared core catalogue keeps its row and gets only its breaks and net price. Any
 * other product is inserted or amended along with its side data. The offer list and extra text
 * come last. Step failures are gathered by keep instead of ending the run, and the outcome carries
 * the result text, the joined failure texts, the first connection-level failure and whether only
 * data was refused. The caller's record is changed in place.
 */
#include "webdb/ProductImport.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/TextHelpers.h"
#include "webdb/GlobalContracts.h"
#include "webdb/ProductFailure.h"
#include "webdb/ProductRows.h"
#include "webdb/ProductRules.h"
#include "webdb/ProductSideTables.h"
#include "webdb/ProductStatements.h"
#include "webdb/TirovanConnection.h"
#include "webdb/TirovanStoreId.h"
#include "webdb/WebDbLookups.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <QStringList>

namespace quorvel {

namespace {

// One product's import: the steps it ran and the failures they reported.
class ProductImport {
public:
    // The store id is copied from ctx.state when the import is built, and the product is held by
    // reference, so writeProduct's change to BOSSFCode reaches the caller's record.
    ProductImport(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                  const ProductImportOptions& options)
        : m_ctx(ctx), m_connection(connection), m_product(product), m_options(options),
          m_store(ctx.state.TirovanStoreId)
    {
    }

    QString run();
    // Failure texts are joined by kCrLf in the order they were kept. The result is empty when
    // nothing failed.
    QString failureText() const { return m_failures.join(kCrLf); }
    const Status& connectionFailure() const { return m_connectionFailure; }
    // Every failure was the database refusing the product's data.
    bool onlyDataRefused() const { return !m_failures.isEmpty() && m_onlyDataRefused; }

private:
    int count(const QString& sql, const QVariantList& params);
    bool isCoreCatalogueProduct();
    bool writeProduct(QString& result);
    void writeSideData(bool insertedNow);
    void writeOfferList();
    QString& lookedUpId();
    void keep(const Status& s);
    QString fail(const Status& s);

    Context& m_ctx;
    TirovanConnection& m_connection;
    ProductImportRecord& m_product;
    const ProductImportOptions& m_options;
    const QString m_store;
    // Stays empty until the insert or amend road fills it or lookedUpId finds it. Every side-data
    // write is skipped while it is empty.
    QString m_idProduct;
    // True once the id has been sought, so a product with no web id is not looked up again for
    // each later step.
    bool m_lookedUp = false;
    QStringList m_failures;
    // Holds success until keep meets the first connection-level failure, which later failures
    // never replace.
    Status m_connectionFailure = Status::success();
    // Only meaningful with at least one failure, since onlyDataRefused also requires m_failures to
    // be non-empty.
    bool m_onlyDataRefused = true;
};

QString ProductImport::run()
{
    // Both checks run before any statement is sent, so a wrong store id or a malformed record
    // costs no database work.
    if (Status s = checkTirovanStoreId(m_store, m_connection.databaseName()); !s)
        return fail(reportProductFailure(m_ctx, "UpdateTirovanProduct", m_product, s));
    if (Status s = checkProductRecord(m_product); !s)
        return fail(reportProductFailure(m_ctx, "UpdateTirovanProduct", m_product, s));

    QString result;
    // A WebDbFailure thrown anywhere in this block, including by the count queries, ends the
    // product with that failure. The offer list and extra text are then never written.
    try {
        if (isCoreCatalogueProduct()) {
            // The shared core catalogue's product row is not this site's to
            // change; its breaks and net price for this site still are.
            result = kStandardCatalogue;
            // lookedUpId runs only after the break count is checked, so a core-catalogue product
            // with no breaks and no net-price contract never looks up an id.
            if (m_product.QtyBreakCount > 0 && !lookedUpId().isEmpty())
                keep(UpdateQtyBreak(m_ctx, m_connection, m_idProduct, m_product, m_options.qtyBreakOption));
            if (m_options.netPriceContract && !lookedUpId().isEmpty())
                keep(UpdateGlobalContract(m_ctx, m_connection, m_idProduct, m_product, m_options.backOfficePrices,
                                          m_options.backOfficeWebSite));
        } else if (!writeProduct(result)) {
            return QString();
        }
    } catch (const WebDbFailure& failure) {
        return fail(reportProductFailure(m_ctx, "UpdateTirovanProduct", m_product, failure.status));
    }

    // For a core-catalogue product, m_idProduct is set only if a break or net-price step looked it
    // up, so the offer list may be skipped for it.
    writeOfferList();
    if (!m_product.ExtraText.isEmpty() && !lookedUpId().isEmpty())
        keep(UpdateTirovanExtraText(m_ctx, m_connection, m_idProduct, m_product, m_product.ExtraText));
    // A core-catalogue product reports kStandardCatalogue even when its breaks or net price
    // failed. Any other product with a failure reports an empty result.
    if (m_failures.isEmpty() || result == kStandardCatalogue)
        return result;
    return QString();
}

int ProductImport::count(const QString& sql, const QVariantList& params)
{
    // Reads the Cnt column of the first row the query returns.
    return WebDbStatements(m_connection).query(sql, params).value(0, QStringLiteral("Cnt")).toInt();
}

bool ProductImport::isCoreCatalogueProduct()
{
    // Only a code the core catalogue has can be listed from it.
    const QString sku = EscapeSqlValue(m_product.ProductCode);
    // The shared core row is the one with tirovan_store 0. Without it, the catalogue query is not
    // run.
    if (count(QStringLiteral(
                  "SELECT COUNT(*) AS Cnt FROM pelmor_gravik.gv_p_products WHERE sku = ? AND tirovan_store = 0"),
              {sku})
        == 0)
        return false;
    WebDbStatements db(m_connection);
    const QVariantList catalogues = catalogueIdsOf(db, false);
    // The catalogue ids come first and the sku last. For example, three catalogues give the
    // parameters c1, c2, c3, sku for the statement coreCatalogueCount(3) builds. No catalogues
    // means the product is not listed.
    return !catalogues.isEmpty() && count(coreCatalogueCount(catalogues.size()), catalogues + QVariantList{sku}) > 0;
}

// The product's own row and catalogue rows, new or amended, then its side
// data. False when the product itself could not be written.
bool ProductImport::writeProduct(QString& result)
{
    const bool exists = count(QStringLiteral("SELECT COUNT(*) AS Cnt FROM pelmor_gravik.gv_p_products"
                                             " WHERE sku = ? AND tirovan_store = ?"),
                              {EscapeSqlValue(m_product.ProductCode), webIdParameter(m_store)})
                        > 0;
    // The code is rewritten before either road writes it, so inserts and amends store the same
    // form.
    m_product.BOSSFCode = ispcFiveCharacterRule(m_product.BOSSFCode);
    result = exists ? kProductUpdated : kProductInserted;
    const Status written = exists
                               ? AmendTirovanProduct(m_ctx, m_connection, m_product, m_store, m_options.keepDescription,
                                                     m_options.noImages, m_options.silent, m_idProduct)
                               : InsertTirovanProduct(m_ctx, m_connection, m_product, m_store, m_options.noImages,
                                                      m_options.silent, m_idProduct);
    m_lookedUp = true; // the road found the product's id, or that there is none
    if (!written) {
        fail(written);
        return false;
    }
    // This outcome is logged but not failed. writeSideData then returns at once because there is
    // no id to attach side data to.
    if (exists && m_idProduct.isEmpty())
        logWebDbFailure(m_ctx, "AmendTirovanProduct",
                        Status::failure(QStringLiteral("Product ") + m_product.ProductCode
                                        + QStringLiteral(" is in none of this site's catalogues: only its product "
                                                         "row was amended")));
    writeSideData(!exists);
    return true;
}

void ProductImport::writeSideData(bool insertedNow)
{
    if (m_idProduct.isEmpty())
        return;
    // The steps run in this order, and each failure is kept while the rest still run.
    if (isRecycled(m_product))
        keep(updateTirovanAttribute(m_ctx, m_connection, m_idProduct, m_store, m_product, kEcoAwareAttribute,
                                    QStringLiteral("Yes")));
    if (isDigitsOnly(m_product.BrandId))
        keep(updateTirovanAttribute(m_ctx, m_connection, m_idProduct, m_store, m_product, kBrandAttribute,
                                    m_product.BrandId));
    // An amended product's breaks are always rewritten (none left when it
    // has none); a new product has none to clear.
    if (!insertedNow || m_product.QtyBreakCount > 0)
        keep(UpdateQtyBreak(m_ctx, m_connection, m_idProduct, m_product, m_options.qtyBreakOption));
    if (m_options.netPriceContract)
        keep(UpdateGlobalContract(m_ctx, m_connection, m_idProduct, m_product, m_options.backOfficePrices,
                                  m_options.backOfficeWebSite));
    if (!m_options.stockLevel.isEmpty())
        keep(UpdateTirovanStockLevel(m_ctx, m_connection, m_idProduct, m_product, m_options.stockLevel, m_store));
}

void ProductImport::writeOfferList()
{
    if (!m_options.offerList || m_idProduct.isEmpty())
        return;
    try {
        WebDbStatements db(m_connection);
        // The same converted id serves the delete and the insert.
        const QVariant id = webIdParameter(m_idProduct);
        // The product's offer row is cleared first, so turning an offer off just means not
        // inserting. An OnOffer of exactly 1 adds it back with today's date from the context
        // clock.
        db.execute(QStringLiteral("DELETE FROM products_offers_list WHERE idProduct = ?"), {id});
        if (m_product.OnOffer == 1)
            db.execute(QStringLiteral("INSERT INTO products_offers_list (idOfferList, idProduct, date, price)"
                                      " VALUES (1, ?, ?, 0)"),
                       {id, FormatDateDMY(m_ctx.clock.now().date())});
    } catch (const WebDbFailure& failure) {
        // An offer-list failure is kept but does not change the product's result text.
        keep(reportProductFailure(m_ctx, "UpdateTirovanProduct", m_product, failure.status));
    }
}

// The web product id found so far, or else the one the site's catalogues
// give the sku (looked up once). A look-up that failed fails the product:
// what needed the id is not written, and the source is kept for another try.
QString& ProductImport::lookedUpId()
{
    if (m_idProduct.isEmpty() && !m_lookedUp) {
        const WebDbAnswer found = getidProduct(m_ctx, m_connection, m_product.ProductCode, false);
        m_lookedUp = true;
        if (!found.ok())
            keep(reportProductFailure(m_ctx, "UpdateTirovanProduct", m_product, found.failure));
        // Assigned even when the look-up failed, so the id stays whatever the failed answer
        // carries.
        m_idProduct = found.value;
    }
    return m_idProduct;
}

void ProductImport::keep(const Status& s)
{
    if (s)
        return;
    m_failures << s.errorText();
    // Success converts to true, so only the first connection-level failure is stored.
    if (m_connectionFailure && isConnectionLevelFailure(s))
        m_connectionFailure = s;
    if (!isWebDataRefusal(s))
        m_onlyDataRefused = false;
}

// Returns an empty string so that run can report a failure and return it in one statement.
QString ProductImport::fail(const Status& s)
{
    keep(s);
    return QString();
}

} // namespace

ProductOutcome importProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                             const ProductImportOptions& options)
{
    ProductImport import(ctx, connection, product, options);
    ProductOutcome outcome;
    outcome.result = import.run();
    outcome.failure = import.failureText();
    outcome.connectionFailure = import.connectionFailure();
    outcome.dataRefused = import.onlyDataRefused();
    return outcome;
}

QString UpdateTirovanProduct(Context& ctx, TirovanConnection& connection, ProductImportRecord& product,
                             const ProductImportOptions& options, QString* failure)
{
    ProductOutcome outcome = importProduct(ctx, connection, product, options);
    // The failure text is optional. Passing null keeps only the result text.
    if (failure)
        *failure = outcome.failure;
    return outcome.result;
}

} // namespace quorvel
