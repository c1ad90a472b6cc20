#pragma once
// The connection to the Microsoft SQL Server database of the "SM" back
// office, reached over ODBC like every database of the program: FreeTDS's
// driver "FreeTDS" unless platform.ini's SqlServerOdbcDriver names another.
// The order writer opens it for each order and closes it before it returns;
// the settings window's connection test uses the same two calls.

#include "adapters/Database.h"
#include "core/ServerFault.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

struct Context;
struct PlatformConfig;
struct Settings;

inline constexpr char kDefaultSqlServerOdbcDriver[] = "FreeTDS";
// The TDS version FreeTDS speaks unless platform.ini's SqlServerTdsVersion
// names another: SQL Server 2012 and later. FreeTDS's own default ("auto")
// tries one version after another and keeps no time-out while it does.
inline constexpr char kDefaultSqlServerTdsVersion[] = "7.4";

// Seconds a SQL Server that stops answering may hold the pass: at the
// connection and its login, at each statement, at the transaction's begin
// and commit. The call then fails, and the order with it, instead of the
// pass waiting for ever.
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

// Whether the SQL Server is reached through FreeTDS's driver: the default,
// or a driver setting that names FreeTDS or its library.
bool reachedThroughFreeTds(const PlatformConfig& platform);

// What the connection string adds so that the driver gives up on a server
// that does not answer within `seconds`. FreeTDS takes its time-out
// ("Timeout", which bounds the login and the transaction's begin and commit)
// only with a TDS version named ("TDS_Version", platform.ini
// SqlServerTdsVersion, default 7.4); any other driver gets the MariaDB
// driver's connect, read and write time-outs, which the stand-in of the
// tests reads. A SqlServerTdsVersion that is not a version of SQL Server's
// TDS fails with a text that names the key.
Status sqlServerTimeoutKeys(const PlatformConfig& platform, int seconds, QString& keys);

// The query time-out each statement is given. A driver whose statement
// times out sends the server a cancel and waits as long again for it to be
// taken (FreeTDS does): half the time-out each, so that a server gone
// silent holds the pass no longer than the whole time-out.
int sqlServerStatementTimeout(int timeoutSeconds);

// Opens a new connection into `connection` (one held before is closed),
// bounded by the time-outs above. On failure puts the cause (the password
// masked) into `cause`, shows "Error connecting to database", a line break
// and the cause unless `silent` (an unattended pass never waits on a
// person), puts into `fault` (when given) what the server did (nothing when
// the server was never tried: a setting or the driver failed first), and
// returns false.
bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause = nullptr,
                             bool silent = false, const SqlServerAccess& access = {},
                             std::optional<ServerFault>* fault = nullptr);

// Runs one call on the open connection; a failure that came only after the
// statement's time-out says "The SQL Server did not answer within N
// seconds: " first, N the seconds it was waited for (at most the time-out).
Status timedSqlServerCall(const SqlServerConnection& connection, const std::function<Status()>& call);

// Whether a failed statement lost the server itself (the connection broke,
// or no answer within the time-out), rather than the statement being
// refused: nothing more should be sent to it in this pass.
bool sqlServerWentAway(const Status& failure);

// What the server did when a connection to it could not be opened; nothing
// when the failure came before the server was reached (the ODBC driver
// manager's own, such as a driver that is not installed).
std::optional<ServerFault> sqlServerOpenFault(const Status& failure);

// Closes and releases the connection; quiet when there is none.
void CloseSqlServerConnection(SqlServerConnection& connection);

} // namespace quorvel
