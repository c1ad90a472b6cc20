/*
 * Tests how kindOfWebWriteFailure sorts a failed Status into one of three kinds, given the
 * connection the Status came from: data the server refused, a broken connection, or a failing
 * target. The first test provokes real server errors on a table built so each insert breaks one
 * rule. The second kills and then closes the connection under a write.
 */
#include "webdb/WebWriteFailure.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// Turns the kind into a name so EXPECT_STREQ failures print something readable; a value outside
// the three cases gives "?".
const char* kindName(WebWriteFailure kind)
{
    switch (kind) {
    case WebWriteFailure::Refused:
        return "Refused";
    case WebWriteFailure::Connection:
        return "Connection";
    case WebWriteFailure::Target:
        return "Target";
    }
    return "?";
}

// What the server says to statements that break a column's, a key's or a
// constraint's rules, and to statements that fail for other reasons.
TEST(WebWriteFailure, TheServersErrorNumberTellsRefusedDataFromAFailingTarget)
{
    WebDbFixture f(QStringLiteral("write_failure"));
    ASSERT_TRUE(f.ready());
    // InnoDB tables, so the foreign key on parent is enforced.
    ASSERT_TRUE(f.web.exec(QStringLiteral("CREATE TABLE parent (id INT PRIMARY KEY) ENGINE=InnoDB")));
    ASSERT_TRUE(f.web.exec(
        QStringLiteral("CREATE TABLE rules (id INT PRIMARY KEY, code VARCHAR(3) NOT NULL, n TINYINT, d DATE,"
                       " parent INT NULL, CHECK (n IS NULL OR n >= 0), FOREIGN KEY (parent) REFERENCES parent (id))"
                       " ENGINE=InnoDB")));
    // Row 1 is seeded so the duplicate-key case has a key to collide with.
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO rules (id, code) VALUES (1, 'a')")));
    const QString insert = QStringLiteral("INSERT INTO rules (id, code, n, d, parent) VALUES (?, ?, ?, ?, ?)");
    // Each insert case breaks one rule of the rules table and must be Refused; a missing table or
    // column must be Target.
    const struct {
        const char* name;
        QString sql;
        QVariantList params;
        WebWriteFailure kind;
    } cases[] = {
        {"too long", insert, {2, "abcd", 1, "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"out of range", insert, {3, "a", 1000, "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"not a number", insert, {4, "a", "abc", "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"no such date", insert, {5, "a", 1, "2026-13-45", QVariant()}, WebWriteFailure::Refused},
        {"null", insert, {6, QVariant(), 1, "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"duplicate key", insert, {1, "a", 1, "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"check", insert, {7, "a", -1, "2026-01-01", QVariant()}, WebWriteFailure::Refused},
        {"foreign key", insert, {8, "a", 1, "2026-01-01", 99}, WebWriteFailure::Refused},
        {"missing table", QStringLiteral("INSERT INTO nowhere (id) VALUES (?)"), {1}, WebWriteFailure::Target},
        {"unknown column", QStringLiteral("UPDATE rules SET nothing = ?"), {1}, WebWriteFailure::Target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Status s = f.connection.execute(c.sql, c.params);
        ASSERT_FALSE(s.ok());
        // On failure the server's code and text are printed to show what was misjudged.
        EXPECT_STREQ(kindName(kindOfWebWriteFailure(s, f.connection)), kindName(c.kind))
            << s.nativeCode().toStdString() << " " << s.errorText().toStdString();
    }

    // Failures without a number of the server's.
    EXPECT_STREQ(kindName(kindOfWebWriteFailure(Status::failure("Injected failure"), f.connection)), "Target");
    EXPECT_STREQ(kindName(kindOfWebWriteFailure(webDataRefusal("blank account"), f.connection)), "Refused");
    EXPECT_TRUE(isWebDataRefusal(webDataRefusal("blank account")));
    EXPECT_FALSE(isWebDataRefusal(Status::success()));
}

TEST(WebWriteFailure, ALostOrClosedConnectionIsAFailureOfTheConnection)
{
    WebDbFixture f(QStringLiteral("write_failure_lost"));
    ASSERT_TRUE(f.ready());
    SqlRows rows;
    ASSERT_TRUE(f.connection.query(QStringLiteral("SELECT CONNECTION_ID() AS id"), {}, rows));
    // KILL on the fixture's other connection ends the session behind f.connection, so the next
    // write meets a lost connection.
    f.web.exec(QStringLiteral("KILL CONNECTION %1").arg(rows.value(0, QStringLiteral("id")).toLongLong()));

    const Status lost = f.connection.execute(QStringLiteral("UPDATE customers SET name = ?"), {"x"});
    ASSERT_FALSE(lost.ok());
    EXPECT_STREQ(kindName(kindOfWebWriteFailure(lost, f.connection)), "Connection")
        << lost.nativeCode().toStdString() << " " << lost.errorText().toStdString();

    // A connection closed on purpose also gives Connection.
    f.connection.close();
    const Status closed = f.connection.execute(QStringLiteral("UPDATE customers SET name = ?"), {"x"});
    ASSERT_FALSE(closed.ok());
    EXPECT_STREQ(kindName(kindOfWebWriteFailure(closed, f.connection)), "Connection");
    // Even a refusal of the data, once the connection is gone, cannot tell
    // the rest of the file apart from it.
    EXPECT_STREQ(kindName(kindOfWebWriteFailure(webDataRefusal("x"), f.connection)), "Connection");
}

} // namespace
} // namespace quorvel
