#include "twoway/pulse/PulseProduct.h"

#include "adapters/PulseDatabase.h"
#include "core/AppState.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/ProductTables.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseAccessSql.h"
#include "twoway/pulse/PulseFixture.h"
#include "twoway/pulse/ShiftingPulseDatabase.h"
#include "webdb/ProductImport.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::lines;
using testing::differences;
using testing::productTables;
using testing::PulseFixture;
using testing::tableRows;

SqlRows itemRows(const QVariantList& values)
{
    return SqlRows({QStringLiteral("ItemCode"), QStringLiteral("ItemShortDesc"), QStringLiteral("ItemRRP"),
                    QStringLiteral("ItemCost"), QStringLiteral("ItemManCode"), QStringLiteral("ItemXref10"),
                    QStringLiteral("ItemPack"), QStringLiteral("ItemVat")},
                   {values});
}

TEST(PulseProduct, ItemRowBecomesAPlainProductRecord)
{
    Settings settings;
    const QVariant null;
    ProductImportRecord r = pulseProductRecord(settings,
                                               itemRows({QStringLiteral("P'1"), QStringLiteral("O'Neil pen"), 2.675,
                                                         1.004, QStringLiteral("M1"), QStringLiteral("12345"), 12.0,
                                                         2}),
                                               0);
    EXPECT_EQ(r.ProductCode, QStringLiteral("P'1"));
    // Texts stay plain: the product import stores them in the shop's form once.
    EXPECT_EQ(r.ShortDescription, QStringLiteral("O'Neil pen"));
    EXPECT_EQ(r.LongDescription, QStringLiteral("O'Neil pen"));
    EXPECT_EQ(r.UnitSell, 2.68);
    EXPECT_EQ(r.UnitCost, 1.0);
    EXPECT_EQ(r.ManufacturesCode, QStringLiteral("M1"));
    EXPECT_EQ(r.BOSSFCode, QStringLiteral("12345"));
    EXPECT_EQ(r.PackSize, 12);
    EXPECT_EQ(r.TaxCode, 2);
    EXPECT_TRUE(r.ImageName.isEmpty());

    settings.chkPulseCreateImageName = QStringLiteral("1");
    r = pulseProductRecord(settings, itemRows({QStringLiteral("P2"), null, null, null, null, null, null, null}), 0);
    EXPECT_EQ(r.ShortDescription, QStringLiteral("N/A"));
    EXPECT_EQ(r.UnitSell, 999.0);
    EXPECT_EQ(r.UnitCost, 999.0);
    EXPECT_EQ(r.BOSSFCode, QStringLiteral("99900"));
    EXPECT_EQ(r.PackSize, 1);
    EXPECT_EQ(r.TaxCode, 1);
    EXPECT_EQ(r.ImageName, QStringLiteral("P2.jpg"));

    for (const char* code : {"0", "", "abc"}) {
        r = pulseProductRecord(settings,
                               itemRows({QStringLiteral("P3"), null, 1, 1, null, QString::fromLatin1(code), 1, 1}), 0);
        EXPECT_EQ(r.BOSSFCode, QStringLiteral("99900")) << code;
    }
    // A pack size that is no whole number the shop holds fails the item.
    EXPECT_THROW(pulseProductRecord(settings, itemRows({QStringLiteral("P4"), null, 1, 1, null, null, 1e12, 1}), 0),
                 PulseFailure);
}

void flagItem(PulseFixture& f, int id, const QString& code, double rrp, int vat = 1)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemXref10,"
                                " ItemPack, ItemVat, WebItem, WebUpdate) VALUES (?, ?, 'Blue pen', ?, 0.5, '12345',"
                                " 10, ?, -1, -1)"),
                 {id, code, rrp, vat});
}

void importFlagged(PulseRun run)
{
    const SqlRows items = run.pulse().query(QString::fromLatin1(kPulseFlaggedItems));
    ProcessPulseProducts(run, items);
}

void importFlagged(PulseFixture& f)
{
    importFlagged(f.run());
}

// Row `row` of `rows` alone.
SqlRows oneRow(const SqlRows& rows, int row)
{
    QVariantList values;
    for (const QString& column : rows.columns())
        values << rows.value(row, column);
    return SqlRows(rows.columns(), {values});
}

