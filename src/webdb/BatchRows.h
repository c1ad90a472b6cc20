#pragma once
// The statements the batch writers of customers share: many rows to an
// INSERT, with the keys the server gave them, and look-ups of many values at
// once. Everything runs inside the caller's transaction; a failed statement
// throws WebDbFailure.

#include "core/Status.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace quorvel {

class TirovanConnection;

// The most values one statement binds: the driver's first binding of a
// statement's values costs more than a round trip, so many rows go in a few
// statements of this size rather than one.
inline constexpr qsizetype kBatchParameters = 2000;

// Whether the server numbers the rows of one INSERT consecutively (an
// auto-increment step of 1, InnoDB's "consecutive" or "traditional" lock
// mode), asked once per connection. Only then can the keys of a statement's
// rows be read from its first one's.
bool givesConsecutiveKeys(TirovanConnection& connection);

// Opens the transaction of a batch of customers, whose statements each read
// what other sessions have committed by then (READ COMMITTED), as the
// one-customer writers read outside a transaction: a customer the web shop
// registers while a batch is written is then there for the batch's last
// check (checkNoClashingRows) and its one-customer writers, where the
// snapshot of the batch's first read would hide it. A server that writes
// its binary log by statement refuses writes to InnoDB at that level, so
// there the transaction keeps the server's own level.
Status beginBatchTransaction(TirovanConnection& connection);

// Runs `head` + rows of `row` (`perRow` values each, from `params`) in
// statements of at most kBatchParameters values. With `keys`, the key the
// server gave each row, read from the first of its statement.
QList<qlonglong> insertRows(TirovanConnection& connection, const QString& head, const QString& row, qsizetype perRow,
                            const QVariantList& params, bool keys);

// How a look-up compares a column of `table` with a bound value: `column`
// and `value` are the two sides ("email" and "?", or "UPPER(email)" and
// "UPPER(?)").
struct ValueLookup {
    QString table;
    QString column;
    QString value = QStringLiteral("?");
};

// The positions in `values` of those that a row of the look-up's table
// holds, in a few statements per thousand values.
QSet<qsizetype> foundValues(TirovanConnection& connection, const ValueLookup& lookup, const QVariantList& values);

// Values of a batch's candidates, each with the candidate it belongs to,
// for the look-ups that tell which candidates the shop can meet.
class CandidateValues {
public:
    void add(qsizetype candidate, const QVariant& value)
    {
        m_values << value;
        m_candidates << candidate;
    }
    // Marks not new (false in `isNew`) each candidate one of whose values a
    // row of the look-up's table holds.
    void passOverFound(TirovanConnection& connection, const ValueLookup& lookup, std::vector<bool>& isNew) const;

private:
    QVariantList m_values;
    QList<qsizetype> m_candidates;
};

// Whether a row that leaves `column` of `table` out gets NULL there (the
// column takes NULL and has no other default), so that a batch can bind NULL
// where a one-row writer names no value; asked once per connection.
bool columnDefaultsToNull(TirovanConnection& connection, const QString& table, const QString& column);

// "(?, ?, ...)" of `n` values.
QString valueList(qsizetype n);

// False when two of `texts` may be one to the shop (collationKey).
bool allDifferent(const QStringList& texts);

} // namespace quorvel
