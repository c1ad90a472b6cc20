/*
 * Runs SQL on a test's database and turns each failed statement into a non-fatal test failure that
 * shows the statement and the driver's error text. rowsOrFail and scalarOrFail still return a
 * result after a failure, empty rows or an invalid value, so callers can continue. runSqlScript
 * reads a file, splits it into statements and stops at the first one that fails.
 */
#include "support/SqlScript.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quorvel::testing {

bool execOrFail(Database& db, const QString& sql, const QVariantList& params)
{
    Status s = db.execute(sql, params);
    if (!s)
        ADD_FAILURE() << "statement failed: " << sql.toStdString() << "\n  " << s.errorText().toStdString();
    return s.ok();
}

SqlRows rowsOrFail(Database& db, const QString& sql, const QVariantList& params)
{
    SqlRows out;
    if (Status s = db.query(sql, params, out); !s)
        ADD_FAILURE() << "query failed: " << sql.toStdString() << "\n  " << s.errorText().toStdString();
    return out;
}

QVariant scalarOrFail(Database& db, const QString& sql, const QVariantList& params)
{
    SqlRows r = rowsOrFail(db, sql, params);
    // A query that returns no rows, or no columns, yields an invalid QVariant and no failure of
    // its own.
    if (r.isEmpty() || r.columns().isEmpty())
        return {};
    return r.value(0, r.columns().first());
}

bool runSqlScript(Database& db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // Removes everything from each "--" to the end of its line before splitting.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    // Statements end with ";" at the end of a line; values may hold ";".
    for (const QString& statement : text.split(QRegularExpression(QStringLiteral(";\\s*\n")))) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!execOrFail(db, statement.trimmed()))
            return false;
    }
    return true;
}

} // namespace quorvel::testing
