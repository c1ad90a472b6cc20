/*
 * Opens the Pulse Access database over ODBC. openPulseDatabase cleans and checks the path, picks
 * the driver with pulseOdbcDriver, builds the connection string with pulseConnectionString and
 * then opens the given Database with it. Each failure comes back with a text that names the file.
 */
#include "adapters/PulseDatabase.h"

#include "core/TextHelpers.h"

#include <QFileInfo>

namespace quorvel {

std::unique_ptr<Database> createPulseDatabase(StatementObserver observer)
{
    return createOdbcDatabaseFor(OdbcDialect::Access, std::move(observer));
}

QString pulseOdbcDriver(const QString& configured)
{
    const QString driver = configured.trimmed();
    // A value blank after trimming, such as "  ", falls back to the default, and " MyDriver "
    // becomes "MyDriver".
    return driver.isEmpty() ? QString::fromLatin1(kDefaultPulseOdbcDriver) : driver;
}

Status pulseConnectionString(const QString& driver, const QString& path, QString& connectionString)
{
    // Cleared first, so a failure leaves the string empty rather than holding an earlier one.
    connectionString.clear();
    for (const QChar c : {QLatin1Char(';'), QLatin1Char('{'), QLatin1Char('}')}) {
        if (path.contains(c))
            return Status::failure(QStringLiteral("The Pulse database path \"%1\" holds \"%2\", which an ODBC "
                                                  "connection string cannot carry: move or rename the file")
                                       .arg(path, c));
    }
    // No ";" after the last value: QtSql's ODBC driver would hand on a string
    // that some drivers cannot parse.
    connectionString = QStringLiteral("DRIVER=") + odbcBraced(driver) + QStringLiteral(";DBQ=") + path
                       + QStringLiteral(";Database=") + path;
    return Status::success();
}

Status openPulseDatabase(Database& db, const QString& configuredDriver, const QString& path)
{
    // Trimmed before the empty check, so a path of only spaces counts as unset.
    const QString file = normalizeSeparators(path.trimmed());
    if (file.isEmpty())
        return Status::failure(QStringLiteral("No Pulse database file is set (Path\\filename)"));
    if (!QFileInfo(file).isFile())
        return Status::failure(QStringLiteral("The Pulse database file \"%1\" does not exist").arg(file));
    QString connectionString;
    if (Status s = pulseConnectionString(pulseOdbcDriver(configuredDriver), file, connectionString); !s)
        return s;
    if (Status s = db.open(connectionString); !s)
        return Status::failure(QStringLiteral("Cannot open the Pulse database \"%1\": %2").arg(file, s.errorText()));
    return Status::success();
}

} // namespace quorvel
