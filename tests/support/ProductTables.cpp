/*
 * Reads the product import's tables back as sorted text lines. Product ids become their rank among
 * the test's own products, and the store number becomes S, so runs in different stores compare
 * equal. differences then reports the lines that one list has and the other lacks.
 */
#include "support/ProductTables.h"

#include <QHash>

namespace quorvel::testing {

QStringList productTables(TestWebDatabase& web, const QString& store, const QString& skuPrefix)
{
    // A prefix of ABC gives the LIKE pattern ABC%. Rows of store 0 are taken along with the given
    // store.
    const QString prefix = skuPrefix + QLatin1Char('%');
    QHash<QString, QString> rank;
    const SqlRows ids = web.rows(QStringLiteral("SELECT idProduct FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"
                                                " AND tirovan_store IN (?, 0) ORDER BY idProduct"),
                                 {prefix, store});
    // Ranks follow ascending idProduct: ids 5012 and 5020 become #0 and #1 in any store, so two
    // shops whose ids differ still match.
    for (int i = 0; i < ids.size(); ++i)
        rank.insert(ids.value(i, 0).toString(), QStringLiteral("#%1").arg(i));
    // The same product set as ids, written into the SQL text as a subquery for the tables that are
    // filtered by product.
    const QString own = QStringLiteral("(SELECT idProduct FROM pelmor_gravik.gv_p_products WHERE sku LIKE '") + prefix
                        + QStringLiteral("' AND tirovan_store IN (") + store + QStringLiteral(", 0))");
    // Each entry gives a table's label and query, and names the columns whose product ids are
    // turned into ranks. An empty list leaves every value as read.
    const struct {
        const char* name;
        QString sql;
        QStringList idColumns;
    } tables[] = {
        {"shared products",
         QStringLiteral("SELECT * FROM pelmor_gravik.gv_p_products WHERE idProduct IN ") + own,
         {"idProduct"}},
        {"cost file", QStringLiteral("SELECT * FROM products_costfile"), {"idProduct"}},
        {"site catalogues", QStringLiteral("SELECT * FROM catalogues_products"), {"idProductCatalogue"}},
        {"shared catalogues",
         QStringLiteral("SELECT * FROM pelmor_gravik.catalogues_products WHERE idProductCatalogue IN ") + own,
         {"idProductCatalogue"}},
        {"categories", QStringLiteral("SELECT * FROM categories_products"), {"idProduct"}},
        {"search words",
         QStringLiteral("SELECT * FROM pelmor_gravik.product_searches WHERE keyword LIKE '") + prefix
             + QStringLiteral("' AND tirovan_store = ") + store,
         {}},
        {"search texts",
         QStringLiteral("SELECT * FROM pelmor_gravik.product_search WHERE idProduct IN ") + own,
         {"idProduct"}},
        {"attributes",
         QStringLiteral("SELECT * FROM gravik_data.products_attributes WHERE Idproduct IN ") + own,
         {"Idproduct"}},
        {"breaks", QStringLiteral("SELECT * FROM discountproduct_qty"), {"idProduct"}},
        {"contracts",
         QStringLiteral(
             "SELECT contractName, contractStart, contractEnd, contractPriority, active FROM global_contracts"),
         {}},
        {"content", QStringLiteral("SELECT idProduct, content, dateAdded FROM products_content"), {"idProduct"}},
        {"deactivated", QStringLiteral("SELECT * FROM catalogues_products_deactivate"), {"idProduct"}},
    };
    QStringList out;
    for (const auto& t : tables) {
        const SqlRows rows = web.rows(t.sql);
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QString& column : rows.columns()) {
                // dateAdded is dropped only where the row also has sku, which here means the
                // shared products. products_content keeps its dateAdded column.
                if (column.compare(QLatin1String("dateAdded"), Qt::CaseInsensitive) == 0
                    && rows.columns().contains(QStringLiteral("sku")))
                    continue;
                // A NULL and an empty string come out differently.
                QString v = rows.value(r, column).isNull() ? QStringLiteral("NULL") : rows.value(r, column).toString();
                // An id outside the ranked set stays visible, as in "other 77", so stray rows
                // still show.
                if (t.idColumns.contains(column))
                    v = rank.value(v, QStringLiteral("other ") + v);
                else if ((column == QLatin1String("tirovan_store") || column == QLatin1String("IdStore")) && v == store)
                    v = QStringLiteral("S");
                else if ((column == QLatin1String("imageUrl") || column == QLatin1String("smallImageUrl"))
                         && v.startsWith(store + QLatin1Char('-')))
                    // Only the store in front: the product code after it
                    // holds the test's process id, which may end in the
                    // store's number too.
                    v.replace(0, store.size(), QStringLiteral("S"));
                cells << column + QLatin1Char('=') + v;
            }
            lines << cells.join(QLatin1Char('|'));
        }
        // Sorting makes row order irrelevant. The count line is added after sorting, ahead of the
        // lines, so it never mixes in among them.
        lines.sort();
        out << QStringLiteral("== %1: %2 rows").arg(QLatin1String(t.name)).arg(rows.size());
        out += lines;
    }
    return out;
}

// Lines are compared by presence only, so each list is scanned once for every line of the other.
std::string differences(const QStringList& a, const QStringList& b)
{
    QStringList onlyA, onlyB;
    for (const QString& line : a)
        if (!b.contains(line))
            onlyA << line;
    for (const QString& line : b)
        if (!a.contains(line))
            onlyB << line;
    // Empty only when the lists are equal line for line. Lists with the same lines in another
    // order, or with a different number of repeats, give empty only-lists and the order note.
    if (onlyA.isEmpty() && onlyB.isEmpty() && a == b)
        return {};
    // The counts cover every differing line, but at most six of each are listed.
    return ("only in the first (" + QString::number(onlyA.size()) + "):\n" + onlyA.mid(0, 6).join('\n')
            + "\nonly in the second (" + QString::number(onlyB.size()) + "):\n" + onlyB.mid(0, 6).join('\n')
            + (onlyA.isEmpty() && onlyB.isEmpty() ? QStringLiteral("\n(same lines, another order)") : QString()))
        .toStdString();
}

} // namespace quorvel::testing
