#include "webdb/ProductFileImport.h"

#include "core/Log.h"
#include "support/AccountWithoutTemporaryTables.h"
#include "support/ProductTables.h"
#include "support/QtPrinters.h"
#include "webdb/ProductFixture.h"
#include "webdb/TirovanConnection.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace quorvel {
namespace {

using testing::differences;
using testing::ProductFixture;
using testing::productTables;

// Codes of this test program's own, the same in both shops of a test (the
// shops' stores differ, so their shared rows do not meet).
QString code(const QString& suffix)
{
    return QStringLiteral("SD%1-%2").arg(QCoreApplication::applicationPid()).arg(suffix);
}

ProductImportRecord plain(const QString& suffix, int i)
{
    ProductImportRecord r;
    r.ProductCode = code(suffix);
    r.ShortDescription = QStringLiteral("Pen %1, O'Neil's").arg(i);
    r.LongDescription = QStringLiteral("A pen\r\nwith two lines %1").arg(i);
    r.TaxCode = int16_t(i % 3);
    r.UnitSell = 1.0 + i % 97 / 100.0 + 0.005;
    r.UnitCost = 0.4 + i % 13 / 7.0;
    r.Weight = i % 4 / 3.0;
    r.PackSize = i % 12 + 1;
    r.DiscountLetter = QString(QChar(u'A' + i % 5));
    r.ManufacturesCode = QStringLiteral("M%1").arg(i);
    r.KingFieldCode = QStringLiteral("K'%1").arg(i);
    r.SpicersCode = QStringLiteral("S%1").arg(i);
    const char* ispc[] = {"12345", "12340", "0", "", "abc", " 4 5 ", "9"};
    r.BOSSFCode = QString::fromLatin1(ispc[i % 7]);
    r.Recycled = i % 4 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    return r;
}

// The shop both imports start from: catalogues, a core-catalogue product,
// existing products of the store (some in several catalogues, one in none,
// some with breaks, attributes and a second cost-file row).
void prepareShop(ProductFixture& f, const QString& coreId, const QString& brand)
{
    f.web.exec(
        QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (2, 'Core', 1), (3, 'Extra', 4)"));
    f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (2, ?)"),
               {coreId.toInt()});
    for (int i = 0; i < 40; ++i) {
        ProductImportRecord r = plain(QStringLiteral("E%1").arg(i), i);
        r.BrandId = i % 3 == 0 ? brand : QString();
        r.QtyBreakCount = i % 5 == 0 ? 2 : 0;
        r.QtyBreaks[1] = {10, 0.05};
        r.QtyBreaks[2] = {50, 0.123456};
        ASSERT_EQ(f.import(r), kProductInserted) << f.lastFailure.toStdString();
    }
    const QString store = f.p.state.TirovanStoreId;
    auto idOf = [&](const QString& suffix) {
        return f.web
            .scalar(QStringLiteral(
                        "SELECT idProduct FROM pelmor_gravik.gv_p_products WHERE sku = ? AND tirovan_store = ?"),
                    {code(suffix), store})
            .toInt();
    };
    // E1 also in catalogues 2 and 3; E2 in none of the site's catalogues;
    // E3 has a second shared row in the store and an old cost-file row.
    f.web.exec(QStringLiteral(
                   "INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (2, ?), (3, ?)"),
               {idOf(QStringLiteral("E1")), idOf(QStringLiteral("E1"))});
    f.web.exec(QStringLiteral("DELETE FROM catalogues_products WHERE idProductCatalogue = ?"),
               {idOf(QStringLiteral("E2"))});
    f.web.exec(QStringLiteral(
                   "INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store, description) VALUES (?, ?, 'twin')"),
               {code(QStringLiteral("E3")), store});
    f.web.exec(QStringLiteral(
                   "INSERT INTO products_costfile (idProduct, costPrice, catalogue, sku) VALUES (?, 1, '5', ?)"),
               {f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt(), code(QStringLiteral("E3"))});
}

// The file both imports take: new products, amended ones, core-catalogue
// ones, codes given twice (also in another letter case), products the
// batches leave to the one-product import (extra text, a tax code the shop
// has no rate for) and one the shop refuses (a discount letter too long for
// its column), across several batches.
std::vector<ProductImportRecord> fileProducts(const QString& brand)
{
    std::vector<ProductImportRecord> out;
    for (int i = 0; i < 460; ++i) {
        const bool existing = i % 9 == 0;
        ProductImportRecord r = plain(existing ? QStringLiteral("E%1").arg(i / 9 % 40) : QStringLiteral("N%1").arg(i),
                                      i + 1000);
        r.BrandId = i % 7 == 0    ? brand
                    : i % 11 == 0 ? QStringLiteral("999999")
                    : i % 13 == 0 ? QStringLiteral("12x")
                                  : QString();
        if (i % 17 == 0)
            r.ImageName = r.ProductCode + (i % 2 ? QStringLiteral(".JPG") : QStringLiteral(".jpg"));
        else if (i % 19 == 0)
            r.ImageName = QStringLiteral("other.png");
        if (i % 23 == 0) {
            r.QtyBreakCount = 3;
            r.QtyBreaks[1] = {5, 0.1};
            r.QtyBreaks[2] = {25, 0.25};
            r.QtyBreaks[3] = {100, 0.33333};
        }
        out.push_back(r);
    }
    ProductImportRecord core = plain(QStringLiteral("CORE"), 1);
    core.QtyBreakCount = 1;
    core.QtyBreaks[1] = {12, 0.5};
    out.insert(out.begin() + 30, core);
    out.insert(out.begin() + 250, plain(QStringLiteral("CORE"), 2));
    out.insert(out.begin() + 40, plain(QStringLiteral("UNLISTEDCORE"), 3));
    // Twice in one batch, and once more in another letter case.
    out.insert(out.begin() + 50, plain(QStringLiteral("N51"), 77));
    ProductImportRecord upper = plain(QStringLiteral("N52"), 78);
    upper.ProductCode = upper.ProductCode.toLower();
    out.insert(out.begin() + 60, upper);
    ProductImportRecord text = plain(QStringLiteral("N70"), 79);
    text.ExtraText = QStringLiteral("Extra 'text'");
    out.insert(out.begin() + 80, text);
    ProductImportRecord noRate = plain(QStringLiteral("BADTAX"), 80);
    noRate.TaxCode = 16;
    out.insert(out.begin() + 90, noRate);
    ProductImportRecord tooLong = plain(QStringLiteral("LONG"), 81);
    tooLong.DiscountLetter = QStringLiteral("ABCDEFGHIJKLMNOP");
    out.insert(out.begin() + 300, tooLong);
    ProductImportRecord longAmend = plain(QStringLiteral("E5"), 82);
    longAmend.ManufacturesCode = QString(300, QLatin1Char('m'));
    out.insert(out.begin() + 310, longAmend);
    return out;
}

QStringList snapshot(ProductFixture& f)
{
    return productTables(f.web, f.p.state.TirovanStoreId, code(QString()));
}

// The log without its time stamps.
QStringList logLines(ProductFixture& f)
{
    QStringList lines = f.log().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line.remove(QRegularExpression(QStringLiteral("^v [^ ]+ - \\S+ \\S+")));
    return lines;
}

TEST(ProductFileImport, AFileLeavesTheSameDatabaseResultsAndLogAsOneProductAtATime)
{
    ProductFixture alone(QStringLiteral("same_alone"));
    ProductFixture batched(QStringLiteral("same_batched"));
    ASSERT_TRUE(alone.ready() && batched.ready());
    batched.p.state.TirovanStoreId = QStringLiteral("13");
    // Shared by both shops: a brand, and a core-catalogue product (listed
    // by both) and one that neither lists.
    alone.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.brands (brandName) VALUES ('Brand ''A''')"));
    const QString brand = alone.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
    alone.web.exec(
        QStringLiteral(
            "INSERT INTO pelmor_gravik.gv_p_products (sku, tirovan_store, description) VALUES (?, 0, 'core'), (?, 0, 'unlisted')"),
        {code(QStringLiteral("CORE")), code(QStringLiteral("UNLISTEDCORE"))});
    const QString coreId = alone.web
                               .scalar(QStringLiteral(
                                           "SELECT MIN(idProduct) FROM pelmor_gravik.gv_p_products WHERE sku = ?"),
                                       {code(QStringLiteral("CORE"))})
                               .toString();
    prepareShop(alone, coreId, brand);
    prepareShop(batched, coreId, brand);
    ASSERT_EQ(differences(snapshot(alone), snapshot(batched)), "");
    const qsizetype logBefore = logLines(alone).size();
    ASSERT_EQ(logLines(batched).size(), logBefore);

    const qsizetype aloneBefore = alone.statements().size();
    const qsizetype batchedBefore = batched.statements().size();
    QStringList aloneResults;
    for (ProductImportRecord r : fileProducts(brand)) {
        QString failure;
        const QString result = UpdateTirovanProduct(alone.p.ctx, alone.connection, r, {}, &failure);
        aloneResults << r.ProductCode + QLatin1Char(' ') + r.BOSSFCode + QLatin1Char(' ') + result + QLatin1Char(' ')
                            + failure;
    }
    QStringList batchedResults;
    ProductFileImport import(batched.p.ctx, batched.connection,
                             [&](const ProductImportRecord& r, const ProductOutcome& outcome) {
        batchedResults << r.ProductCode + QLatin1Char(' ') + r.BOSSFCode + QLatin1Char(' ') + outcome.result
                              + QLatin1Char(' ') + outcome.failure;
    });
    for (const ProductImportRecord& r : fileProducts(brand))
        ASSERT_TRUE(import.add(r));
    ASSERT_TRUE(import.finish());
    EXPECT_TRUE(import.stopped().ok());
    EXPECT_EQ(import.unwritten(), 0);

    // Most products went in batches: a fraction of the statements.
    const qsizetype aloneSent = alone.statements().size() - aloneBefore;
    const qsizetype batchedSent = batched.statements().size() - batchedBefore;
    EXPECT_LT(batchedSent * 3, aloneSent) << batchedSent << " statements in batches, " << aloneSent << " alone";
    EXPECT_EQ(differences(batchedResults, aloneResults), "");
    EXPECT_EQ(differences(snapshot(batched), snapshot(alone)), "");
    EXPECT_EQ(differences(logLines(batched).mid(logBefore), logLines(alone).mid(logBefore)), "");
    // The file had products of every road and failures.
    EXPECT_EQ(aloneResults.filter(QStringLiteral(" Inserted ")).size() > 300, true);
    EXPECT_EQ(aloneResults.filter(QStringLiteral(" Updated ")).size() > 40, true);
    EXPECT_EQ(aloneResults.filter(QStringLiteral(" Standard Catalogue ")).size(), 2);
    EXPECT_EQ(aloneResults.filter(QStringLiteral("modTirovan_")).size(), 3) << aloneResults.join('\n').toStdString();
}

TEST(ProductFileImport, BatchesSendFarFewerStatementsThanProducts)
{
    ProductFixture f(QStringLiteral("file_statements"));
    ASSERT_TRUE(f.ready());
    int reported = 0;
    ProductFileImport import(f.p.ctx, f.connection, [&](const ProductImportRecord&, const ProductOutcome& outcome) {
        EXPECT_EQ(outcome.result, reported < 400 ? kProductInserted : kProductUpdated) << outcome.failure.toStdString();
        ++reported;
    });
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(import.add(plain(QStringLiteral("S%1").arg(i), i)));
    ASSERT_TRUE(import.finish());
    EXPECT_EQ(reported, 400);
    const qsizetype inserts = f.statements().size();
    for (int i = 0; i < 400; ++i) {
        ProductImportRecord r = plain(QStringLiteral("S%1").arg(i), i + 1);
        ASSERT_TRUE(import.add(r));
    }
    ASSERT_TRUE(import.finish());
    EXPECT_EQ(reported, 800);
    // Two batches each way: a few statements a batch, not a dozen a product.
    EXPECT_LT(inserts, 40) << f.statements().join('\n').toStdString();
    EXPECT_LT(f.statements().size() - inserts, 40);
}

// An account without the CREATE TEMPORARY TABLES grant has the first batch
// of a file refused: that is said once for the file, and its products are
// written one at a time at once, without a refused batch for every half.
TEST(ProductFileImport, AnAccountThatMayNotMakeTemporaryTablesIsToldOncePerFileAndWritesEachProduct)
{
    ProductFixture f(QStringLiteral("file_no_temporary"));
    ASSERT_TRUE(f.ready());
    testing::AccountWithoutTemporaryTables account(f.web);
    ASSERT_TRUE(account.ready());
    QString database = f.web.name();
    ASSERT_TRUE(openTirovan(f.p.ctx, f.connection, database, true, account.details()));
    const QString told = QStringLiteral("The web database account may not create temporary tables in ") + database
                         + QStringLiteral(" (it lacks the CREATE TEMPORARY TABLES grant), so products are written one"
                                          " at a time, several times slower than in batches");

    for (const char* expected : {"Inserted", "Updated"}) {
        SCOPED_TRACE(expected);
        const qsizetype before = f.statements().size();
        int reported = 0;
        ProductFileImport import(f.p.ctx, f.connection, [&](const ProductImportRecord&, const ProductOutcome& outcome) {
            EXPECT_EQ(outcome.result, QLatin1String(expected)) << outcome.failure.toStdString();
            ++reported;
        });
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(import.add(plain(QStringLiteral("T%1").arg(i), i)));
        ASSERT_TRUE(import.finish());
        EXPECT_EQ(reported, 40);
        const QStringList sent = f.statements().mid(before);
        EXPECT_EQ(sent.filter(QStringLiteral("CREATE TEMPORARY TABLE")).size(), 1) << sent.join('\n').toStdString();
    }
    EXPECT_EQ(f.log().count(told + QStringLiteral(": ")), 2) << f.log().toStdString();
    EXPECT_EQ(f.p.state.ErrorText.count(told), 2);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?"),
                      {code(QStringLiteral("T%"))}),
              40);
}

} // namespace
} // namespace quorvel
