/*
 * Checks the Pulse database adapter against files made by TestPulseDatabase and opened with the
 * driver named SQLite3. It covers how the driver name and connection string are chosen, and how
 * opening fails on a missing, blank or unopenable file. It also covers how a connection from
 * createPulseDatabase binds parameters. The hook passed to createPulseDatabase records each
 * statement's SQL with its bound parameters, so a test can check the ODBC C and SQL types and byte
 * lengths handed to the driver. Each test builds its own TestPulseDatabase and needs ready()
 * before running statements on it.
 */
#include "adapters/PulseDatabase.h"
#include "support/TestPulseDatabase.h"

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

namespace quorvel {
namespace {

using testing::TestPulseDatabase;

TEST(PulseDatabase, DriverIsTheConfiguredOneOrTheAccessDriver)
{
    // A null or all-blank name falls back to the Access driver name, and any other name is
    // trimmed, so " SQLite3 " becomes "SQLite3".
    EXPECT_EQ(pulseOdbcDriver(QString()), QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    EXPECT_EQ(pulseOdbcDriver(QStringLiteral("  ")), QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    EXPECT_EQ(pulseOdbcDriver(QStringLiteral(" SQLite3 ")), QStringLiteral("SQLite3"));
}

TEST(PulseDatabase, ConnectionStringNamesTheFileForAccessAndSqliteDrivers)
{
    QString cs;
    // The Status tests true on success, and the path goes unbraced into both DBQ and Database with
    // its space kept.
    ASSERT_TRUE(pulseConnectionString(pulseOdbcDriver(QString()), QStringLiteral("/data/Pulse 2.accdb"), cs));
    EXPECT_EQ(cs, QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/data/Pulse 2.accdb;"
                                 "Database=/data/Pulse 2.accdb"));
    // A path that would end a value, or open or close a braced one, cannot be carried.
    for (const char* path : {"/data/a;DRIVER=x.mdb", "/data/{a}.mdb", "/data/a}.mdb"}) {
        const Status s = pulseConnectionString(QStringLiteral("SQLite3"), QString::fromLatin1(path), cs);
        ASSERT_FALSE(s) << path;
        EXPECT_TRUE(s.errorText().contains(QString::fromLatin1(path))) << s.errorText().toStdString();
        // cs still holds the string from the first call, so finding it empty shows that a refused
        // call clears its output.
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
    // An empty driver name takes the Access fallback, which fails here. The message must begin
    // with the path in quotes.
    s = openPulseDatabase(*other, QString(), pulse.path());
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.errorText().startsWith(QStringLiteral("Cannot open the Pulse database \"") + pulse.path()))
        << s.errorText().toStdString();
}

TEST(PulseDatabase, OpensAPathWrittenWithBackslashes)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    // A row goes in first, so the later query proves the backslash path reached this same file and
    // not a new, empty one.
    ASSERT_TRUE(
        pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode) VALUES (?, ?)"), {1, QStringLiteral("PEN")}));
    QString windowsStyle = pulse.path();
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    auto db = createOdbcDatabase();
    ASSERT_TRUE(openPulseDatabase(*db, QStringLiteral("SQLite3"), windowsStyle));
    SqlRows rows;
    ASSERT_TRUE(db->query(QStringLiteral("SELECT ItemCode FROM Items"), {}, rows));
    ASSERT_EQ(rows.size(), 1);
    // The lower-case name still finds the ItemCode column, so lookup by name here does not depend
    // on letter case.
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
    ASSERT_TRUE(pulse.exec(insert, {1, today.addDays(-30), today, -1}));            // ends today
    ASSERT_TRUE(pulse.exec(insert, {2, today, today.addYears(1), 1}));              // starts today
    ASSERT_TRUE(pulse.exec(insert, {3, today.addDays(1), today.addYears(1), 0}));   // starts tomorrow
    ASSERT_TRUE(pulse.exec(insert, {4, today.addYears(-1), today.addDays(-1), 0})); // ended yesterday
    // With both bounds at today, ID 1 (ends today) and ID 2 (starts today) pass. ID 3 fails
    // ContractStart <= today and ID 4 fails ContractEnd >= today, which leaves two rows in ID
    // order.
    SqlRows rows = pulse.rows(QStringLiteral("SELECT ContractID FROM Contract_Prices WHERE ContractCustID = ? "
                                             "AND ContractEnd >= ? AND ContractStart <= ? ORDER BY ContractID"),
                              {7, today, today});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("ContractID")).toInt(), 1);
    EXPECT_EQ(rows.value(1, QStringLiteral("ContractID")).toInt(), 2);
    EXPECT_EQ(pulse.scalar(QStringLiteral("SELECT ContractEnd FROM Contract_Prices WHERE ContractID = 1")).toDate(),
              today);
    // Rows 1 and 2 hold -1 and 1, so "<> 0" counts both and leaves out rows 3 and 4, which hold 0.
    EXPECT_EQ(pulse.scalar(QStringLiteral("SELECT COUNT(*) FROM Contract_Prices WHERE WebUpdate <> 0")).toInt(), 2);
}

