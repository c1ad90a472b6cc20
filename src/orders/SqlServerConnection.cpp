#include "orders/SqlServerConnection.h"

#include "core/Context.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"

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

bool OpenSqlServerConnection(Context& ctx, SqlServerConnection& connection, QString* cause)
{
    CloseSqlServerConnection(connection);
    connection.db = createOdbcDatabase();
    const Status opened = connection.db->open(sqlServerConnectionString(ctx.settings, ctx.platform));
    if (opened)
        return true;
    connection.db.reset();
    QString text = opened.errorText() + kCrLf + QStringLiteral("(server \"") + ctx.settings.txtMSSQLServer
                   + QStringLiteral("\", database \"") + ctx.settings.txtMSSQLDatabase + QStringLiteral("\")");
    const QString& password = ctx.settings.txtMSSQLpwd;
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("********"));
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