// The flagged items one at a time, each a pass of its own: the product
// import of a single product and the flag cleared on its own, as the link
// took its items before they went in batches.
void importOneByOne(PulseRun run)
{
    const SqlRows items = run.pulse().query(QString::fromLatin1(kPulseFlaggedItems));
    for (int i = 0; i < items.size(); ++i)
        ProcessPulseProducts(run, oneRow(items, i));
}

TEST(PulseProduct, FlaggedItemIsInsertedThenAmendedAndLosesItsFlag)
{
    PulseFixture f(QStringLiteral("pulse_product"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString sku = f.web.name() + QStringLiteral("-P1");
    flagItem(f, 1, sku, 1.25);
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1) << f.p.state.ErrorText.toStdString() << f.log().toStdString();
    EXPECT_EQ(f.p.state.AuditTrailText, QStringLiteral("\r\nProduct: ") + sku + QStringLiteral(" Inserted"));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT bToBPrice FROM pelmor_gravik.gv_p_products WHERE sku = ?"), {sku})
                  .toDouble(),
              1.25);

    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemRRP = 2.5, WebUpdate = -1"));
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 2);
    EXPECT_TRUE(f.p.state.AuditTrailText.endsWith(QStringLiteral("Product: ") + sku + QStringLiteral(" Updated")));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT bToBPrice FROM pelmor_gravik.gv_p_products WHERE sku = ?"), {sku})
                  .toDouble(),
              2.5);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
}

TEST(PulseProduct, RefusedProductIsCountedBadAndStillLosesItsFlag)
{
    PulseFixture f(QStringLiteral("pulse_product_bad"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    const QString sku = f.web.name() + QStringLiteral("-BAD");
    flagItem(f, 1, sku, 1.25, 99); // no VAT code of the shop
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.startsWith(QStringLiteral("\r\nProduct: ") + sku + QLatin1Char(' ')))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
}

// The flag goes when the product landed or the shop refused it by rule (a
// product of the shared core catalogue); an import that failed on a
// statement leaves it for the next pass.
TEST(PulseProduct, AnItemWhoseImportFailedOnAStatementKeepsItsFlag)
{
    PulseFixture f(QStringLiteral("pulse_product_statement"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString failing = f.web.name() + QStringLiteral("-FAIL");
    const QString core = f.web.name() + QStringLiteral("-CORE");
    f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description, price, tirovan_store)"
                              " VALUES (?, 'Core pen', 9, 0)"),
               {core});
    f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue)"
                              " VALUES (5, LAST_INSERT_ID())"));
    flagItem(f, 1, failing, 1.25);
    flagItem(f, 2, core, 1.25);
    f.webScript->failWhen = [](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"));
    };
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 2);
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT ItemCode, WebUpdate FROM Items ORDER BY ItemID")),
              lines({QStringLiteral("ItemCode=%1|WebUpdate=-1").arg(failing),
                     QStringLiteral("ItemCode=%1|WebUpdate=0").arg(core)}));
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Pulse product code: ") + failing
                                             + QStringLiteral(" was not written; it stays flagged for the next pass")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(
        f.p.state.ErrorText.contains(QStringLiteral("Product: ") + core + QStringLiteral(" Standard Catalogue")));

    f.webScript->failWhen = nullptr;
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
}

// The shop's database refuses the item's data (a manufacturer code longer
// than its column): the same item would be refused on every pass, so it
// counts bad with the reason and its flag goes; an item after it lands.
TEST(PulseProduct, AnItemTheDatabaseRefusesForItsDataLosesItsFlagWithTheReason)
{
    PulseFixture f(QStringLiteral("pulse_product_too_long"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    const QString refused = f.web.name() + QStringLiteral("-LONG");
    const QString good = f.web.name() + QStringLiteral("-GOOD");
    flagItem(f, 1, refused, 1.25);
    flagItem(f, 2, good, 1.25);
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemManCode = ? WHERE ItemID = 1"), {QString(300, QLatin1Char('M'))});
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Product: ") + refused))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("manufacturerCode"))) << f.p.state.ErrorText.toStdString();
    EXPECT_FALSE(f.p.state.ErrorText.contains(QStringLiteral("stays flagged"))) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
}

// Pulse changes the item's price while the link imports it: the price sent
// is the old one, so the flag stays and the next pass sends the new one.
TEST(PulseProduct, AnItemPulseChangesDuringItsImportKeepsItsFlag)
{
    PulseFixture f(QStringLiteral("pulse_product_changed"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString sku = f.web.name() + QStringLiteral("-P1");
    flagItem(f, 1, sku, 1.25);
    bool changed = false;
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Items SET ItemRRP = 3.75 WHERE ItemID = 1"));
        }
        return false;
    };
    const auto price = [&] {
        return f.web.scalar(QStringLiteral("SELECT bToBPrice FROM pelmor_gravik.gv_p_products WHERE sku = ?"), {sku})
            .toDouble();
    };
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1);
    EXPECT_EQ(price(), 1.25);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 1);
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse product code: ") + sku
                                 + QStringLiteral(" changed in Pulse while it was imported")))
        << f.log().toStdString();

    importFlagged(f);
    EXPECT_EQ(price(), 3.75);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
}

