/*
 * Tests the web database look-ups, each test on a database of its own from WebDbFixture. The
 * product look-up is checked against a table of ranking cases and against plainLookup, a reference
 * statement whose answer the look-up must equal or tie with. The brand look-up must send no
 * statement unless the id is digits only. Both must report and log database failures as failures.
 * Pure helpers are checked as well: markup from margin, the store number taken from a database
 * name, and the lost-connection test on a failed Status. The last test has openTirovan take its
 * login from a connection-details string.
 */
#include "webdb/WebDbLookups.h"

#include "support/QtPrinters.h"
#include "webdb/LostConnection.h"
#include "webdb/TirovanStoreId.h"
#include "webdb/WebDbFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>
#include <QHash>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// A shared product of this test's own (skus are unique per test database, as
// the shared schema is used by tests running at the same time).
QString addSharedProduct(WebDbFixture& f, const QString& sku, int active)
{
    // LAST_INSERT_ID is per connection, so it returns the id of the row f.web just inserted even
    // while other tests write to the same shared table.
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description, active) VALUES (?, 'x', ?)"),
               {sku, active});
    return f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
}

TEST(WebDbLookups, ProductIdPrefersCatalogueFiveThenTheLowestPriority)
{
    WebDbFixture f(QStringLiteral("lookup_product"));
    ASSERT_TRUE(f.ready());
    // The product writers store "'" in a code as "&#39;"; the code asked for
    // is matched the same way.
    const QString sku = f.web.name() + QStringLiteral("-O'Neil");
    const QString stored = f.web.name() + QStringLiteral("-O&#39;Neil");
    // The same code in three shared rows (three stores), listed in three catalogues.
    const QString inLowPriority = addSharedProduct(f, stored, -1);
    const QString inCatalogueFive = addSharedProduct(f, stored, 0);
    const QString inHighPriority = addSharedProduct(f, stored, -1);
    // Priorities are 1 for catalogue 2, 4 for catalogue 3 and 9 for catalogue 5; a lower number
    // ranks first, but a listing in catalogue 5 beats both.
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES "
                              "(2, 'Core', 1), (3, 'Extra', 4), (5, 'Site', 9)"));
    auto list = [&](int catalogue, const QString& product) {
        f.web.exec(QStringLiteral(
                       "INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (?, ?)"),
                   {catalogue, product.toInt()});
    };
    list(3, inLowPriority);
    list(2, inHighPriority);
    // With catalogue 3 (priority 4) and catalogue 2 (priority 1) listed, priority 1 wins and
    // inHighPriority comes back.
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, false).value, inHighPriority);

    list(5, inCatalogueFive);
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, false).value, inCatalogueFive);
    // The catalogue 5 product is inactive: active only passes it over.
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, true).value, inHighPriority);
    // An sku with no rows gives an empty value.
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, f.web.name() + QStringLiteral("-none"), false).value, QString());
}

// The ranking of the plain three-table statement, which read every
// catalogue row of the shop; the look-up must give a row it ranks first.
QString plainLookup(WebDbFixture& f, const QString& stored, bool activeOnly)
{
    // Joins a catalogues row, its listing and the shared product by sku, so a listing whose
    // catalogue has no row is never found.
    QString sql = QStringLiteral(
        "SELECT cp.idProductCatalogue AS idProduct"
        " FROM catalogues c, catalogues_products cp, pelmor_gravik.gv_p_products gvp"
        " WHERE cp.idProductCatalogue = gvp.idProduct AND c.idCatalogue = cp.idCatalogueProduct"
        " AND gvp.sku = ?");
    if (activeOnly)
        sql += QStringLiteral(" AND gvp.active = -1");
    // The catalogue 5 test is true first under DESC, then Priority ascending puts the lowest
    // number next, with MySQL sorting NULL before any number; LIMIT 1 leaves the order among equal
    // rows to the server, which is why cases list tied rows.
    sql += QStringLiteral(" ORDER BY cp.IdCatalogueProduct = 5 DESC, c.Priority LIMIT 1");
    const SqlRows rows = f.web.rows(sql, {stored});
    // No row gives an empty string, the same form getidProduct's value takes for none.
    return rows.isEmpty() ? QString() : rows.value(0, QStringLiteral("idProduct")).toString();
}

