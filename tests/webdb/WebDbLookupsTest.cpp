#include "webdb/WebDbLookups.h"

#include "support/QtPrinters.h"
#include "webdb/LostConnection.h"
#include "webdb/TirovanStoreId.h"
#include "webdb/WebDbFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// A shared product of this test's own (skus are unique per test database, as
// the shared schema is used by tests running at the same time).
QString addSharedProduct(WebDbFixture& f, const QString& sku, int active)
{
    f.web.exec(QStringLiteral(
                   "INSERT INTO pelmor_gravik.gv_p_products (sku, description, active) VALUES (?, 'x', ?)"),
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
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES "
                              "(2, 'Core', 1), (3, 'Extra', 4), (5, 'Site', 9)"));
    auto list = [&](int catalogue, const QString& product) {
        f.web.exec(
            QStringLiteral(
                "INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (?, ?)"),
            {catalogue, product.toInt()});
    };
    list(3, inLowPriority);
    list(2, inHighPriority);
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, false), inHighPriority);

    list(5, inCatalogueFive);
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, false), inCatalogueFive);
    // The catalogue 5 product is inactive: active only passes it over.
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, sku, true), inHighPriority);
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, f.web.name() + QStringLiteral("-none"), false), QString());
}

TEST(WebDbLookups, BrandNameOnlyForDigitIds)
{
    WebDbFixture f(QStringLiteral("lookup_brand"));
    ASSERT_TRUE(f.ready());
    f.web.exec(QStringLiteral("INSERT INTO `pelmor_gravik`.`brands` (brandName) VALUES (?)"),
               {f.web.name() + QStringLiteral(" Pens")});
    const QString id = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, id), f.web.name() + QStringLiteral(" Pens"));
    EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, QStringLiteral("999999999")), QString());

    const int before = int(f.statements().size());
    for (const char* notDigits : {"abc", "", " 1", "1 ", "-1", "+1", "1e3", "1.0", "0x1F", "1,000", "\u0661",
                                  "99999999999999999999999"}) {
        SCOPED_TRACE(notDigits);
        EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, QString::fromUtf8(notDigits)), QString());
    }
    EXPECT_EQ(f.statements().size(), before) << "a statement was sent for an id that is not digits only";
}

TEST(WebDbLookups, LookupFailuresAreLoggedAndGiveNothing)
{
    WebDbFixture f(QStringLiteral("lookup_failure"));
    ASSERT_TRUE(f.ready());
    f.script->failWhen = [](const QString&) { return true; };
    EXPECT_EQ(getidProduct(f.p.ctx, f.connection, QStringLiteral("ANY"), true), QString());
    EXPECT_EQ(getTirovanBrandName(f.p.ctx, f.connection, QStringLiteral("1")), QString());
    EXPECT_TRUE(f.log().contains(QStringLiteral(" modTirovan_getidProduct: Injected failure")))
        << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral(" modTirovan_getTirovanBrandName: Injected failure")));
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

TEST(WebDbLookups, MarkupFromMargin)
{
    const struct {
        double margin;
        double markup;
    } cases[] = {
        {20, 25},    {50, 100},  {0, 0},      {100, 0},      {25, 33.33},   {33.33, 49.99},
        {10, 11.11}, {-25, -20}, {150, -300}, {99.5, 19900}, {12.5, 14.29}, {60, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.margin);
        EXPECT_DOUBLE_EQ(GetMarkup(c.margin), c.markup);
    }
    EXPECT_EQ(GetMarkup(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(WebDbLookups, StoreIdMustBeDigits)
{
    EXPECT_TRUE(checkTirovanStoreId(QStringLiteral("12"), QStringLiteral("shop_12_live")));
    EXPECT_TRUE(checkTirovanStoreId(QStringLiteral("0"), QStringLiteral("core_0")));
    for (const char* bad : {"", "live", "1 2", "-3", "12a", "1e2"}) {
        SCOPED_TRACE(bad);
        const Status s = checkTirovanStoreId(QString::fromLatin1(bad), QStringLiteral("shopdb"));
        ASSERT_FALSE(s);
        EXPECT_TRUE(s.errorText().startsWith(
            QStringLiteral("The web database name \"shopdb\" gives no store number")))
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isLostConnection(Status::failure(QString::fromLatin1(c.text), QString::fromLatin1(c.code))),
                  c.lost);
    }
    EXPECT_FALSE(isLostConnection(Status::success()));
}

TEST(WebDbConnection, OpensTheNamedDatabaseFromConnectionDetails)
{
    WebDbFixture f(QStringLiteral("open_details"));
    ASSERT_TRUE(f.ready());
    const auto& server = f.web.server();
    // Field 5 names another database; the name given wins and is kept.
    const QString details =
        QStringLiteral("|%1|%2|%3|%4|%5")
            .arg(server.user, server.host, server.port, QStringLiteral("no_such_db"), server.password);
    f.p.settings.txtLogin = QStringLiteral("wrong"); // the details, not the settings, are used
    QString database = f.web.name();
    ASSERT_TRUE(openTirovan(f.p.ctx, f.connection, database, true, details));
    EXPECT_EQ(database, f.web.name());
    SqlRows rows;
    ASSERT_TRUE(f.connection.query(QStringLiteral("SELECT DATABASE() AS db"), {}, rows));
    EXPECT_EQ(rows.value(0, QStringLiteral("db")).toString(), f.web.name());

    // No name: field 5 is opened and written back; the failure is silent.
    database.clear();
    QString failure;
    EXPECT_FALSE(openTirovan(f.p.ctx, f.connection, database, true, details, &failure));
    EXPECT_EQ(database, QStringLiteral("no_such_db"));
    EXPECT_TRUE(failure.contains(QStringLiteral("no_such_db"))) << failure.toStdString();
    EXPECT_FALSE(f.connection.isOpen());
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

} // namespace
} // namespace quorvel
