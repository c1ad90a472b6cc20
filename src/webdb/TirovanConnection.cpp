/*
 * Wraps the shared web database object: it makes the object through the factory and opens it with
 * driver time-outs. Each statement runs only while the connection is open, and a failure that
 * outlasts the time-out is reworded. Facts learned about the database are cleared whenever the
 * object is replaced or opened. Free helpers build the ODBC connection string and open the
 * connection from the settings' details.
 */
#include "webdb/TirovanConnection.h"

#include "core/Context.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <chrono>

namespace quorvel {

TirovanConnection::TirovanConnection(Factory factory, int timeoutSeconds)
    : m_factory(std::move(factory)), m_timeoutSeconds(timeoutSeconds)
{
}

void TirovanConnection::renew()
{
    // Facts learned belong to the old database object, so they are dropped along with it.
    m_db = m_factory();
    m_database.clear();
    m_learned.clear();
}

void TirovanConnection::release()
{
    m_db.reset();
    m_database.clear();
    m_learned.clear();
}

Status TirovanConnection::open(const QString& connectionString, const QString& databaseName)
{
    // An object already held is reused; a new one is made only when none is held.
    if (!m_db)
        renew();
    m_database = databaseName;
    // Cleared again so that facts about a database opened earlier with this object are not carried
    // over to this one.
    m_learned.clear();
    // The MariaDB driver's names (also under the MySQL driver names that
    // scripts/setup registers for it).
    const QString timeouts = QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%1;WRITE_TIMEOUT=%1").arg(m_timeoutSeconds);
    return timed([&] { return m_db->open(connectionString + timeouts); });
}

void TirovanConnection::close()
{
    if (m_db)
        m_db->close();
}

Status TirovanConnection::notOpen() const
{
    return Status::failure(QStringLiteral("There is no open connection to the web database"));
}

template <typename Call>
Status TirovanConnection::timed(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    Status s = call();
    // A success passes through however long it took, and so does a failure that comes before the
    // time-out. Only a failure at or after the time-out gets the extra wording, and its native
    // code is kept for callers that sort failures by code.
    if (s || std::chrono::steady_clock::now() - start < std::chrono::seconds(m_timeoutSeconds))
        return s;
    // The driver's own text ("Lost connection to server during query") does
    // not say that the server went silent.
    return Status::failure(QStringLiteral("The web database did not answer within %1 seconds: ").arg(m_timeoutSeconds)
                               + s.errorText(),
                           s.nativeCode());
}

Status TirovanConnection::query(const QString& sql, const QVariantList& params, SqlRows& rows)
{
    // Rows are emptied first, so a failed or not-open call leaves no earlier rows behind.
    rows = SqlRows();
    return isOpen() ? timed([&] { return m_db->query(sql, params, rows); }) : notOpen();
}

Status TirovanConnection::execute(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    return isOpen() ? timed([&] { return m_db->execute(sql, params, rowsAffected); }) : notOpen();
}

Status TirovanConnection::beginTransaction()
{
    return isOpen() ? timed([&] { return m_db->beginTransaction(); }) : notOpen();
}

Status TirovanConnection::commit()
{
    return isOpen() ? timed([&] { return m_db->commit(); }) : notOpen();
}

Status TirovanConnection::rollback()
{
    return isOpen() ? timed([&] { return m_db->rollback(); }) : notOpen();
}

QVariant orderIdParameter(const QString& orderId)
{
    bool ok = false;
    const qlonglong n = orderId.toLongLong(&ok);
    // The round trip keeps texts that merely parse as numbers: "0042" parses to 42 but prints as
    // "42", so it is bound as text. A text that does not parse at all is bound as text too.
    if (ok && QString::number(n) == orderId)
        return n;
    return orderId;
}

QString webDbConnectionString(const QString& driver, const QString& server, const QString& database,
                              const QString& port, const QString& login, const QString& password)
{
    // No ";" after the last value: QtSql's ODBC driver would pass on a
    // string the MariaDB driver cannot parse.
    return QStringLiteral("DRIVER=") + odbcBraced(driver) + QStringLiteral(";SERVER=") + odbcBraced(server)
           + QStringLiteral(";DATABASE=") + odbcBraced(database) + QStringLiteral(";PORT=") + odbcBraced(port)
           + QStringLiteral(";UID=") + odbcBraced(login) + QStringLiteral(";PWD=") + odbcBraced(password);
}

bool openTirovan(Context& ctx, TirovanConnection& connection, QString& databaseName, bool silent,
                 const QString& details, QString* failure)
{
    QString spec = details;
    // The details are "|"-separated; fields 2 to 6 as used below are login, server, port, database
    // and password.
    if (spec.isEmpty())
        GetWebDbConnectionSpec(ctx.settings, spec);
    if (spec.isEmpty()) {
        if (failure)
            *failure = QStringLiteral("There are no web database connection details");
        return false;
    }
    const QString bar = QStringLiteral("|");
    if (databaseName.isEmpty())
        databaseName = GetField(spec, 5, bar);
    // Renewed first, so an earlier connection and everything learned about it are replaced before
    // the open.
    connection.renew();
    const Status s = connection.open(webDbConnectionString(ctx.settings.cmbODBC, GetField(spec, 3, bar), databaseName,
                                                           GetField(spec, 4, bar), GetField(spec, 2, bar),
                                                           GetField(spec, 6, bar)),
                                     databaseName);
    if (s)
        return true;
    // Releasing on failure leaves isOpen() false, so later statements fail with the not-open
    // description.
    connection.release();
    if (failure)
        *failure = s.errorText();
    if (!silent)
        ctx.person.showMessage(QStringLiteral("Couldn't connect onto Web Site") + kCrLf + s.errorText());
    return false;
}

} // namespace quorvel
