/*
 * Tests the ODBC database adapter and its SqlRows result. Connection-string values are braced, and
 * columns are found without regard to case. Bound values are stored byte for byte in a MariaDB
 * test database and in an SQLite file. A password full of separators connects and never shows in
 * an error. Rollback and commit are checked, as are failures on a closed connection or a bad
 * statement. Each TestWebDatabase gets its own name, and most tests stop at once if it is not
 * ready.
 */
#include "adapters/Database.h"
#include "support/TestWebDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestWebDatabase;

TEST(OdbcDatabase, BracedValuesCannotChangeTheConnectionString)
{
    // A closing brace inside the value is doubled: "a;b}c" becomes "{a;b}}c}", so neither ';' nor
    // '}' can end the value early. An empty value gives "{}".
    EXPECT_EQ(odbcBraced(QStringLiteral("a;b}c")), QStringLiteral("{a;b}}c}"));
    EXPECT_EQ(odbcBraced(QString()), QStringLiteral("{}"));
}

TEST(OdbcDatabase, ColumnsAreFoundWithoutRegardToCase)
{
    // Two names that differ in case only: the later one is found, however
    // the name is spelt and however it is given.
    const SqlRows rows(QStringList{QStringLiteral("idOrder"), QStringLiteral("Name"), QStringLiteral("NAME")},
                       {{1, QStringLiteral("first"), QStringLiteral("second")}});
    for (const QString& name : {QStringLiteral("Name"), QStringLiteral("NAME"), QStringLiteral("name")}) {
        // "Name" and "NAME" are one name once case is ignored, and index 2, the later column, wins
        // for every spelling.
        EXPECT_EQ(rows.value(0, name), QVariant(QStringLiteral("second"))) << name.toStdString();
        EXPECT_EQ(rows.columnIndex(name), 2);
    }
    for (const char* name : {"Name", "NAME", "name", "nAmE"})
        EXPECT_EQ(rows.columnIndex(QLatin1String(name)), 2) << name;
    EXPECT_EQ(rows.columnIndex(QLatin1String("idorder")), 0);
    EXPECT_EQ(rows.columnIndex(QLatin1String("missing")), -1);
    EXPECT_FALSE(rows.value(0, QStringLiteral("missing")).isValid());
    // Row 1 does not exist in a one-row result, and reading it gives an invalid QVariant.
    EXPECT_FALSE(rows.value(1, QStringLiteral("idOrder")).isValid());
    EXPECT_TRUE(SqlRows().columns().isEmpty());
    EXPECT_FALSE(SqlRows().hasColumn(QStringLiteral("idOrder")));
    EXPECT_EQ(SqlRows().columnIndex(QLatin1String("idOrder")), -1);

    // A name beyond ASCII, given as Latin-1 text; one Latin-1 cannot spell is
    // still found by a QString.
    const SqlRows accented(QStringList{QStringLiteral("Stra\u00dfe"), QStringLiteral("\u20acPrice")}, {});
    // Given as Latin-1, byte 0xDF is 'ß', so the text matches "Straße".
    EXPECT_EQ(accented.columnIndex(QLatin1String("Stra\xdf"
                                                 "e")),
              0);
    // In Latin-1, byte 0x80 is not '€', so nothing matches. The QString spelling with '€' and a
    // lower-case 'p' still finds column 1.
    EXPECT_EQ(accented.columnIndex(QLatin1String("\x80Price")), -1);
    EXPECT_EQ(accented.columnIndex(QStringLiteral("\u20acprice")), 1);
}

TEST(OdbcDatabase, BoundValuesAreStoredExactly)
{
    TestWebDatabase web(QStringLiteral("adapter_bound"));
    ASSERT_TRUE(web.ready());
    // Quotes, a backslash, a semicolon, SQL keywords and non-ASCII characters. Bound as a
    // parameter, this text must come back unchanged.
    const QString tricky = QStringLiteral("O'Brien \\ \"quoted\" ; DROP TABLE orders; -- \u00a3\u20ac");
    // QVariant() is bound as SQL NULL, checked through isNull below.
    ASSERT_TRUE(web.exec(QStringLiteral("INSERT INTO customers (idcustomer, name, phone) VALUES (?, ?, ?)"),
                         {7, tricky, QVariant()}));
    SqlRows rows;
    // The SELECT names the columns in a case other than the table's, and the value() calls below
    // use yet another case.
    ASSERT_TRUE(web.db().query(QStringLiteral("SELECT Name, PHONE FROM customers WHERE idcustomer = ?"), {7}, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("name")).toString(), tricky);
    EXPECT_TRUE(rows.isNull(0, QStringLiteral("phone")));
    EXPECT_FALSE(rows.value(0, QStringLiteral("nosuchcolumn")).isValid());
    // The DROP TABLE inside the stored text ran as no statement: orders still exists and is empty.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), 0);
}

