#include "support/TestPulseDatabase.h"

#include "adapters/PulseDatabase.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/SqlScript.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel::testing {

// m_dir is declared before m_path, so the temporary folder already exists when the path is built
// from it.
TestPulseDatabase::TestPulseDatabase()
    : m_path(m_dir.path() + QStringLiteral("/pulse.sqlite")), m_db(createPulseDatabase())
{
    // The file is created empty first so that it exists before the driver opens it.
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot create " << m_path.toStdString();
        return;
    }
    file.close();
    // Opens the file through the product's Pulse adapter, using the SQLite ODBC driver registered
    // under kSqliteOdbcDriver.
    if (Status s = openPulseDatabase(*m_db, QString::fromLatin1(kSqliteOdbcDriver), m_path); !s) {
        ADD_FAILURE() << "cannot open the test Pulse database: " << s.errorText().toStdString();
        return;
    }
    // m_ready becomes true only here, once the schema script has fully run; each early return
    // above leaves it false.
    m_ready = runSqlScript(*m_db, QStringLiteral(QUORVEL_TEST_DATA "/pulse_database.sql"));
}

bool TestPulseDatabase::exec(const QString& sql, const QVariantList& params)
{
    return execOrFail(*m_db, sql, params);
}

SqlRows TestPulseDatabase::rows(const QString& sql, const QVariantList& params)
{
    return rowsOrFail(*m_db, sql, params);
}

QVariant TestPulseDatabase::scalar(const QString& sql, const QVariantList& params)
{
    return scalarOrFail(*m_db, sql, params);
}

void TestPulseDatabase::configure(Settings& settings, PlatformConfig& platform) const
{
    // Both settings are needed: the path names the file, and the driver name selects SQLite in
    // place of the product's usual one.
    settings.txtPulsePath = m_path;
    platform.PulseOdbcDriver = QString::fromLatin1(kSqliteOdbcDriver);
}

} // namespace quorvel::testing
