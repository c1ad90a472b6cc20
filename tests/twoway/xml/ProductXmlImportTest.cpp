#include "twoway/xml/ProductXmlImport.h"

#include "core/SettingsTable.h"
#include "core/SiteWalk.h"
#include "support/QtPrinters.h"
#include "twoway/TwoWayLinkSet.h"
#include "twoway/xml/ProductXmlFile.h"
#include "webdb/ProductFileImport.h"
#include "webdb/ProductFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quorvel {
namespace {

using testing::ProductFixture;

// The products of a file, read as the import reads them.
std::vector<ProductImportRecord> readAll(const QByteArray& xml, Status* last = nullptr)
{
    ProductXmlFile file;
    QString reason;
    EXPECT_TRUE(file.load(xml, reason)) << reason.toStdString();
    std::vector<ProductImportRecord> out;
    for (int i = 0; i < file.productCount(); ++i) {
        ProductImportRecord r;
        const Status s = file.read(i, r);
        if (last)
            *last = s;
        out.push_back(r);
        if (!s)
            break;
    }
    return out;
}

TEST(ProductXmlFile, EveryProductElementFillsARecordByTheNamesOfItsChildren)
{
    const auto products = readAll(R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<Products><Group>
 <Product>
  <ProductCode> P1 </ProductCode>
  <Weight>abc</Weight><PackSize></PackSize><Recycled>1</Recycled><BOSSFCode></BOSSFCode>
  <Price><UnitSell>1.005</UnitSell><UnitCost>2.675</UnitCost><TaxCode>x</TaxCode></Price>
  <ShortDescription>O'Neil &amp; Sons &#163;</ShortDescription>
  <LongDescription>First</LongDescription><Colour>red</Colour><LongDescription>Second</LongDescription>
  <UnitSell>9.99</UnitSell><productcode>lower</productcode>
 </Product></Group>
 <Product>
  <ProductCode>P2</ProductCode><ProductCode>P2b</ProductCode>
  <Weight>0.25</Weight><PackSize>12.5</PackSize><Recycled>yes</Recycled>
  <DiscountLetter>B</DiscountLetter><KingFieldCode>K</KingFieldCode><SpicersCode>S</SpicersCode>
  <ManufacturesCode>M</ManufacturesCode>
  <Price><TaxCode>0</TaxCode></Price>
 </Product>
</Products>)");
    ASSERT_EQ(products.size(), 2u);
    const ProductImportRecord& a = products[0];
    EXPECT_EQ(a.ProductCode, "P1");
    EXPECT_EQ(a.Weight, 0.0);
    EXPECT_EQ(a.PackSize, 1);
    EXPECT_EQ(a.Recycled, "1");
    EXPECT_EQ(a.BOSSFCode, "0");
    EXPECT_EQ(a.UnitSell, 1.01); // rounded to two decimals, half away from zero
    EXPECT_EQ(a.UnitCost, 2.68);
    EXPECT_EQ(a.TaxCode, 1);
    // Texts as written: the product import stores them in the shop's form.
    EXPECT_EQ(a.ShortDescription, QStringLiteral("O'Neil & Sons \u00a3"));
    EXPECT_EQ(a.LongDescription, "First\r\nSecond");
    EXPECT_TRUE(a.ImageName.isEmpty() && a.ExtraText.isEmpty() && a.QtyBreakCount == 0);

    const ProductImportRecord& b = products[1];
    EXPECT_EQ(b.ProductCode, "P2b");
    EXPECT_EQ(b.Weight, 0.25);
    EXPECT_EQ(b.PackSize, 12); // whole numbers round half to even
    EXPECT_EQ(b.Recycled, "0");
    EXPECT_EQ(b.BOSSFCode, ""); // no element: blank
    EXPECT_EQ(b.DiscountLetter, "B");
    EXPECT_EQ(b.KingFieldCode, "K");
    EXPECT_EQ(b.SpicersCode, "S");
    EXPECT_EQ(b.ManufacturesCode, "M");
    EXPECT_EQ(b.TaxCode, 0);
    EXPECT_EQ(b.UnitSell, 0.0);
}

TEST(ProductXmlFile, ANumberBeyondItsFieldStopsTheFileAtThatProduct)
{
    Status last = Status::success();
    const auto products = readAll("<Products><Product><ProductCode>OK</ProductCode></Product>"
                                  "<Product><ProductCode>BIG</ProductCode><PackSize>3000000000</PackSize></Product>"
                                  "<Product><ProductCode>NEVER</ProductCode></Product></Products>",
                                  &last);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_FALSE(last.ok());
    EXPECT_EQ(products[1].ProductCode, "BIG");
    EXPECT_TRUE(last.errorText().contains("PackSize")) << last.errorText().toStdString();

    readAll("<Product><Price><TaxCode>40000</TaxCode></Price></Product>", &last);
    EXPECT_FALSE(last.ok());
}

TEST(ProductXmlFile, AFileThatIsNotWellFormedIsRefusedWithWhereItBroke)
{
    ProductXmlFile file;
    QString reason;
    EXPECT_FALSE(file.load("<Products><Product></Products>", reason));
    EXPECT_TRUE(reason.contains("line 1")) << reason.toStdString();
    EXPECT_EQ(file.productCount(), 0);
}

// A product file in a folder of the test's own, imported into its database.
struct ProductFileFixture : ProductFixture {
    using ProductFixture::ProductFixture;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = p.folder() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray productXml(const QString& code, const char* price, const char* description, const char* tax = "1")
    {
        return "<Products><Product><ProductCode>" + code.toUtf8() + "</ProductCode><ShortDescription>" + description
               + "</ShortDescription><PackSize>10</PackSize><BOSSFCode>12345</BOSSFCode>"
                 "<Price><UnitSell>"
               + price + "</UnitSell><UnitCost>0.5</UnitCost><TaxCode>" + tax
               + "</TaxCode></Price></Product></Products>";
    }
    SqlRows product(const QString& code)
    {
        return row("SELECT * FROM pelmor_gravik.gv_p_products WHERE sku = ? AND tirovan_store = 12", {code});
    }
};

TEST(ProductXmlImport, ProductsAreInsertedThenAmendedAndCounted)
{
    ProductFileFixture f("xml_products");
    ASSERT_TRUE(f.ready());
    const QString code = f.sku("X1");
    EXPECT_TRUE(ImportXmlProductFile(f.p.ctx, f.connection, f.write("PRD1.xml", f.productXml(code, "1.25", "Pen's"))));
    SqlRows rows = f.product(code);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, "description").toString(), "Pen&#39;s");
    EXPECT_EQ(rows.value(0, "price").toDouble(), 1.25);

    EXPECT_TRUE(ImportXmlProductFile(f.p.ctx, f.connection, f.write("PRD2.xml", f.productXml(code, "2.499", "Pen"))));
    rows = f.product(code);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(0, "price").toDouble(), 2.5);

    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 2);
    EXPECT_EQ(f.p.person.lastCounters.ProductsGoodCount, 2);
    EXPECT_EQ(f.p.state.AuditTrailText, "\r\nProduct: " + code + " updated\r\nProduct: " + code + " updated");
    EXPECT_TRUE(f.p.state.ErrorText.isEmpty()) << f.p.state.ErrorText.toStdString();
}

