/*
 * Tests UpdateTirovanProduct through ProductFixture, whose import() clears lastFailure and returns
 * the result text. One test inserts a product and then amends it twice, checking every table row
 * it writes. Another measures server row reads to show that an amend does not scale with shop
 * size. Others cover amend options, products of the core catalogue, injected statement failures
 * and records refused before any statement is sent. The helpers expectRow and rowsRead compare
 * stored columns and count the rows the server handler read.
 */
#include "webdb/ProductImport.h"

#include "support/QtPrinters.h"
#include "webdb/ProductFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ProductFixture;

// Compares the columns of a row with the expected texts (numbers as the
// database gives them back, read as numbers when the expected text is one).
void expectRow(const SqlRows& rows, int row, const std::vector<std::pair<const char*, QVariant>>& expected)
{
    // A fatal assertion inside a void helper returns only from the helper, so a missing row stops
    // the column checks here but the calling test carries on.
    ASSERT_GT(rows.size(), row);
    for (const auto& [column, want] : expected) {
        SCOPED_TRACE(column);
        const QVariant got = rows.value(row, QLatin1String(column));
        // A null expectation requires SQL NULL, as in the dateAdded check of the first content
        // row. Int and Double expectations are compared as doubles, so a decimal column returning
        // 0.1235 matches 0.1235. Anything else is compared as text, so {"vatCode", "1"} passes
        // whether the column is numeric or a string.
        if (want.isNull())
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        else if (want.typeId() == QMetaType::Double || want.typeId() == QMetaType::Int)
            EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << got.toString().toStdString();
        else
            EXPECT_EQ(got.toString(), want.toString());
    }
}

