/*
 * Tests two writers to the web database, each against a private test database from WebDbFixture.
 * getXMLidProduct turns a product code into a product id and prefers the configured store's own
 * row to a store 0 row. ImportContractSpecialPrices turns three parallel lists of amounts, codes
 * and wish flags into a customer contract, special price rows and wishlist rows. The fixture's
 * failWhen hook makes chosen statements fail, and its log shows what the writer reported.
 * SpecialPricesTest seeds a customer, a catalogue and two listed products before each test, and
 * prices() reads the price table back as pipe-joined rows.
 */
#include "webdb/ContractSpecialPrices.h"

#include "core/AppState.h"
#include "core/TextHelpers.h"
#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"
#include "webdb/WebWriteFailure.h"
#include "webdb/XmlProductId.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// A shared product of this test's own store rows (skus carry the test
// database's name: the shared schema serves tests running at the same time).
QString addShared(WebDbFixture& f, const QString& sku, int store)
{
    // The sku is bound exactly as given, so callers pass the form the table stores
    // (entity-escaped), not the code the writer is later asked about; only sku and store matter to
    // the lookups, so the description is a fixed filler.
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description, tirovan_store)"
                              " VALUES (?, 'x', ?)"),
               {sku, store});
    // Returns the id that MySQL assigned to the insert above, as text, so it compares directly
    // with the writer's string result.
    return f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
}

TEST(XmlProductId, TheSitesOwnProductComesBeforeTheCoreCatalogues)
{
    WebDbFixture f(QStringLiteral("xml_product_id"));
    ASSERT_TRUE(f.ready());
    // The site's store is 12: rows of store 12 are its own, store 0 rows are the core catalogue
    // and store 13 rows belong to another site.
    f.p.state.TirovanStoreId = QStringLiteral("12");
    // The code passed to the writer has a plain apostrophe while the rows store it as the HTML
    // numeric entity, so the writer must escape the code before it matches.
    const QString both = f.web.name() + QStringLiteral("-O'Neil");
    const QString stored = f.web.name() + QStringLiteral("-O&#39;Neil");
    const QString core = addShared(f, stored, 0);
    const QString own = addShared(f, stored, 12);
    addShared(f, stored, 13); // another site's
    const QString coreOnly = f.web.name() + QStringLiteral("-core");
    const QString coreOnlyId = addShared(f, coreOnly, 0);
    const QString elsewhere = f.web.name() + QStringLiteral("-elsewhere");
    // This sku exists only for store 13, so neither an own row nor a core row can match it.
    addShared(f, elsewhere, 13);

    // Three rows share this sku; the store 12 row wins over both the store 0 row and the store 13
    // row.
    EXPECT_EQ(getXMLidProduct(f.p.ctx, f.connection, both).value, own);
    EXPECT_EQ(getXMLidProduct(f.p.ctx, f.connection, coreOnly).value, coreOnlyId);
    // A code with no own or core row leaves the value empty.
    EXPECT_EQ(getXMLidProduct(f.p.ctx, f.connection, elsewhere).value, QString());
    // With store 14 no row is the site's own, so the core row is picked and the store 13 row is
    // still ignored.
    f.p.state.TirovanStoreId = QStringLiteral("14");
    EXPECT_EQ(getXMLidProduct(f.p.ctx, f.connection, both).value, core);

    // Every statement now fails; the result is not ok and the log line puts the writer's name
    // before the database error text.
    f.script->failWhen = [](const QString&) { return true; };
    EXPECT_FALSE(getXMLidProduct(f.p.ctx, f.connection, both).ok());
    EXPECT_TRUE(f.log().contains(QStringLiteral("modTirovan_getXMLidProduct: Injected failure")));
}

