#pragma once
// What the database benchmarks share: the loopback MariaDB of
// scripts/servers/mariadb.sh (from its QUORVEL_TEST_MYSQL_* variables), the
// schema scripts of tests/data, a person who answers nothing, and a
// connection wrapper that measures the time and the statements spent in the
// database.

#include "adapters/Database.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace quorvel::bench {

using Steady = std::chrono::steady_clock;

struct Server {
    QString host = qEnvironmentVariable("QUORVEL_TEST_MYSQL_HOST");
    QString port = qEnvironmentVariable("QUORVEL_TEST_MYSQL_PORT");
    QString user = qEnvironmentVariable("QUORVEL_TEST_MYSQL_USER");
    QString password = qEnvironmentVariable("QUORVEL_TEST_MYSQL_PASSWORD");
    QString connectionString(const QString& db) const
    {
        return webDbConnectionString(QStringLiteral("MariaDB Unicode"), host, db, port, user, password);
    }
    // The settings by which the program reaches this server as a site's web
    // database.
    void reachedBy(Settings& settings) const
    {
        settings.cmbODBC = QStringLiteral("MariaDB Unicode");
        settings.txtServer = host;
        settings.txtPort = port;
        settings.txtLogin = user;
        settings.DatabasePassword = password;
    }
};

// tests/data, where the schema scripts are. A compiler cache may name this
// file relative to the build folder, the parent of the benchmarks' folder.
inline QString testDataFolder()
{
    std::filesystem::path source(__FILE__);
    if (source.is_relative())
        source = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / source;
    return QString::fromStdString((source.parent_path().parent_path() / "tests" / "data").lexically_normal().string());
}

inline bool runStatement(Database& db, const QString& sql)
{
    if (Status s = db.execute(sql, {}); !s) {
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(sql.left(200)), qPrintable(s.errorText()));
        return false;
    }
    return true;
}

// Runs a schema script of tests/data (statements end with ";" at a line end).
inline bool runScript(Database& db, const QString& fileName)
{
    QFile file(testDataFolder() + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& st : text.split(QRegularExpression(QStringLiteral(";\\s*\n")))) {
        if (!st.trimmed().isEmpty() && !runStatement(db, st.trimmed()))
            return false;
    }
    return true;
}

class QuietPerson final : public Person {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool askYesNo(const QString&) override { return false; }
    void setStatus(const QString&) override {}
    void showCounters(const Counters&) override {}
    void setWebReference(const QString&) override {}
};

// CPU time of this thread: what the ODBC driver and Qt spend on our side of
// a database call, as opposed to waiting for the server.
inline double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// What the database calls of a run cost.
struct DatabaseTime {
    Steady::duration waited{}; // wall time inside calls
    double clientCpu = 0;      // of which our own thread's CPU
    long statements = 0;       // queries, executes and transaction calls
};

// Forwards to the real connection and adds each call to a DatabaseTime.
class MeasuredDatabase final : public Database {
public:
    MeasuredDatabase(std::unique_ptr<Database> inner, DatabaseTime& time) : m_inner(std::move(inner)), m_time(time) {}
    Status open(const QString& c) override { return m_inner->open(c); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    Status query(const QString& sql, const QVariantList& p, SqlRows& rows) override
    {
        return measured([&] { return m_inner->query(sql, p, rows); });
    }
    Status execute(const QString& sql, const QVariantList& p, int* n) override
    {
        return measured([&] { return m_inner->execute(sql, p, n); });
    }
    Status beginTransaction() override
    {
        return measured([&] { return m_inner->beginTransaction(); });
    }
    Status commit() override
    {
        return measured([&] { return m_inner->commit(); });
    }
    Status rollback() override
    {
        return measured([&] { return m_inner->rollback(); });
    }

    // A connection factory for TirovanConnection.
    static TirovanConnection::Factory factory(DatabaseTime& time)
    {
        return [&time] { return std::make_unique<MeasuredDatabase>(createOdbcDatabase(), time); };
    }

private:
    template <typename F>
    Status measured(F f)
    {
        const auto start = Steady::now();
        const double cpu = threadCpuSeconds();
        Status s = f();
        m_time.waited += Steady::now() - start;
        m_time.clientCpu += threadCpuSeconds() - cpu;
        ++m_time.statements;
        return s;
    }
    std::unique_ptr<Database> m_inner;
    DatabaseTime& m_time;
};

} // namespace quorvel::bench
