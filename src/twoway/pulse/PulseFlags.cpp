#include "twoway/pulse/PulseFlags.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace quorvel {

namespace {

// Whether an Access driver takes `value` as a parameter: a whole number
// must fit a Long, and bytes are no type the link binds there.
bool bindsOnAccess(const QVariant& value)
{
    if (value.isNull())
        return true;
    constexpr qlonglong lowest = std::numeric_limits<int32_t>::min();
    constexpr qlonglong highest = std::numeric_limits<int32_t>::max();
    switch (value.typeId()) {
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toULongLong() <= qulonglong(highest);
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = value.toLongLong();
        return n >= lowest && n <= highest;
    }
    case QMetaType::QByteArray:
        return false;
    default:
        return true;
    }
}

// "column = ?" for the value as read, "column IS NULL" for a null, and for
// a floating-point value "column BETWEEN ? AND ?" within a millionth of a
// millionth: a driver may hand it over as fifteen digits of text, so what
// it reads back can differ from what the column holds in the last bits.
QString columnUnchanged(const QString& column, const QVariant& value, QVariantList& params)
{
    if (value.isNull())
        return column + QStringLiteral(" IS NULL");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        const double slack = std::max(std::abs(number), 1.0) * 1e-12;
        params << number - slack << number + slack;
        return column + QStringLiteral(" BETWEEN ? AND ?");
    }
    params << value;
    return column + QStringLiteral(" = ?");
}

// Two values read through the same conversion: the same type and value, a
// null only like a null, NaN like NaN.
bool sameAsRead(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    if (a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

// Where each of `columns` stands in two readings of the same rows, so that
// values are compared by position rather than found by name each time.
struct ColumnPositions {
    QList<int> read;
    QList<int> again;
};

ColumnPositions positionsOf(const SqlRows& read, const SqlRows& again, const QStringList& columns)
{
    ColumnPositions out;
    for (const QString& c : columns) {
        out.read << read.columnIndex(c);
        out.again << again.columnIndex(c);
    }
    return out;
}

// Whether rows `now` of `again` are the rows `before` of `read`, and no
// others, in the columns of `at` as read (in any order).
bool sameRows(const SqlRows& read, const QList<int>& before, const SqlRows& again, const QList<int>& now,
              const ColumnPositions& at)
{
    if (now.size() != before.size())
        return false;
    QList<int> unmatched = before;
    for (int j : now) {
        const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](int i) {
            for (qsizetype c = 0; c < at.read.size(); ++c) {
                if (!sameAsRead(read.value(i, at.read[c]), again.value(j, at.again[c])))
                    return false;
            }
            return true;
        });
        if (match == unmatched.end())
            return false;
        unmatched.erase(match);
    }
    return true;
}

// Whether `again` holds the rows `before` of `read`, and no others, in
// `columns` as read (in any order).
bool sameRows(const SqlRows& read, const QList<int>& before, const SqlRows& again, const QStringList& columns)
{
    QList<int> all;
    for (int j = 0; j < again.size(); ++j)
        all << j;
    return sameRows(read, before, again, all, positionsOf(read, again, columns));
}

// The rows of `rows` under the key of row `row`.
QList<int> rowsOfKey(const PulseFlaggedRow& f)
{
    QList<int> out;
    const bool keyed = f.rows.columns().contains(f.keyColumn);
    for (int i = 0; i < f.rows.size(); ++i) {
        if (!keyed || sameAsRead(f.rows.value(i, f.keyColumn), f.key))
            out << i;
    }
    return out;
}

// The columns whose values differ between two readings of the same rows;
// none when the rows themselves differ in number.
QStringList unstableColumns(const SqlRows& first, const SqlRows& second, const QStringList& columns)
{
    QStringList out;
    if (first.size() != second.size())
        return out;
    for (const QString& c : columns) {
        for (int i = 0; i < first.size(); ++i) {
            if (!sameAsRead(first.value(i, c), second.value(i, c))) {
                out << c;
                break;
            }
        }
    }
    return out;
}

} // namespace

