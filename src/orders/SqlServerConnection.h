#pragma once
// The connection to the Microsoft SQL Server database of the "SM" back
// office, reached over ODBC like every database of the program: FreeTDS's
// driver "FreeTDS" unless platform.ini's SqlServerOdbcDriver names another.
// The order writer opens it for each order and closes it before it returns;
// the settings window's connection test uses the same two calls.

#include "adapters/Database.h"

#include <memory>

namespace quorvel {

struct Context;
struct PlatformConfig;
struct Settings;

inline constexpr char kDefaultSqlServerOdbcDriver[] = "FreeTDS";

struct SqlServerConnection {
    std::unique_ptr<Database> db;   // null while closed
};

// The ODBC connection string from the settings txtMSSQLServer ("host",
// "host:port" or "host,port"; a named instance "host\name" is passed on),
// txtMSSQLUid, txtMSSQLpwd and txtMSSQLDatabase, every value in braces.
QString sqlServerConnectionString(const Settings& settings, const PlatformConfig& platform);

// Opens a new connection into `connection` (one held before is closed).
// On failure shows "Error connecting to database", a line break and the
// cause, in every mode, puts the cause into `cause` and returns false.
bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause = nullptr);

// Closes and releases the connection; quiet when there is none.
void CloseSqlServerConnection(SqlServerConnection& connection);

} // namespace quorvel
