/*
 * Finds the web product id of an XML link sku, preferring the site's own product row over the
 * shared row of store '0'.
 */
#include "webdb/XmlProductId.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

WebDbAnswer getXMLidProduct(Context& ctx, TirovanConnection& connection, const QString& sku)
{
    try {
        // Sorting tirovan_store DESC ranks the site's store row ahead of the store '0' row when
        // the sku has both, and LIMIT 1 keeps that one.
        return {WebDbStatements(connection)
                    .firstText(QStringLiteral("SELECT idProduct FROM pelmor_gravik.gv_p_products gvp WHERE sku = ?"
                                              " AND (tirovan_store = ? OR tirovan_store = '0')"
                                              " ORDER BY tirovan_store DESC LIMIT 1"),
                               {webText(sku), webCode(ctx.state.TirovanStoreId)}, QStringLiteral("idProduct"))};
    } catch (const WebDbFailure& failure) {
        logWebDbFailure(ctx, "getXMLidProduct", failure.status);
        return {QString(), failure.status};
    }
}

} // namespace quorvel