PulseFlagClearing clearPulseFlag(PulseStatements& pulse, const PulseFlaggedRow& f)
{
    QStringList compared = f.columns;
    compared.removeAll(f.keyColumn);
    const QString update = QStringLiteral("UPDATE ") + f.table + QStringLiteral(" SET ") + f.assignments
                           + QStringLiteral(" WHERE ");
    const QString byKey = f.keyColumn + QStringLiteral(" = ?");
    const bool keyUsable = !f.key.isNull() && bindsOnAccess(f.key);

    // Most rows: checked and cleared by one statement.
    const bool allBind = std::all_of(compared.begin(), compared.end(),
                                     [&](const QString& c) { return bindsOnAccess(f.rows.value(f.row, c)); });
    if (keyUsable && allBind) {
        QVariantList params = f.assignmentValues;
        params << f.key;
        QString where = byKey;
        for (const QString& c : compared)
            where += QStringLiteral(" AND ") + columnUnchanged(c, f.rows.value(f.row, c), params);
        if (pulse.executeCounting(update + where, params) > 0)
            return {};
    }
    if (!keyUsable)
        return {PulseFlagOutcome::Changed, {}};

    // Read again, through the same conversion, and compared as read.
    const QString select = QStringLiteral("SELECT ") + (QStringList{f.keyColumn} + compared).join(QStringLiteral(", "))
                           + QStringLiteral(" FROM ") + f.table + QStringLiteral(" WHERE ") + byKey;
    const SqlRows again = pulse.query(select, {f.key});
    PulseFlagClearing result;
    if (!sameRows(f.rows, rowsOfKey(f), again, compared)) {
        // A change, unless a value reads otherwise each time.
        result.notComparable = unstableColumns(again, pulse.query(select, {f.key}), compared);
        if (result.notComparable.isEmpty())
            return {PulseFlagOutcome::Changed, {}};
        // The values that do read the same twice must still read as before:
        // a change Pulse made meanwhile keeps the flag, refused or not.
        QStringList stable = compared;
        for (const QString& c : std::as_const(result.notComparable))
            stable.removeAll(c);
        if (!sameRows(f.rows, rowsOfKey(f), again, stable))
            return {PulseFlagOutcome::Changed, {}};
        result.outcome = PulseFlagOutcome::NotComparable;
    }

    // Cleared by the key and each column the database finds the row by.
    QVariantList params{f.key};
    QString where = byKey;
    for (const QString& c : compared) {
        const QVariant value = f.rows.value(f.row, c);
        if (result.notComparable.contains(c) || !bindsOnAccess(value))
            continue;
        QVariantList withColumn = params;
        const QString condition = QStringLiteral(" AND ") + columnUnchanged(c, value, withColumn);
        const QString finds = QStringLiteral("SELECT ") + f.keyColumn + QStringLiteral(" FROM ") + f.table
                              + QStringLiteral(" WHERE ") + where + condition;
        if (pulse.query(finds, withColumn).isEmpty())
            continue;
        where += condition;
        params = withColumn;
    }
    if (pulse.executeCounting(update + where, f.assignmentValues + params) == 0)
        return {PulseFlagOutcome::Changed, {}};
    return result;
}

namespace {

// Keys a statement names.
constexpr int kKeysPerStatement = 100;

const QString kCleared = QStringLiteral("WebUpdate = 0");

// The keys as a list of placeholders, "(?, ?, ?)".
QString keyList(qsizetype n)
{
    QString list = QStringLiteral("(");
    for (qsizetype i = 0; i < n; ++i)
        list += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return list + QLatin1Char(')');
}

// A key as the text rows are looked up by: the same for values that are
// the same as read, and for a key read back as another type of number.
QString keyText(const QVariant& key)
{
    return key.isNull() ? QStringLiteral("null") : key.toString();
}

// The rows of a table by their key, built once for all the rows a call
// clears: finding each flagged row's rows by walking them all would cost
// the square of the pass's items.
QHash<QString, QList<int>> rowsByKey(const SqlRows& rows, const QString& keyColumn)
{
    QHash<QString, QList<int>> out;
    const int column = rows.columnIndex(keyColumn);
    for (int i = 0; column >= 0 && i < rows.size(); ++i)
        out[keyText(rows.value(i, column))] << i;
    return out;
}

// Whether a row can go with others: its flag is cleared and nothing else
// set but what it takes from itself, and its key binds.
bool clearedByKey(const PulseFlaggedRow& f)
{
    return ((f.assignments == kCleared && f.assignmentValues.isEmpty()) || !f.fromRow.isEmpty()) && !f.key.isNull()
           && bindsOnAccess(f.key);
}

} // namespace

const QHash<QString, QList<int>>& PulseRowsByKey::of(const SqlRows& rows, const QString& keyColumn)
{
    if (m_rows != &rows || m_size != rows.size() || m_column != keyColumn) {
        m_rows = &rows;
        m_size = rows.size();
        m_column = keyColumn;
        m_byKey = rowsByKey(rows, keyColumn);
    }
    return m_byKey;
}

