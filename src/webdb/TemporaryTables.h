#pragma once
// The web-database account's CREATE TEMPORARY TABLES grant. The file import
// writes a batch of products through temporary tables of its connection's
// own; an account without the grant has each batch refused, and its products
// can only be written one at a time, several times slower.

#include "adapters/Database.h"

#include <QString>

namespace quorvel {

class TirovanConnection;

// Whether `failure`, the failure of a CREATE TEMPORARY TABLE statement, is
// the server refusing the account the grant.
bool isTemporaryTablesRefused(const Status& failure);

// Makes and drops a temporary table on the open connection: success, a
// failure for which isTemporaryTablesRefused holds, or another failure.
Status checkTemporaryTables(TirovanConnection& connection);

// What the program says about an account without the grant on `database`.
QString temporaryTablesRefusedText(const QString& database);

} // namespace quorvel
