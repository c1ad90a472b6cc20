#pragma once
// A web shop database for one product import test: the shared connection
// open on it, store 12 being processed, catalogue 5 present (the product
// writers list new products in it), and skus of the test's own, as the
// shared product schema is used by tests running at the same time.

#include "webdb/ProductImport.h"
#include "webdb/WebDbFixture.h"

namespace quorvel::testing {

struct ProductFixture : WebDbFixture {
    explicit ProductFixture(const QString& label) : WebDbFixture(label)
    {
        p.state.TirovanStoreId = QStringLiteral("12");
        if (ready())
            web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    }

    // A product code no other test uses.
    QString sku(const QString& suffix) const { return web.name() + QLatin1Char('-') + suffix; }

    ProductImportRecord product(const QString& suffix) const
    {
        ProductImportRecord r;
        r.ProductCode = sku(suffix);
        r.ShortDescription = QStringLiteral("Blue pen");
        r.LongDescription = QStringLiteral("A blue ballpoint pen");
        r.TaxCode = 1;
        r.UnitSell = 1.25;
        r.UnitCost = 0.5;
        r.PackSize = 10;
        r.DiscountLetter = QStringLiteral("B");
        r.BOSSFCode = QStringLiteral("12345");
        return r;
    }

    QString import(ProductImportRecord& r, const ProductImportOptions& options = {})
    {
        lastFailure.clear();
        return UpdateTirovanProduct(p.ctx, connection, r, options, &lastFailure);
    }

    // The first row of a statement on the test database.
    SqlRows row(const QString& sql, const QVariantList& params = {}) { return web.rows(sql, params); }

    QString lastFailure;
};

} // namespace quorvel::testing