// Prices worked out by the back office are not always the double nearest
// to their decimal text, and a driver may read them back as fifteen digits:
// the flag still goes.
TEST(PulseProduct, APriceTheDriverRoundsStillLetsTheFlagGo)
{
    PulseFixture f(QStringLiteral("pulse_product_rounded"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const double computed = 1.5 + 1.03;
    ASSERT_NE(computed, 2.53);
    flagItem(f, 1, f.web.name() + QStringLiteral("-R1"), computed);
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemCost = ?"), {0.1 + 0.2});
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0)
        << f.log().toStdString();
}

TEST(PulseProduct, ItemThatCannotBeReadKeepsItsFlag)
{
    PulseFixture f(QStringLiteral("pulse_product_unread"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.pulse.exec(QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemPack, WebUpdate) VALUES (1, ' ', 1, 1)"));
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Error encountered in Pulse 2-way\r\nTracking Ref: 2.14\r\n"
                                                            "Pulse product code:  \r\n")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 1);
}

// Values that do not compare equal to themselves in a statement, as the
// driver reads them: the rows did not change, so each item is imported
// once, loses its flag and is not taken again, and none is said to have
// changed in Pulse. The statements stay Access's. An item Pulse does change
// while it is imported keeps its flag, whatever it holds. So whether the
// items go one at a time (each flag cleared on its own) or together (many
// flags a statement).
void valuesThatDoNotCompareAsRead(bool alone)
{
    PulseFixture f(alone ? QStringLiteral("pulse_product_hostile_alone") : QStringLiteral("pulse_product_hostile"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    struct Case {
        const char* name;
        const char* column;
        const char* value; // an SQLite expression
    };
    const Case cases[] = {
        {"changed while imported", "ItemRRP", "'abc'"},
        {"text in a number column", "ItemRRP", "'abc'"},
        {"NaN", "ItemCost", "'NaN'"},
        {"infinity", "ItemRRP", "1e999"},
        {"a NUL in a text", "ItemShortDesc", "'Blue' || char(0) || 'pen'"},
        {"a number beyond a Long", "ItemPack", "3000000000"},
        {"a fraction in a whole-number column", "ItemVat", "1.5"},
        {"a blob in a text column", "ItemManCode", "x'00ff'"},
        {"invalid UTF-8 in a text", "ItemXref10", "CAST(x'ff31' AS TEXT)"},
    };
    QStringList codes;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        codes << f.web.name() + QStringLiteral("-H%1").arg(i);
        flagItem(f, i + 1, codes.last(), 1.25);
        ASSERT_TRUE(f.pulse.exec(QStringLiteral("UPDATE Items SET %1 = %2 WHERE ItemID = ?")
                                     .arg(QLatin1String(cases[i].column), QLatin1String(cases[i].value)),
                                 {i + 1}))
            << cases[i].name;
    }
    bool changed = false;
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Items SET ItemShortDesc = 'Red pen' WHERE ItemID = 1"));
        }
        return false;
    };
    std::vector<testing::PulseStatement> statements;
    const std::unique_ptr<Database> observed = createPulseDatabase(
        [&statements](const QString& sql, const std::vector<BoundParameter>& parameters) {
        statements.push_back({sql, parameters});
    });
    ASSERT_TRUE(openPulseDatabase(*observed, f.p.platform.PulseOdbcDriver, f.pulse.path()).ok());
    const auto run = [&] { return PulseRun{f.p.ctx, *observed, f.connection, f.site, true, f.catalogueIds}; };
    const auto pass = [&] { alone ? importOneByOne(run()) : importFlagged(run()); };
    const auto flagged = [&] {
        QStringList names;
        const SqlRows rows = f.pulse.rows(QStringLiteral("SELECT ItemID FROM Items WHERE WebUpdate <> 0"));
        for (int i = 0; i < rows.size(); ++i)
            names << QLatin1String(cases[rows.value(i, QStringLiteral("ItemID")).toInt() - 1].name);
        return names;
    };

    pass();
    ASSERT_TRUE(changed);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)));
    EXPECT_EQ(flagged(), QStringList{"changed while imported"});
    EXPECT_EQ(f.log().count(QStringLiteral(" changed in Pulse while it was imported")), 1) << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse product code: ") + codes[0]
                                 + QStringLiteral(" changed in Pulse while it was imported")));
    EXPECT_FALSE(f.log().contains(QStringLiteral("read the same twice"))) << f.log().toStdString();
    EXPECT_EQ(lines(testing::accessProblems(statements)), std::vector<std::string>{});

    // The next pass takes only the item that did change, and then nothing.
    pass();
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)) + 1);
    pass();
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)) + 1);
    EXPECT_EQ(flagged(), QStringList{});
    EXPECT_EQ(f.log().count(QStringLiteral(" changed in Pulse while it was imported")), 1);
}