// One statement run again and again on the Pulse connection: values that
// fit the last run's binding (same types, same UTF-16 length) go into its
// buffers, the others are bound afresh; every run stores its own values,
// and a run refused before it reaches the driver changes nothing after it.
TEST(PulseDatabase, AStatementRunAgainStoresEachRunsOwnValues)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    auto db = createPulseDatabase();
    ASSERT_TRUE(openPulseDatabase(*db, QStringLiteral("SQLite3"), pulse.path()));
    const QString insert = QStringLiteral(
        "INSERT INTO Customers (CustID, CustCode, CustAlias, CustName) VALUES (?, ?, ?, ?)");
    // Runs 1 and 2 have the same types and lengths (three UTF-16 units in each text), so run 2
    // reuses run 1's buffers. Run 3 changes the lengths and moves the null to CustAlias, so it is
    // bound anew. Runs 4 and 5 add an empty string and 300-character text.
    const QList<QVariantList> runs = {
        {1, QStringLiteral("C\u00e91"), QStringLiteral("abc"), QVariant()},
        {2, QStringLiteral("C\u00e92"), QStringLiteral("xyz"), QVariant()},    // in place
        {3, QStringLiteral("C3 longer"), QVariant(), QStringLiteral("named")}, // anew
        {4, QStringLiteral("C4 longer"), QStringLiteral(""), QStringLiteral("other")},
        {5, QStringLiteral("C5"), QString(300, QLatin1Char('y')), QVariant()},
    };
    for (const QVariantList& row : runs)
        ASSERT_TRUE(db->execute(insert, row));
    // 2^40 does not fit an Access Long, so this run is refused. Run 7 after it must store its own
    // values, with nothing carried over.
    EXPECT_FALSE(db->execute(insert, {qlonglong(1) << 40, QStringLiteral("C6"), QStringLiteral("abc"), QVariant()}));
    ASSERT_TRUE(db->execute(insert, {7, QStringLiteral("C7"), QStringLiteral("zzz"), QVariant()}));

    SqlRows rows;
    ASSERT_TRUE(
        db->query(QStringLiteral("SELECT CustCode, CustAlias, CustName FROM Customers ORDER BY CustID"), {}, rows));
    ASSERT_EQ(rows.size(), runs.size() + 1);
    for (int r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r + 1);
        for (int c = 0; c < 3; ++c) {
            // runs[r][0] is the unselected CustID, so result column c pairs with entry c + 1.
            // Null-ness is checked apart from the text because a null and an empty value both give
            // an empty string.
            EXPECT_EQ(rows.value(r, c).isNull(), runs[r][c + 1].isNull());
            EXPECT_EQ(rows.value(r, c).toString(), runs[r][c + 1].toString());
        }
    }
    EXPECT_EQ(rows.value(5, 0).toString(), QStringLiteral("C7"));
    EXPECT_EQ(rows.value(5, 1).toString(), QStringLiteral("zzz"));
}

