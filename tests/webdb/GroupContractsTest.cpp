/*
 * Tests that LinkCustomerGroupContracts links a customer to the group contracts it is given by
 * name. Repeated calls must not add duplicate links. Names are matched against the shop's encoded
 * form, and names with no contract are skipped. Links the call does not name are left in place. An
 * empty name list sends no statement, and a failed INSERT comes back in the returned Status.
 */
#include "webdb/GroupContracts.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// Flattens every customer-contract link into "customer contractName" pairs, ordered by customer
// and then by name, so that a single string comparison checks the whole table.
QString links(WebDbFixture& f)
{
    QStringList out;
    const SqlRows r = f.web.rows(QStringLiteral("SELECT g.contractName, gc.idCustomer FROM group_customers gc"
                                                " JOIN group_contracts g ON g.idContract = gc.idContract"
                                                " ORDER BY gc.idCustomer, g.contractName"));
    for (int i = 0; i < r.size(); ++i)
        out << r.value(i, "idCustomer").toString() + " " + r.value(i, "contractName").toString();
    return out.join(", ");
}

TEST(LinkCustomerGroupContracts, EachNamedContractGetsOneLinkHoweverOftenItIsImported)
{
    WebDbFixture f(QStringLiteral("group_links"));
    ASSERT_TRUE(f.ready());
    // The shop stores "'" in a name as "&#39;".
    f.web.exec(QStringLiteral("INSERT INTO group_contracts (contractName, active) VALUES"
                              " ('Trade', -1), ('O&#39;Neil Schools', -1), ('Old', -1)"));
    // The expected result shows this pre-existing link to the third inserted contract as "41 Old".
    // It must survive because the file no longer names that contract.
    f.web.exec(QStringLiteral("INSERT INTO group_customers (idContract, idCustomer) VALUES (3, 41)"));
    // "O'Neil Schools" must match the stored "O&#39;Neil Schools". "Nowhere" has no contract, so
    // it adds nothing and the call does not fail.
    const QStringList names{"Trade", "O'Neil Schools", "Nowhere"};

    ASSERT_TRUE(LinkCustomerGroupContracts(f.connection, "41", names));
    // The same call twice checks that linking is idempotent: the expected string holds each pair
    // once.
    ASSERT_TRUE(LinkCustomerGroupContracts(f.connection, "41", names));
    ASSERT_TRUE(LinkCustomerGroupContracts(f.connection, "42", {"Trade"}));

    // A link to a contract the file no longer names stays.
    EXPECT_EQ(links(f), "41 O&#39;Neil Schools, 41 Old, 41 Trade, 42 Trade");
}

TEST(LinkCustomerGroupContracts, NoNamesNoStatementAndAFailureIsReturned)
{
    WebDbFixture f(QStringLiteral("group_none"));
    ASSERT_TRUE(f.ready());
    f.web.exec(QStringLiteral("INSERT INTO group_contracts (contractName, active) VALUES ('Trade', -1)"));
    // Empties the recorded statements, so the check below sees only what the empty-list call sent.
    f.script->statements.clear();
    ASSERT_TRUE(LinkCustomerGroupContracts(f.connection, "41", {}));
    EXPECT_TRUE(f.statements().isEmpty());

    // The script fails every statement that starts with INSERT, so the link write fails and its
    // error text must reach the returned Status.
    f.script->failWhen = [](const QString& sql) { return sql.startsWith("INSERT"); };
    const Status s = LinkCustomerGroupContracts(f.connection, "41", {"Trade"});
    EXPECT_TRUE(s.errorText().contains("Injected failure")) << s.errorText().toStdString();
}

} // namespace
} // namespace quorvel
