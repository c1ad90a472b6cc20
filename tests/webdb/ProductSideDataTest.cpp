/*
 * Exercises the writers of product side data against a test web database built by ProductFixture:
 * quantity breaks, stock level, extra text, attributes and the net price contract, plus the pure
 * globalNetPrice calculation. The database tests run a writer, often twice, then count or read
 * rows to show that a second write replaces rather than adds. They compare the fixture's statement
 * count before and after a call to show that it wrote nothing. Stored product codes come back with
 * the apostrophe held as &#39;.
 */
#include "webdb/GlobalContracts.h"
#include "webdb/ProductSideTables.h"

#include "support/QtPrinters.h"
#include "webdb/ProductFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ProductFixture;
using testing::TestWebDatabase;

TEST(QuantityBreaks, ReplaceOnlyThisProductsRowsOfTheContract)
{
    ProductFixture f(QStringLiteral("qty_breaks"));
    ASSERT_TRUE(f.ready());
    ProductImportRecord r = f.product(QStringLiteral("Q1"));
    // Only kMaxQtyBreaks entries are filled, starting at index 1, so the count of 60 is capped and
    // exactly 50 rows reach the table.
    r.QtyBreakCount = 60; // more than a product carries: the first 50 are written
    for (int i = 1; i <= kMaxQtyBreaks; ++i)
        r.QtyBreaks[i] = {int16_t(i * 10), 0.5};
    ASSERT_TRUE(UpdateQtyBreak(f.p.ctx, f.connection, QStringLiteral("901"), r, 0));
    // A second product under the same contract gives the later checks rows that must survive a
    // rewrite of 901.
    ASSERT_TRUE(UpdateQtyBreak(f.p.ctx, f.connection, QStringLiteral("902"), r, 0));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = 901")), 50);

    // Three breaks, priced by calculation (none is configured: discount 0).
    r.QtyBreakCount = 3;
    r.CalcQtyBreakPrices = 1;
    // Rewriting 901 with three breaks replaces its 50 rows; the 902 count below shows that the
    // replacement is limited to this product.
    ASSERT_TRUE(UpdateQtyBreak(f.p.ctx, f.connection, QStringLiteral("901"), r, 0));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = 901")), 3);
    EXPECT_EQ(f.count(QStringLiteral(
                  "SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = 901 AND discountperunit = 0")),
              3);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = 902")), 50);
    // One contract, however many products.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM global_contracts")), 1);
}

TEST(ProductSideTables, StockExtraTextAndAttributesKeepOneRow)
{
    ProductFixture f(QStringLiteral("side_tables"));
    ASSERT_TRUE(f.ready());
    const ProductImportRecord r = f.product(QStringLiteral("S'1"));
    // An id of its own in the shared stock and attribute tables.
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku) VALUES (?)"), {r.ProductCode});
    const QString id = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    const QString store = QStringLiteral("12");
    auto& ctx = f.p.ctx;

    ASSERT_TRUE(UpdateTirovanStockLevel(ctx, f.connection, id, r, QStringLiteral("5"), store));
    // Writing 8 after 5 leaves a single row holding 8, so each write replaces the product's stock
    // row.
    ASSERT_TRUE(UpdateTirovanStockLevel(ctx, f.connection, id, r, QStringLiteral("8"), store));
    // Not a number: fails before the row is removed.
    const Status bad = UpdateTirovanStockLevel(ctx, f.connection, id, r, QStringLiteral("8; DROP"), store);
    EXPECT_EQ(bad.errorText(), QStringLiteral("modTirovan_UpdateTirovanStockLevel: Product %1: the stock level "
                                              "\"8; DROP\" is not a number")
                                   .arg(r.ProductCode));
    // Both counts are 1 and the one row still holds 8: the refused value did not remove the
    // earlier row.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.stock WHERE idproduct = ? AND stock = 8"),
                      {id}),
              1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.stock WHERE idproduct = ?"), {id}), 1);

    // Each pass writes both attributes again, yet only two rows remain below, one per attribute
    // name; a brand id that matches no brand, whether empty or unknown, stores an empty value.
    for (const char* brandId : {"", "999999999"}) { // no brand of that id: the name is empty
        SCOPED_TRACE(brandId);
        ASSERT_TRUE(
            updateTirovanAttribute(ctx, f.connection, id, store, r, kBrandAttribute, QString::fromLatin1(brandId)));
        ASSERT_TRUE(updateTirovanAttribute(ctx, f.connection, id, store, r, kEcoAwareAttribute, QStringLiteral("Yes")));
    }
    const SqlRows attributes = f.row(QStringLiteral("SELECT * FROM gravik_data.products_attributes WHERE Idproduct = ?"
                                                    " ORDER BY attribute_name"),
                                     {id});
    ASSERT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes.value(0, QStringLiteral("attribute_value")).toString(), QString());
    // The sku column holds the product code with its apostrophe encoded, in the form f.sku gives.
    EXPECT_EQ(attributes.value(0, QStringLiteral("sku")).toString(), f.sku(QStringLiteral("S&#39;1")));
    EXPECT_EQ(attributes.value(1, QStringLiteral("attribute_value")).toString(), QStringLiteral("Yes"));

    // No web product id: nothing is written.
    const int before = int(f.statements().size());
    EXPECT_TRUE(UpdateTirovanStockLevel(ctx, f.connection, QString(), r, QStringLiteral("1"), store));
    EXPECT_TRUE(UpdateTirovanExtraText(ctx, f.connection, QString(), r, QStringLiteral("x")));
    EXPECT_TRUE(
        updateTirovanAttribute(ctx, f.connection, QString(), store, r, kEcoAwareAttribute, QStringLiteral("Yes")));
    EXPECT_EQ(f.statements().size(), before);
}