TEST(ProductXmlImport, RefusedProductsCountBadAndTheFileGoesOnWhileAFailureKeepsIt)
{
    ProductFileFixture f("xml_refused");
    ASSERT_TRUE(f.ready());
    const QString core = f.sku("CORE");
    f.web.exec("INSERT INTO pelmor_gravik.gv_p_products (sku, description, price, tirovan_store) VALUES (?, "
               "'Core', 9, 0)",
               {core});
    const QString coreId = f.web.scalar("SELECT LAST_INSERT_ID()").toString();
    f.web.exec("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue) VALUES (5, ?)", {coreId});

    EXPECT_TRUE(ImportXmlProductFile(f.p.ctx, f.connection, f.write("PRD1.xml", f.productXml(core, "1", "Mine"))));
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 1);
    EXPECT_EQ(f.p.state.ErrorText, "\r\n\r\nProduct Code: " + core + " already exists in a standard tirovan catalogue");
    EXPECT_TRUE(f.log().contains("Product Code: " + core + " already exists in a standard tirovan catalogue"));

    // A tax code the shop has no rate for, and a description too long for its
    // column, refuse their product for good: each counts bad with its reason,
    // the others are still written, and the file is done with.
    f.p.state.ErrorText.clear();
    const QString bad = f.sku("BAD");
    const QString longer = f.sku("LONG");
    const QString good = f.sku("GOOD");
    const QByteArray tooLong(300, 'x');
    QByteArray three = f.productXml(bad, "1", "Bad", "20");
    three.replace("</Products>", "");
    three += f.productXml(longer, "1", tooLong.constData()).mid(10).replace("</Products>", "");
    three += f.productXml(good, "1", "Good").mid(10);
    const QString path = f.write("PRD2.xml", three);
    EXPECT_TRUE(ImportXmlProductFile(f.p.ctx, f.connection, path));
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 3);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, 1);
    EXPECT_TRUE(f.product(bad).isEmpty());
    EXPECT_TRUE(f.product(longer).isEmpty());
    EXPECT_EQ(f.product(good).size(), 1);
    for (const QString& code : {bad, longer})
        EXPECT_TRUE(
            f.p.state.ErrorText.contains(" - Product Code: " + code + " refused for its data, from " + path + "\r\n"))
            << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.p.state.ErrorText.contains("tax code 20 is not one of 0 to 15"));
    EXPECT_TRUE(f.log().contains("Product " + longer + ": ")) << f.log().toStdString();

    // A product the server failed for any other reason keeps the file, so it
    // is tried again; the products after it are still written.
    f.p.state.ErrorText.clear();
    const QString failing = f.sku("FAILS");
    const QString after = f.sku("AFTER");
    QByteArray two = f.productXml(failing, "1", "Fails");
    two.replace("</Products>", "");
    two += f.productXml(after, "1", "After").mid(10);
    // The batch's insert fails, then the first product's alone.
    int inserts = 0;
    f.script->failWhen = [&](const QString& sql) {
        return sql.startsWith("INSERT INTO pelmor_gravik.gv_p_products") && ++inserts <= 2;
    };
    const QString kept = f.write("PRD3.xml", two);
    EXPECT_FALSE(ImportXmlProductFile(f.p.ctx, f.connection, kept));
    EXPECT_EQ(inserts, 3);
    EXPECT_TRUE(f.product(failing).isEmpty());
    EXPECT_EQ(f.product(after).size(), 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains(" - Product Code: " + failing + " not imported from " + kept + "\r\n"))
        << f.p.state.ErrorText.toStdString();
}

