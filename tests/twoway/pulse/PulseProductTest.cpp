#include "twoway/pulse/PulseProduct.h"

#include "adapters/PulseDatabase.h"
#include "core/AppState.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseAccessSql.h"
#include "twoway/pulse/PulseFixture.h"
#include "twoway/pulse/ShiftingPulseDatabase.h"
#include "webdb/ProductImport.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::lines;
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
    for (int i = 0; i < items.size(); ++i)
        ProcessPulseProduct(run, items, i);
}

void importFlagged(PulseFixture& f)
{
    importFlagged(f.run());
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
// while it is imported keeps its flag, whatever it holds.
TEST(PulseProduct, ValuesThatDoNotCompareAsReadStillLetAnUnchangedItemGo)
{
    PulseFixture f(QStringLiteral("pulse_product_hostile"));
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
    const auto flagged = [&] {
        QStringList names;
        const SqlRows rows = f.pulse.rows(QStringLiteral("SELECT ItemID FROM Items WHERE WebUpdate <> 0"));
        for (int i = 0; i < rows.size(); ++i)
            names << QLatin1String(cases[rows.value(i, QStringLiteral("ItemID")).toInt() - 1].name);
        return names;
    };

    importFlagged(run());
    ASSERT_TRUE(changed);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)));
    EXPECT_EQ(flagged(), QStringList{"changed while imported"});
    EXPECT_EQ(f.log().count(QStringLiteral(" changed in Pulse while it was imported")), 1) << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral("Pulse product code: ") + codes[0]
                                 + QStringLiteral(" changed in Pulse while it was imported")));
    EXPECT_FALSE(f.log().contains(QStringLiteral("read the same twice"))) << f.log().toStdString();
    EXPECT_EQ(lines(testing::accessProblems(statements)), std::vector<std::string>{});

    // The next pass takes only the item that did change, and then nothing.
    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)) + 1);
    importFlagged(run());
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, int(std::size(cases)) + 1);
    EXPECT_EQ(flagged(), QStringList{});
    EXPECT_EQ(f.log().count(QStringLiteral(" changed in Pulse while it was imported")), 1);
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

} // namespace
} // namespace quorvel
