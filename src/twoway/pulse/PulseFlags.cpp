#include "twoway/pulse/PulseFlags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

bool sameRow(const SqlRows& a, int i, const SqlRows& b, int j, const QStringList& columns)
{
    return std::all_of(columns.begin(), columns.end(),
                       [&](const QString& c) { return sameAsRead(a.value(i, c), b.value(j, c)); });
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

// Whether `again` holds the rows `before` of `read`, and no others, in
// `columns` as read (in any order).
bool sameRows(const SqlRows& read, const QList<int>& before, const SqlRows& again, const QStringList& columns)
{
    if (again.size() != before.size())
        return false;
    QList<int> unmatched = before;
    for (int j = 0; j < again.size(); ++j) {
        const auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](int i) { return sameRow(read, i, again, j, columns); });
        if (match == unmatched.end())
            return false;
        unmatched.erase(match);
    }
    return true;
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
