#include "adapters/PulseDatabase.h"
#include "support/TestPulseDatabase.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestPulseDatabase;

TEST(PulseDatabase, DriverIsTheConfiguredOneOrTheAccessDriver)
{
    EXPECT_EQ(pulseOdbcDriver(QString()), QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    EXPECT_EQ(pulseOdbcDriver(QStringLiteral("  ")), QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    EXPECT_EQ(pulseOdbcDriver(QStringLiteral(" SQLite3 ")), QStringLiteral("SQLite3"));
}

TEST(PulseDatabase, ConnectionStringNamesTheFileForAccessAndSqliteDrivers)
{
    QString cs;
    ASSERT_TRUE(pulseConnectionString(pulseOdbcDriver(QString()), QStringLiteral("/data/Pulse 2.accdb"), cs));
    EXPECT_EQ(cs, QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/data/Pulse 2.accdb;"
                                 "Database=/data/Pulse 2.accdb"));
    // A path that would end a value, or open or close a braced one, cannot be carried.
    for (const char* path : {"/data/a;DRIVER=x.mdb", "/data/{a}.mdb", "/data/a}.mdb"}) {
        const Status s = pulseConnectionString(QStringLiteral("SQLite3"), QString::fromLatin1(path), cs);
        ASSERT_FALSE(s) << path;
        EXPECT_TRUE(s.errorText().contains(QString::fromLatin1(path))) << s.errorText().toStdString();
        EXPECT_TRUE(cs.isEmpty());
    }
}

TEST(PulseDatabase, MissingOrUnsetFileFailsWithoutCreatingOne)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/Pulse.mdb");
    auto db = createOdbcDatabase();
    Status s = openPulseDatabase(*db, QStringLiteral("SQLite3"), missing);
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.errorText().contains(QStringLiteral("does not exist"))) << s.errorText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(db->isOpen());

    s = openPulseDatabase(*db, QStringLiteral("SQLite3"), QStringLiteral("  "));
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.errorText().contains(QStringLiteral("No Pulse database file is set")));

    // A driver that is not installed is the driver's refusal, naming the file.
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    auto other = createOdbcDatabase();
    s = openPulseDatabase(*other, QString(), pulse.path());
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.errorText().startsWith(QStringLiteral("Cannot open the Pulse database \"") + pulse.path()))
        << s.errorText().toStdString();
}

TEST(PulseDatabase, OpensAPathWrittenWithBackslashes)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    ASSERT_TRUE(pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode) VALUES (?, ?)"),
                           {1, QStringLiteral("PEN")}));
    QString windowsStyle = pulse.path();
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    auto db = createOdbcDatabase();
    ASSERT_TRUE(openPulseDatabase(*db, QStringLiteral("SQLite3"), windowsStyle));
    SqlRows rows;
    ASSERT_TRUE(db->query(QStringLiteral("SELECT ItemCode FROM Items"), {}, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("itemcode")).toString(), QStringLiteral("PEN"));
}

// The forms the Pulse link writes its statements in, so that Access and the
// test driver read them alike: dates bound (both ends inclusive) and Yes/No
// compared with "<> 0", whether Yes is stored as -1 or 1.
TEST(PulseDatabase, BoundDatesAndYesNoFlagsCompareAsTheLinkWritesThem)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    const QDate today(2026, 12, 12);
    const QString insert = QStringLiteral("INSERT INTO Contract_Prices (ContractID, ContractCustID, ContractStart, "
                                          "ContractEnd, WebUpdate) VALUES (?, 7, ?, ?, ?)");
    ASSERT_TRUE(pulse.exec(insert, {1, today.addDays(-30), today, -1}));          // ends today
    ASSERT_TRUE(pulse.exec(insert, {2, today, today.addYears(1), 1}));            // starts today
    ASSERT_TRUE(pulse.exec(insert, {3, today.addDays(1), today.addYears(1), 0})); // starts tomorrow
    ASSERT_TRUE(pulse.exec(insert, {4, today.addYears(-1), today.addDays(-1), 0})); // ended yesterday
    SqlRows rows = pulse.rows(QStringLiteral("SELECT ContractID FROM Contract_Prices WHERE ContractCustID = ? "
                                             "AND ContractEnd >= ? AND ContractStart <= ? ORDER BY ContractID"),
                              {7, today, today});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("ContractID")).toInt(), 1);
    EXPECT_EQ(rows.value(1, QStringLiteral("ContractID")).toInt(), 2);
    EXPECT_EQ(pulse.scalar(QStringLiteral("SELECT ContractEnd FROM Contract_Prices WHERE ContractID = 1")).toDate(),
              today);
    EXPECT_EQ(pulse.scalar(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")).toInt(), 2);
}

} // namespace
} // namespace quorvel
