/*
 * Wraps the connection's status-returning calls so that a failed statement throws WebDbFailure,
 * which lets a writer run several statements inside one try block. It also shapes parameters the
 * way the shop stores them.
 */
#include "webdb/WebDbStatements.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "webdb/TirovanConnection.h"

namespace quorvel {

SqlRows WebDbStatements::query(const QString& sql, const QVariantList& params)
{
    SqlRows rows;
    if (Status s = m_connection.query(sql, params, rows); !s)
        throw WebDbFailure{s};
    return rows;
}

void WebDbStatements::execute(const QString& sql, const QVariantList& params)
{
    if (Status s = m_connection.execute(sql, params); !s)
        throw WebDbFailure{s};
}

QString WebDbStatements::firstText(const QString& sql, const QVariantList& params, const QString& column)
{
    return textOf(query(sql, params), 0, column);
}

QString WebDbStatements::lastInsertId(const QString& alias)
{
    // LAST_INSERT_ID is kept per connection, so this must run on the same connection as the INSERT
    // and before any other INSERT on it.
    return firstText(QStringLiteral("SELECT LAST_INSERT_ID() AS ") + alias, {}, alias);
}

QString textOf(const SqlRows& rows, int row, const QString& column)
{
    return rows.isNull(row, column) ? QString() : rows.value(row, column).toString();
}

QVariant webText(const QString& text)
{
    return webCode(EscapeSqlValue(text));
}

QVariant webCode(const QString& code)
{
    // A null QString becomes an empty one, so the bound value is the empty text rather than NULL.
    return code.isNull() ? QString(QLatin1String("")) : code;
}

QVariant webIdParameter(const QString& id)
{
    if (id.isEmpty())
        return QVariant();
    if (isDigitsOnly(id)) {
        bool ok = false;
        // Digits too many for a qlonglong, such as "99999999999999999999", fail the conversion and
        // are bound as text instead.
        const qlonglong n = id.toLongLong(&ok);
        if (ok)
            return n;
    }
    return id;
}

void logWebDbFailure(Context& ctx, const char* procedure, const Status& failure)
{
    logStamped(ctx, QStringLiteral(" modTirovan_") + QLatin1String(procedure) + QStringLiteral(": ")
                        + maskEncryptionKey(failure.errorText(), ctx.platform.GdprEncryptionKey));
}

} // namespace quorvel