TEST(OdbcDatabase, TextParametersKeepTheirExactBytesAndComparisons)
{
    TestWebDatabase web(QStringLiteral("adapter_text"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(web.exec(QStringLiteral("INSERT INTO customers (idcustomer, name, email) VALUES (?, ?, ?)"),
                         {1, QStringLiteral("Abc"), QStringLiteral("d\u00e9f \u20ac")}));
    SqlRows rows = web.rows(QStringLiteral("SELECT LENGTH(name) AS l, HEX(name) AS h, HEX(email) AS e FROM customers"));
    // Here LENGTH counts bytes, so 3 bytes and hex 416263 show "Abc" went in as plain ASCII. In
    // the email, é appears as C3A9 and € as E282AC, its UTF-8 bytes.
    EXPECT_EQ(rows.value(0, QStringLiteral("l")).toInt(), 3);
    EXPECT_EQ(rows.value(0, QStringLiteral("h")).toString(), QStringLiteral("416263"));
    EXPECT_EQ(rows.value(0, QStringLiteral("e")).toString(), QStringLiteral("64C3A96620E282AC"));
    // The column's own (case-blind) comparison still applies; "?" in a literal is no parameter.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE name = ? AND email <> '?'"),
                         {QStringLiteral("aBC")})
                  .toInt(),
              1);
    // The '-?-' inside quotes is text, so the two values fill only the two bare markers: "x", then
    // 5.
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT CONCAT(?, '-?-', ?)"), {QStringLiteral("x"), 5}).toString(),
              QStringLiteral("x-?-5"));
}

TEST(OdbcDatabase, SqliteTextParametersAreExactToo)
{
    QTemporaryDir dir;
    auto db = createOdbcDatabase();
    // An SQLite file through the ODBC driver named SQLite3, in a temporary folder removed with the
    // test.
    ASSERT_TRUE(db->open(QStringLiteral("DRIVER={SQLite3};Database=") + dir.path() + QStringLiteral("/t.db")));
    ASSERT_TRUE(db->execute(QStringLiteral("CREATE TABLE t (s TEXT)"), {}));
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("d\u00e9f")}));
    SqlRows rows;
    ASSERT_TRUE(db->query(QStringLiteral("SELECT hex(s) AS h FROM t WHERE s = ?"), {QStringLiteral("d\u00e9f")}, rows));
    ASSERT_EQ(rows.size(), 1);
    // 64C3A966 is "déf" in UTF-8, and the row was found by comparing with the same bound text.
    EXPECT_EQ(rows.value(0, QStringLiteral("h")).toString(), QStringLiteral("64C3A966"));
}

TEST(OdbcDatabase, PasswordWithSeparatorsConnectsAndNeverShowsInErrors)
{
    TestWebDatabase web(QStringLiteral("adapter_pw"));
    ASSERT_TRUE(web.ready());
    const QString user = web.name().left(60);
    // Each of ';', '}', '=' and '{' would end or split a connection-string value if it were not
    // braced.
    const QString password = QStringLiteral("p;w}d=x{y");
    // The password is written straight into the SQL text; it holds no single quote, so the quoted
    // literal stays whole.
    ASSERT_TRUE(web.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(user, password)));
    ASSERT_TRUE(web.exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(web.name(), user)));

    testing::MysqlServer server = web.server();
    server.user = user;
    server.password = password;
    auto db = createOdbcDatabase();
    Status s = db->open(server.connectionString(web.name()));
    EXPECT_TRUE(s) << s.errorText().toStdString();

    // The wrong password contains "secret", so the check below can see whether any part of it
    // reaches the error text.
    server.password = QStringLiteral("wrong;secret");
    auto other = createOdbcDatabase();
    Status bad = other->open(server.connectionString(web.name()));
    ASSERT_FALSE(bad);
    EXPECT_FALSE(bad.errorText().contains(QStringLiteral("secret")));
    web.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
}

TEST(OdbcDatabase, RollbackUndoesAndCommitKeeps)
{
    TestWebDatabase web(QStringLiteral("adapter_tx"));
    ASSERT_TRUE(web.ready());
    auto db = createOdbcDatabase();
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO shipments VALUES (?, ?)"), {1, QStringLiteral("one")}));
    // The first row is rolled back and the second committed, so GROUP_CONCAT lists only 2.
    ASSERT_TRUE(db->rollback());
    ASSERT_TRUE(db->beginTransaction());
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO shipments VALUES (?, ?)"), {2, QStringLiteral("two")}));
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(web.scalar(QStringLiteral("SELECT GROUP_CONCAT(idShipment) FROM shipments")).toString(),
              QStringLiteral("2"));
}

TEST(OdbcDatabase, StatementsFailCleanlyWhenClosedOrWrong)
{
    auto db = createOdbcDatabase();
    SqlRows rows;
    // Before open, both query and execute fail.
    EXPECT_FALSE(db->query(QStringLiteral("SELECT 1"), {}, rows));
    EXPECT_FALSE(db->execute(QStringLiteral("SELECT 1"), {}));

    TestWebDatabase web(QStringLiteral("adapter_err"));
    ASSERT_TRUE(web.ready());
    ASSERT_TRUE(db->open(web.server().connectionString(web.name())));
    Status s = db->query(QStringLiteral("SELECT nosuch FROM orders"), {}, rows);
    ASSERT_FALSE(s);
    // The error text names the unknown column.
    EXPECT_TRUE(s.errorText().contains(QStringLiteral("nosuch"))) << s.errorText().toStdString();
}

} // namespace
} // namespace quorvel
