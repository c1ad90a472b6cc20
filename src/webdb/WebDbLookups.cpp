#include "webdb/WebDbLookups.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

#include <cmath>

namespace quorvel {

WebDbAnswer getidProduct(Context& ctx, TirovanConnection& connection, const QString& sku, bool activeOnly)
{
    try {
        return {WebDbStatements(connection)
                    .firstText(productIdStatement(activeOnly), {webText(sku)}, QStringLiteral("idProduct"))};
    } catch (const WebDbFailure& failure) {
        logWebDbFailure(ctx, "getidProduct", failure.status);
        return {QString(), failure.status};
    }
}

QString productIdStatement(bool activeOnly)
{
    // The shop's keys lead from the sku to its shared rows, and from each
    // catalogue with a product id to that catalogue's row: the statement is
    // joined in that order so that it reads a few rows whatever the size of
    // the catalogues.
    QString sql = QStringLiteral("SELECT cp.idProductCatalogue AS idProduct"
                                 " FROM pelmor_gravik.gv_p_products gvp"
                                 " STRAIGHT_JOIN catalogues c"
                                 " STRAIGHT_JOIN catalogues_products cp"
                                 " ON cp.idCatalogueProduct = c.idCatalogue AND cp.idProductCatalogue = gvp.idProduct"
                                 " WHERE gvp.sku = ?");
    if (activeOnly)
        sql += QStringLiteral(" AND gvp.active = -1");
    return sql
           + QStringLiteral(" ORDER BY cp.idCatalogueProduct = 5 DESC, c.Priority, cp.idCatalogueProduct,"
                            " cp.idProductCatalogue LIMIT 1");
}

WebDbAnswer getTirovanBrandName(Context& ctx, TirovanConnection& connection, const QString& brandId)
{
    if (!isDigitsOnly(brandId))
        return {};
    bool fits = false;
    const qlonglong id = brandId.toLongLong(&fits);
    if (!fits)
        return {}; // longer than any key the table can hold
    try {
        return {WebDbStatements(connection)
                    .firstText(QStringLiteral("SELECT brandName FROM `pelmor_gravik`.`brands` WHERE id_gv_a_brand = ?"),
                               {id}, QStringLiteral("brandName"))};
    } catch (const WebDbFailure& failure) {
        logWebDbFailure(ctx, "getTirovanBrandName", failure.status);
        return {QString(), failure.status};
    }
}

std::optional<double> GetMarkup(double margin)
{
    // Each step is rounded to two decimals before the next, as the shop's
    // price lists were worked out.
    const double price = 100.0 / (1.0 - margin / 100.0);
    if (!std::isfinite(price))
        return std::nullopt;
    const double markup = (roundMoney(price) - 100.0) / 100.0 * 100.0;
    if (!std::isfinite(markup))
        return std::nullopt;
    return roundMoney(markup);
}

} // namespace quorvel
