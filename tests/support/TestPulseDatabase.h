#pragma once
// A Pulse database file of its own for one test: an SQLite file in a
// temporary folder with the Pulse tables of tests/data/pulse_database.sql,
// opened through the Pulse adapter with Debian's SQLite ODBC driver
// (registered as "SQLite3" by scripts/setup), as the product opens Access.

#include "adapters/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace quorvel {
struct PlatformConfig;
struct Settings;
} // namespace quorvel

namespace quorvel::testing {

inline constexpr char kSqliteOdbcDriver[] = "SQLite3";

class TestPulseDatabase {
public:
    TestPulseDatabase();
    TestPulseDatabase(const TestPulseDatabase&) = delete;
    TestPulseDatabase& operator=(const TestPulseDatabase&) = delete;

    // False (with a test failure already added) when the file could not be
    // made or opened.
    bool ready() const { return m_ready; }
    const QString& path() const { return m_path; }

    bool exec(const QString& sql, const QVariantList& params = {});
    SqlRows rows(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    Database& db() { return *m_db; }

    // Points the settings at this file (txtPulsePath) and platform.ini at
    // the SQLite driver (PulseOdbcDriver).
    void configure(Settings& settings, PlatformConfig& platform) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
    bool m_ready = false;
};

} // namespace quorvel::testing