std::vector<PulseFlagClearing> clearPulseFlags(PulseStatements& pulse, const std::vector<PulseFlaggedRow>& flagged)
{
    PulseRowsByKey readRows;
    return clearPulseFlags(pulse, flagged, readRows);
}

std::vector<PulseFlagClearing> clearPulseFlags(PulseStatements& pulse, const std::vector<PulseFlaggedRow>& flagged,
                                               PulseRowsByKey& readRows)
{
    std::vector<PulseFlagClearing> outcomes(flagged.size());
    std::vector<bool> done(flagged.size(), false);
    size_t next = 0;
    while (next < flagged.size()) {
        // Rows of one table, each key once.
        const QString& table = flagged[next].table;
        const QString& keyColumn = flagged[next].keyColumn;
        const QString& fromRow = flagged[next].fromRow;
        std::vector<size_t> named;
        QVariantList keys;
        for (; next < flagged.size() && keys.size() < kKeysPerStatement; ++next) {
            const PulseFlaggedRow& f = flagged[next];
            if (f.table != table || f.keyColumn != keyColumn || f.fromRow != fromRow)
                break;
            if (!clearedByKey(f) || keys.contains(f.key))
                continue;
            keys << f.key;
            named.push_back(next);
        }
        if (named.size() < 2)
            continue; // one at a time, below
        // Cleared by key, then read again: a row that no longer holds what
        // was read (Pulse changed it since, and flagged it) gets its flag
        // back and goes one at a time, below. Whatever Pulse changes after
        // the reading flags the row itself.
        pulse.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + kCleared + QStringLiteral(" WHERE ")
                          + keyColumn + QStringLiteral(" IN ") + keyList(keys.size()),
                      keys);
        QStringList compared = flagged[named.front()].columns;
        compared.removeAll(keyColumn);
        const SqlRows again = pulse.query(QStringLiteral("SELECT ")
                                              + (QStringList{keyColumn} + compared).join(QStringLiteral(", "))
                                              + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + keyColumn
                                              + QStringLiteral(" IN ") + keyList(keys.size()),
                                          keys);
        const QHash<QString, QList<int>> againByKey = rowsByKey(again, keyColumn);
        // The key's and the compared columns' positions, found again only
        // for another reading of the rows as read.
        const int againKey = again.columnIndex(keyColumn);
        const SqlRows* readOf = nullptr;
        bool readHasKey = false;
        int readKey = -1;
        ColumnPositions at;
        QVariantList asRead; // the keys of rows found as read
        for (size_t i : named) {
            const PulseFlaggedRow& f = flagged[i];
            if (readOf != &f.rows) {
                readOf = &f.rows;
                readHasKey = f.rows.columns().contains(keyColumn);
                readKey = f.rows.columnIndex(keyColumn);
                at = positionsOf(f.rows, again, compared);
            }
            QList<int> now;
            for (int r : againByKey.value(keyText(f.key))) {
                if (again.value(r, againKey) == f.key) // the key as a number, whatever its type
                    now << r;
            }
            // The rows of the key as read.
            QList<int> before;
            if (!readHasKey) {
                before = rowsOfKey(f);
            } else {
                for (int r : readRows.of(f.rows, keyColumn).value(keyText(f.key))) {
                    if (sameAsRead(f.rows.value(r, readKey), f.key))
                        before << r;
                }
            }
            QStringList columns = f.columns;
            columns.removeAll(keyColumn);
            if (columns == compared && sameRows(f.rows, before, again, now, at)) {
                done[i] = true;
                asRead << f.key;
                continue;
            }
            pulse.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET WebUpdate = -1 WHERE ") + keyColumn
                              + QStringLiteral(" = ?"),
                          {f.key});
        }
        if (!fromRow.isEmpty() && !asRead.isEmpty())
            pulse.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + fromRow
                              + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" IN ") + keyList(asRead.size()),
                          asRead);
    }
    for (size_t i = 0; i < flagged.size(); ++i) {
        if (!done[i])
            outcomes[i] = clearPulseFlag(pulse, flagged[i]);
    }
    return outcomes;
}

QString pulseNotComparableText(const QStringList& columns)
{
    const bool one = columns.size() == 1;
    return QStringLiteral("is refused: its ") + columns.join(QStringLiteral(", "))
           + (one ? QStringLiteral(" does") : QStringLiteral(" do"))
           + QStringLiteral(" not read the same twice, so whether Pulse changed ")
           + (one ? QStringLiteral("it") : QStringLiteral("them"))
           + QStringLiteral(" cannot be told; it is not taken again until Pulse flags it anew");
}

} // namespace quorvel