TEST(ProductXmlImport, AFileThatCannotBeReadIsReportedAndKept)
{
    ProductFileFixture f("xml_broken");
    ASSERT_TRUE(f.ready());
    const QString path = f.write("PRD1.xml", "<Products><Product><ProductCode>A</ProductCode></Products>");
    EXPECT_FALSE(ImportXmlProductFile(f.p.ctx, f.connection, path));
    EXPECT_TRUE(f.p.state.ErrorText.startsWith("\r\nYou have error opening the xml contract prices file - " + path
                                               + "\r\n\r\n"))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.log().contains("You have error opening the xml contract prices file - " + path));
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, 0);

    // A value that does not fit: the products before it stay written.
    const QString first = f.sku("FIRST");
    QByteArray xml = f.productXml(first, "1", "First");
    xml.replace("</Products>",
                "<Product><ProductCode>HUGE</ProductCode><PackSize>1e12</PackSize></Product></Products>");
    f.p.state.ErrorText.clear();
    EXPECT_FALSE(ImportXmlProductFile(f.p.ctx, f.connection, f.write("PRD2.xml", xml)));
    EXPECT_EQ(f.product(first).size(), 1);
    EXPECT_TRUE(f.p.state.ErrorText.startsWith("\r\n\r\nError in the xml product import of " + f.p.folder()
                                               + "/PRD2.xml\r\nHUGE\r\nOverflow"))
        << f.p.state.ErrorText.toStdString();
}

TEST(ProductXmlImport, TheLinkSetImportsAndDeletesAProductFileOfADatabaseSite)
{
    ProductFileFixture f("xml_link");
    ASSERT_TRUE(f.ready());
    f.connection.close();
    applySettingDefaults(f.p.settings, f.p.folder(), f.p.platform);
    f.web.configure(f.p.settings);
    const QString folder = f.p.folder() + "/xml2way";
    QDir().mkpath(folder);
    f.p.settings.txtXML2WayPath = folder;
    f.p.settings.txtXmlSitesToUse = "1";
    const QString code = f.sku("LINK");
    QFile file(folder + "/PRD9.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(f.productXml(code, "3", "Linked"));
    file.close();
    QFile broken(folder + "/PRD8.xml");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Products>");
    broken.close();

    TirovanConnection connection;
    TwoWayLinkSet links(f.p.ctx, connection);
    links.ProcessXmlTwoWayFolder(readSiteValues(f.p.settings, 1, 1), true, true);
    EXPECT_EQ(f.product(code).size(), 1);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"PRD8.xml"});
    EXPECT_TRUE(f.log().contains("  xml file: " + folder + "/PRD9.xml processed OK"));
    EXPECT_TRUE(f.log().contains("You have error opening the xml contract prices file - " + folder + "/PRD8.xml"));
    EXPECT_FALSE(connection.isOpen());
}

// A file of `count` products with codes `<prefix>0`, `<prefix>1`, ...
QByteArray manyProducts(ProductFileFixture& f, const QString& prefix, int count)
{
    QByteArray xml = "<Products>";
    for (int i = 0; i < count; ++i) {
        const QByteArray one = f.productXml(f.sku(prefix + QString::number(i)), "1.5", "Pen");
        xml += one.mid(10, one.size() - 10 - 11);
    }
    return xml + "</Products>";
}

