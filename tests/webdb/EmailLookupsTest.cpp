#include "webdb/EmailLookups.h"

#include "core/TextHelpers.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebDbFixture.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <gtest/gtest.h>

#include <QSet>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// Addresses as web customers and users hold them ("'" as the shop stores it).
const char* const kStored[] = {
    "a@x.example",
    "Mixed@Case.Example",
    "o&#39;neil@x.example",
    "straße@x.example",
    "café@x.example",
    "trail@x.example",
    "",
    "second@x.example",
    "A@X.EXAMPLE",
};

// Addresses looked up, as a back office gives them.
const char* const kLookedUp[] = {
    "A@X.EXAMPLE",
    "a@X.EXAMPLE",
    "mixed@CASE.example",
    "o'neil@X.example",
    "straße@x.example",
    "STRASSE@x.example",
    "CAFÉ@x.example",
    "cafe@x.example",
    " ",
    "",
    "trail@x.example ",
    " trail@x.example",
    "nobody@x.example",
    "second@x.example.",
};

// Ids of the rows that `condition` finds for `email`.
QSet<QString> idsFound(TirovanConnection& connection, const QString& sql, const QString& email)
{
    WebDbStatements db(connection);
    const SqlRows rows = db.query(sql, {emailParameter(email)});
    QSet<QString> ids;
    for (int r = 0; r < rows.size(); ++r)
        ids.insert(textOf(rows, r, QStringLiteral("id")));
    return ids;
}

// A shop with the stored addresses as main addresses and as users, among
// enough others that the server would rather use a key than read the table.
void fillShop(WebDbFixture& f)
{
    int id = 1;
    for (const char* email : kStored) {
        f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, email, visionAccount) VALUES (?, ?, ?)"),
                   {id, QString::fromUtf8(email), QStringLiteral("ACC%1").arg(id)});
        f.web.exec(QStringLiteral("INSERT INTO customers_users (idUser, idCustomer, email) VALUES (?, ?, ?)"),
                   {id, id, QString::fromUtf8(email)});
        ++id;
    }
    f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, email, visionAccount) SELECT 1000 + seq,"
                              " CONCAT('filler', seq, '@shop.example'), CONCAT('F', seq) FROM seq_1_to_400"));
    f.web.exec(QStringLiteral("INSERT INTO customers_users (idUser, idCustomer, email) SELECT 1000 + seq, 1000 + seq,"
                              " CONCAT('filler', seq, '@shop.example') FROM seq_1_to_400"));
    f.web.exec(QStringLiteral("ANALYZE TABLE customers, customers_users"));
}

