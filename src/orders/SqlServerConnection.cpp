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

Status timedSqlServerCall(const SqlServerConnection& connection, const std::function<Status()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    Status s = call();
    if (s || std::chrono::steady_clock::now() - start < std::chrono::seconds(connection.timeoutSeconds))
        return s;
    // The driver's own text ("Lost connection to server during query") does
    // not say that the server went silent.
    return Status::failure(kNoAnswer.arg(connection.timeoutSeconds) + s.errorText(), s.nativeCode());
}

bool sqlServerWentAway(const Status& failure)
{
    if (failure.ok())
        return false;
    if (failure.errorText().startsWith(kNoAnswer.left(kNoAnswer.indexOf(QLatin1String("%1")))))
        return true;
    // The client libraries' own numbers for a connection that broke or never
    // came: MariaDB's (standing in here) and FreeTDS's.
    static const QString kCodes[] = {QStringLiteral("2002"),  QStringLiteral("2003"),  QStringLiteral("2006"),
                                     QStringLiteral("2013"),  QStringLiteral("2055"),  QStringLiteral("20003"),
                                     QStringLiteral("20004"), QStringLiteral("20006"), QStringLiteral("20009")};
    for (const QString& code : kCodes) {
        if (failure.nativeCode() == code)
            return true;
    }
    return false;
}

bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause, bool silent,
                             const SqlServerAccess& access)
{
    CloseSqlServerConnection(connection);
    connection.db = access.factory();
    connection.timeoutSeconds = access.timeoutSeconds;
    // The time-outs under the MariaDB driver's names, which stands in for
    // SQL Server here; a driver that knows them not passes them over.
    const QString timeouts =
        QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%1;WRITE_TIMEOUT=%1").arg(access.timeoutSeconds);
    const QString connectionString = sqlServerConnectionString(ctx.settings, ctx.platform) + timeouts;
    const Status opened = timedSqlServerCall(connection, [&] { return connection.db->open(connectionString); });
    if (opened)
        return true;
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
