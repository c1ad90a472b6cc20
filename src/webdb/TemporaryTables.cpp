/*
 * Checks the web account's right to make temporary tables by creating and dropping a scratch table
 * on the open connection. It also recognises the server's refusal codes and gives the text shown
 * when the right is missing.
 */
#include "webdb/TemporaryTables.h"

#include "webdb/TirovanConnection.h"

namespace quorvel {

bool isTemporaryTablesRefused(const Status& failure)
{
    // Access denied to the database (1044), to the table (1142), or for
    // want of a privilege (1227).
    bool isNumber = false;
    // A native code that is empty or not numeric never counts as a refusal, and neither does a
    // success.
    const int code = failure.nativeCode().toInt(&isNumber);
    return !failure.ok() && isNumber && (code == 1044 || code == 1142 || code == 1227);
}

Status checkTemporaryTables(TirovanConnection& connection)
{
    const QString table = QStringLiteral("quorvel_grant_check");
    Status s = connection.execute(QStringLiteral("CREATE TEMPORARY TABLE ") + table + QStringLiteral(" (n INT)"), {});
    // The drop runs only after a successful create, and a failing drop becomes the result.
    if (s)
        s = connection.execute(QStringLiteral("DROP TEMPORARY TABLE ") + table, {});
    return s;
}

QString temporaryTablesRefusedText(const QString& database)
{
    return QStringLiteral("The web database account may not create temporary tables in ") + database
           + QStringLiteral(" (it lacks the CREATE TEMPORARY TABLES grant), so products are written one at a time,"
                            " several times slower than in batches");
}

} // namespace quorvel