// The look-ups find, for every address in any case, with blanks, an
// apostrophe or letters beyond ASCII, the rows that comparing the upper-cased
// column with the upper-cased address finds, and they find them through the
// shop's keys on the e-mail columns.
TEST(EmailLookups, FindTheRowsOfAnUpperCaseComparisonThroughTheShopsKeys)
{
    WebDbFixture f(QStringLiteral("email_lookups"));
    ASSERT_TRUE(f.ready());
    fillShop(f);
    const struct {
        EmailColumn column;
        const char* table;
    } tables[] = {{EmailColumn::Customers, "customers"}, {EmailColumn::Users, "customers_users"}};
    for (const auto& t : tables) {
        const QString table = QString::fromLatin1(t.table);
        const QString id = t.column == EmailColumn::Customers ? QStringLiteral("idCustomer") : QStringLiteral("idUser");
        const QString condition = emailIs(f.connection, t.column, QStringLiteral("email"));
        EXPECT_EQ(condition, QStringLiteral("email = ?"));
        const QString sql = QStringLiteral("SELECT %1 AS id FROM %2 WHERE ").arg(id, table) + condition;
        const QString reference =
            QStringLiteral("SELECT %1 AS id FROM %2 WHERE UPPER(email) = UPPER(?)").arg(id, table);
        for (const char* email : kLookedUp) {
            SCOPED_TRACE(table.toStdString() + " <- \"" + email + "\"");
            const QString address = QString::fromUtf8(email);
            EXPECT_EQ(idsFound(f.connection, sql, address), idsFound(f.connection, reference, address));
        }
        // Through the key, a handful of rows.
        const SqlRows plan = f.web.rows(QStringLiteral("EXPLAIN SELECT %1 FROM %2 WHERE ").arg(id, table) + condition,
                                        {QStringLiteral("a@x.example")});
        ASSERT_EQ(plan.size(), 1);
        EXPECT_EQ(plan.value(0, QStringLiteral("key")).toString(), table + QStringLiteral("_email"));
        EXPECT_LE(plan.value(0, QStringLiteral("rows")).toInt(), 5);
    }
    // A few the table above must have shown, spelt out.
    const QString users = QStringLiteral("SELECT idUser AS id FROM customers_users WHERE ")
                          + emailIs(f.connection, EmailColumn::Users, QStringLiteral("email"));
    EXPECT_EQ(idsFound(f.connection, users, QStringLiteral("A@X.EXAMPLE")),
              (QSet<QString>{QStringLiteral("1"), QStringLiteral("9")}));
    EXPECT_EQ(idsFound(f.connection, users, QStringLiteral("O'NEIL@x.example")), QSet<QString>{QStringLiteral("3")});
    // The same address in the same letters is the same user, also where
    // upper-casing makes "ß" two letters.
    EXPECT_EQ(idsFound(f.connection, users, QStringLiteral("straße@x.example")), QSet<QString>{QStringLiteral("4")});
}

// Where a shop's column compares with case, the look-up upper-cases both
// sides, so it finds the same rows (reading the whole table).
TEST(EmailLookups, AColumnThatComparesWithCaseIsComparedUpperCased)
{
    WebDbFixture f(QStringLiteral("email_lookups_cs"));
    ASSERT_TRUE(f.ready());
    fillShop(f);
    ASSERT_TRUE(
        f.web.exec(QStringLiteral("ALTER TABLE customers_users MODIFY email VARCHAR(255) COLLATE utf8mb4_bin")));
    QString database = f.web.name();
    ASSERT_TRUE(openTirovan(f.p.ctx, f.connection, database, true)); // a new connection asks again
    const QString condition = emailIs(f.connection, EmailColumn::Users, QStringLiteral("u.email"));
    EXPECT_EQ(condition, QStringLiteral("UPPER(u.email) = UPPER(?)"));
    EXPECT_EQ(emailIs(f.connection, EmailColumn::Customers, QStringLiteral("c.email")), QStringLiteral("c.email = ?"));
    const QString sql = QStringLiteral("SELECT u.idUser AS id FROM customers_users u WHERE ") + condition;
    EXPECT_EQ(idsFound(f.connection, sql, QStringLiteral("a@X.example")),
              (QSet<QString>{QStringLiteral("1"), QStringLiteral("9")}));
    EXPECT_EQ(idsFound(f.connection, sql, QStringLiteral("MIXED@case.example")), QSet<QString>{QStringLiteral("2")});
}

