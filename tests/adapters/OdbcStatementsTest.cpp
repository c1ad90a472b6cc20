// A MariaDB connection runs its statements on the driver's own handle
// (OdbcStatements); what it reads, stores and reports must be what QtSql's
// ODBC driver reads, stores and reports for the same statements.

#include "adapters/Database.h"
#include "support/QtPrinters.h"
#include "support/TestWebDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestWebDatabase;

// The same database through QtSql's ODBC driver, read the way the adapter
// read every statement before.
class QtSqlConnection {
public:
    // QSqlDatabase keeps connections in a process-wide registry by name, so each instance takes a
    // new name from the counter to avoid clashing with another.
    explicit QtSqlConnection(const QString& connectionString)
    {
        static int counter = 0;
        m_name = QStringLiteral("qtsql-reference-%1").arg(counter++);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
        db.setDatabaseName(connectionString);
        // The result of open is kept for isOpen(); it is reported nowhere else.
        m_open = db.open();
    }
    // Only the name is held, not a QSqlDatabase copy. Queries made in run() are gone by the time
    // the connection is removed here.
    ~QtSqlConnection() { QSqlDatabase::removeDatabase(m_name); }
    bool isOpen() const { return m_open; }

    // The outcome of run(). On failure only error and nativeCode are set; on success columns and
    // rows hold every row read.
    struct Result {
        QStringList columns;
        QList<QVariantList> rows;
        QString error;
        QString nativeCode;
    };
    // Without parameters the SQL runs directly; with them it is prepared and the values are bound
    // by position in order. These are the two paths the adapter is compared on.
    Result run(const QString& sql, const QVariantList& params = {}) const
    {
        Result r;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        bool ok;
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant& p : params)
                q.addBindValue(p);
            // A failed prepare skips exec, so lastError still holds the prepare error.
            ok = ok && q.exec();
        }
        if (!ok) {
            // Trimmed, because it is compared exactly with the adapter's errorText().
            r.error = q.lastError().text().trimmed();
            r.nativeCode = q.lastError().nativeErrorCode();
            return r;
        }
        for (int i = 0; i < q.record().count(); ++i)
            r.columns << q.record().fieldName(i);
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < r.columns.size(); ++i)
                row << q.value(i);
            r.rows << row;
        }
        return r;
    }

private:
    QString m_name;
    bool m_open = false;
};

// Compares the adapter's rows with QtSql's cell by cell: column names and row count first, then
// each value's type, nullness and equality.
void expectSameRows(const SqlRows& ours, const QtSqlConnection::Result& theirs)
{
    ASSERT_EQ(ours.columns(), theirs.columns);
    ASSERT_EQ(ours.size(), theirs.rows.size());
    for (int r = 0; r < ours.size(); ++r) {
        for (int c = 0; c < theirs.columns.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r).arg(theirs.columns[c]).toStdString());
            const QVariant a = ours.value(r, c);
            const QVariant& b = theirs.rows[r][c];
            EXPECT_EQ(a.typeId(), b.typeId()) << a.typeName() << " / " << b.typeName();
            EXPECT_EQ(a.isNull(), b.isNull());
            EXPECT_EQ(a, b);
            // Separates a null string from an empty one. Row 3 stores '' where row 2 stores NULL,
            // and toString() alone would give "" for both.
            EXPECT_EQ(a.toString().isNull(), b.toString().isNull());
            // Doubles are also compared bit for bit, because == takes 0.0 and -0.0 as equal.
            if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
                const double x = a.toDouble(), y = b.toDouble();
                EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x << " / " << y;
            }
        }
    }
}

// One column of each MariaDB type compared. utf8mb4 is needed because the text in row 1 includes a
// character outside the Basic Multilingual Plane.
const char kColumnTypes[] =
    "CREATE TABLE t (id INT PRIMARY KEY, i INT, iu INT UNSIGNED, ti TINYINT, tiu TINYINT UNSIGNED, si SMALLINT, "
    "siu SMALLINT UNSIGNED, mi MEDIUMINT, miu MEDIUMINT UNSIGNED, bi BIGINT, biu BIGINT UNSIGNED, d DECIMAL(12,4), "
    "dl DECIMAL(30,10), f FLOAT, db DOUBLE, vc VARCHAR(20), c CHAR(5), tx TEXT, lt LONGTEXT, bl BLOB, "
    "vb VARBINARY(10), bn BINARY(4), dt DATE, tm TIME, dtt DATETIME, dt3 DATETIME(3), ts TIMESTAMP NULL, b1 BIT(1), "
    "b8 BIT(8), y YEAR, e ENUM('a','b'), st SET('x','y'), j JSON) DEFAULT CHARSET=utf8mb4";