TEST(GlobalNetPrice, FromTheBackOfficePriceRow)
{
    const struct {
        const char* name;
        BackOfficePrice price;
        double net;
    } cases[] = {
        {"sell net", {.SellNet = 7.5}, 7.5},
        {"discount", {.Percentage = 12.5, .Discount = 1, .unitNet = 10.0001, .UnitCost = 2}, 8.7501},
        {"discount below the protected margin",
         {.Percentage = 50, .Discount = 1, .ProtectedMargin = 20, .unitNet = 10, .UnitCost = 4.5},
         5.63},
        {"margin", {.Percentage = 20, .Margin = 1, .UnitCost = 8, .SellNet = 1}, 10},
        {"margin of a fixed net", {.Percentage = 20, .Margin = 1, .FixedNet = 1, .UnitCost = 8, .SellNet = 1}, 1},
        {"margin without cost", {.Percentage = 20, .Margin = 1, .SellNet = 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> net = globalNetPrice(c.price);
        ASSERT_TRUE(net);
        EXPECT_DOUBLE_EQ(*net, c.net);
    }
    // A 100% margin yields no net price at all, so the optional is empty.
    EXPECT_FALSE(globalNetPrice({.Percentage = 100, .Margin = 1, .UnitCost = 8}));
}

TEST(GlobalNetPrice, WrittenIntoTheNetPriceContract)
{
    ProductFixture f(QStringLiteral("net_price"));
    ASSERT_TRUE(f.ready());
    ProductImportRecord r = f.product(QStringLiteral("N1"));
    r.ProductCode = QStringLiteral("N'1");

    // Without a back-office price database nothing is written.
    const Status none = UpdateGlobalContract(f.p.ctx, f.connection, QStringLiteral("55"), r, nullptr, QString());
    EXPECT_TRUE(none.errorText().contains(QStringLiteral("There is no back-office price database")))
        << none.errorText().toStdString();
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM global_contracts")), 0);

    TestWebDatabase backOffice(QStringLiteral("net_price_back_office"));
    ASSERT_TRUE(backOffice.ready());
    backOffice.exec(
        QStringLiteral("CREATE TABLE webprices (ProductCode VARCHAR(50), WebSite VARCHAR(50), Percentage DOUBLE,"
                       " Margin INT, FixedNet INT, Discount INT, ProtectedMargin DOUBLE, SellNet DOUBLE)"));
    backOffice.exec(QStringLiteral("CREATE TABLE products (Code VARCHAR(50), unitNet DOUBLE, UnitCost DOUBLE)"));
    // The back-office rows hold the code in its encoded form, which the lookup for N'1 matches;
    // the row for site "other" must be ignored, because only "shop" is asked for.
    backOffice.exec(QStringLiteral("INSERT INTO webprices VALUES ('N&#39;1', 'shop', 20, 1, 0, 0, 0, 0),"
                                   " ('N&#39;1', 'other', 0, 0, 0, 0, 0, 99)"));
    backOffice.exec(QStringLiteral("INSERT INTO products VALUES ('N&#39;1', 0, 8)"));

    ASSERT_TRUE(
        UpdateGlobalContract(f.p.ctx, f.connection, QStringLiteral("55"), r, &backOffice.db(), QStringLiteral("shop")));
    backOffice.exec(QStringLiteral("UPDATE products SET UnitCost = 12"));
    // Raising the cost to 12 and writing again replaces the special price: a single row of 12 /
    // 0.8 = 15 remains.
    ASSERT_TRUE(
        UpdateGlobalContract(f.p.ctx, f.connection, QStringLiteral("55"), r, &backOffice.db(), QStringLiteral("shop")));
    const SqlRows prices = f.row(QStringLiteral("SELECT * FROM global_specialprices"));
    ASSERT_EQ(prices.size(), 1);
    EXPECT_DOUBLE_EQ(prices.value(0, QStringLiteral("specialPrice")).toDouble(), 15.0);
    EXPECT_EQ(prices.value(0, QStringLiteral("sku")).toString(), QStringLiteral("N&#39;1"));
    EXPECT_EQ(prices.value(0, QStringLiteral("date")).toString(), QStringLiteral("2026-12-12"));
    const SqlRows contract = f.row(QStringLiteral("SELECT * FROM global_contracts"));
    ASSERT_EQ(contract.size(), 1);
    EXPECT_EQ(contract.value(0, QStringLiteral("contractName")).toString(), kNetPriceContract);
    EXPECT_EQ(contract.value(0, QStringLiteral("contractPriority")).toInt(), 5);
    EXPECT_EQ(prices.value(0, QStringLiteral("idContract")), contract.value(0, QStringLiteral("idContract")));

    // A net price of 0 writes nothing.
    const int before = int(f.statements().size());
    // With Margin 0 and SellNet 0 on the shop row, the net price comes out as 0, and the unchanged
    // statement count shows that nothing is written.
    backOffice.exec(QStringLiteral("UPDATE webprices SET Margin = 0"));
    ASSERT_TRUE(
        UpdateGlobalContract(f.p.ctx, f.connection, QStringLiteral("56"), r, &backOffice.db(), QStringLiteral("shop")));
    EXPECT_EQ(f.statements().size(), before);
}

} // namespace
} // namespace quorvel
