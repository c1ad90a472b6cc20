/*
 * Tests the two writers that add customer details to the web shop. SetProgressAddressDescription
 * sets an address description for an account and reference. AddCustomerCostCentre attaches a cost
 * centre to the customer of an account. Each test builds a fresh database through WebDbFixture,
 * skips when no MariaDB server is reachable, seeds rows with plain SQL, calls the writer and reads
 * the rows back. A refusal for a blank account is told apart from a failed statement through
 * isWebDataRefusal and the error text.
 */
#include "webdb/ProgressCustomerDetails.h"

#include "support/QtPrinters.h"
#include "webdb/WebDbFixture.h"
#include "webdb/WebWriteFailure.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

TEST(ProgressCustomerDetails, AddressDescriptionOnlyReplacesABlankOrDefaultOne)
{
    WebDbFixture f(QStringLiteral("progress_description"));
    if (!f.ready())
        GTEST_SKIP() << "no MariaDB";
    const QString insert = QStringLiteral(
        "INSERT INTO addresses (idOP, BackOfficeAccount, description) VALUES (?, ?, ?)");
    ASSERT_TRUE(f.web.exec(insert, {QStringLiteral("AB1"), QStringLiteral("D1"), QStringLiteral("Default")}));
    ASSERT_TRUE(f.web.exec(insert, {QStringLiteral("AB1"), QStringLiteral("D2"), QStringLiteral("Chosen")}));
    ASSERT_TRUE(f.web.exec(insert, {QStringLiteral("CD2"), QStringLiteral("D1"), QString(QLatin1String(""))}));

    // D1 holds Default and is replaced, D2 holds a chosen text and is kept, and D9 has no row,
    // which still counts as success.
    for (const char* reference : {"D1", "D2", "D9"})
        ASSERT_TRUE(SetProgressAddressDescription(f.connection, QStringLiteral("AB1"), QLatin1String(reference),
                                                  QStringLiteral("O'Brien's door")));
    // A value that would end a spliced literal is only a value.
    ASSERT_TRUE(SetProgressAddressDescription(f.connection, QStringLiteral("CD2' OR '1'='1"), QStringLiteral("D1"),
                                              QStringLiteral("x")));

    const QString description = QStringLiteral(
        "SELECT description FROM addresses WHERE idOP = ? AND BackOfficeAccount = ?");
    // The apostrophes of the written text come back stored as &#39;.
    EXPECT_EQ(f.web.scalar(description, {QStringLiteral("AB1"), QStringLiteral("D1")}).toString(),
              QStringLiteral("O&#39;Brien&#39;s door"));
    EXPECT_EQ(f.web.scalar(description, {QStringLiteral("AB1"), QStringLiteral("D2")}).toString(),
              QStringLiteral("Chosen"));
    EXPECT_EQ(f.web.scalar(description, {QStringLiteral("CD2"), QStringLiteral("D1")}).toString(), QString());
}

TEST(ProgressCustomerDetails, CostCentreAddedOnceToTheAccountsCustomer)
{
    WebDbFixture f(QStringLiteral("progress_costcentre"));
    if (!f.ready())
        GTEST_SKIP() << "no MariaDB";
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount) VALUES (7, 'AB1')")));

    // A description of "NULL" is replaced by the code itself, as the first row below shows.
    ASSERT_TRUE(
        AddCustomerCostCentre(f.connection, QStringLiteral("AB1"), QStringLiteral("CC'1"), QStringLiteral("NULL")));
    // The second call with the same code adds no row and keeps the first description, so a cost
    // centre is added only once.
    ASSERT_TRUE(
        AddCustomerCostCentre(f.connection, QStringLiteral("AB1"), QStringLiteral("CC'1"), QStringLiteral("Other")));
    ASSERT_TRUE(
        AddCustomerCostCentre(f.connection, QStringLiteral("AB1"), QStringLiteral("CC2"), QStringLiteral("Sales")));
    // ZZ9 has no customer, so nothing is written, yet the call still succeeds; the two rows below
    // are CC'1 and CC2.
    ASSERT_TRUE(
        AddCustomerCostCentre(f.connection, QStringLiteral("ZZ9"), QStringLiteral("CC3"), QStringLiteral("None")));

    const SqlRows rows = f.web.rows(QStringLiteral("SELECT costCentreCode, costCentredescription, idCustomer, active,"
                                                   " idUser FROM customers_costcentres ORDER BY costCentreCode"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, QStringLiteral("costCentreCode")).toString(), QStringLiteral("CC&#39;1"));
    EXPECT_EQ(rows.value(0, QStringLiteral("costCentredescription")).toString(), QStringLiteral("CC&#39;1"));
    EXPECT_EQ(rows.value(0, QStringLiteral("idCustomer")).toInt(), 7);
    // The seeded customer has no idUser, so active and idUser are values the writer sets itself.
    EXPECT_EQ(rows.value(0, QStringLiteral("active")).toInt(), -1);
    EXPECT_EQ(rows.value(0, QStringLiteral("idUser")).toInt(), 3653);
    EXPECT_EQ(rows.value(1, QStringLiteral("costCentredescription")).toString(), QStringLiteral("Sales"));
}

