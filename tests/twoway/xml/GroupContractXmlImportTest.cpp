/*
 * Tests the group contract XML import in two layers: GroupContractXmlFile parsing on its own, then
 * ImportGroupContractXml against a WebDbFixture web database. The fixture sets the clock to
 * 2026-03-01 09:00, registers catalogue 5 and links two products, P1 and P2, to it. write() puts
 * each test file at one fixed path, and prices() reads the stored special prices back as short
 * product|price|date strings. The import tests cover updating or creating the contract, filtering
 * and rounding prices, repeat runs, and the files or failures that make the import return false
 * with a logged reason.
 */
#include "twoway/xml/GroupContractXmlImport.h"

#include "core/TextHelpers.h"
#include "support/QtPrinters.h"
#include "twoway/xml/GroupContractXmlFile.h"
#include "twoway/xml/XmlFileElements.h"
#include "webdb/WebDbFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

TEST(GroupContractXmlFile, NameAndDetailsAtAnyDepthAndLaterChildrenWin)
{
    GroupContractXmlFile file;
    QString reason;
    // The name comes from the first GroupContractID even though one is nested in Head and another
    // follows it, and &amp; is decoded to &.
    ASSERT_TRUE(file.load("<Contracts><Head><GroupContractID>Trade &amp; Co</GroupContractID></Head>"
                          "<GroupContractID>Second</GroupContractID>"
                          "<ContractDetails><ProductCode>A</ProductCode><SellNet>1</SellNet><SellNet>2</SellNet>"
                          "<Other>x</Other></ContractDetails>"
                          "<Lines><ContractDetails><SellNet>3</SellNet></ContractDetails></Lines></Contracts>",
                          reason))
        << reason.toStdString();
    EXPECT_EQ(file.contractName, QStringLiteral("Trade & Co"));
    // Each ContractDetails, however deep, gives one price. Within one, a later SellNet replaces an
    // earlier one (1 then 2 gives 2), unknown children such as Other are ignored, and a missing
    // ProductCode gives an empty code.
    EXPECT_EQ(file.prices, (QList<GroupContractPrice>{{"A", "2"}, {"", "3"}}));

    // A failed load on the same object must leave nothing from the previous successful load.
    EXPECT_FALSE(file.load("<Contracts><GroupContractID>x</Contracts>", reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(file.contractName.isEmpty());
    EXPECT_TRUE(file.prices.isEmpty());
}

struct GroupImportTest : ::testing::Test {
    WebDbFixture f{QStringLiteral("group_contract_xml")};
    QString p1, p2;

    void SetUp() override
    {
        ASSERT_TRUE(f.ready());
        // The fixed clock makes today 2026-03-01, which the import uses for price dates and the
        // contract start; the expected end dates follow from it.
        f.p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        f.web.exec(QStringLiteral("INSERT INTO catalogues (idCatalogue, name, Priority) VALUES (5, 'Site', 1)"));
        p1 = listed("P1");
        p2 = listed("P2");
    }

    // A product code of the site's catalogues, and its id.
    QString listed(const char* name)
    {
        // Prefixing with f.web.name() gives each code a test-specific prefix, and prices() keeps
        // only the part after the last '-', so it shows just P1 or P2.
        const QString sku = f.web.name() + QLatin1Char('-') + QLatin1String(name);
        f.web.exec(QStringLiteral("INSERT INTO pelmor_gravik.gv_p_products (sku, description) VALUES (?, 'x')"), {sku});
        const QString id = f.web.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toString();
        // The link to catalogue 5 is what makes the code listed. The unlisted code in the import
        // test is never inserted, so it has neither a product row nor a link.
        f.web.exec(QStringLiteral("INSERT INTO catalogues_products (idCatalogueProduct, idProductCatalogue)"
                                  " VALUES (5, ?)"),
                   {id.toInt()});
        return sku;
    }

    QString write(const QString& text)
    {
        // Every call truncates and rewrites the same GRP1.xml, so each expected error message ends
        // with this one path.
        const QString path = f.p.folder() + QStringLiteral("/GRP1.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }

    static QString detail(const QString& code, const QString& price)
    {
        // Code and price are inserted without escaping, so callers pass only text that is already
        // valid inside XML.
        return QStringLiteral("<ContractDetails><ProductCode>%1</ProductCode><SellNet>%2</SellNet></ContractDetails>")
            .arg(code, price);
    }

    QStringList prices()
    {
        QStringList out;
        // LEFT JOIN keeps price rows whose product is missing, and ordering by sku puts P1 before
        // P2.
        const SqlRows r = f.web.rows(
            QStringLiteral("SELECT g.sku, sp.specialPrice, sp.date FROM group_specialprices sp"
                           " LEFT JOIN pelmor_gravik.gv_p_products g ON g.idProduct = sp.idProduct ORDER BY g.sku"));
        for (int i = 0; i < r.size(); ++i)
            out << r.value(i, "sku").toString().section('-', -1) + "|" + r.value(i, "specialPrice").toString() + "|"
                       + r.value(i, "date").toString();
        return out;
    }
};

TEST_F(GroupImportTest, TheNamedContractRunsAYearAndHoldsExactlyTheFilesPrices)
{
    ASSERT_TRUE(f.ready());
    // An existing contract of that name (the shop stores "'" as "&#39;")
    // with a price the file no longer has.
    f.web.exec(QStringLiteral("INSERT INTO group_contracts (idContract, contractName, contractEnd, contractPriority,"
                              " active) VALUES (7, 'O&#39;Neil Trade', '2026-01-01', 9, -1)"));
    f.web.exec(
        QStringLiteral("INSERT INTO group_specialprices (idProduct, specialPrice, idContract) VALUES (1, 5, 7)"));
    // Only P1 should survive, stored rounded from 12.345 to 12.35. The non-numeric price, the code
    // outside catalogue 5, the empty code and the empty price add nothing, and the old price 5 row
    // is gone.
    const QString path = write("<GroupContract><GroupContractID>O'Neil Trade</GroupContractID>" + detail(p1, "12.345")
                               + detail(p2, "abc") + detail(f.web.name() + "-unlisted", "3") + detail("", "4")
                               + detail(p2, "") + "</GroupContract>");

    // A second run of the same file must give the same single contract and prices, with no
    // duplicates.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(ImportGroupContractXml(f.p.ctx, f.connection, path)) << f.p.state.ErrorText.toStdString();
        EXPECT_EQ(f.web
                      .scalar(QStringLiteral("SELECT CONCAT_WS('|', idContract, contractEnd, contractPriority)"
                                             " FROM group_contracts"))
                      .toString(),
                  QStringLiteral("7|2027-03-02|2"));
        EXPECT_EQ(prices(), QStringList{QStringLiteral("P1|12.35|2026-03-01")});
    }

    // A contract the shop does not have yet is created.
    ASSERT_TRUE(ImportGroupContractXml(f.p.ctx, f.connection,
                                       write("<G><GroupContractID>New</GroupContractID>" + detail(p2, "1") + "</G>")));
    EXPECT_EQ(f.web
                  .scalar(QStringLiteral("SELECT CONCAT_WS('|', contractStart, contractEnd, contractPriority, active)"
                                         " FROM group_contracts WHERE contractName = 'New'"))
                  .toString(),
              QStringLiteral("2026-03-01|2027-03-02|2|-1"));
    // The details skipped in the first file leave no error text by the end.
    EXPECT_EQ(f.p.state.ErrorText, QString());
}

TEST_F(GroupImportTest, AFileThatCannotLandIsKeptWithItsReason)
{
    ASSERT_TRUE(f.ready());
    // Each entry is a file the import must refuse. The reason must match the importer's wording
    // exactly and be followed by the file path. Nesting kXmlDepthLimit elements puts
    // GroupContractID one level past the limit.
    const struct {
        const char* name;
        QString text;
        const char* reason;
    } kept[] = {
        {"not well-formed", "<G><GroupContractID>X</G>", "You have error opening the xml group contract file - "},
        {"no name", "<G>" + GroupImportTest::detail("A", "1") + "</G>", "No Group Contrcat ID - "},
        {"blank name", "<G><GroupContractID> </GroupContractID></G>", "No Group Contrcat ID - "},
        {"nested too deep",
         QString("<a>").repeated(kXmlDepthLimit) + "<GroupContractID>Deep</GroupContractID>"
             + QString("</a>").repeated(kXmlDepthLimit),
         "You have error opening the xml group contract file - "},
        {"nested too deep under a prefix it does not declare",
         "<x:G>" + QString("<x:a>").repeated(kXmlDepthLimit) + "<GroupContractID>Deep</GroupContractID>"
             + QString("</x:a>").repeated(kXmlDepthLimit) + "</x:G>",
         "You have error opening the xml group contract file - "},
        {"entities", "<!DOCTYPE G [<!ENTITY x \"y\">]><G><GroupContractID>a&x;b</GroupContractID></G>",
         "You have error opening the xml group contract file - "},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.name);
        // Clearing first means the contains check sees only this file's message.
        f.p.state.ErrorText.clear();
        const QString path = write(k.text);
        EXPECT_FALSE(ImportGroupContractXml(f.p.ctx, f.connection, path));
        EXPECT_TRUE(f.p.state.ErrorText.contains(QLatin1String(k.reason) + path)) << f.p.state.ErrorText.toStdString();
        EXPECT_TRUE(f.log().contains(QLatin1String(k.reason) + path));
    }
    // No refused file may create a contract, even when its name was readable before the fault.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM group_contracts")), 0);
    EXPECT_FALSE(ImportGroupContractXml(f.p.ctx, f.connection, f.p.folder() + QStringLiteral("/missing.xml")));

    // A price the shop refuses for its size is reported and the others land;
    // a statement the server fails keeps the file.
    f.p.state.ErrorText.clear();
    // 1e20 is too large for the shop's price column. That detail is reported by product code,
    // while P2 still lands and the import succeeds.
    const QString path = write("<G><GroupContractID>Big</GroupContractID>" + detail(p1, "1e20") + detail(p2, "2")
                               + "</G>");
    EXPECT_TRUE(ImportGroupContractXml(f.p.ctx, f.connection, path));
    EXPECT_TRUE(f.p.state.ErrorText.contains("Product Code: " + p1)) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(prices(), QStringList{QStringLiteral("P2|2|2026-03-01")});
    // Failing every special price insert on a re-import of the same file makes the import return
    // false and report the server's message.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT INTO group_specialprices"); };
    EXPECT_FALSE(ImportGroupContractXml(f.p.ctx, f.connection, path));
    EXPECT_TRUE(f.p.state.ErrorText.contains("Injected failure"));
}

} // namespace
} // namespace quorvel