TEST(WebDbLookups, ProductIdRanksAsThePlainStatementAndBreaksTiesByCatalogueThenProduct)
{
    // A shared row: its name in the case, store and active flag.
    struct Shared {
        const char* name;
        int store;
        int active;
    };
    struct Listing {
        int catalogue;
        const char* product;
    };
    const struct {
        const char* name;
        const char* catalogues; // id:priority, "-" for a NULL priority
        std::vector<Shared> products;
        std::vector<Listing> listings;
        bool activeOnly;
        const char* expected;              // "" when none
        std::vector<const char*> tiedWith; // rows the plain statement may give instead
    } cases[] = {
        {"catalogue 5 alone", "5:9", {{"a", 12, -1}}, {{5, "a"}}, false, "a", {}},
        {"catalogue 5 before a lower priority",
         "2:1 5:9",
         {{"a", 12, -1}, {"b", 13, -1}},
         {{2, "a"}, {5, "b"}},
         false,
         "b",
         {}},
        {"the lowest priority without catalogue 5",
         "2:4 3:1",
         {{"a", 12, -1}, {"b", 13, -1}},
         {{2, "a"}, {3, "b"}},
         false,
         "b",
         {}},
        {"a NULL priority ranks first, as the plain order puts it",
         "2:1 3:-",
         {{"a", 12, -1}, {"b", 13, -1}},
         {{2, "a"}, {3, "b"}},
         false,
         "b",
         {}},
        {"the core catalogue's row in catalogue 5",
         "3:1 5:9",
         {{"core", 0, -1}, {"own", 12, -1}},
         {{5, "core"}, {3, "own"}},
         false,
         "core",
         {}},
        {"one product in several catalogues",
         "2:1 3:2 5:9",
         {{"a", 12, -1}},
         {{2, "a"}, {3, "a"}, {5, "a"}},
         false,
         "a",
         {}},
        {"tie in catalogue 5: the lower product id",
         "5:9",
         {{"a", 12, -1}, {"b", 0, -1}},
         {{5, "b"}, {5, "a"}},
         false,
         "a",
         {"b"}},
        {"tie in priority: the lower catalogue id",
         "4:2 3:2",
         {{"a", 12, -1}, {"b", 13, -1}},
         {{4, "a"}, {3, "b"}},
         false,
         "b",
         {"a"}},
        {"a catalogue the site has no row for", "2:1", {{"a", 12, -1}}, {{7, "a"}}, false, "", {}},
        {"not listed", "5:9", {{"a", 12, -1}}, {}, false, "", {}},
        {"active only passes an inactive row over",
         "2:1 5:9",
         {{"a", 12, 0}, {"b", 13, -1}},
         {{5, "a"}, {2, "b"}},
         true,
         "b",
         {}},
        {"an inactive row is found when not active only",
         "2:1 5:9",
         {{"a", 12, 0}, {"b", 13, -1}},
         {{5, "a"}, {2, "b"}},
         false,
         "a",
         {}},
        {"active only and nothing active", "5:9", {{"a", 12, 0}}, {{5, "a"}}, true, "", {}},
    };
    // n gives each case its own fixture label and so its own database; no rows carry over between
    // cases.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebDbFixture f(QStringLiteral("lookup_rank_%1").arg(n++));
        ASSERT_TRUE(f.ready());
        // A code with "'", stored as the product writers store it.
        const QString code = f.web.name() + QStringLiteral("-O'Neil");
        const QString stored = f.web.name() + QStringLiteral("-O&#39;Neil");
        // Each "id:priority" entry becomes a catalogue row; "-" becomes a null QVariant, stored as
        // a NULL priority.
        for (const QString& entry : QString::fromLatin1(c.catalogues).split(QLatin1Char(' '))) {
            const QStringList parts = entry.split(QLatin1Char(':'));
            f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (?, 'c', ?)"),
                       {parts[0].toInt(), parts[1] == QLatin1String("-") ? QVariant() : QVariant(parts[1].toInt())});
        }
        QHash<QString, QString> ids;
        for (const Shared& p : c.products) {
            f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store, active)"
                                      " VALUES (?, ?, ?)"),
                       {stored, p.store, p.active});
            // ids maps each product's name in the case to the id the server gave it; listings and
            // expectations refer to products by these names.
            ids[QLatin1String(p.name)] = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
        }
        for (const Listing& l : c.listings)
            f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue)"
                                      " VALUES (?, ?)"),
                       {l.catalogue, ids.value(QLatin1String(l.product)).toInt()});

        // An expected of "" is not a key of ids, so value() gives an empty QString, the answer for
        // none.
        const QString expected = ids.value(QLatin1String(c.expected));
        EXPECT_EQ(getidProduct(f.p.ctx, f.connection, code, c.activeOnly).value, expected);
        QStringList plainMayGive{expected};
        for (const char* tie : c.tiedWith)
            plainMayGive << ids.value(QLatin1String(tie));
        // The look-up must give a row the plain statement could give: the expected row or a listed
        // tie. The tie cases show ties broken by the lower product id in catalogue 5 and the lower
        // catalogue id at equal priority.
        EXPECT_TRUE(plainMayGive.contains(plainLookup(f, stored, c.activeOnly)))
            << "the plain statement ranks another row first: " << plainLookup(f, stored, c.activeOnly).toStdString();
    }
}

