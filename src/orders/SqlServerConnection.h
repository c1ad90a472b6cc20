#pragma once
// The connection to the Microsoft SQL Server database of the "SM" back
// office, reached over ODBC like every database of the program: FreeTDS's
// driver "FreeTDS" unless platform.ini's SqlServerOdbcDriver names another.
// The order writer opens it for each order and closes it before it returns;
// the settings window's connection test uses the same two calls.

#include "adapters/Database.h"

#include <functional>
#include <memory>

namespace quorvel {

struct Context;
struct PlatformConfig;
struct Settings;

inline constexpr char kDefaultSqlServerOdbcDriver[] = "FreeTDS";

// Seconds the SQL Server may take to accept a connection, and to answer or
// take each part of a statement, before the call fails: a server that stops
// answering fails the order in bounded time instead of holding the pass.
inline constexpr int kSqlServerTimeoutSeconds = 60;

// How the writer reaches the SQL Server: what makes each connection object
// (the real ODBC one unless a test wraps it) and the time-out.
struct SqlServerAccess {
    std::function<std::unique_ptr<Database>()> factory = createOdbcDatabase;
    int timeoutSeconds = kSqlServerTimeoutSeconds;
};

struct SqlServerConnection {
    std::unique_ptr<Database> db; // null while closed
    int timeoutSeconds = kSqlServerTimeoutSeconds;
};

// The ODBC connection string from the settings txtMSSQLServer ("host",
// "host:port" or "host,port"; a named instance "host\name" is passed on),
// txtMSSQLUid, txtMSSQLpwd and txtMSSQLDatabase, every value in braces.
QString sqlServerConnectionString(const Settings& settings, const PlatformConfig& platform);

// "SQL Server " and the server setting: how the log and the pass's list of
// servers that stopped answering name it.
QString sqlServerName(const Settings& settings);

// Opens a new connection into `connection` (one held before is closed),
// with the driver's connect, read and write time-outs added to the
// connection string. On failure puts the cause (the password masked) into
// `cause`, shows "Error connecting to database", a line break and the cause
// unless `silent` (an unattended pass never waits on a person), and returns
// false.
bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause = nullptr,
                             bool silent = false, const SqlServerAccess& access = {});

// Runs one call on the open connection; a failure that came only after the
// time-out says "The SQL Server did not answer within N seconds: " first.
Status timedSqlServerCall(const SqlServerConnection& connection, const std::function<Status()>& call);

// Whether a failed statement lost the server itself (the connection broke,
// or no answer within the time-out), rather than the statement being
// refused: nothing more should be sent to it in this pass.
bool sqlServerWentAway(const Status& failure);

// Closes and releases the connection; quiet when there is none.
void CloseSqlServerConnection(SqlServerConnection& connection);

} // namespace quorvel
