// Every ODBC driver the settings window offers for the web database is one
// this machine can use: choosing any of them reaches the loopback MariaDB.

#include "adapters/Database.h"
#include "settings/ControlTable.h"
#include "support/QtPrinters.h"
#include "support/TestWebDatabase.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(OdbcDriverList, EveryOfferedDriverReachesTheWebDatabase)
{
    testing::MysqlServer server;
    ASSERT_TRUE(server.load());
    const QStringList drivers = comboItems(QStringLiteral("cmbODBC"));
    ASSERT_FALSE(drivers.isEmpty());
    for (const QString& driver : drivers) {
        SCOPED_TRACE(driver.toStdString());
        const std::unique_ptr<Database> db = createOdbcDatabase();
        const Status opened = db->open(server.connectionString(QString(), driver));
        EXPECT_TRUE(opened.ok()) << opened.errorText().toStdString();
        if (!opened)
            continue;
        SqlRows rows;
        EXPECT_TRUE(db->query(QStringLiteral("SELECT 1 AS one"), {}, rows).ok());
        EXPECT_EQ(rows.size(), 1);
        db->close();
    }
}

} // namespace
} // namespace quorvel