TEST(PulseProduct, ValuesThatDoNotCompareAsReadStillLetAnUnchangedItemGo)
{
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "one at a time" : "together");
        valuesThatDoNotCompareAsRead(alone);
    }
}

// A value that does not read the same twice cannot be compared: the item
// is refused for it by name and counted bad, once; its flag goes with it,
// so it is not imported again on every pass. The item after it lands.
TEST(PulseProduct, AValueThatDoesNotReadTheSameTwiceRefusesTheItemOnce)
{
    PulseFixture f(QStringLiteral("pulse_product_shifting"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString shifting = f.web.name() + QStringLiteral("-S1");
    const QString good = f.web.name() + QStringLiteral("-S2");
    flagItem(f, 1, shifting, 1.25);
    flagItem(f, 2, good, 1.25);
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemManCode = 'M' WHERE ItemID = 1"));
    testing::ShiftingPulseDatabase pulse(f.pulse.db(), QStringLiteral("ItemManCode"));
    const auto run = [&] { return PulseRun{f.p.ctx, pulse, f.connection, f.site, true, f.catalogueIds}; };

    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1);
    const QString refused = QStringLiteral("Pulse product code: ") + shifting
                            + QStringLiteral(" is refused: its ItemManCode does not read the same twice, so whether"
                                             " Pulse changed it cannot be told; it is not taken again until Pulse"
                                             " flags it anew");
    EXPECT_TRUE(f.log().contains(refused)) << f.log().toStdString();
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Error encountered in Pulse 2-way\r\n") + refused))
        << f.p.state.ErrorText.toStdString();
    EXPECT_FALSE(f.log().contains(QStringLiteral("changed in Pulse"))) << f.log().toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);

    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_EQ(f.log().count(refused), 1);
}

// The pass's items go to the shop in batches, a few statements for many
// items. A batch the shop refuses is written again in halves: the item
// refused for its data fails alone and loses its flag, the one whose
// statement failed keeps it, the others land and lose theirs; an item that
// cannot be read keeps its flag. Each is reported in its row's order.
TEST(PulseProduct, ItemsGoInBatchesAndARefusedBatchIsWrittenAgainInHalves)
{
    PulseFixture f(QStringLiteral("pulse_product_batches"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString prefix = f.web.name() + QStringLiteral("-B");
    for (int id = 1; id <= 60; ++id)
        flagItem(f, id, prefix + QString::number(id), 1.25);
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemManCode = ? WHERE ItemID = 20"),
                 {QString(300, QLatin1Char('M'))});
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemCode = ' ' WHERE ItemID = 10"));
    const QString failing = prefix + QStringLiteral("40");
    f.webScript->failWhen = [&](const QString& sql) {
        // The one-product insert of item 40 (a batch writes many rows).
        return sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))
               && f.webScript->lastParams.contains(QVariant(failing));
    };
    const qsizetype before = f.webScript->statements.size();
    importFlagged(f);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 57) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 3);
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT ItemID FROM Items WHERE WebUpdate <> 0 ORDER BY ItemID")),
              lines({QStringLiteral("ItemID=10"), QStringLiteral("ItemID=40")}));
    // Reported in the rows' order.
    const QString& errors = f.p.state.ErrorText;
    const qsizetype unreadable = errors.indexOf(QStringLiteral("Tracking Ref: 2.14"));
    const qsizetype refused = errors.indexOf(QStringLiteral("Product: ") + prefix + QStringLiteral("20 "));
    const qsizetype kept = errors.indexOf(QStringLiteral("Pulse product code: ") + failing
                                          + QStringLiteral(" was not"));
    EXPECT_TRUE(unreadable >= 0 && refused > unreadable && kept > refused) << errors.toStdString();
    EXPECT_TRUE(f.p.state.AuditTrailText.startsWith(QStringLiteral("\r\nProduct: ") + prefix
                                                    + QStringLiteral("1 Inserted\r\nProduct: ") + prefix
                                                    + QStringLiteral("2 Inserted")));
    // Far fewer statements than one item at a time would send (a dozen each).
    EXPECT_LT(f.webScript->statements.size() - before, 60 * 4);
}