// A blank account names no back-office customer: the shop's own customers
// and addresses, whose account is blank too, are left alone. An account
// with a half-written customer beside its complete one gets the cost
// centre on the complete one, as the customer writer picks it.
TEST(ProgressCustomerDetails, ABlankAccountIsRefusedAndTheCompleteCustomerIsChosen)
{
    WebDbFixture f(QStringLiteral("progress_details_blank"));
    if (!f.ready())
        GTEST_SKIP() << "no MariaDB";
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount) VALUES (5, '')")));
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO addresses (idCustomer, idOP, BackOfficeAccount, description)"
                                          " VALUES (5, '', '', 'Default')")));
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount, idUser, idAddress)"
                                          " VALUES (8, 'AB1', NULL, NULL), (9, 'AB1', 90, 91)")));

    // A single space counts as a blank account, so the call is a refusal rather than a failed
    // statement, and its message names the cost centre code.
    const Status costCentre = AddCustomerCostCentre(f.connection, QStringLiteral(" "), QStringLiteral("CC1"),
                                                    QStringLiteral("x"));
    EXPECT_FALSE(costCentre);
    EXPECT_TRUE(isWebDataRefusal(costCentre)) << costCentre.errorText().toStdString();
    EXPECT_EQ(costCentre.errorText(), QStringLiteral("The cost centre CC1 names no back office account, so it was not "
                                                     "written"));
    // An empty account and reference are refused as well, and the blank-account address keeps its
    // Default text.
    const Status description = SetProgressAddressDescription(f.connection, QString(), QString(),
                                                             QStringLiteral("Back door"));
    EXPECT_TRUE(isWebDataRefusal(description));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT description FROM addresses WHERE idCustomer = 5")).toString(),
              QStringLiteral("Default"));

    // Customer 8 has no user or address id, so customer 9 of the same account receives the cost
    // centre.
    ASSERT_TRUE(AddCustomerCostCentre(f.connection, QStringLiteral("AB1"), QStringLiteral("CC2"), QStringLiteral("y")));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT GROUP_CONCAT(idCustomer) FROM customers_costcentres")).toString(),
              QStringLiteral("9"));
}

TEST(ProgressCustomerDetails, AFailedStatementIsReported)
{
    WebDbFixture f(QStringLiteral("progress_details_fail"));
    if (!f.ready())
        GTEST_SKIP() << "no MariaDB";
    // Dropping the table makes the cost-centre write fail, and the returned error text names the
    // table.
    ASSERT_TRUE(f.web.exec(QStringLiteral("DROP TABLE customers_costcentres")));
    ASSERT_TRUE(f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount) VALUES (7, 'AB1')")));
    const Status status = AddCustomerCostCentre(f.connection, QStringLiteral("AB1"), QStringLiteral("CC1"),
                                                QStringLiteral("x"));
    EXPECT_FALSE(status);
    EXPECT_TRUE(status.errorText().contains(QLatin1String("customers_costcentres")))
        << status.errorText().toStdString();
}

} // namespace
} // namespace quorvel