TEST(WebDbLookups, BrandNameOnlyForDigitIds)
{
    WebDbFixture f(QStringLiteral("lookup_brand"));
    ASSERT_TRUE(f.ready());
    f.web.exec(QStringLiteral("INSERT INTO `pelmor_gravik`.`brands` (brandName) VALUES (?)"),
               {f.web.name() + QStringLiteral(" Pens")});
    const QString id = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, id).value, f.web.name() + QStringLiteral(" Pens"));
    // An all-digit id with no brand row gives an empty value.
    EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, QStringLiteral("999999999")).value, QString());

    // The statement count must not grow. Signs, spaces, an exponent, hex, a separator, a non-ASCII
    // digit, an empty id and a 23-digit number are all turned away before any statement is sent.
    const int before = int(f.statements().size());
    for (const char* notDigits :
         {"abc", "", " 1", "1 ", "-1", "+1", "1e3", "1.0", "0x1F", "1,000", "\u0661", "99999999999999999999999"}) {
        SCOPED_TRACE(notDigits);
        EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, QString::fromUtf8(notDigits)).value, QString());
    }
    EXPECT_EQ(f.statements().size(), before) << "a statement was sent for an id that is not digits only";
}

// A look-up the database failed is a failure, never the empty answer of
// "there is none".
TEST(WebDbLookups, LookupFailuresAreLoggedAndComeBackAsFailures)
{
    WebDbFixture f(QStringLiteral("lookup_failure"));
    ASSERT_TRUE(f.ready());
    // Both look-ups first succeed, so the later failures come only from the rule that fails every
    // statement.
    EXPECT_TRUE(getidProduct(f.p.ctx, f.connection, QStringLiteral("ANY"), true).ok());
    EXPECT_TRUE(getTirovanBrandName(f.p.ctx, f.connection, QStringLiteral("1")).ok());
    f.script->failWhen = [](const QString&) { return true; };
    const WebDbAnswer product = getidProduct(f.p.ctx, f.connection, QStringLiteral("ANY"), true);
    const WebDbAnswer brand = getTirovanBrandName(f.p.ctx, f.connection, QStringLiteral("1"));
    EXPECT_FALSE(product.ok());
    EXPECT_EQ(product.failure.errorText(), QStringLiteral("Injected failure"));
    EXPECT_FALSE(brand.ok());
    EXPECT_EQ(brand.failure.errorText(), QStringLiteral("Injected failure"));
    // The log names the failing function before the error text.
    EXPECT_TRUE(f.log().contains(QStringLiteral(" modTirovan_getidProduct: Injected failure")))
        << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral(" modTirovan_getTirovanBrandName: Injected failure")));
    // The failures go to the log only; no message is queued for the person.
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