// The web database goes away in the middle of a batch: nothing of the
// batch stays, the item in hand counts bad, and every item keeps its flag;
// the server is given up for the pass with the others counted as waiting.
TEST(PulseProduct, AWebDatabaseLostDuringABatchLeavesEveryItemFlagged)
{
    PulseFixture f(QStringLiteral("pulse_product_lost"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    const QString prefix = f.web.name() + QStringLiteral("-L");
    for (int id = 1; id <= 8; ++id)
        flagItem(f, id, prefix + QString::number(id), 1.25);
    f.webScript->failureCode = QStringLiteral("2013");
    f.webScript->failWhen = [](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO catalogues_products"));
    };
    PulseRun run = f.run();
    const SqlRows items = run.pulse().query(QString::fromLatin1(kPulseFlaggedItems));
    EXPECT_EQ(ProcessPulseProducts(run, items), 7);
    EXPECT_TRUE(run.webGone());
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 0);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Pulse product code: ") + prefix
                                             + QStringLiteral("1 was not written; it stays flagged")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 8);
    EXPECT_EQ(f.web
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
                          {prefix + QLatin1Char('%')})
                  .toInt(),
              0);
}

// A Pulse database that fails the first statement `fails` picks out (as a
// file another program holds locked would) and forwards everything else.
class FailingPulseDatabase final : public Database {
public:
    FailingPulseDatabase(Database& real, std::function<bool(const QString&)> fails)
        : m_real(real), m_fails(std::move(fails))
    {
    }

    Status open(const QString& connectionString) override { return m_real.open(connectionString); }
    bool isOpen() const override { return m_real.isOpen(); }
    void close() override { m_real.close(); }
    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        if (Status s = failure(sql); !s)
            return s;
        return m_real.query(sql, params, rows);
    }
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        if (Status s = failure(sql); !s)
            return s;
        return m_real.execute(sql, params, rowsAffected);
    }
    Status beginTransaction() override { return m_real.beginTransaction(); }
    Status commit() override { return m_real.commit(); }
    Status rollback() override { return m_real.rollback(); }

    bool failed = false;

private:
    Status failure(const QString& sql)
    {
        if (failed || !m_fails(sql))
            return Status::success();
        failed = true;
        return Status::failure(QStringLiteral("database is locked"));
    }

    Database& m_real;
    std::function<bool(const QString&)> m_fails;
};

// The flags of a batch are cleared together, and that fails part-way: what
// was cleared is rolled back and each flag is cleared on its own, so the
// item Pulse changed during the import keeps its flag and the others lose
// theirs.
TEST(PulseProduct, AFailedClearingOfABatchsFlagsIsUndoneAndEachIsClearedOnItsOwn)
{
    PulseFixture f(QStringLiteral("pulse_product_clearing_fails"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString prefix = f.web.name() + QStringLiteral("-C");
    for (int id = 1; id <= 5; ++id)
        flagItem(f, id, prefix + QString::number(id), 1.25);
    bool changed = false;
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Items SET ItemRRP = 3.75 WHERE ItemID = 3"));
        }
        return false;
    };
    // The reading again after the flags were cleared by their keys.
    FailingPulseDatabase pulse(f.pulse.db(), [](const QString& sql) {
        return sql.startsWith(QStringLiteral("SELECT ItemID, ")) && sql.contains(QStringLiteral(" IN ("));
    });
    importFlagged(PulseRun{f.p.ctx, pulse, f.connection, f.site, true, f.catalogueIds});
    EXPECT_TRUE(pulse.failed);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 5) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(tableRows(f.pulse.db(), QStringLiteral("SELECT ItemID FROM Items WHERE WebUpdate <> 0")),
              lines({QStringLiteral("ItemID=3")}));
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse product code: ") + prefix
                                 + QStringLiteral("3 changed in Pulse while it was imported")))
        << f.log().toStdString();
}