TEST(ProductImport, InsertThenAmendTheSameProduct)
{
    ProductFixture f(QStringLiteral("product_insert_amend"));
    ASSERT_TRUE(f.ready());
    // The brand name carries the database name, so it cannot collide with brands of tests running
    // at the same time. The next line reads its id with LAST_INSERT_ID on the same connection.
    f.web.exec(QStringLiteral("INSERT INTO `pelmor_gravik`.`brands` (brandName) VALUES (?)"),
               {f.web.name() + QStringLiteral(" Pens")});
    const QString brand = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();

    ProductImportRecord r = f.product(QStringLiteral("P'1"));
    // The product code holds an apostrophe. The shop stores it as &#39;, so every look-up below
    // uses this encoded sku rather than r.ProductCode.
    const QString sku = f.sku(QStringLiteral("P&#39;1")); // as the shop stores it
    // The expected description shows that the apostrophe is encoded while the backslash is stored
    // unchanged.
    r.ShortDescription = QStringLiteral("O'Neil \\ pen");
    r.LongDescription = QStringLiteral("It's blue");
    r.Weight = 0.02;
    r.ImageName = r.ProductCode + QStringLiteral(".JPG");
    r.KingFieldCode = QStringLiteral("KF'1");
    r.SpicersCode = QStringLiteral("SP1");
    r.ManufacturesCode = QStringLiteral("M-1");
    r.Recycled = QStringLiteral("1");
    r.BrandId = brand;
    // The breaks are filled from index 1 up to QtyBreakCount. The first discount, 0.123456, is
    // expected back as 0.1235.
    r.QtyBreakCount = 2;
    r.QtyBreaks[1] = {10, 0.123456};
    r.QtyBreaks[2] = {50, 0.25};
    r.ExtraText = QStringLiteral("Refill: 'XR'");
    r.OnOffer = 1;
    ProductImportOptions options;
    options.stockLevel = QStringLiteral("40");
    options.offerList = true;
    // The failure text is streamed only if the result is not kProductInserted, so a mismatch shows
    // why.
    ASSERT_EQ(f.import(r, options), kProductInserted) << f.lastFailure.toStdString();
    // The import rewrites the record's BOSSFCode in place: 12345 goes in and 12340 comes back. The
    // same value then appears as ISPCstandard, ISPCfull and the categories_products idCategory.
    EXPECT_EQ(r.BOSSFCode, QStringLiteral("12340"));
    EXPECT_TRUE(f.lastFailure.isEmpty());

    SqlRows product = f.row(QStringLiteral("SELECT * FROM pelmor_gravik.gv_p_products WHERE sku = ?"), {sku});
    ASSERT_EQ(product.size(), 1);
    const QString id = product.value(0, QStringLiteral("idProduct")).toString();
    // Store 12 comes from the fixture. description and shortDescription both take ShortDescription
    // and details takes LongDescription, all with apostrophes encoded. price, listPrice and
    // bToBPrice all take UnitSell. imageUrl is the store number, a dash and the encoded sku, with
    // the record's upper-case extension.
    expectRow(product, 0,
              {{"vatCode", "1"},
               {"idSupplier", 5},
               {"description", "O&#39;Neil \\ pen"},
               {"shortDescription", "O&#39;Neil \\ pen"},
               {"details", "It&#39;s blue"},
               {"price", 1.25},
               {"listPrice", 1.25},
               {"bToBPrice", 1.25},
               {"weight", 0.02},
               {"active", -1},
               {"cost", 0.5},
               {"discountLetter", "B"},
               {"kingfieldCode", "KF&#39;1"},
               {"spicersCode", "SP1"},
               {"manufacturerCode", "M-1"},
               {"ISPCstandard", "12340"},
               {"packSize1", "10"},
               {"packSize2", "10"},
               {"idGravikCatalogue", 5},
               {"idGravikSupplier", 5},
               {"idGravikManufacturer", 5},
               {"recycled", -1},
               {"priority", 1},
               {"manufacturerGroup", 0},
               {"brandGroup", brand},
               {"supplierGroup", 1},
               {"idInsert", 0},
               {"tirovan_store", 12},
               {"furniture", 0},
               {"ISPCfull", "12340"},
               {"imageUrl", "12-" + sku + ".JPG"},
               {"smallImageUrl", "12-" + sku + ".JPG"}});
    // Only presence is checked, because the value depends on the clock.
    EXPECT_FALSE(product.isNull(0, QStringLiteral("dateAdded")));

    // The server compares the date with CURDATE itself, so the check does not depend on the day
    // the test runs.
    expectRow(f.row(QStringLiteral("SELECT *, date = CURDATE() AS today FROM products_costfile WHERE idProduct = ?"),
                    {id}),
              0, {{"costPrice", 0.5}, {"catalogue", "5"}, {"sku", sku}, {"today", 1}});
    // The new product is listed once in catalogue 5, the catalogue the fixture adds, and its
    // matrix takes the discount letter B.
    const SqlRows siteCatalogue =
        f.row(QStringLiteral("SELECT * FROM catalogues_products WHERE idProductCatalogue = ?"), {id});
    ASSERT_EQ(siteCatalogue.size(), 1);
    expectRow(siteCatalogue, 0,
              {{"idCatalogueProduct", 5},
               {"matrix", "B"},
               {"costPrice", 0.5},
               {"rrpPrice", 1.25},
               {"active", -1},
               {"ISPCStandard", "12340"},
               {"ISPCFull", "12340"},
               {"vatCode", "1"},
               {"recycled", -1},
               {"brandGroup", brand},
               {"sku", sku}});
    expectRow(f.row(QStringLiteral("SELECT * FROM pelmor_gravik.catalogues_products WHERE idProductCatalogue = ?"),
                    {id}),
              0,
              {{"idCatalogueProduct", 5},
               {"matrix", "B"},
               {"costPrice", 0.5},
               {"rrpPrice", 1.25},
               {"active", -1},
               {"ISPCStandard", "12340"},
               {"tirovan_store", 12},
               {"vatCode", "1"},
               {"atomic", "0"},
               {"ISPCFull", "12340"},
               {"brandGroup", brand},
               {"recycled", -1}});
    EXPECT_EQ(f.count(QStringLiteral(
                          "SELECT COUNT(*) FROM categories_products WHERE idProduct = ? AND idCategory = 12340"),
                      {id}),
              1);
    // The sku becomes one keyword row for store 12. The search text is the encoded description, a
    // space and the sku.
    EXPECT_EQ(
        f.count(QStringLiteral(
                    "SELECT COUNT(*) FROM pelmor_gravik.product_searches WHERE tirovan_store = 12 AND keyword = ?"),
                {sku}),
        1);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT search FROM pelmor_gravik.product_search WHERE idProduct = ?"), {id}),
              QVariant(QStringLiteral("O&#39;Neil \\ pen ") + sku));
    // Ordering by attribute_name puts Brand, named after BrandId's brand, ahead of Eco-Aware,
    // which Recycled "1" sets to Yes.
    const SqlRows attributes = f.row(QStringLiteral("SELECT * FROM gravik_data.products_attributes WHERE Idproduct = ?"
                                                    " ORDER BY attribute_name"),
                                     {id});
    ASSERT_EQ(attributes.size(), 2);
    expectRow(attributes, 0,
              {{"attribute_name", "Brand"},
               {"attribute_value", f.web.name() + " Pens"},
               {"IdStore", 12},
               {"IdSupplier", 5},
               {"filter", "Y"},
               {"sku", sku},
               {"sequence", 0}});
    expectRow(attributes, 1, {{"attribute_name", "Eco-Aware"}, {"attribute_value", "Yes"}});
    // The quantity breaks hang on a single global contract. Each break row below carries its
    // idContract.
    const SqlRows contracts = f.row(QStringLiteral("SELECT * FROM global_contracts"));
    ASSERT_EQ(contracts.size(), 1);
    expectRow(contracts, 0,
              {{"contractName", "Dravolt Global Qty Breaks"},
               {"contractStart", "2026-12-12"},
               {"contractEnd", "2027-12-13"},
               {"contractPriority", 4},
               {"active", -1}});
    const SqlRows breaks =
        f.row(QStringLiteral("SELECT * FROM discountproduct_qty WHERE idProduct = ? ORDER BY quantity"), {id});
    ASSERT_EQ(breaks.size(), 2);
    expectRow(breaks, 0,
              {{"quantity", 10}, {"discountperunit", 0.1235}, {"idContract", contracts.value(0, "idContract")}});
    expectRow(breaks, 1, {{"quantity", 50}, {"discountperunit", 0.25}});
    expectRow(f.row(QStringLiteral("SELECT * FROM pelmor_gravik.stock WHERE idproduct = ?"), {id}), 0,
              {{"stock", 40}, {"idsupplier", 5}, {"tirovan_store", 12}});
    expectRow(f.row(QStringLiteral("SELECT * FROM products_content WHERE idProduct = ?"), {id}), 0,
              {{"content", "Refill: &#39;XR&#39;"}, {"dateAdded", QVariant()}});
    // This row exists because options.offerList is set and the record has OnOffer 1. The amend
    // with OnOffer 0 removes it.
    expectRow(f.row(QStringLiteral("SELECT * FROM products_offers_list WHERE idProduct = ?"), {id}), 0,
              {{"idOfferList", 1}, {"date", "2026-12-12"}, {"price", 0}});

    // The next day the product comes again, changed and withdrawn.
    f.p.clock.advanceMs(24 * 3600 * 1000);
    // A fresh record with the same code. The amend finds the existing product through the encoded
    // sku and must keep its idProduct.
    ProductImportRecord a = f.product(QStringLiteral("P'1"));
    a.ShortDescription = QStringLiteral("Red pen");
    a.LongDescription = QStringLiteral("Now red");
    a.UnitSell = 2.5;
    a.UnitCost = 1;
    a.TaxCode = 0;
    // Inactive 1 sets active to 0 in both product tables and adds the single deactivation row
    // checked further down.
    a.Inactive = 1;
    a.BOSSFCode = QStringLiteral("55555");
    a.ImageName = a.ProductCode + QStringLiteral(".PNG");
    a.Recycled = QStringLiteral("0");
    a.QtyBreakCount = 1;
    a.QtyBreaks[1] = {100, 0.5};
    a.ExtraText = QStringLiteral("New text");
    a.OnOffer = 0;
    // The new level must replace the earlier 40, leaving one stock row holding 7.
    options.stockLevel = QStringLiteral("7");
    ASSERT_EQ(f.import(a, options), kProductUpdated) << f.lastFailure.toStdString();
    // 55555 comes back as 55550, the same rewrite as on insert.
    EXPECT_EQ(a.BOSSFCode, QStringLiteral("55550"));

    product = f.row(QStringLiteral("SELECT * FROM pelmor_gravik.gv_p_products WHERE sku = ?"), {sku});
    ASSERT_EQ(product.size(), 1);
    // description keeps the inserted text while shortDescription and details take the new ones.
    // keepDescription is left at its default in these options; the amend-options test sets it
    // false and the description changes.
    expectRow(product, 0,
              {{"idProduct", id},
               {"description", "O&#39;Neil \\ pen"},
               {"shortDescription", "Red pen"},
               {"details", "Now red"},
               {"price", 2.5},
               {"listPrice", 2.5},
               {"bToBPrice", 2.5},
               {"cost", 1},
               {"vatCode", "0"},
               {"active", 0},
               {"recycled", 0},
               {"ISPCstandard", "55550"},
               {"ISPCfull", "55550"},
               {"brandGroup", brand},
               {"imageUrl", "12-" + sku + ".PNG"}});
    expectRow(f.row(QStringLiteral("SELECT * FROM catalogues_products WHERE idProductCatalogue = ?"), {id}), 0,
              {{"active", 0},
               {"matrix", "B"},
               {"costPrice", 1},
               {"rrpPrice", 2.5},
               {"vatCode", "0"},
               {"recycled", 0},
               {"ISPCStandard", "55550"},
               {"ISPCFull", "55550"},
               {"brandGroup", brand}});
    expectRow(f.row(QStringLiteral("SELECT * FROM pelmor_gravik.catalogues_products WHERE idProductCatalogue = ?"),
                    {id}),
              0, {{"costPrice", 1}, {"rrpPrice", 2.5}, {"vatCode", "0"}, {"recycled", 0}, {"ISPCFull", "55550"}});
    expectRow(f.row(QStringLiteral("SELECT * FROM products_costfile WHERE idProduct = ?"), {id}), 0,
              {{"costPrice", 1}});
    // A category row for the new ISPC code 55550 is added. Whether the 12340 row remains is not
    // checked.
    EXPECT_EQ(f.count(QStringLiteral(
                          "SELECT COUNT(*) FROM categories_products WHERE idProduct = ? AND idCategory = 55550"),
                      {id}),
              1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM catalogues_products_deactivate WHERE idProduct = ?"), {id}),
              1);
    // The amend reuses the single contract. After the clock moved on one day, its end date is
    // expected one day later than after the insert.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM global_contracts")), 1);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT contractEnd FROM global_contracts")).toString(),
              QStringLiteral("2027-12-14"));
    const SqlRows newBreaks = f.row(QStringLiteral("SELECT * FROM discountproduct_qty WHERE idProduct = ?"), {id});
    ASSERT_EQ(newBreaks.size(), 1);
    expectRow(newBreaks, 0, {{"quantity", 100}, {"discountperunit", 0.5}});
    const SqlRows stock = f.row(QStringLiteral("SELECT * FROM pelmor_gravik.stock WHERE idproduct = ?"), {id});
    ASSERT_EQ(stock.size(), 1);
    expectRow(stock, 0, {{"stock", 7}});
    // The content row is replaced, not duplicated, and gains a dateAdded that was NULL after the
    // insert.
    const SqlRows content = f.row(QStringLiteral("SELECT * FROM products_content WHERE idProduct = ?"), {id});
    ASSERT_EQ(content.size(), 1);
    expectRow(content, 0, {{"content", "New text"}, {"dateAdded", "2026-12-13"}});
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM products_offers_list WHERE idProduct = ?"), {id}), 0);
    // The amend leaves two attribute rows and one search keyword, so re-importing a product does
    // not duplicate them.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM gravik_data.products_attributes WHERE Idproduct = ?"), {id}),
              2);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.product_searches WHERE keyword = ?"), {sku}),
              1);

    // Withdrawn again: listed for deactivation still once. No breaks: the
    // product's break rows go.
    a.QtyBreakCount = 0;
    // A second withdrawal must not list the product twice for deactivation. A break count of zero
    // deletes its remaining break rows.
    ASSERT_EQ(f.import(a, options), kProductUpdated) << f.lastFailure.toStdString();
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM catalogues_products_deactivate WHERE idProduct = ?"), {id}),
              1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = ?"), {id}), 0);
    // No message was shown to the person at any point in this test, including the three imports
    // above.
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