TEST(WebDbLookups, MarkupFromMargin)
{
    const struct {
        double margin;
        double markup;
    } cases[] = {
        {20, 25},   {50, 100},   {0, 0},        {25, 33.33},   {33.33, 49.99}, {10, 11.11},
        {-25, -20}, {150, -300}, {99.5, 19900}, {12.5, 14.29}, {60, 150},
    };
    // The expected markups are 100 × margin / (100 − margin) rounded to two places: a margin of 25
    // gives 33.333…, kept as 33.33, and 150 gives 150 / −50 × 100 = −300.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        ASSERT_TRUE(GetMarkup(c.margin).has_value());
        EXPECT_DOUBLE_EQ(*GetMarkup(c.margin), c.markup);
    }
    // No markup gives these margins: nothing, not a markup of 0.
    EXPECT_EQ(GetMarkup(100), std::nullopt);
    EXPECT_EQ(GetMarkup(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(WebDbLookups, StoreIdMustBeDigits)
{
    EXPECT_TRUE(checkTirovanStoreId(QStringLiteral("12"), QStringLiteral("shop_12_live")));
    EXPECT_TRUE(checkTirovanStoreId(QStringLiteral("0"), QStringLiteral("core_0")));
    // Only a digits-only id passes; the failure message quotes the database name it was given.
    for (const char* bad : {"", "live", "1 2", "-3", "12a", "1e2"}) {
        SCOPED_TRACE(bad);
        const Status s = checkTirovanStoreId(QString::fromLatin1(bad), QStringLiteral("shopdb"));
        ASSERT_FALSE(s);
        EXPECT_TRUE(s.errorText().startsWith(QStringLiteral("The web database name \"shopdb\" gives no store number")))
            << s.errorText().toStdString();
    }
}

TEST(WebDbLookups, LostConnectionByDriverCodeOrMessage)
{
    const struct {
        const char* text;
        const char* code;
        bool lost;
    } cases[] = {
        {"[ma-3.1.15]Lost connection to server during query", "2013", true},
        {"[ma-3.1.15]Server has gone away", "2006", true},
        {"Lost connection to server at 'handshake'", "2055", true},
        {"Connection was killed", "1927", true},
        {"[ma-3.1.15][10.11.19-MariaDB]Write error: Broken pipe (32)", "5014", true},
        {"[ma-3.1.15]Read error: Connection reset by peer (104)", "5013", true},
        {"[MySQL][ODBC 5.1 Driver]MySQL server has gone away", "", true},
        {"lost connection to mysql server during query", "", true},
        {"Table 'shop.addresses' doesn't exist", "1146", false},
        {"Unknown column 'idOP' in 'field list'", "1054", false},
        {"Injected failure", "", false},
    };
    // Lost connections are recognised from the driver code and, where no code is given, from the
    // message text in any letter case; other errors and a success are not lost connections.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isLostConnection(Status::failure(QString::fromLatin1(c.text), QString::fromLatin1(c.code))), c.lost);
    }
    EXPECT_FALSE(isLostConnection(Status::success()));
}

TEST(WebDbConnection, OpensTheNamedDatabaseFromConnectionDetails)
{
    WebDbFixture f(QStringLiteral("open_details"));
    ASSERT_TRUE(f.ready());
    // The details string below is "|user|host|port|database|password", split on "|" with an empty
    // first field.
    const auto& server = f.web.server();
    // Field 5 names another database; the name given wins and is kept.
    const QString details = QStringLiteral("|%1|%2|%3|%4|%5")
                                .arg(server.user, server.host, server.port, QStringLiteral("no_such_db"),
                                     server.password);
    f.p.settings.txtLogin = QStringLiteral("wrong"); // the details, not the settings, are used
    QString database = f.web.name();
    ASSERT_TRUE(openTirovan(f.p.ctx, f.connection, database, true, details));
    // The database name passed in is kept and is the one actually opened, as DATABASE() confirms.
    EXPECT_EQ(database, f.web.name());
    SqlRows rows;
    ASSERT_TRUE(f.connection.query(QStringLiteral("SELECT DATABASE() AS db"), {}, rows));
    EXPECT_EQ(rows.value(0, QStringLiteral("db")).toString(), f.web.name());

    // No name: field 5 is opened and written back; the failure is silent.
    database.clear();
    QString failure;
    // The open fails on the unknown database; the reason goes to failure instead of a message, and
    // the connection is left closed.
    EXPECT_FALSE(openTirovan(f.p.ctx, f.connection, database, true, details, &failure));
    EXPECT_EQ(database, QStringLiteral("no_such_db"));
    EXPECT_TRUE(failure.contains(QStringLiteral("no_such_db"))) << failure.toStdString();
    EXPECT_FALSE(f.connection.isOpen());
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

} // namespace
} // namespace quorvel
