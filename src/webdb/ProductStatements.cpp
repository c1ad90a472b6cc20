#include "webdb/ProductStatements.h"

namespace quorvel {

namespace {

// The catalogue ids a catalogue table holds, read by its key's first column.
QString catalogueIds(const char* table)
{
    return QStringLiteral("(SELECT DISTINCT idCatalogueProduct FROM ") + QLatin1String(table) + QStringLiteral(") k");
}

} // namespace

const QString kCoreCatalogueCount
    = QStringLiteral("SELECT COUNT(*) AS Cnt FROM pelmor_gravik.gv_p_products gvpp STRAIGHT_JOIN ")
      + catalogueIds("catalogues_products")
      + QStringLiteral(" STRAIGHT_JOIN catalogues_products cp"
                       " ON cp.idCatalogueProduct = k.idCatalogueProduct AND cp.idProductCatalogue = gvpp.idProduct"
                       " WHERE gvpp.sku = ? AND gvpp.tirovan_store = 0");

const QString kCostFileUpdate
    = QStringLiteral("UPDATE pelmor_gravik.gv_p_products gvp STRAIGHT_JOIN products_costfile pc"
                     " ON pc.idProduct = gvp.idProduct AND pc.catalogue = '5'"
                     " SET pc.costPrice = ? WHERE gvp.sku = ? AND pc.sku = ?");

QString siteCatalogueRowsUpdate(const QString& setList)
{
    return QStringLiteral("UPDATE ") + catalogueIds("catalogues_products")
           + QStringLiteral(" STRAIGHT_JOIN catalogues_products cp ON cp.idCatalogueProduct = k.idCatalogueProduct")
           + setList + QStringLiteral(" WHERE cp.idProductCatalogue = ?");
}

QString sharedCatalogueRowsUpdate(const QString& setList)
{
    return QStringLiteral("UPDATE ") + catalogueIds("pelmor_gravik.catalogues_products")
           + QStringLiteral(" STRAIGHT_JOIN pelmor_gravik.catalogues_products cp"
                            " ON cp.idCatalogueProduct = k.idCatalogueProduct")
           + setList + QStringLiteral(" WHERE cp.idProductCatalogue = ? AND cp.tirovan_store = ?");
}

} // namespace quorvel
