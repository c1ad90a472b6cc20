#pragma once
// Statements a test runs on a database of its own (a web shop database or a
// Pulse database file): each adds a test failure, naming the statement and
// the driver's text, when it fails.

#include "adapters/Database.h"

#include <QString>
#include <QVariantList>

namespace quorvel::testing {

bool execOrFail(Database& db, const QString& sql, const QVariantList& params = {});
SqlRows rowsOrFail(Database& db, const QString& sql, const QVariantList& params = {});
// The first column of the first row; invalid when there is none.
QVariant scalarOrFail(Database& db, const QString& sql, const QVariantList& params = {});

// Runs a script of statements, each ending with ";" at the end of a line;
// "--" starts a comment.
bool runSqlScript(Database& db, const QString& path);

} // namespace quorvel::testing
