/*
 * Builds a MariaDB database for each test on the server named by the QUORVEL_TEST_MYSQL_*
 * variables, through ODBC. create() connects without selecting a database, drops and recreates a
 * uniquely named one, then loads the schema scripts. The destructor drops it again. exec, rows and
 * scalar all check for a missing connection, so a database whose set-up failed can still be used
 * without a crash; each call then just reports false or an empty result. configure() copies the
 * same server, credentials and name into the product's settings.
 */
#include "support/TestWebDatabase.h"

#include "support/SqlScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvel::testing {

bool MysqlServer::load()
{
    host = qEnvironmentVariable("QUORVEL_TEST_MYSQL_HOST");
    port = qEnvironmentVariable("QUORVEL_TEST_MYSQL_PORT");
    user = qEnvironmentVariable("QUORVEL_TEST_MYSQL_USER");
    password = qEnvironmentVariable("QUORVEL_TEST_MYSQL_PASSWORD");
    // The password may be empty; the host, port and user may not.
    if (host.isEmpty() || port.isEmpty() || user.isEmpty()) {
        ADD_FAILURE() << "QUORVEL_TEST_MYSQL_HOST/PORT/USER are not set: start the test "
                         "servers (scripts/test does)";
        return false;
    }
    return true;
}

QString MysqlServer::connectionString(const QString& database, const QString& driver) const
{
    // No ";" at the end: QtSql's ODBC driver then passes a string the
    // MariaDB driver cannot parse.
    QString s =
        QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;").arg(odbcBraced(driver), odbcBraced(host), odbcBraced(port));
    if (!database.isEmpty())
        s += QStringLiteral("DATABASE=%1;").arg(odbcBraced(database));
    return s + QStringLiteral("UID=%1;PWD=%2").arg(odbcBraced(user), odbcBraced(password));
}

TestWebDatabase::TestWebDatabase(const QString& label)
{
    if (m_server.load())
        create(label);
}

// This constructor skips load(): the caller supplies the server, and no environment check is made.
TestWebDatabase::TestWebDatabase(const QString& label, const MysqlServer& server) : m_server(server)
{
    create(label);
}

void TestWebDatabase::create(const QString& label)
{
    // The counter is per process and the pid tells processes apart, so tests running side by side
    // on one server never pick the same name.
    static std::atomic<int> counter{0};
    QString safe = label;
    // For example, the label "Orders sync!" in process 4242, on the first call, gives
    // "q_Orders_sync__4242_0". Cutting the label to 30 characters keeps the name within MariaDB's
    // 64-character limit for identifiers.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("q_%1_%2_%3").arg(safe.left(30)).arg(getpid()).arg(counter++);
    m_db = createOdbcDatabase();
    // The connection names no database, because this test's database does not exist yet.
    if (Status s = m_db->open(m_server.connectionString(QString())); !s) {
        ADD_FAILURE() << "cannot reach the test MariaDB: " << s.errorText().toStdString();
        return;
    }
    // The database is dropped first, so one left over from an earlier run under the same name does
    // not break CREATE.
    if (!exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name))
        || !exec(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARSET=utf8mb4").arg(m_name))
        || !exec(QStringLiteral("USE `%1`").arg(m_name)))
        return;
    // USE is issued again after the products script so that the later scripts run in this
    // database, whatever database that script selected.
    m_ready = runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_products.sql"))
              && exec(QStringLiteral("USE `%1`").arg(m_name))
              && runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_orders.sql"))
              && runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_customers.sql"))
              && runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_catalogues.sql"))
              && runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_product_tables.sql"))
              && runScript(QStringLiteral(QUORVEL_TEST_DATA "/webdb_contracts.sql"));
}

// The drop is tried only on an open connection, and its result is ignored.
TestWebDatabase::~TestWebDatabase()
{
    if (m_db && m_db->isOpen())
        m_db->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name), {});
}

bool TestWebDatabase::runScript(const QString& path)
{
    return m_db && runSqlScript(*m_db, path);
}

bool TestWebDatabase::exec(const QString& sql, const QVariantList& params)
{
    return m_db && execOrFail(*m_db, sql, params);
}

SqlRows TestWebDatabase::rows(const QString& sql, const QVariantList& params)
{
    return m_db ? rowsOrFail(*m_db, sql, params) : SqlRows();
}

QVariant TestWebDatabase::scalar(const QString& sql, const QVariantList& params)
{
    return m_db ? scalarOrFail(*m_db, sql, params) : QVariant();
}

void TestWebDatabase::configure(Settings& settings) const
{
    // The driver name matches the default used by connectionString.
    settings.cmbODBC = QStringLiteral("MariaDB Unicode");
    settings.txtServer = m_server.host;
    settings.txtPort = m_server.port;
    settings.txtLogin = m_server.user;
    settings.DatabasePassword = m_server.password;
    settings.txtDatabase = m_name;
}

} // namespace quorvel::testing
