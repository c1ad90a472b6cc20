/*
 * Tests UpdatePriceBandContract, which keeps one price band contract per customer and account and
 * replaces that customer's discountsmatrix rows with the given list. contracts and discounts
 * flatten the two tables into pipe-joined lines in id order; each discount line is joined to its
 * contract, so the line shows which contract holds the row. The cases cover a first import, a
 * later import that moves the end date and replaces the rows, an empty matrix, type and catalogue
 * values that are not numbers, and a failure part way through.
 */
#include "webdb/CustomerContracts.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// Fields are letter, percentage, type and catalogue; A's empty catalogue is stored as 5 while B's
// 9 is kept, and B's letter carries an apostrophe.
const DiscountMatrixList kTwoDiscounts{{"A", 12.5, "1", ""}, {"B'", 7.25, "2", "9"}};

QString contracts(WebDbFixture& f)
{
    QStringList out;
    const SqlRows r = f.web.rows(QStringLiteral("SELECT contractName, contractStart, contractEnd, contractPriority,"
                                                " idCustomer, active FROM customers_contracts ORDER BY idContract"));
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "contractName").toString() + "|" + r.value(i, "contractStart").toString() + "|"
                   + r.value(i, "contractEnd").toString() + "|" + r.value(i, "contractPriority").toString() + "|"
                   + r.value(i, "idCustomer").toString() + "|" + r.value(i, "active").toString();
    return out.join("\n");
}

QString discounts(WebDbFixture& f)
{
    QStringList out;
    const SqlRows r = f.web.rows(QStringLiteral("SELECT d.idCustomer, discountLetter, discountPercentage,"
                                                " discountType, d.date, catalogue, c.contractName"
                                                " FROM discountsmatrix d JOIN customers_contracts c"
                                                " ON c.idContract = d.idContract ORDER BY idDiscount"));
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "idCustomer").toString() + "|" + r.value(i, "discountLetter").toString() + "|"
                   + r.value(i, "discountPercentage").toString() + "|" + r.value(i, "discountType").toString() + "|"
                   + r.value(i, "date").toString() + "|" + r.value(i, "catalogue").toString() + "|"
                   + r.value(i, "contractName").toString();
    return out.join("\n");
}

TEST(UpdatePriceBandContract, AFirstMatrixCreatesTheContractForAYearAndItsRows)
{
    WebDbFixture f(QStringLiteral("band_first"));
    ASSERT_TRUE(f.ready());
    // This setting becomes the contract's contractPriority.
    f.p.settings.txtXMLMatrixPriority = "3";
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "41", kTwoDiscounts, "ACC'1"));

    // The account, apostrophe included, is used as given in the contract name; the contract ends
    // one year and a day after its start.
    EXPECT_EQ(contracts(f), "Dravolt Price Bands (ACC'1)|2026-12-12|2027-12-13|3|41|-1");
    // Letters are stored as given, with no entity escaping, and each row is dated like the
    // contract start.
    EXPECT_EQ(discounts(f), "41|A|12.5|1|2026-12-12|5|Dravolt Price Bands (ACC'1)\n"
                            "41|B'|7.25|2|2026-12-12|9|Dravolt Price Bands (ACC'1)");
}

TEST(UpdatePriceBandContract, ALaterImportKeepsOneContractMovesItsEndAndLeavesOnlyTheNewRows)
{
    WebDbFixture f(QStringLiteral("band_again"));
    ASSERT_TRUE(f.ready());
    f.p.settings.txtXMLMatrixPriority = "3";
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "41", kTwoDiscounts, "ACC1"));
    // Another customer's contract of the same account name is not touched.
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "42", {{"Z", 1, "1", ""}}, "ACC1"));
    // The clock and the priority move, so the second import's changes to customer 41's contract
    // are visible.
    f.p.clock.setNow(QDateTime(QDate(2027, 3, 1), QTime(9, 0)));
    f.p.settings.txtXMLMatrixPriority = "4";
    // A catalogue of one blank counts as empty and is stored as 5, like A's empty catalogue.
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "41", {{"C", 3, "1", " "}}, "ACC1"));

    // Customer 41's contract keeps its start, takes the new priority and now ends one year after
    // the new clock date; customer 42's contract is unchanged.
    EXPECT_EQ(contracts(f), "Dravolt Price Bands (ACC1)|2026-12-12|2028-03-01|4|41|-1\n"
                            "Dravolt Price Bands (ACC1)|2026-12-12|2027-12-13|3|42|-1");
    // Customer 41's A and B rows are gone, and C replaces them under the new clock date; customer
    // 42's Z row stays.
    EXPECT_EQ(discounts(f), "42|Z|1|1|2026-12-12|5|Dravolt Price Bands (ACC1)\n"
                            "41|C|3|1|2027-03-01|5|Dravolt Price Bands (ACC1)");

    // The matrix emptied: the contract stays, its rows go.
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "41", {}, "ACC1"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM discountsmatrix WHERE idCustomer = 41")), 0);
    // Both contracts survive the empty import.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_contracts")), 2);
}

TEST(UpdatePriceBandContract, NoMatrixAndNoContractWritesNothing)
{
    WebDbFixture f(QStringLiteral("band_none"));
    ASSERT_TRUE(f.ready());
    f.script->statements.clear();
    ASSERT_TRUE(UpdatePriceBandContract(f.p.ctx, f.connection, "41", {}, "ACC1"));
    // With no rows to write and no contract found, the contract lookup is the only statement that
    // runs.
    EXPECT_EQ(f.statements(), QStringList{"SELECT idContract FROM customers_contracts WHERE idCustomer = ? AND "
                                          "contractName = ?"});
}

TEST(UpdatePriceBandContract, ATypeOrCatalogueThatIsNoNumberFailsBeforeAnyStatement)
{
    WebDbFixture f(QStringLiteral("band_bad"));
    ASSERT_TRUE(f.ready());
    f.script->statements.clear();
    // A type holding characters other than digits is rejected, and the error quotes it.
    const Status type = UpdatePriceBandContract(f.p.ctx, f.connection, "41", {{"A", 1, "1),(9", ""}}, "ACC1");
    EXPECT_EQ(type.errorText(), "DiscountType \"1),(9\" is not a number");
    const Status catalogue = UpdatePriceBandContract(f.p.ctx, f.connection, "41", {{"A", 1, "1", "x"}}, "ACC1");
    EXPECT_EQ(catalogue.errorText(), "DiscountCatalogue \"x\" is not a number");
    // Every entry is checked before anything is sent, so neither rejected call ran a statement.
    EXPECT_TRUE(f.statements().isEmpty());
}

TEST(UpdatePriceBandContract, AFailingStatementFailsWithWhatRanBeforeKept)
{
    WebDbFixture f(QStringLiteral("band_fail"));
    ASSERT_TRUE(f.ready());
    f.p.settings.txtXMLMatrixPriority = "3";
    // Only the discount inserts fail; the contract insert before them runs normally.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT INTO discountsmatrix"); };
    const Status s = UpdatePriceBandContract(f.p.ctx, f.connection, "41", kTwoDiscounts, "ACC1");
    EXPECT_FALSE(s);
    EXPECT_TRUE(s.errorText().contains("Injected failure")) << s.errorText().toStdString();
    // The contract written before the failing insert is kept.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_contracts")), 1);
}

} // namespace
} // namespace quorvel
