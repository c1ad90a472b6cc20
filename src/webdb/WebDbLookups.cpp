#include "webdb/WebDbLookups.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/WebDbStatements.h"

#include <cmath>

namespace quorvel {

QString getidProduct(Context& ctx, TirovanConnection& connection, const QString& sku, bool activeOnly)
{
    QString sql = QStringLiteral("SELECT cp.idProductCatalogue AS idProduct"
                                 " FROM catalogues c, catalogues_products cp, pelmor_gravik.gv_p_products gvp"
                                 " WHERE cp.idProductCatalogue = gvp.idProduct"
                                 " AND c.idCatalogue = cp.idCatalogueProduct"
                                 " AND gvp.sku = ?");
    if (activeOnly)
        sql += QStringLiteral(" AND gvp.active = -1");
    sql += QStringLiteral(" ORDER BY cp.IdCatalogueProduct = 5 DESC, c.Priority LIMIT 1");
    try {
        return WebDbStatements(connection).firstText(sql, {webText(sku)}, QStringLiteral("idProduct"));
    } catch (const WebDbFailure& failure) {
        logWebDbFailure(ctx, "getidProduct", failure.status);
        return QString();
    }
}

QString getTirovanBrandName(Context& ctx, TirovanConnection& connection, const QString& brandId)
{
    if (!isDigitsOnly(brandId))
        return QString();
    bool fits = false;
    const qlonglong id = brandId.toLongLong(&fits);
    if (!fits)
        return QString(); // longer than any key the table can hold
    try {
        return WebDbStatements(connection)
            .firstText(
                QStringLiteral("SELECT brandName FROM `pelmor_gravik`.`brands` WHERE id_gv_a_brand = ?"),
                {id}, QStringLiteral("brandName"));
    } catch (const WebDbFailure& failure) {
        logWebDbFailure(ctx, "getTirovanBrandName", failure.status);
        return QString();
    }
}

double GetMarkup(double margin)
{
    // Each step is rounded to two decimals before the next, as the shop's
    // price lists were worked out.
    const double price = 100.0 / (1.0 - margin / 100.0);
    if (!std::isfinite(price))
        return 0.0;
    const double markup = (roundMoney(price) - 100.0) / 100.0 * 100.0;
    return std::isfinite(markup) ? roundMoney(markup) : 0.0;
}

} // namespace quorvel
