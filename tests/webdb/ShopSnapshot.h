#pragma once
// What a customer import left in a test shop, for comparing the shop that a
// file left written in batches with the one it left written one customer at
// a time: every row of the customer tables, in key order, each key written
// as its row's rank in its table (a batch written again consumes keys), and
// the key columns of other tables as those rows' ranks.

#include "support/TestWebDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace quorvel::testing {

inline QStringList shopSnapshot(TestWebDatabase& web)
{
    const struct {
        const char* table;
        const char* key;
    } tables[] = {{"customers", "idCustomer"},
                  {"addresses", "idAddress"},
                  {"customers_users", "idUser"},
                  {"customers_settings", "idCustomerSetting"},
                  {"customers_costcentres", "idCostCentre"},
                  {"customers_contracts", "idContract"},
                  {"discountsmatrix", "idDiscount"},
                  {"group_customers", nullptr}};
    // column -> (table whose key it holds)
    const QHash<QString, QString> references{{"idCustomer", "customers"},
                                             {"idUser", "customers_users"},
                                             {"idAddress", "addresses"},
                                             {"idAddressDelivery", "addresses"},
                                             {"idAddressInvoice", "addresses"},
                                             {"idCustomerSetting", "customers_settings"},
                                             {"idCostCentre", "customers_costcentres"},
                                             {"idDiscount", "discountsmatrix"}};
    QHash<QString, QHash<QString, QString>> rank; // table -> key -> "#rank"
    for (const auto& t : tables) {
        if (!t.key)
            continue;
        const SqlRows keys = web.rows(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QLatin1String(t.key), QLatin1String(t.table)));
        for (int r = 0; r < keys.size(); ++r)
            rank[QLatin1String(t.table)].insert(keys.value(r, 0).toString(), QStringLiteral("#%1").arg(r));
    }
    QStringList out;
    for (const auto& t : tables) {
        const QString table = QLatin1String(t.table);
        const SqlRows rows = web.rows(t.key ? QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, t.key)
                                            : QStringLiteral("SELECT * FROM %1").arg(table));
        QStringList lines;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QString& column : rows.columns()) {
                QString v = rows.isNull(r, column) ? QStringLiteral("NULL") : rows.value(r, column).toString();
                QString of = references.value(column);
                if (table == QLatin1String("discountsmatrix") && column == QLatin1String("idContract"))
                    of = QStringLiteral("customers_contracts");
                if (t.key && column == QLatin1String(t.key))
                    of = table;
                if (!of.isEmpty() && v != QLatin1String("NULL"))
                    v = rank[of].value(v, QStringLiteral("other ") + v);
                cells << column + QLatin1Char('=') + v;
            }
            lines << cells.join(QLatin1Char('|'));
        }
        if (!t.key)
            lines.sort();
        out << QStringLiteral("== %1: %2 rows").arg(table).arg(rows.size());
        out += lines;
    }
    return out;
}

// "" when `a` and `b` are the same, else their first difference.
inline std::string firstDifference(const QStringList& a, const QStringList& b)
{
    if (a == b)
        return {};
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("first difference at line %1:\n%2\n%3")
                .arg(i)
                .arg(a.value(i), b.value(i))
                .toStdString();
    return {};
}

// A text of an import (its error text, its log) without its time stamps and
// its program's folder.
inline QStringList withoutStamps(const QString& text, const QString& folder)
{
    QStringList lines = QString(text).replace(folder, QStringLiteral("FOLDER")).split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        line.remove(QRegularExpression(QStringLiteral("^v [^ ]+ - ")));
        line.remove(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")));
    }
    return lines;
}

} // namespace quorvel::testing
