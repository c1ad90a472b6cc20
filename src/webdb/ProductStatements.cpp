/*
 * Builds the SQL text for the product import's statements that reach catalogue and cost-file rows
 * by their keys. catalogueIdsOf collects the catalogue ids first, one short keyed read per
 * catalogue. The builders then put one "?" per id into an IN list. Callers bind the SET values,
 * then those ids, then the product id (and, for shared rows, the store) in that order.
 */
#include "webdb/ProductStatements.h"

#include "webdb/WebDbStatements.h"

#include <limits>

namespace quorvel {

// STRAIGHT_JOIN makes the server read gv_p_products first, finding the products by sku, and only
// then their cost-file rows of catalogue '5'.
const QString kCostFileUpdate = QStringLiteral(
    "UPDATE pelmor_gravik.gv_p_products gvp STRAIGHT_JOIN products_costfile pc"
    " ON pc.idProduct = gvp.idProduct AND pc.catalogue = '5'"
    " SET pc.costPrice = ? WHERE gvp.sku = ? AND pc.sku = ?");

QVariantList catalogueIdsOf(WebDbStatements& db, bool shared)
{
    // One read of the key for each catalogue: the next id above the last.
    // (SELECT DISTINCT reads every row when the server's statistics of the
    // table are not fresh.)
    const QString next = shared ? QStringLiteral("SELECT idCatalogueProduct FROM pelmor_gravik.catalogues_products"
                                                 " WHERE idCatalogueProduct > ? ORDER BY idCatalogueProduct LIMIT 1")
                                : QStringLiteral("SELECT idCatalogueProduct FROM catalogues_products"
                                                 " WHERE idCatalogueProduct > ? ORDER BY idCatalogueProduct LIMIT 1");
    QVariantList ids;
    // Starting below every possible id makes the first read return the lowest one. For ids 3 and 7
    // the reads ask for ids above the minimum (gets 3), above 3 (gets 7) and above 7 (no row),
    // returning [3, 7]. An empty table returns an empty list.
    qlonglong last = std::numeric_limits<qlonglong>::min();
    for (;;) {
        const SqlRows rows = db.query(next, {last});
        if (rows.isEmpty())
            return ids;
        last = rows.value(0, 0).toLongLong();
        ids << last;
    }
}

QString coreCatalogueCount(qsizetype catalogues)
{
    return QStringLiteral("SELECT COUNT(*) AS Cnt FROM pelmor_gravik.gv_p_products gvpp"
                          " STRAIGHT_JOIN catalogues_products cp ON cp.idCatalogueProduct IN (")
           + placeholders(catalogues)
           + QStringLiteral(
               ") AND cp.idProductCatalogue = gvpp.idProduct WHERE gvpp.sku = ? AND gvpp.tirovan_store = 0");
}

QString placeholders(qsizetype count)
{
    QString text;
    // The first value takes "?" and each later one ", ?" (three characters), so count 3 gives "?,
    // ?, ?" (seven characters) within the nine reserved. A count of 0 gives an empty text.
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return text;
}

QString siteCatalogueRowsUpdate(const QString& setList, qsizetype catalogues)
{
    // `setList` is joined straight after the alias, so it must begin with its own space, as in "
    // SET cp.x = ?".
    return QStringLiteral("UPDATE catalogues_products cp") + setList
           + QStringLiteral(" WHERE cp.idCatalogueProduct IN (") + placeholders(catalogues)
           + QStringLiteral(") AND cp.idProductCatalogue = ?");
}

QString sharedCatalogueRowsUpdate(const QString& setList, qsizetype catalogues)
{
    // Unlike the site form, this adds the store as a final parameter after the product id.
    return QStringLiteral("UPDATE pelmor_gravik.catalogues_products cp") + setList
           + QStringLiteral(" WHERE cp.idCatalogueProduct IN (") + placeholders(catalogues)
           + QStringLiteral(") AND cp.idProductCatalogue = ? AND cp.tirovan_store = ?");
}

} // namespace quorvel