// What the Pulse connection hands the driver: every whole number as an
// Access Long (one beyond it refused by name, never a 64-bit integer), text
// as UTF-16 of its exact length, long text as long text; and text comes
// back exactly. Opening it runs no statement of its own.
TEST(PulseDatabase, BindsWhatAccessTakesAndReadsTextExactly)
{
    TestPulseDatabase pulse;
    ASSERT_TRUE(pulse.ready());
    std::vector<std::pair<QString, std::vector<BoundParameter>>> seen;
    auto db = createPulseDatabase([&seen](const QString& sql, const std::vector<BoundParameter>& parameters) {
        seen.push_back({sql, parameters});
    });
    ASSERT_TRUE(openPulseDatabase(*db, QStringLiteral("SQLite3"), pulse.path()));
    // gtest builds the streamed message only when the check fails, that is when seen has an entry,
    // so front() then has one to read.
    EXPECT_TRUE(seen.empty()) << "opened with " << seen.front().first.toStdString();

    // The code is twelve UTF-16 units, three of them non-ASCII, so a narrow encoding or a
    // character-for-byte length would show below.
    const QString code = QStringLiteral("Zo\u00eb's Caf\u00e9 \u20ac");
    const QString longText = QString(300, QLatin1Char('x'));
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustAlias, CustName, CustEmail)"
                                           " VALUES (?, ?, ?, ?, ?)"),
                            {qlonglong(7), code, longText, QVariant(), QString()}));
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<BoundParameter>& p = seen.back().second;
    ASSERT_EQ(p.size(), 5u);
    // The qlonglong 7 fits in 32 bits, so it goes out as a signed Long with SQL_INTEGER.
    EXPECT_EQ(p[0].cType, SQL_C_SLONG);
    EXPECT_EQ(p[0].sqlType, SQL_INTEGER);
    EXPECT_EQ(p[1].cType, SQL_C_WCHAR);
    EXPECT_EQ(p[1].sqlType, SQL_WVARCHAR);
    // Lengths are in bytes: 12 units times 2 gives 24.
    EXPECT_EQ(p[1].length, code.size() * 2) << "no terminator counted";
    EXPECT_EQ(p[2].sqlType, SQL_WLONGVARCHAR);
    EXPECT_EQ(p[3].length, -1);
    // The null QVariant above gets -1, the ODBC null marker, while the empty QString is text of
    // length 0 and not a null.
    EXPECT_EQ(p[4].length, 0);

    SqlRows rows;
    ASSERT_TRUE(db->query(QStringLiteral("SELECT CustCode, CustAlias, CustName, CustEmail FROM Customers"
                                         " WHERE CustID = ? AND CustCode = ?"),
                          {qulonglong(7), code}, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("CustCode")).toString(), code);
    EXPECT_EQ(rows.value(0, QStringLiteral("CustAlias")).toString(), longText);
    EXPECT_TRUE(rows.isNull(0, QStringLiteral("CustName")));
    EXPECT_EQ(rows.value(0, QStringLiteral("CustEmail")).toString(), QString());
    // LENGTH counts the characters stored; equal to code.size(), it shows nothing extra was stored
    // with the text.
    EXPECT_EQ(pulse.scalar(QStringLiteral("SELECT LENGTH(CustCode) FROM Customers")).toInt(), code.size());

    // 2^40 and 3000000000 lie above 2147483647, and -3000000000 lies below -2147483648, so none
    // fits a Long, whether given as qlonglong or uint.
    for (const QVariant& tooLarge :
         {QVariant(qlonglong(1) << 40), QVariant(uint(3000000000u)), QVariant(qlonglong(-3000000000LL))}) {
        const Status s = db->query(QStringLiteral("SELECT CustCode FROM Customers WHERE CustID = ?"), {tooLarge}, rows);
        ASSERT_FALSE(s) << tooLarge.toString().toStdString();
        EXPECT_EQ(s.errorText(), QStringLiteral("Parameter 1 (%1) is no whole number an Access Long can hold")
                                     .arg(tooLarge.toString()));
    }
    // Every recorded binding, the qulonglong query included, must avoid every 64-bit integer C and
    // SQL type.
    for (const auto& [sql, parameters] : seen) {
        for (const BoundParameter& b : parameters)
            EXPECT_TRUE(b.cType != SQL_C_SBIGINT && b.cType != SQL_C_UBIGINT && b.sqlType != SQL_BIGINT)
                << sql.toStdString();
    }
}

} // namespace
} // namespace quorvel
