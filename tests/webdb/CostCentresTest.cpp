/*
 * Tests InsertXmlCostCentres, which adds a customer's cost centres from a CostCentreList to
 * customers_costcentres. costCentres reads the whole table back in id order as one line per row
 * (code, description, customer, active, user), so a single string comparison checks both the new
 * rows and the rows that must stay untouched.
 */
#include "webdb/CostCentres.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

QString costCentres(WebDbFixture& f)
{
    QStringList out;
    const SqlRows r = f.web.rows(QStringLiteral("SELECT costCentreCode, costCentredescription, idCustomer, active,"
                                                " idUser FROM customers_costcentres ORDER BY idCostCentre"));
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "costCentreCode").toString() + "|" + r.value(i, "costCentredescription").toString() + "|"
                   + r.value(i, "idCustomer").toString() + "|" + r.value(i, "active").toString() + "|"
                   + r.value(i, "idUser").toString();
    return out.join("\n");
}

TEST(InsertXmlCostCentres, NewCodesAreAddedAndKnownOnesKeepTheirDescription)
{
    WebDbFixture f(QStringLiteral("xml_cost_centres"));
    ASSERT_TRUE(f.ready());
    f.web.exec(QStringLiteral("INSERT INTO customers_costcentres (costCentreCode, costCentredescription, idCustomer)"
                              " VALUES ('OLD', 'Kept', 41), ('CC1', 'Other customer', 42)"));
    // CC1 comes twice, OLD is already stored for customer 41, and the stored CC1 belongs to
    // customer 42, so only the first CC1 and O'K become new rows.
    const CostCentreList list{{"CC1", "Sales & <Marketing>", 1},
                              {"O'K", "Zoë's \"team\"", 0},
                              {"CC1", "Twice", 1},
                              {"OLD", "New", 1}};

    ASSERT_TRUE(InsertXmlCostCentres(f.connection, "41", list));
    // A second, identical call must add nothing.
    ASSERT_TRUE(InsertXmlCostCentres(f.connection, "41", list));

    // Existing rows keep their description and zeros; new rows are active -1 whatever their third
    // field, apostrophes are stored as the HTML entity, and &, <, > and double quotes stay as
    // given.
    EXPECT_EQ(costCentres(f), QString::fromUtf8("OLD|Kept|41|0|0\n"
                                                "CC1|Other customer|42|0|0\n"
                                                "CC1|Sales & <Marketing>|41|-1|3654\n"
                                                "O&#39;K|Zoë&#39;s \"team\"|41|-1|3654"));
}

TEST(InsertXmlCostCentres, NoEntriesNoStatement)
{
    WebDbFixture f(QStringLiteral("xml_cost_centres_none"));
    ASSERT_TRUE(f.ready());
    // Drops the statements recorded during the fixture's setup, so the list holds only what the
    // call runs.
    f.script->statements.clear();
    ASSERT_TRUE(InsertXmlCostCentres(f.connection, "41", {}));
    EXPECT_TRUE(f.statements().isEmpty());
}

} // namespace
} // namespace quorvel
