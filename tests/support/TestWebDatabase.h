#pragma once
// A web shop database of its own for one test on the loopback MariaDB
// (scripts/servers/mariadb.sh): created with the order, customer, catalogue
// and product tables of tests/data (and the shared product schemas), dropped
// afterwards. The server comes from the
// QUORVEL_TEST_MYSQL_* variables; when they are missing the test fails.

#include "adapters/Database.h"
#include "core/Settings.h"

#include <QString>
#include <QVariantList>
#include <memory>

namespace quorvel::testing {

struct MysqlServer {
    QString host, port, user, password;
    // Reads the variables; adds a test failure and returns false when missing.
    bool load();
    QString connectionString(const QString& database, const QString& driver = QStringLiteral("MariaDB Unicode")) const;
};

class TestWebDatabase {
public:
    // `label` becomes part of the database name (letters, digits, "_").
    explicit TestWebDatabase(const QString& label);
    // The same on `server` instead of the shared test server.
    TestWebDatabase(const QString& label, const MysqlServer& server);
    ~TestWebDatabase();
    TestWebDatabase(const TestWebDatabase&) = delete;
    TestWebDatabase& operator=(const TestWebDatabase&) = delete;

    // False (with a test failure already added) when the server or the schema
    // could not be reached.
    bool ready() const { return m_ready; }
    const QString& name() const { return m_name; }
    const MysqlServer& server() const { return m_server; }

    // Runs a statement on this database; adds a test failure when it fails.
    bool exec(const QString& sql, const QVariantList& params = {});
    SqlRows rows(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    Database& db() { return *m_db; }

    // Points the settings at this database (server, port, login, password,
    // driver, txtDatabase).
    void configure(Settings& settings) const;

    // Runs a script of statements, each ending with ";" at the end of a line.
    bool runScript(const QString& path);

private:
    void create(const QString& label);

    MysqlServer m_server;
    QString m_name;
    std::unique_ptr<Database> m_db;
    bool m_ready = false;
};

} // namespace quorvel::testing