TEST(EmailLookups, CollationsThatCompareWithoutCase)
{
    const struct {
        const char* collation;
        bool withoutCase;
    } cases[] = {
        {"utf8mb4_general_ci", true},
        {"latin1_swedish_ci", true},
        {"utf8mb4_unicode_520_ci", true},
        {"utf8mb4_0900_ai_ci", true},
        {"utf8mb4_bin", false},
        {"utf8mb4_0900_as_cs", false},
        {"binary", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comparesWithoutCase(QString::fromLatin1(c.collation)), c.withoutCase) << c.collation;
}

// The customer writer's check of every address a customer brings refuses it
// exactly when the Part's comparison (upper-cased main address or user of a
// customer that has users) finds another back-office account: in any case, a
// main address against another customer's users and the reverse, blanks.
TEST(EmailLookups, TheCustomerWritersCheckRefusesWhatTheUpperCaseComparisonFinds)
{
    WebDbFixture f(QStringLiteral("email_conflicts"));
    ASSERT_TRUE(f.ready());
    // OWN1's main address is none of its users'; OWN2 has a blank main
    // address and user; SHOP has no account.
    f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, email, visionAccount, idUser, idAddress) VALUES"
                              " (1, 'Main@Own.example', 'OWN1', 11, 1), (2, '', 'OWN2', 21, 2),"
                              " (3, 'shop@web.example', NULL, 31, 3), (4, 'nouser@own.example', 'OWN4', NULL, 4),"
                              " (5, 'straße@own.example', 'OWN5', 51, 5)"));
    f.web.exec(QStringLiteral("INSERT INTO customers_users (idUser, idCustomer, email) VALUES"
                              " (11, 1, 'user@own.example'), (21, 2, ''), (31, 3, 'shop@web.example'),"
                              " (51, 5, 'straße@own.example')"));
    const char* const cases[] = {
        "user@OWN.example",                 // a user of another customer, as the main address
        "new@new.example;MAIN@own.EXAMPLE", // another customer's main address, as a user
        "main@own.example ",                // a trailing blank
        "new@new.example; ",                // a blank address
        "SHOP@web.example",                 // a customer without an account
        "nouser@own.example",               // a customer without users
        "STRASSE@own.example",              // upper-casing makes "ß" two letters
        "straße@OWN.example",               //
        "new@new.example",                  // nobody's
    };
    int n = 0;
    for (const char* emails : cases) {
        SCOPED_TRACE(emails);
        const QString field = QString::fromUtf8(emails);
        // What the Part's comparison finds for each address, in order.
        QString owner, taken;
        for (int k = 1; owner.isEmpty(); ++k) {
            const QString email = GetField(field, k, QStringLiteral(";"));
            if (email.isEmpty())
                break;
            const SqlRows rows = f.web.rows(QStringLiteral(
                                                "SELECT DISTINCT c.VisionAccount FROM customers c, customers_users cu"
                                                " WHERE c.idCustomer = cu.idCustomer AND (UPPER(c.email) = UPPER(?) OR"
                                                " UPPER(cu.email) = UPPER(?))"),
                                            {emailParameter(email), emailParameter(email)});
            for (int r = 0; r < rows.size() && owner.isEmpty(); ++r) {
                if (!textOf(rows, r, QStringLiteral("VisionAccount")).trimmed().isEmpty()) {
                    owner = textOf(rows, r, QStringLiteral("VisionAccount"));
                    taken = email;
                }
            }
        }
        CustomerRecord c;
        c.AccountCode = QStringLiteral("NEW%1").arg(++n);
        c.Name = QStringLiteral("New Customer");
        c.Email = field;
        c.DeliveryAddressRefs = QStringList{QString()};
        QString message;
        NewWebUserList users{NewWebUserEntry{}};
        Status outcome = Status::success();
        const QString id = InsertTirovanCustomer(f.p.ctx, f.connection, c, true, message, {}, users, &outcome);
        if (owner.isEmpty()) {
            EXPECT_FALSE(id.isEmpty()) << message.toStdString();
            // Out of the way of the cases after it.
            for (const char* table : {"customers", "customers_users", "customers_settings", "addresses"})
                f.web.exec(QStringLiteral("DELETE FROM %1 WHERE idCustomer = ?").arg(QLatin1String(table)), {id});
        } else {
            EXPECT_EQ(id, QString());
            EXPECT_TRUE(isWebDataRefusal(outcome));
            EXPECT_TRUE(message.startsWith(QStringLiteral("The email address: ") + taken
                                           + QStringLiteral(" already exists for back office account: ") + owner))
                << message.toStdString();
        }
    }
}

} // namespace
} // namespace quorvel
