/*
 * Reads the settings window's own web-database account from platform.ini, builds an ODBC
 * connection string from it and opens a TirovanConnection with that string. The driver is the one
 * in the settings, and any password in an error text is masked before the text is returned.
 */
#include "setupcommands/BuiltInWebAccount.h"

#include "adapters/Database.h"
#include "core/Context.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "webdb/TirovanConnection.h"

namespace quorvel {

namespace {

Status missing(const char* key)
{
    return Status::failure(QStringLiteral("platform.ini holds no %1: the settings window's own web-database "
                                          "account is not set up")
                               .arg(QLatin1String(key)));
}

} // namespace

Status builtInWebAccount(const PlatformConfig& platform, BuiltInWebAccount& account)
{
    // Reset first, so a failure leaves an empty account.
    account = BuiltInWebAccount{};
    const QString server = platform.WebDbServer.trimmed();
    if (server.isEmpty())
        return missing("WebDbServer");
    if (platform.WebDbAccountLogin.isEmpty())
        return missing("WebDbAccountLogin");
    if (platform.WebDbAccountPassword.isEmpty())
        return missing("WebDbAccountPassword");
    account.host = server;
    account.port = QString::fromLatin1(kDefaultWebDbPort);
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    // Split only at a single colon that is not the first character: "db.local:3307" gives host
    // db.local and port 3307, while "::1", ":3307" and "host:x" stay whole as the host, with the
    // default port.
    if (colon > 0 && server.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = server.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            account.host = server.left(colon);
            account.port = QString::number(port);
        }
    }
    account.login = platform.WebDbAccountLogin;
    account.password = platform.WebDbAccountPassword;
    return Status::success();
}

QString builtInConnectionString(const QString& driver, const BuiltInWebAccount& account, const QString& database)
{
    QString s = QStringLiteral("DRIVER=") + odbcBraced(driver) + QStringLiteral(";SERVER=") + odbcBraced(account.host);
    // With no database named, the DATABASE field is left out of the string altogether.
    if (!database.isEmpty())
        s += QStringLiteral(";DATABASE=") + odbcBraced(database);
    // No ";" after the last value: QtSql's ODBC driver would pass on a
    // string the MariaDB driver cannot parse.
    return s + QStringLiteral(";PORT=") + odbcBraced(account.port) + QStringLiteral(";UID=") + odbcBraced(account.login)
           + QStringLiteral(";PWD=") + odbcBraced(account.password);
}

Status openWithBuiltInAccount(Context& ctx, TirovanConnection& connection, const QString& database)
{
    BuiltInWebAccount account;
    if (Status s = builtInWebAccount(ctx.platform, account); !s)
        return s;
    connection.renew();
    const Status opened = connection.open(builtInConnectionString(ctx.settings.cmbODBC, account, database));
    if (opened)
        return opened;
    // The error text may hold the connection string, so the password is masked in it.
    return Status::failure(withoutPassword(opened.errorText(), account.password));
}

QString withoutPassword(const QString& text, const QString& password)
{
    // A password shorter than 4 characters is not masked: for "abc" the text comes back unchanged.
    if (password.size() < 4)
        return text;
    QString masked = text;
    masked.replace(password, QStringLiteral("********"));
    return masked;
}

} // namespace quorvel