// Codes of this test program's own, the same in both shops of a test (the
// shops' stores differ, so their shared rows do not meet).
QString sameCode(int i)
{
    return QStringLiteral("PS%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
}

// The shop and the Pulse database both roads start from: catalogue 5, a
// core-catalogue product listed there, and 300 items of which the first
// 100 the shop has already (taken one at a time), all flagged again with
// new prices. Among them a core-catalogue item, an item the shop refuses
// for its data (a manufacturer code longer than its column), one with a
// VAT code the shop has no rate for, one that cannot be read, one whose
// import fails on a statement of the shop, and codes given twice (in
// another letter case).
void prepareSame(PulseFixture& f, const QString& store, int coreId)
{
    f.p.state.TirovanStoreId = store;
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (5, ?)"),
               {coreId});
    const QString prefix = QStringLiteral("PS%1-").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(f.pulse.exec(
        QStringLiteral("INSERT INTO Items (ItemID, ItemCode, ItemShortDesc, ItemRRP, ItemCost, ItemManCode, ItemXref10,"
                       " ItemPack, ItemVat, WebItem, WebUpdate) WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1"
                       " FROM s WHERE n < 300) SELECT n, CASE WHEN n % 97 = 0 THEN lower(? || (n - 1)) ELSE ? || n END,"
                       " 'Pen ' || n || ', O''Neil''s', 1 + n % 97 / 100.0 + 0.005, 0.4 + n % 13 / 7.0, 'M' || n,"
                       " CASE WHEN n % 7 = 0 THEN NULL ELSE CAST(10000 + n % 900 * 10 AS TEXT) END, n % 12 + 1, n % 3,"
                       " -1, CASE WHEN n <= 100 THEN -1 ELSE 0 END FROM s"),
        {prefix, prefix}));
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemCode = ? WHERE ItemID = 60"), {sameCode(0)});
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemManCode = ? WHERE ItemID = 150"),
                 {QString(300, QLatin1Char('M'))});
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemVat = 16 WHERE ItemID = 170"));
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemCode = ' ' WHERE ItemID = 120"));
    importOneByOne(f.run());
    ASSERT_EQ(f.p.state.counters.ProductsGoodCount, 99) << f.p.state.ErrorText.toStdString();
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemRRP = ItemRRP + 0.5, WebUpdate = -1"));
    const QString failing = sameCode(250);
    f.webScript->failWhen = [&f, failing](const QString& sql) {
        return sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))
               && f.webScript->lastParams.contains(QVariant(failing));
    };
}

// A text of the run with the shop's name and store put as "SHOP" and "S",
// and the log's time stamps left out.
QStringList runLines(PulseFixture& f, const QString& text)
{
    QStringList out = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& line : out) {
        line.remove(QRegularExpression(QStringLiteral("^v [^ ]+ - \\S+ \\S+")));
        line.replace(f.web.name(), QStringLiteral("SHOP"));
    }
    return out;
}

