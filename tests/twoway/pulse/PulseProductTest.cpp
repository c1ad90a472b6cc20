#include "twoway/pulse/PulseProduct.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseFixture.h"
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

void importFlagged(PulseFixture& f)
{
    PulseRun run = f.run();
    const SqlRows items = run.pulse().query(QString::fromLatin1(kPulseFlaggedItems));
    for (int i = 0; i < items.size(); ++i)
        ProcessPulseProduct(run, items, i);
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

} // namespace
} // namespace quorvel