// The rows the server has read for this connection so far (its handler
// reads), as the slow log counts examined rows.
long long rowsRead(ProductFixture& f)
{
    // Session status counts only this connection's reads. The import runs on this same connection,
    // so the difference across an import is that import's reads.
    SqlRows rows;
    EXPECT_TRUE(f.connection.query(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'"), {}, rows));
    // Adds together every Handler_read counter, whether key look-ups, next-row reads or scans,
    // into one figure.
    long long total = 0;
    for (int i = 0; i < rows.size(); ++i)
        total += rows.value(i, QStringLiteral("Value")).toLongLong();
    return total;
}

// Rows read by amending one product of a shop whose catalogue 5 lists
// `others` further products of the store.
long long rowsReadByOneAmend(int others)
{
    // The label includes the product count, so the small and large runs each get their own
    // database. Returning -1 when not ready makes the caller's ASSERT_GT fail.
    ProductFixture f(QStringLiteral("product_rows_%1").arg(others));
    if (!f.ready())
        return -1;
    // A second catalogue, so that the look-ups have more than one to go
    // through; the other products are all in catalogue 5, as a shop's own
    // products are.
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (2, 'Core', 1)"));
    const QString prefix = f.sku(QStringLiteral("FILL-"));
    // seq_1_to_N is a MariaDB sequence table. It creates N filler products in store 12, named with
    // the prefix followed by 1 to N.
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store, description)"
                              " SELECT CONCAT(?, seq), 12, 'x' FROM seq_1_to_%1")
                   .arg(others),
               {prefix});
    // The fillers get catalogue 5 rows in the shop catalogue, the cost file and the shared
    // catalogue, so any look-up that scans instead of using keys reads them all.
    f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue, sku)"
                              " SELECT 5, idProduct, sku FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
               {prefix + QLatin1Char('%')});
    f.web.exec(QStringLiteral("INSERT INTO products_costfile (idProduct, costPrice, catalogue, sku)"
                              " SELECT idProduct, 1, '5', sku FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
               {prefix + QLatin1Char('%')});
    f.web.exec(QStringLiteral(
                   "INSERT INTO pelmor_gravik.catalogues_products (idCatalogueProduct, idProductCatalogue,"
                   " tirovan_store) SELECT 5, idProduct, 12 FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
               {prefix + QLatin1Char('%')});
    ProductImportRecord r = f.product(QStringLiteral("P"));
    EXPECT_EQ(f.import(r), kProductInserted) << f.lastFailure.toStdString();
    r.UnitSell = 2.5;
    // The counter is read after the insert, so only the amend's reads are measured.
    const long long before = rowsRead(f);
    EXPECT_EQ(f.import(r), kProductUpdated) << f.lastFailure.toStdString();
    const long long read = rowsRead(f) - before;
    // Checks that the amend really changed the catalogue price, so the reads measured belong to a
    // completed amend.
    EXPECT_DOUBLE_EQ(f.row(QStringLiteral("SELECT rrpPrice FROM catalogues_products WHERE sku = ?"), {r.ProductCode})
                         .value(0, QStringLiteral("rrpPrice"))
                         .toDouble(),
                     2.5);
    return read;
}

TEST(ProductImport, AmendingAProductReadsAHandfulOfRowsWhateverTheShopsSize)
{
    // The shop's keys lead to the product's own rows: amending one product
    // of a shop of 10,000 reads no more rows than in a shop of 30.
    const long long small = rowsReadByOneAmend(30);
    const long long large = rowsReadByOneAmend(10000);
    ASSERT_GT(small, 0);
    EXPECT_LT(small, 200);
    EXPECT_LE(large, small + 10) << "small shop " << small << " rows, large shop " << large;
}

TEST(ProductImport, KeepDescriptionNoImagesAndAnIspcOfZeroOnAmend)
{
    ProductFixture f(QStringLiteral("product_amend_options"));
    ASSERT_TRUE(f.ready());
    ProductImportRecord r = f.product(QStringLiteral("K1"));
    r.ImageName = QStringLiteral("first.jpg");
    ASSERT_EQ(f.import(r), kProductInserted) << f.lastFailure.toStdString();

    r.ShortDescription = QStringLiteral("Renamed");
    r.ImageName = QStringLiteral("second.jpg");
    // On an amend, an ISPC of "0" keeps the stored 12340 and stays "0" in the record. The single
    // category row checked at the end shows nothing new was added for it.
    r.BOSSFCode = QStringLiteral("0");
    ProductImportOptions options;
    options.keepDescription = false;
    // With noImages the stored imageUrl stays first.jpg. With keepDescription false, description
    // takes "Renamed".
    options.noImages = true;
    ASSERT_EQ(f.import(r, options), kProductUpdated) << f.lastFailure.toStdString();
    EXPECT_EQ(r.BOSSFCode, QStringLiteral("0"));
    const SqlRows product = f.row(QStringLiteral("SELECT * FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                                  {r.ProductCode});
    expectRow(
        product, 0,
        {{"description", "Renamed"}, {"imageUrl", "first.jpg"}, {"ISPCfull", "12340"}, {"ISPCstandard", "12340"}});
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM categories_products WHERE idCategory = 12340")), 1);
}

TEST(ProductImport, CoreCatalogueProductsAreRefused)
{
    ProductFixture f(QStringLiteral("product_core"));
    ASSERT_TRUE(f.ready());
    ProductImportRecord r = f.product(QStringLiteral("CORE"));
    // Store 0 with the same sku, listed in the site's catalogue 5, makes this a core product. The
    // import then returns kStandardCatalogue and leaves the shared row's description and price
    // unchanged.
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description, price, tirovan_store)"
                              " VALUES (?, 'Core pen', 9, 0)"),
               {r.ProductCode});
    const QString coreId = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (5, ?)"),
               {coreId});
    r.QtyBreakCount = 1;
    r.QtyBreaks[1] = {5, 0.1};
    r.ExtraText = QStringLiteral("Core text");
    EXPECT_EQ(f.import(r), kStandardCatalogue) << f.lastFailure.toStdString();
    const SqlRows rows = f.row(QStringLiteral("SELECT * FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                               {r.ProductCode});
    ASSERT_EQ(rows.size(), 1);
    expectRow(rows, 0, {{"description", "Core pen"}, {"price", 9}});
    // Its breaks and extra text for this site are still kept.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountproduct_qty WHERE idProduct = ?"), {coreId}), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM products_content WHERE idProduct = ?"), {coreId}), 1);

    // A core product that this site's catalogues do not list, and a product
    // of another store, are new products of this store.
    for (const char* other : {"NOTLISTED", "STORE7"}) {
        SCOPED_TRACE(other);
        ProductImportRecord o = f.product(QString::fromLatin1(other));
        f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store) VALUES (?, ?)"),
                   {o.ProductCode, QByteArray(other) == "STORE7" ? 7 : 0});
        EXPECT_EQ(f.import(o), kProductInserted) << f.lastFailure.toStdString();
        EXPECT_EQ(f.count(QStringLiteral(
                              "SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku = ? AND tirovan_store = 12"),
                          {o.ProductCode}),
                  1);
    }
}