// Row 1 holds ordinary values, including non-ASCII text, 3,000 'é' and 70,000 'x'. Row 2 is NULL
// in every column but id. Row 3 holds extremes: the lowest INT and BIGINT shown, the highest INT
// UNSIGNED, empty strings, zero dates and a negative TIME.
const char kRows[] =
    "INSERT INTO t VALUES "
    "(1, -5, 7, -3, 250, 300, 65000, -70000, 16000000, -9000000000, 18000000000000000000, 12.3456, "
    "12345678901234567890.0123456789, 1.1, 2.2000000000000002, 'd\u00e9f \u20ac \U0001F600', 'ab', REPEAT('\u00e9', 3000), "
    "REPEAT('x', 70000), x'00ff00', x'0102', x'61626364', '2026-12-10', '10:11:12', '2026-12-10 10:11:12', "
    "'2026-12-10 10:11:12.345', '2026-12-10 10:11:12', b'1', b'10100101', 2026, 'b', 'x,y', '{\"a\": 1}'),"
    "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    "(3, -2147483648, 4294967295, -128, 0, -32768, 0, 0, 0, -9223372036854775807, 0, -0.0001, 0, -3.4e38, 1e308, "
    "'', '', '', '', '', '', x'00000000', '0000-00-00', '-838:59:59', '0000-00-00 00:00:00', '1970-01-01 00:00:00.001', "
    "NULL, b'0', b'0', 0, 'a', '', '[]')";

TEST(OdbcStatements, MariaDbValuesReadAsQtSqlReadsThem)
{
    TestWebDatabase web(QStringLiteral("statements_values"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(web.exec(QLatin1String(kColumnTypes)));
    // The row literal holds non-ASCII characters, so it is read as UTF-8 and not Latin-1.
    ASSERT_TRUE(web.exec(QString::fromUtf8(kRows)));
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    const QtSqlConnection qt(web.server().connectionString(web.name()));
    ASSERT_TRUE(qt.isOpen());

    // Prepared (a parameter) and direct, twice each (the kept statement
    // again), and expressions whose columns have no table.
    const QString all = QStringLiteral("SELECT * FROM t WHERE id >= ? ORDER BY id");
    // Columns that come from no table: a NULL literal, window sums, a cast to UNSIGNED and decimal
    // arithmetic. Their types come from the server alone.
    const QString expressions = QStringLiteral(
        "SELECT '' AS empty, NULL AS nothing, COUNT(*) OVER () AS n, 1.5 AS lit, CAST(id AS UNSIGNED) AS u, "
        "CONCAT(vc, '-', id) AS joined, SUM(d) OVER () AS total, LENGTH(lt) AS l, id * 1.0 / 3 AS third "
        "FROM t ORDER BY id");
    // The second round runs the same SQL again on the same connection, so a statement the adapter
    // kept must read as one prepared afresh.
    for (int round = 0; round < 2; ++round) {
        SqlRows rows;
        // id >= 1 takes all three rows.
        const Status read = db->query(all, {1}, rows);
        ASSERT_TRUE(read) << read.errorText().toStdString();
        expectSameRows(rows, qt.run(all, {1}));
        ASSERT_TRUE(db->query(expressions, {}, rows));
        expectSameRows(rows, qt.run(expressions));
    }
}

// The same SQL runs before and after its column changes from INT to VARCHAR. The second read must
// give the new text, not a value read with the old column type.
TEST(OdbcStatements, AKeptStatementFollowsAChangedColumn)
{
    TestWebDatabase web(QStringLiteral("statements_alter"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE TABLE k (id INT PRIMARY KEY, v INT)")));
    ASSERT_TRUE(web.exec(QStringLiteral("INSERT INTO k VALUES (1, 42)")));
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    const QString sql = QStringLiteral("SELECT v FROM k WHERE id = ?");
    SqlRows rows;
    ASSERT_TRUE(db->query(sql, {1}, rows));
    EXPECT_EQ(rows.value(0, 0), QVariant(42));

    ASSERT_TRUE(web.exec(QStringLiteral("ALTER TABLE k MODIFY v VARCHAR(10)")));
    ASSERT_TRUE(web.exec(QStringLiteral("UPDATE k SET v = 'forty-two'")));
    ASSERT_TRUE(db->query(sql, {1}, rows));
    EXPECT_EQ(rows.value(0, 0), QVariant(QStringLiteral("forty-two")));

    // A kept SELECT run for its effect only, then read again.
    ASSERT_TRUE(db->execute(sql, {1}));
    ASSERT_TRUE(db->query(sql, {1}, rows));
    EXPECT_EQ(rows.size(), 1);
}

// The same rows go through both drivers into twin tables. The join then counts the pairs that
// match in every column.
TEST(OdbcStatements, ParametersAreStoredAsQtSqlStoresThem)
{
    TestWebDatabase web(QStringLiteral("statements_params"));
    ASSERT_TRUE(web.ready());
    const QString table = QStringLiteral(
        "(n INT AUTO_INCREMENT PRIMARY KEY, i INT, ll BIGINT, u INT UNSIGNED, ull BIGINT UNSIGNED, d DOUBLE, "
        "dd DECIMAL(12,4), b TINYINT, bl VARBINARY(20), dt DATE, tm TIME, dtt DATETIME(3), nul VARCHAR(5))");
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE TABLE ours ") + table));
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE TABLE theirs ") + table));
    const QString insert = QStringLiteral(
        "INSERT INTO %1 (i, ll, u, ull, d, dd, b, bl, dt, tm, dtt, nul) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Row 1 holds 0.1 + 0.2 (not exact in binary), unsigned values above the signed range, bytes
    // with a NUL, a time with milliseconds and an untyped null. Row 2 holds zeros, -1e300, an
    // empty byte array and a null typed as int.
    const QList<QVariantList> values = {
        {-7, qlonglong(-9000000000LL), 4000000000U, qulonglong(18000000000000000000ULL), 0.1 + 0.2, 1.23456, true,
         QByteArray("a\0b", 3), QDate(2026, 12, 10), QTime(10, 11, 12),
         QDateTime(QDate(2026, 12, 10), QTime(1, 2, 3, 456)), QVariant()},
        {0, qlonglong(0), 0U, qulonglong(0), -1e300, -0.00005, false, QByteArray(""), QDate(1999, 1, 1), QTime(0, 0),
         QDateTime(QDate(1970, 1, 2), QTime(0, 0)), QVariant(QMetaType::fromType<int>())},
    };
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    const QtSqlConnection qt(web.server().connectionString(web.name()));
    ASSERT_TRUE(qt.isOpen());
    for (const QVariantList& row : values) {
        ASSERT_TRUE(db->execute(insert.arg(QStringLiteral("ours")), row));
        ASSERT_TRUE(qt.run(insert.arg(QStringLiteral("theirs")), row).error.isEmpty());
    }
    // n, from AUTO_INCREMENT, pairs the rows in insertion order. USING compares with =, which
    // never matches NULL, so nul is compared with the NULL-safe <=>. The count equals
    // values.size() only if every pair matches.
    EXPECT_EQ(web.scalar(
                     QStringLiteral("SELECT COUNT(*) FROM ours o JOIN theirs t USING (n, i, ll, u, ull, d, dd, b, bl, "
                                    "dt, tm, dtt) WHERE o.nul <=> t.nul"))
                  .toInt(),
              values.size());
}

TEST(OdbcStatements, AStatementRunAgainStoresEachRunsOwnValues)
{
    // One kept statement run again and again: values that fit the last
    // run's binding (same type and length) are written into its buffers,
    // the others bound afresh; every run must store its own values.
    TestWebDatabase web(QStringLiteral("statements_rerun"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE TABLE r (n INT PRIMARY KEY, t VARCHAR(20), x VARCHAR(20), d DOUBLE,"
                                        " b VARBINARY(8), dt DATE) DEFAULT CHARSET=utf8mb4")));
    const QString insert = QStringLiteral("INSERT INTO r (n, t, x, d, b, dt) VALUES (?, ?, ?, ?, ?, ?)");
    // Run 3 turns x from an int into text and sets d and dt to NULL. Run 4 sets x to NULL and b to
    // an empty array. Run 5 gives x as "" and b as a null QByteArray. Run 6 gives t as "" and b as
    // two NUL bytes.
    const QList<QVariantList> runs = {
        {1, QStringLiteral("abc"), 7, 0.5, QByteArray("ab"), QDate(2026, 1, 1)},
        {2, QStringLiteral("xyz"), 8, 1.5, QByteArray("cd"), QDate(2026, 1, 2)},                        // all in place
        {3, QStringLiteral("longer"), QStringLiteral("text"), QVariant(), QByteArray("e"), QVariant()}, // all anew
        {4, QStringLiteral("\u00e9t\u00e9"), QVariant(), 2.5, QByteArray(""), QDate(2026, 1, 4)},
        {5, QStringLiteral("\u00e9t\u00e9"), QStringLiteral(""), 3.5, QByteArray(), QDate(2026, 1, 5)},
        {6, QStringLiteral(""), QStringLiteral("z"), QVariant(), QByteArray("\0\0", 2), QDate(2026, 1, 6)},
    };
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    for (const QVariantList& row : runs) {
        const Status s = db->execute(insert, row);
        ASSERT_TRUE(s) << s.errorText().toStdString();
    }
    // A run the server refuses, then one more: the statement is prepared
    // afresh and still stores what it is given.
    EXPECT_FALSE(db->execute(insert, runs.first()));
    // n = 7, with run 1's values but other bytes and a new date, to show the refused run left
    // nothing behind.
    ASSERT_TRUE(db->execute(insert, {7, QStringLiteral("abc"), 7, 0.5, QByteArray("zz"), QDate(2026, 1, 7)}));

    SqlRows stored;
    ASSERT_TRUE(db->query(QStringLiteral("SELECT t, x, d, b, dt FROM r ORDER BY n"), {}, stored));
    ASSERT_EQ(stored.size(), runs.size() + 1);
    for (int r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r + 1);
        const QVariantList& row = runs[r];
        EXPECT_EQ(stored.value(r, 0).toString(), row[1].toString());
        // Nullness is checked apart from the text, since NULL and "" both give "" from toString().
        EXPECT_EQ(stored.value(r, 1).isNull(), row[2].isNull());
        EXPECT_EQ(stored.value(r, 1).toString(), row[2].toString());
        EXPECT_EQ(stored.value(r, 2).isNull(), row[3].isNull());
        EXPECT_EQ(stored.value(r, 2).toDouble(), row[3].toDouble());
        EXPECT_EQ(stored.value(r, 3).toByteArray(), row[4].toByteArray());
        EXPECT_EQ(stored.value(r, 4).isNull(), row[5].isNull());
        EXPECT_EQ(stored.value(r, 4).toDate(), row[5].toDate());
    }
    // Row 6 is the run with n = 7, after the six rows of runs.
    EXPECT_EQ(stored.value(6, 3).toByteArray(), QByteArray("zz"));
    EXPECT_EQ(stored.value(6, 4).toDate(), QDate(2026, 1, 7));
}

// Each bad statement runs through both drivers, and the adapter's error text and native code must
// match QtSql's word for word.
TEST(OdbcStatements, FailuresReadAsQtSqlWordsThem)
{
    TestWebDatabase web(QStringLiteral("statements_errors"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE TABLE u (id INT PRIMARY KEY)")));
    ASSERT_TRUE(web.exec(QStringLiteral("INSERT INTO u VALUES (1)")));
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    const QtSqlConnection qt(web.server().connectionString(web.name()));
    ASSERT_TRUE(qt.isOpen());
    // The cases cover three failures: refused when prepared, refused when run directly, and
    // refused only when run (the duplicate key 1). A missing table is the fourth.
    const struct {
        const char* sql;
        QVariantList params;
    } cases[] = {
        {"SELECT nosuch FROM u WHERE id = ?", {1}}, // refused when prepared
        {"SELECT nosuch FROM u", {}},               // refused when run directly
        {"INSERT INTO u VALUES (?)", {1}},          // refused when run
        {"INSERT INTO nosuch VALUES (?)", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const Status s = db->execute(QLatin1String(c.sql), c.params);
        ASSERT_FALSE(s);
        const QtSqlConnection::Result theirs = qt.run(QLatin1String(c.sql), c.params);
        EXPECT_EQ(s.errorText(), theirs.error);
        EXPECT_EQ(s.nativeCode(), theirs.nativeCode);
        // A native code must be present, so the equality above does not pass on two empty strings.
        EXPECT_FALSE(s.nativeCode().isEmpty());
        // The statement is usable again once the cause is gone.
    }
    // With row 1 gone, the same INSERT that failed on a duplicate key now succeeds.
    ASSERT_TRUE(web.exec(QStringLiteral("DELETE FROM u")));
    EXPECT_TRUE(db->execute(QStringLiteral("INSERT INTO u VALUES (?)"), {1}));
}

} // namespace
} // namespace quorvel
