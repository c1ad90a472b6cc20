/*
 * Wraps the Pulse database's query and execute calls so that a failed Status becomes a thrown
 * PulseFailure carrying its error text. Also converts keys and column values between the forms the
 * driver gives and those the link binds and reads.
 */
#include "twoway/pulse/PulseStatements.h"

#include "core/Numbers.h"
#include "core/TextHelpers.h"

namespace quorvel {

SqlRows PulseStatements::query(const QString& sql, const QVariantList& params)
{
    SqlRows rows;
    if (Status s = m_db.query(sql, params, rows); !s)
        throw PulseFailure{s.errorText()};
    return rows;
}

void PulseStatements::execute(const QString& sql, const QVariantList& params)
{
    if (Status s = m_db.execute(sql, params); !s)
        throw PulseFailure{s.errorText()};
}

int PulseStatements::executeCounting(const QString& sql, const QVariantList& params)
{
    // Stays 0 unless the execute call fills it through the pointer.
    int changed = 0;
    if (Status s = m_db.execute(sql, params, &changed); !s)
        throw PulseFailure{s.errorText()};
    return changed;
}

QVariant pulseKey(const QString& id)
{
    if (id.isEmpty())
        return QVariant();
    bool ok = false;
    const int key = id.toInt(&ok);
    // Binds as an int only when toInt succeeds and what follows an optional leading minus passes
    // isDigitsOnly. For example, "42" and "-7" bind as ints, while "4.5" or a number too large for
    // 32 bits stays text.
    if (ok && isDigitsOnly(id.startsWith(QLatin1Char('-')) ? id.mid(1) : id))
        return key;
    return id;
}

QString pulseText(const SqlRows& rows, int row, const QString& column)
{
    const QVariant value = rows.value(row, column);
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        // A key or code held in a floating-point column reads as "12", not "12.0".
        return numberToText(value.toDouble());
    }
    return value.toString();
}

std::optional<double> pulseNumber(const SqlRows& rows, int row, const QString& column)
{
    const QVariant value = rows.value(row, column);
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return number;
    return parseNumber(value.toString());
}

} // namespace quorvel
