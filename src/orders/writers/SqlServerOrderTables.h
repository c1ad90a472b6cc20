#pragma once
// The "SM" back office: each web order becomes one row of
// quorvel_order_header and one row of quorvel_order_lines per line in the
// back office's SQL Server database. The header's Processed column, written
// as 0, hands the order over; this program never reads the tables back.

#include "orders/OrderRecords.h"
#include "orders/SqlServerConnection.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <cstdint>

namespace quorvel {

struct Context;

struct SqlStatement {
    QString sql;         // "?" for every value
    QVariantList params; // in the order of the "?"
};

// The header statement, then one statement per line 1..lineCount. Text
// values carry "&#39;" for an apostrophe, as the back office's rows always
// have; a backslash stays single (SQL Server does not escape with it).
QList<SqlStatement> sqlServerOrderStatements(const QString& orderId, int32_t lineCount, const QString& sitePrefix,
                                             const OrderRecords& order);

// Writes the rows in one transaction on a connection of its own: either all
// of them are there afterwards or, when any statement fails, none. The
// connection is closed on every path. A connection that cannot be opened is
// shown by OpenSqlServerConnection unless `silent`; `failure` gets the cause
// of either. A server that cannot be reached, or goes away or silent half
// way, is not tried again in this pass: the orders after it wait for the
// next one (counted for the end-of-pass line), each failing at once.
bool InsertSqlServerOrder(Context& ctx, const QString& orderId, int32_t lineCount, const QString& sitePrefix,
                          const OrderRecords& order, QString* failure = nullptr, bool silent = false,
                          const SqlServerAccess& access = {});

} // namespace quorvel