TEST(ProductImport, FailuresAreReportedNotInsertedOrUpdated)
{
    // Each case injects a failure into the first statement that starts with `failing`. It then
    // checks the empty result, the failure text and log naming `source`, and the exact messages
    // shown.
    const struct {
        const char* name;
        bool existing;       // the product is imported once before the failing import
        const char* failing; // the statement that fails starts with this
        bool silent;
        const char* source; // names the failed step in the failure text
        const char* shown;  // message shown ("" for none)
    } cases[] = {
        {"insert, silent", false, "INSERT INTO categories_products", true, "modTirovan_InsertTirovanProduct", ""},
        {"insert, shown", false, "INSERT INTO pelmor_gravik.product_search ", false, "modTirovan_InsertTirovanProduct",
         "Problem saving product to web.\r\nInjected failure"},
        {"amend, silent", true, "UPDATE catalogues_products", true, "modTirovan_AmendTirovanProduct", ""},
        {"amend, shown", true, "UPDATE pelmor_gravik.gv_p_products", false, "modTirovan_AmendTirovanProduct",
         "Error updating web product.\r\nInjected failure"},
        {"core catalogue test", false,
         "SELECT COUNT(*) AS Cnt FROM pelmor_gravik.gv_p_products WHERE sku = ? AND tirovan_store = 0", false,
         "modTirovan_UpdateTirovanProduct", ""},
        {"quantity breaks", false, "INSERT INTO discountproduct_qty", false, "modTirovan_UpdateQtyBreak", ""},
        {"stock", true, "INSERT INTO `pelmor_gravik`.`stock`", true, "modTirovan_UpdateTirovanStockLevel", ""},
        // A look-up that failed is no "none": the product is not counted
        // amended without its catalogue rows, nor given an empty brand.
        {"product id look-up of the amend", true, "SELECT cp.idProductCatalogue AS idProduct", true,
         "modTirovan_AmendTirovanProduct", ""},
        {"brand look-up", true, "SELECT brandName", true, "modTirovan_updateTirovanAttribute", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new database, so rows from one case never affect the next.
        ProductFixture f(QStringLiteral("product_failure"));
        ASSERT_TRUE(f.ready());
        ProductImportRecord r = f.product(QStringLiteral("F1"));
        r.QtyBreakCount = 1;
        r.QtyBreaks[1] = {5, 0.1};
        r.BrandId = QStringLiteral("7");
        ProductImportOptions options;
        options.silent = c.silent;
        options.stockLevel = QStringLiteral("3");
        // Amend cases need the product to exist first. This import runs before failWhen is set, so
        // it succeeds.
        if (c.existing)
            ASSERT_EQ(f.import(r, options), kProductInserted) << f.lastFailure.toStdString();
        const QString failing = QString::fromLatin1(c.failing);
        f.script->failWhen = [failing](const QString& sql) { return sql.startsWith(failing); };

        // A failed import returns an empty result, neither inserted nor updated.
        EXPECT_EQ(f.import(r, options), QString());
        EXPECT_TRUE(f.lastFailure.startsWith(QString::fromLatin1(c.source) + QStringLiteral(": Product ")
                                             + r.ProductCode + QStringLiteral(": Injected failure")))
            << f.lastFailure.toStdString();
        EXPECT_TRUE(f.log().contains(QStringLiteral(" ") + QString::fromLatin1(c.source))) << f.log().toStdString();
        // The shown messages joined by "|" must equal `shown` exactly. Two non-silent cases still
        // expect no message, so silent alone does not decide whether a message appears.
        EXPECT_EQ(f.p.person.messages.join(QStringLiteral("|")), QString::fromLatin1(c.shown));
        // When an insert fails, the product row, its catalogue row and its cost-file row must all
        // be gone, even though earlier statements had succeeded.
        if (QByteArray(c.name).startsWith("insert")) {
            // Nothing of the half-written product stays.
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                              {r.ProductCode}),
                      0);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM catalogues_products")), 0);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM products_costfile")), 0);
        }
        // A failed break write still leaves the product and its stock row, which joins to the
        // product's catalogue row.
        if (QByteArray(c.name) == "quantity breaks") {
            // The product and its other side data are written.
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                              {r.ProductCode}),
                      1);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.stock s, catalogues_products cp"
                                             " WHERE s.idproduct = cp.idProductCatalogue")),
                      1);
        }
    }
}