TEST(ProductXmlImport, ALostWebDatabaseStopsTheFileWithOneLineAndLaterFilesWait)
{
    ProductFileFixture f("xml_lost");
    ASSERT_TRUE(f.ready());
    SqlRows id;
    ASSERT_TRUE(f.connection.query("SELECT CONNECTION_ID() AS id", {}, id));
    const QString connectionId = id.value(0, "id").toString();
    // The server drops the import's connection once the first batch of
    // products is in, and it stays dropped.
    const int batch = ProductFileImport::kBatchSize;
    const int products = 2 * batch + batch / 2;
    bool killed = false;
    f.script->failWhen = [&](const QString& sql) {
        if (!killed && sql.startsWith("INSERT INTO pelmor_gravik.gv_p_products")
            && f.count("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?", {f.sku("A%")}) >= batch) {
            killed = true;
            f.web.exec("KILL CONNECTION " + connectionId);
        }
        return false;
    };
    const QString first = f.write("PRD1.xml", manyProducts(f, "A", products));
    EXPECT_FALSE(ImportXmlProductFile(f.p.ctx, f.connection, first));

    // The first batch is written and counted; the rest wait, with one line.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM pelmor_gravik.gv_p_products WHERE sku LIKE ?", {f.sku("A%")}), batch);
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount, batch);
    EXPECT_EQ(f.p.state.counters.ProductsBadCount, 0);
    const QString line = " XML product file " + first + " stopped: the web database " + f.web.name() + " failed (";
    EXPECT_EQ(f.log().count(line), 1) << f.log().toStdString();
    EXPECT_EQ(f.log().count("\r\n"), 1) << f.log().toStdString();
    EXPECT_TRUE(f.log().contains(
        QStringLiteral("); its %1 products not yet written wait for the next cycle").arg(products - batch)))
        << f.log().toStdString();
    EXPECT_EQ(f.p.state.ErrorText.count(line), 1);
    EXPECT_FALSE(f.p.state.ErrorText.contains("not imported from"));

    // The next product file of the pass sends nothing and waits too; the
    // pass's report counts it.
    const QString second = f.write("PRD2.xml", manyProducts(f, "B", 3));
    EXPECT_FALSE(ImportXmlProductFile(f.p.ctx, f.connection, second));
    EXPECT_EQ(f.log().count("\r\n"), 1);
    EXPECT_EQ(f.p.state.deadServers.waiting("web database " + f.web.name(), "product files"), 1);
}

TEST(ProductXmlImport, ASiteWithoutAStoreNumberLeavesItsProductFilesWithOneLine)
{
    ProductFileFixture f("xml_no_store");
    ASSERT_TRUE(f.ready());
    f.connection.close();
    applySettingDefaults(f.p.settings, f.p.folder(), f.p.platform);
    f.web.configure(f.p.settings);
    const QString folder = f.p.folder() + "/xml2way";
    QDir().mkpath(folder);
    f.p.settings.txtXML2WayPath = folder;
    f.p.settings.txtXmlSitesToUse = "1";
    // The database name gives no store number ("q_..." has no digits-only
    // second part).
    f.p.state.TirovanStoreId = "xml";
    QStringList codes;
    for (const char* name : {"PRD1.xml", "PRD2.xml"}) {
        QByteArray two = f.productXml(f.sku(QString::fromLatin1(name) + "A"), "1", "A");
        two.replace("</Products>", "");
        two += f.productXml(f.sku(QString::fromLatin1(name) + "B"), "1", "B").mid(10);
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(two);
        codes << f.sku(QString::fromLatin1(name) + "A") << f.sku(QString::fromLatin1(name) + "B");
    }

    for (int cycle = 1; cycle <= 2; ++cycle) {
        SCOPED_TRACE(cycle);
        TirovanConnection connection;
        TwoWayLinkSet links(f.p.ctx, connection);
        links.ProcessXmlTwoWayFolder(readSiteValues(f.p.settings, 1, 1), true, true);
        // The files wait; one line a cycle says why.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"PRD1.xml", "PRD2.xml"}));
        EXPECT_EQ(f.log().count("gives no store number"), cycle) << f.log().toStdString();
        EXPECT_EQ(f.p.state.ErrorText.count("gives no store number"), cycle);
        EXPECT_TRUE(f.log().contains(" XML product files not imported: The web database name \"" + f.web.name()
                                     + "\" gives no store number"))
            << f.log().toStdString();
    }
    for (const QString& code : codes)
        EXPECT_TRUE(f.product(code).isEmpty());
    EXPECT_EQ(f.p.state.counters.ProductsGoodCount + f.p.state.counters.ProductsBadCount, 0);
}

} // namespace
} // namespace quorvel
