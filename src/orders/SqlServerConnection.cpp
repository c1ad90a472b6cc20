#include "orders/SqlServerConnection.h"

#include "core/Context.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <chrono>

namespace quorvel {

namespace {

// "host:port" is how the program's other server settings carry a port,
// "host,port" how SQL Server's own tools write it.
void splitServer(const QString& setting, QString& host, QString& port)
{
    host = setting.trimmed();
    port.clear();
    const qsizetype at = std::max(host.lastIndexOf(QLatin1Char(':')), host.lastIndexOf(QLatin1Char(',')));
    if (at <= 0)
        return;
    bool ok = false;
    const int n = host.mid(at + 1).toInt(&ok);
    if (ok && n > 0 && n < 65536) {
        port = QString::number(n);
        host.truncate(at);
    }
}

const QString kNoAnswer = QStringLiteral("The SQL Server did not answer within %1 seconds: ");

// The versions of TDS that SQL Server speaks, as FreeTDS names them.
const QStringList kTdsVersions{QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"),
                               QStringLiteral("7.3"), QStringLiteral("7.4"), QStringLiteral("8.0")};

bool hasCode(const Status& failure, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        if (failure.nativeCode() == QLatin1String(code))
            return true;
    }
    return false;
}

} // namespace

QString sqlServerConnectionString(const Settings& settings, const PlatformConfig& platform)
{
    const QString driver = platform.SqlServerOdbcDriver.isEmpty() ? QString::fromLatin1(kDefaultSqlServerOdbcDriver)
                                                                  : platform.SqlServerOdbcDriver;
    QString host, port;
    splitServer(settings.txtMSSQLServer, host, port);
    QString s = QStringLiteral("DRIVER=") + odbcBraced(driver) + QStringLiteral(";SERVER=") + odbcBraced(host);
    if (!port.isEmpty())
        s += QStringLiteral(";PORT=") + odbcBraced(port);
    // No ";" after the last value: QtSql's ODBC driver would pass on a
    // string the MariaDB driver cannot parse.
    return s + QStringLiteral(";UID=") + odbcBraced(settings.txtMSSQLUid) + QStringLiteral(";PWD=")
           + odbcBraced(settings.txtMSSQLpwd) + QStringLiteral(";DATABASE=") + odbcBraced(settings.txtMSSQLDatabase);
}

QString sqlServerName(const Settings& settings)
{
    return QStringLiteral("SQL Server ") + settings.txtMSSQLServer.trimmed();
}

bool reachedThroughFreeTds(const PlatformConfig& platform)
{
    const QString driver = platform.SqlServerOdbcDriver.trimmed().toLower();
    return driver.isEmpty() || driver.contains(QLatin1String("freetds")) || driver.contains(QLatin1String("tdsodbc"));
}

Status sqlServerTimeoutKeys(const PlatformConfig& platform, int seconds, QString& keys)
{
    keys.clear();
    if (!reachedThroughFreeTds(platform)) {
        keys = QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%1;WRITE_TIMEOUT=%1").arg(seconds);
        return Status::success();
    }
    const QString version = platform.SqlServerTdsVersion.trimmed().isEmpty()
                                ? QString::fromLatin1(kDefaultSqlServerTdsVersion)
                                : platform.SqlServerTdsVersion.trimmed();
    if (!kTdsVersions.contains(version))
        return Status::failure(QStringLiteral("platform.ini SqlServerTdsVersion \"") + version
                               + QStringLiteral("\" is not a TDS version of SQL Server (")
                               + kTdsVersions.join(QStringLiteral(", ")) + QLatin1Char(')'));
    keys = QStringLiteral(";TDS_Version=") + version + QStringLiteral(";Timeout=%1").arg(seconds);
    return Status::success();
}

int sqlServerStatementTimeout(int timeoutSeconds)
{
    return std::max(1, timeoutSeconds / 2);
}

Status timedSqlServerCall(const SqlServerConnection& connection, const std::function<Status()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    Status s = call();
    const auto waited = std::chrono::steady_clock::now() - start;
    if (s || waited < std::chrono::seconds(sqlServerStatementTimeout(connection.timeoutSeconds)))
        return s;
    // The driver's own text ("Timeout expired", "Lost connection to server
    // during query") does not say that the server went silent, nor for how
    // long it was waited for.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
    return Status::failure(kNoAnswer.arg(std::min<qint64>(seconds, connection.timeoutSeconds)) + s.errorText(),
                           s.nativeCode());
}

bool sqlServerWentAway(const Status& failure)
{
    if (failure.ok())
        return false;
    if (failure.errorText().startsWith(kNoAnswer.left(kNoAnswer.indexOf(QLatin1String("%1")))))
        return true;
    // The client libraries' own numbers for a connection that broke or never
    // came: MariaDB's (standing in here) and FreeTDS's.
    return hasCode(failure, {"2002", "2003", "2006", "2013", "2055", "20003", "20004", "20006", "20009"});
}

std::optional<ServerFault> sqlServerOpenFault(const Status& failure)
{
    // The driver manager answers for itself: no driver of that name, or one
    // that cannot be loaded. No server was asked.
    if (failure.errorText().contains(QLatin1String("[Driver Manager]")))
        return std::nullopt;
    if (failure.errorText().startsWith(kNoAnswer.left(kNoAnswer.indexOf(QLatin1String("%1")))))
        return ServerFault::NoAnswer;
    // SQL Server's "Login failed" and "Cannot open database", and the same of
    // MariaDB standing in for it: the server answered, and said no.
    if (hasCode(failure, {"18456", "18452", "18486", "18487", "18488", "4060", "1044", "1045", "1049"}))
        return ServerFault::LoginRefused;
    return ServerFault::ConnectionRefused;
}

bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause, bool silent,
                             const SqlServerAccess& access, std::optional<ServerFault>* fault)
{
    CloseSqlServerConnection(connection);
    if (fault)
        fault->reset();
    QString timeouts;
    Status opened = sqlServerTimeoutKeys(ctx.platform, access.timeoutSeconds, timeouts);
    if (opened) {
        connection.db = access.factory();
        connection.timeoutSeconds = access.timeoutSeconds;
        connection.db->setTimeouts(access.timeoutSeconds, sqlServerStatementTimeout(access.timeoutSeconds));
        const QString connectionString = sqlServerConnectionString(ctx.settings, ctx.platform) + timeouts;
        opened = timedSqlServerCall(connection, [&] { return connection.db->open(connectionString); });
        if (opened)
            return true;
        if (fault)
            *fault = sqlServerOpenFault(opened);
    }
    connection.db.reset();
    QString text = opened.errorText() + kCrLf + QStringLiteral("(server \"") + ctx.settings.txtMSSQLServer
                   + QStringLiteral("\", database \"") + ctx.settings.txtMSSQLDatabase + QStringLiteral("\")");
    const QString& password = ctx.settings.txtMSSQLpwd;
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("********"));
    if (!silent)
        ctx.person.showMessage(QStringLiteral("Error connecting to database") + kCrLf + text);
    if (cause)
        *cause = text;
    return false;
}

void CloseSqlServerConnection(SqlServerConnection& connection)
{
    if (connection.db)
        connection.db->close();
    connection.db.reset();
}

} // namespace quorvel
