/*
 * Builds the SQL pieces the web writers use to match e-mail addresses in any letter case. Each
 * builder first asks withoutCase whether the table's email column already compares without case,
 * an answer learned once per connection. It then emits either a plain comparison that can use the
 * column's key or an UPPER() comparison on both sides. emailParameter prepares the bound value in
 * the stored form.
 */
#include "webdb/EmailLookups.h"

#include "core/TextHelpers.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// There are only two tables, so any value other than Customers names customers_users.
const char* tableName(EmailColumn table)
{
    return table == EmailColumn::Customers ? "customers" : "customers_users";
}

// Whether both e-mail columns of the connection's database compare without
// case, asked once for the open connection.
bool withoutCase(TirovanConnection& connection, EmailColumn table)
{
    // The key carries the table name, so customers and customers_users are each asked on their own
    // and their answers never mix.
    return connection.learnedOnce(QStringLiteral("email without case: ") + QLatin1String(tableName(table)), [&] {
        const SqlRows rows =
            WebDbStatements(connection)
                .query(QStringLiteral("SELECT COLLATION_NAME FROM information_schema.COLUMNS"
                                      " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = 'email'"),
                       {QString::fromLatin1(tableName(table))});
        // A table without the column fails in the look-up itself, with the
        // server's words.
        return !rows.isEmpty() && comparesWithoutCase(textOf(rows, 0, QStringLiteral("COLLATION_NAME")));
    });
}

} // namespace

bool comparesWithoutCase(const QString& collation)
{
    // Only the suffix counts: "utf8mb4_general_ci" gives true, while "utf8mb4_bin" gives false and
    // leads to the UPPER form.
    return collation.endsWith(QLatin1String("_ci"), Qt::CaseInsensitive);
}

QString emailIs(TirovanConnection& connection, EmailColumn table, const QString& column)
{
    if (withoutCase(connection, table))
        return column + QStringLiteral(" = ?");
    // For example, emailIs(connection, EmailColumn::Users, "cu.email") gives "cu.email = ?" on a
    // "_ci" column and "UPPER(cu.email) = UPPER(?)" otherwise.
    return QStringLiteral("UPPER(") + column + QStringLiteral(") = UPPER(?)");
}

ValueLookup emailLookup(TirovanConnection& connection, EmailColumn table)
{
    const QString name = QString::fromLatin1(tableName(table));
    if (withoutCase(connection, table))
        return {name, QStringLiteral("email"), QStringLiteral("?")};
    return {name, QStringLiteral("UPPER(email)"), QStringLiteral("UPPER(?)")};
}

QString emailsMatch(TirovanConnection& connection, EmailColumn table, const QString& left, const QString& right)
{
    if (withoutCase(connection, table))
        return left + QStringLiteral(" = ") + right;
    // Both sides are wrapped alike, so a pair such as "a.email" and "b.email" matches whatever the
    // bound-address form would match.
    return QStringLiteral("UPPER(") + left + QStringLiteral(") = UPPER(") + right + QLatin1Char(')');
}

QVariant emailParameter(const QString& email)
{
    // The address is escaped, then coded as the shop stores it, so it compares equal to the stored
    // form of the same address.
    return webCode(EscapeSqlValue(email));
}

} // namespace quorvel