// The pass's items in batches leave the shop as one at a time leaves it,
// table by table, with the same flags, counters, results, error text and
// log, for a fraction of the statements.
TEST(PulseProduct, ItemsInBatchesLeaveTheSameShopFlagsAndReportsAsOneAtATime)
{
    PulseFixture alone(QStringLiteral("pulse_same_alone"));
    PulseFixture batched(QStringLiteral("pulse_same_batched"));
    ASSERT_TRUE(alone.ready() && batched.ready());
    alone.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store, description)"
                                  " VALUES (?, 0, 'core')"),
                   {sameCode(0)});
    const int coreId = alone.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    prepareSame(alone, QStringLiteral("12"), coreId);
    prepareSame(batched, QStringLiteral("13"), coreId);
    const QString prefix = sameCode(0).chopped(1);
    ASSERT_EQ(differences(productTables(alone.web, QStringLiteral("12"), prefix),
                          productTables(batched.web, QStringLiteral("13"), prefix)),
              "");
    const auto texts = [](PulseFixture& f) {
        return QStringList{QString::number(f.p.state.counters.ProductsGoodCount),
                           QString::number(f.p.state.counters.ProductsBadCount)}
               + runLines(f, f.p.state.AuditTrailText) + runLines(f, f.p.state.ErrorText) + runLines(f, f.log());
    };
    ASSERT_EQ(differences(texts(alone), texts(batched)), "");

    const qsizetype aloneBefore = alone.webScript->statements.size();
    const qsizetype batchedBefore = batched.webScript->statements.size();
    importOneByOne(alone.run());
    importFlagged(batched);
    const qsizetype aloneSent = alone.webScript->statements.size() - aloneBefore;
    const qsizetype batchedSent = batched.webScript->statements.size() - batchedBefore;
    EXPECT_LT(batchedSent * 5, aloneSent) << batchedSent << " statements in batches, " << aloneSent << " alone";
    EXPECT_EQ(differences(productTables(batched.web, QStringLiteral("13"), prefix),
                          productTables(alone.web, QStringLiteral("12"), prefix)),
              "");
    EXPECT_EQ(differences(texts(batched), texts(alone)), "");
    const QString flags = QStringLiteral("SELECT ItemID, WebUpdate FROM Items ORDER BY ItemID");
    EXPECT_EQ(tableRows(batched.pulse.db(), flags), tableRows(alone.pulse.db(), flags));
    // The pass had items of every road and failures: the unreadable item
    // and the one whose statement failed keep their flags; those refused
    // (core catalogue, too long, no VAT rate) lose them with the rest.
    EXPECT_EQ(tableRows(batched.pulse.db(), QStringLiteral("SELECT ItemID FROM Items WHERE WebUpdate <> 0")),
              lines({QStringLiteral("ItemID=120"), QStringLiteral("ItemID=250")}));
    // Both passes: the core item twice, then the other four.
    EXPECT_EQ(alone.p.state.counters.ProductsBadCount, 6) << alone.p.state.ErrorText.toStdString();
    EXPECT_EQ(alone.p.state.AuditTrailText.count(QStringLiteral(" Updated")), 102);
    EXPECT_EQ(alone.p.state.AuditTrailText.count(QStringLiteral(" Inserted")), 292);
}

// A value that does not read the same twice, in an item Pulse does change
// while it is imported: the change is not lost with the refusal. The item
// keeps its flag, the next pass imports what changed, and only then is the
// item refused, once.
TEST(PulseProduct, AnItemChangedWhileImportedKeepsItsFlagThoughAValueDoesNotReadTheSameTwice)
{
    PulseFixture f(QStringLiteral("pulse_product_shifting_changed"));
    ASSERT_TRUE(f.ready());
    f.p.state.TirovanStoreId = QStringLiteral("12");
    f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 9)"));
    const QString shifting = f.web.name() + QStringLiteral("-S1");
    flagItem(f, 1, shifting, 1.25);
    f.pulse.exec(QStringLiteral("UPDATE Items SET ItemManCode = 'M' WHERE ItemID = 1"));
    testing::ShiftingPulseDatabase pulse(f.pulse.db(), QStringLiteral("ItemManCode"));
    const auto run = [&] { return PulseRun{f.p.ctx, pulse, f.connection, f.site, true, f.catalogueIds}; };
    bool changed = false;
    f.webScript->failWhen = [&](const QString& sql) {
        if (!changed && sql.startsWith(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products"))) {
            changed = true;
            f.pulse.exec(QStringLiteral("UPDATE Items SET ItemShortDesc = 'Red pen' WHERE ItemID = 1"));
        }
        return false;
    };
    const auto inShop = [&] {
        return f.web.scalar(QStringLiteral("SELECT shortDescription FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                            {shifting});
    };

    importFlagged(run());
    ASSERT_TRUE(changed);
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 1)
        << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse product code: ") + shifting
                                 + QStringLiteral(" changed in Pulse while it was imported")))
        << f.log().toStdString();

    EXPECT_EQ(inShop(), QVariant(QStringLiteral("Blue pen")));

    const int before = f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount;
    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, before + 1);
    EXPECT_EQ(inShop(), QVariant(QStringLiteral("Red pen")));
    EXPECT_EQ(f.pulseCount(QStringLiteral("SELECT COUNT(*) FROM Items WHERE WebUpdate <> 0")), 0);
    EXPECT_EQ(f.log().count(QStringLiteral(" is refused: its ItemManCode does not read the same twice")), 1)
        << f.log().toStdString();
    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, before + 1);
}

} // namespace
} // namespace quorvel