// Fixture for ImportContractSpecialPrices: customer 40 with account ACC1, catalogue 5 holding P1
// and P2, and P3 with no product row at all.
struct SpecialPricesTest : ::testing::Test {
    WebDbFixture f{QStringLiteral("special_prices")};
    // Full product codes, each prefixed with the test database's name so that tests running at the
    // same time never share a sku.
    QString p1, p2, p3;

    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        // A fixed clock makes the contract's start and end and the price row's date predictable.
        f.p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        // This setting becomes the contract's contractPriority, as the expected 4 shows.
        f.p.settings.txtXMLContractPriority = QStringLiteral("4");
        f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount, idUser, idAddress)"
                                  " VALUES (40, 'ACC1', 400, 90)"));
        f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 1)"));
        p1 = code("P1");
        // P2's code carries an apostrophe, so the escaping of skus on the way in and on the way
        // back out is exercised.
        p2 = code("P2'");
        p3 = code("P3");
        for (const QString& listed : {p1, p2}) {
            // Products are stored under the escaped sku, the form the writer looks up and copies
            // into the price rows.
            const QString id = addShared(f, EscapeSqlValue(listed), 0);
            f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue)"
                                      " VALUES (5, ?)"),
                       {id.toInt()});
        }
    }

    QString code(const char* name) { return f.web.name() + QLatin1Char('-') + QLatin1String(name); }
    // Looks a product up by its escaped sku, as SetUp stored it; for P3, which has no row, the
    // result is an empty string.
    QString idOf(const QString& sku)
    {
        return f.web
            .scalar(QStringLiteral("SELECT idProduct FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                    {EscapeSqlValue(sku)})
            .toString();
    }

    // Each price row's columns, in query order, joined by '|', sorted by product and then
    // contract; null columns come out as empty text.
    QStringList prices()
    {
        QStringList out;
        const SqlRows r = f.web.rows(
            QStringLiteral("SELECT idCustomer, idProduct, specialPrice, sku, contractLogo, idContract, date"
                           " FROM customer_specialprices ORDER BY idProduct, idContract"));
        for (int i = 0; i < r.size(); ++i) {
            QStringList row;
            for (const QString& column : r.columns())
                row << r.value(i, column).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(SpecialPricesTest, AContractOfTheCustomersOwnHoldsOneRowPerListedProduct)
{
    ASSERT_TRUE(f.ready());
    // A price of another contract of the customer's for P1.
    f.web.exec(QStringLiteral("INSERT INTO customer_specialprices (idCustomer, idProduct, specialPrice, idContract)"
                              " VALUES (40, ?, 7, 99)"),
               {idOf(p1).toInt()});
    // The three lists run in parallel by index; entry 0 is a blank placeholder, and the prices
    // proper sit at 1 to 3.
    const QList<double> amounts{0, 1.5, 2.25, 9};
    const QStringList codes{QString(), p1, p2, p3}; // P3 is in none of the site's catalogues
    // Only listed products with a flag of 1 get a wishlist row: P1 gets one, and P3's flag has no
    // effect because P3 has no product row.
    const QList<uint8_t> wish{0, 1, 0, 1};

    // The second run must update in place: still one contract, the same price rows and a single
    // wishlist row.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(ImportContractSpecialPrices(f.p.ctx, f.connection, amounts, codes, wish, "ACC1"));
        // One contract with active -1 and the configured priority; it ends one year and a day
        // after the clock's date.
        EXPECT_EQ(f.web.rows(QStringLiteral("SELECT * FROM customers_contracts")).size(), 1);
        EXPECT_EQ(f.web
                      .scalar(QStringLiteral("SELECT CONCAT_WS('|', contractName, contractStart, contractEnd,"
                                             " contractPriority, idCustomer, active) FROM customers_contracts"))
                      .toString(),
                  QStringLiteral("Dravolt (ACC1)|2026-03-01|2027-03-02|4|40|-1"));
        const QString contract = f.web.scalar(QStringLiteral("SELECT idContract FROM customers_contracts")).toString();
        // P1 already had a row under contract 99, which takes the new price 1.5 but keeps its
        // contract, empty sku, logo 0 and null date; P2 gets a new row on the import's contract
        // with its escaped sku, logo -1 and the clock date; P3 gets none.
        EXPECT_EQ(prices(),
                  (QStringList{idOf(p1).prepend("40|") + "|1.5||0|99|",
                               "40|" + idOf(p2) + "|2.25|" + EscapeSqlValue(p2) + "|-1|" + contract + "|2026-03-01"}));
        EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM wishlistgroup WHERE idCustomer = 40 AND idProduct = ?"),
                          {idOf(p1).toInt()}),
                  1);
        // The whole table holds a single row, so neither run added a wishlist row for P2 or P3,
        // and the second run added no duplicate for P1.
        EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM wishlistgroup")), 1);
    }
}

TEST_F(SpecialPricesTest, NoCustomerOrNoAccountWritesNothing)
{
    ASSERT_TRUE(f.ready());
    // An account of a single space counts as no account and is refused as a data refusal.
    const Status blank = ImportContractSpecialPrices(f.p.ctx, f.connection, {0, 1}, {QString(), p1}, {0, 0}, " ");
    EXPECT_TRUE(isWebDataRefusal(blank));
    // An account that no customer holds is refused with this exact text.
    const Status unknown = ImportContractSpecialPrices(f.p.ctx, f.connection, {0, 1}, {QString(), p1}, {0, 0}, "NONE");
    EXPECT_EQ(unknown.errorText(), QStringLiteral("No web customer has back office account NONE"));
    // A code list shorter than the amount list is refused as well.
    EXPECT_TRUE(
        isWebDataRefusal(ImportContractSpecialPrices(f.p.ctx, f.connection, {0, 1}, {QString()}, {0, 0}, "ACC1")));
    // None of the refused calls left a contract or a price row behind.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_contracts")), 0);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customer_specialprices")), 0);

    // No prices and no contract: nothing either.
    ASSERT_TRUE(ImportContractSpecialPrices(f.p.ctx, f.connection, {0}, {QString()}, {0}, "ACC1"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_contracts")), 0);

    // Only the price insert fails, and the status carries the database error text unchanged.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT INTO customer_specialprices"); };
    const Status failed = ImportContractSpecialPrices(f.p.ctx, f.connection, {0, 1}, {QString(), p1}, {0, 0}, "ACC1");
    EXPECT_EQ(failed.errorText(), QStringLiteral("Injected failure"));
}

} // namespace
} // namespace quorvel