TEST(ProductImport, RecordsAndStoresThatCannotBeWrittenSendNoStatement)
{
    ProductFixture f(QStringLiteral("product_refused"));
    ASSERT_TRUE(f.ready());
    ProductImportRecord r = f.product(QStringLiteral("R1"));
    // 16 lies outside 0 to 15, so the record is refused before any database work, with the exact
    // text checked below.
    r.TaxCode = 16;
    EXPECT_EQ(f.import(r), QString());
    EXPECT_EQ(f.lastFailure,
              QStringLiteral("modTirovan_UpdateTirovanProduct: Product %1: tax code 16 is not one of 0 to 15")
                  .arg(r.ProductCode));

    r = f.product(QStringLiteral("R2"));
    // A Recycled value other than the "0" and "1" used elsewhere is also refused, with an empty
    // result.
    r.Recycled = QStringLiteral("yes");
    EXPECT_EQ(f.import(r), QString());

    r = f.product(QStringLiteral("R3"));
    // A store id that is not a number is refused for any record.
    f.p.state.TirovanStoreId = QStringLiteral("live");
    EXPECT_EQ(f.import(r), QString());
    EXPECT_TRUE(f.lastFailure.contains(QStringLiteral("gives no store number"))) << f.lastFailure.toStdString();
    // None of the three refusals sent a single statement through the connection.
    EXPECT_TRUE(f.statements().isEmpty()) << f.statements().join(QStringLiteral("\n")).toStdString();
}

} // namespace
} // namespace quorvel
