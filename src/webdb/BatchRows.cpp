/*
 * Batch helpers over a TirovanConnection. They send multi-row INSERTs in statements of at most
 * kBatchParameters values, derive each row's key from the first key of its statement, check many
 * values at once in two steps, and learn server facts once per connection through learnedOnce.
 * insertRows and foundValues throw WebDbFailure on a failed statement; beginBatchTransaction
 * returns the failure as a Status instead.
 */
#include "webdb/BatchRows.h"

#include "webdb/BatchStatementText.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebDbStatements.h"

#include <algorithm>

namespace quorvel {

bool givesConsecutiveKeys(TirovanConnection& connection)
{
    return connection.learnedOnce(QStringLiteral("consecutive keys"), [&] {
        const SqlRows rows = WebDbStatements(connection)
                                 .query(QStringLiteral(
                                     "SELECT @@auto_increment_increment AS step, @@innodb_autoinc_lock_mode AS mode"));
        // True only for a single row with step 1 and lock mode 0 or 1; anything else, an empty
        // result included, gives false.
        return rows.size() == 1 && rows.value(0, QStringLiteral("step")).toLongLong() == 1
               && rows.value(0, QStringLiteral("mode")).toLongLong() <= 1;
    });
}

Status beginBatchTransaction(TirovanConnection& connection)
{
    bool readsCommitted = false;
    try {
        readsCommitted = connection.learnedOnce(QStringLiteral("reads committed rows in a transaction"), [&] {
            const SqlRows rows =
                WebDbStatements(connection).query(QStringLiteral("SELECT @@log_bin AS bin, @@binlog_format AS format"));
            // False only when the binary log is on and its format is STATEMENT, compared ignoring
            // case; a log_bin of 0 or another format gives true.
            return !(rows.value(0, QStringLiteral("bin")).toLongLong() == 1
                     && rows.value(0, QStringLiteral("format"))
                                .toString()
                                .compare(QLatin1String("STATEMENT"), Qt::CaseInsensitive)
                            == 0);
        });
    } catch (const WebDbFailure& failure) {
        // A failed probe returns before any transaction is opened.
        return failure.status;
    }
    // Set for the next transaction alone: the other writers of the
    // connection keep the server's level.
    if (readsCommitted)
        if (Status s = connection.execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"), {}); !s)
            return s;
    // Begun after the SET so that the isolation level applies to this transaction.
    return connection.beginTransaction();
}

QList<qlonglong> insertRows(TirovanConnection& connection, const QString& head, const QString& row, qsizetype perRow,
                            const QVariantList& params, bool keys)
{
    WebDbStatements db(connection);
    QList<qlonglong> out;
    // The row count is params.size() / perRow, so params is expected to hold whole rows.
    const qsizetype rows = params.size() / perRow;
    // Example: with perRow 7, 2000 / 7 gives 285 rows per statement, so 600 rows go as 285, 285
    // and 30. A perRow over 2000 still sends one row per statement.
    const qsizetype perStatement = std::max<qsizetype>(1, kBatchParameters / perRow);
    for (qsizetype first = 0; first < rows; first += perStatement) {
        const qsizetype n = std::min(perStatement, rows - first);
        // Stays -1 when the driver reports no count, and the count check below is then skipped.
        int affected = -1;
        if (Status s = connection.execute(head + repeatedRow(row, n), params.mid(first * perRow, n * perRow),
                                          &affected);
            !s)
            throw WebDbFailure{s};
        if (!keys)
            continue;
        // The server's last insert id is the first key of the statement, and keys key to key + n -
        // 1 are assumed; givesConsecutiveKeys tells whether the server numbers rows that way.
        const qlonglong key = db.lastInsertId(QStringLiteral("k")).toLongLong();
        // A key of zero or less, or an affected count other than n, throws instead of guessing the
        // keys.
        if (key <= 0 || (affected >= 0 && affected != n))
            throw WebDbFailure{
                Status::failure(QStringLiteral("The server did not say which keys it gave the new rows"))};
        for (qsizetype i = 0; i < n; ++i)
            out << key + i;
    }
    return out;
}

QSet<qsizetype> foundValues(TirovanConnection& connection, const ValueLookup& lookup, const QVariantList& values)
{
    WebDbStatements db(connection);
    QSet<qsizetype> found;
    // 1000 values per statement, because the second query binds each value twice.
    const qsizetype perStatement = kBatchParameters / 2;
    for (qsizetype first = 0; first < values.size(); first += perStatement) {
        const qsizetype n = std::min(perStatement, values.size() - first);
        const QVariantList part = values.mid(first, n);
        // Most values of a batch are new to the shop: one IN list, which the
        // server meets with a single walk of the key, says so. Only when it
        // finds something does the slower look-up say which values it found,
        // each compared as the one-row writers compare it.
        const SqlRows any = db.query(QStringLiteral("SELECT 1 AS k FROM ") + lookup.table + QStringLiteral(" WHERE ")
                                         + lookup.column + QStringLiteral(" IN (") + repeatedRow(lookup.value, n)
                                         + QStringLiteral(") LIMIT 1"),
                                     part);
        if (any.isEmpty())
            continue;
        // For values a and b this builds "CASE WHEN col = ? THEN 0 WHEN col = ? THEN 1 END" and
        // the OR list "col = ? OR col = ?". The CASE returns the index of the first WHEN that
        // matches.
        const QString condition = lookup.column + QStringLiteral(" = ") + lookup.value;
        QString cases;
        QStringList each;
        for (qsizetype i = 0; i < n; ++i) {
            cases += QStringLiteral(" WHEN ") + condition + QStringLiteral(" THEN ") + QString::number(i);
            each << condition;
        }
        // part + part binds the first copy to the CASE's marks and the second to the OR list's, in
        // the same order.
        const SqlRows rows = db.query(QStringLiteral("SELECT DISTINCT CASE") + cases + QStringLiteral(" END AS k FROM ")
                                          + lookup.table + QStringLiteral(" WHERE ")
                                          + each.join(QStringLiteral(" OR ")),
                                      part + part);
        // Indexes are relative to the chunk and are shifted by first; NULL results are skipped.
        for (int r = 0; r < rows.size(); ++r)
            if (!rows.isNull(r, QStringLiteral("k")))
                found.insert(first + rows.value(r, QStringLiteral("k")).toLongLong());
    }
    return found;
}

bool columnDefaultsToNull(TirovanConnection& connection, const QString& table, const QString& column)
{
    // Cached separately for each table.column name.
    return connection.learnedOnce(QStringLiteral("default of ") + table + QLatin1Char('.') + column, [&] {
        // MariaDB names an explicit NULL default as the text NULL, and a
        // column without a default as no value.
        const SqlRows rows = WebDbStatements(connection)
                                 .query(QStringLiteral(
                                            "SELECT IS_NULLABLE AS nullable, COLUMN_DEFAULT AS fallback"
                                            " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                                            " AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                                        {table, column});
        // True only for a nullable column whose default is SQL NULL or the text NULL.
        return rows.size() == 1 && rows.value(0, QStringLiteral("nullable")).toString() == QLatin1String("YES")
               && (rows.isNull(0, QStringLiteral("fallback"))
                   || rows.value(0, QStringLiteral("fallback")).toString() == QLatin1String("NULL"));
    });
}

void CandidateValues::passOverFound(TirovanConnection& connection, const ValueLookup& lookup,
                                    std::vector<bool>& isNew) const
{
    // Each found position is mapped to its candidate, so one found value among several marks the
    // whole candidate as not new.
    for (qsizetype at : foundValues(connection, lookup, m_values))
        isNew[size_t(m_candidates[at])] = false;
}

QString valueList(qsizetype n)
{
    // Example: valueList(3) is "(?, ?, ?)".
    return QLatin1Char('(') + repeatedRow(QStringLiteral("?"), n) + QLatin1Char(')');
}

bool allDifferent(const QStringList& texts)
{
    QSet<QString> seen;
    for (const QString& text : texts) {
        // Compares collation keys, so texts the shop would treat as equal count as duplicates. The
        // first repeat returns false, and an empty list gives true.
        const QString key = collationKey(text);
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

} // namespace quorvel
