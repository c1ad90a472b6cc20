// The Access check the Pulse link's statements go through: it must pass the
// forms the link writes and catch what an Access driver refuses.

#include "twoway/pulse/PulseAccessSql.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::accessBindingProblem;
using testing::accessSqlProblem;

// Each accepted statement must yield an empty problem text and each refused one a non-empty text.
// Streaming the SQL names the statement that failed.
TEST(PulseAccessSql, PassesAccessFormsAndCatchesOthers)
{
    // Covers the forms the check must pass: <> for inequality, ? for every value, plain integer
    // constants such as -1 and 12, IS NULL, BETWEEN, table-qualified columns, Customers.*, and
    // joins written as comma-separated tables.
    const char* const accepted[] = {
        "SELECT ItemCode, ItemRRP FROM Items WHERE WebUpdate <> 0",
        "SELECT DISTINCT Customers.CustID FROM Customers, Contract_Prices WHERE Customers.CustID ="
        " Contract_Prices.ContractCustID AND (Customers.WebUpdate <> 0 OR Contract_Prices.WebUpdate <> 0)",
        "UPDATE Customers SET WebUpdate = 0, CustAlias = ? WHERE CustCode = ? AND CustFax IS NULL",
        "SELECT ContractTypeID FROM Contract_Prices WHERE ContractEnd >= ? AND ContractStart <= ?",
        "SELECT Customers.* FROM Customers WHERE Customers.WebAcc <> 0",
        "UPDATE Items SET WebUpdate = -1 WHERE ItemID = 12",
        "UPDATE Items SET WebUpdate = 0 WHERE ItemCode = ? AND ItemRRP BETWEEN ? AND ?",
    };
    for (const char* sql : accepted)
        EXPECT_EQ(accessSqlProblem(QString::fromLatin1(sql)), QString()) << sql;

    // Beyond the noted cases, it refuses backquotes, LIMIT, !=, a second statement after a
    // semicolon, a -- comment, || concatenation, and a column that is not in the Pulse tables.
    const char* const refused[] = {
        "SELECT LENGTH(?)",                                     // no such function, no FROM
        "SELECT CustID FROM Customers WHERE LEN(CustCode) > 3", // a function call
        "SELECT CustID FROM Customers WHERE CustCode = 'A'",    // a literal, not bound
        "SELECT CustID FROM Customers WHERE CustCode = CONVERT(? USING utf8mb4)",
        "SELECT `CustID` FROM Customers",
        "SELECT CustID FROM Customers LIMIT 1",
        "SELECT CustID FROM Customers WHERE WebAcc != 0",
        "UPDATE Customers SET WebUpdate = 0; DELETE FROM Items",
        "SELECT CustID FROM Customers -- note",
        "SELECT ContractID FROM Contract_Prices", // not a column Pulse defines
        "SELECT CustCode || CustName FROM Customers",
        "SELECT 1",
    };
    for (const char* sql : refused)
        EXPECT_NE(accessSqlProblem(QString::fromLatin1(sql)), QString()) << sql;
}

// accessBindingProblem takes a C type, an SQL type and a third value. It returns an empty text
// when the binding is allowed, and otherwise a description.
TEST(PulseAccessSql, CatchesTypesAnAccessDriverRefuses)
{
    EXPECT_EQ(accessBindingProblem({SQL_C_SLONG, SQL_INTEGER, 0}), QString());
    EXPECT_EQ(accessBindingProblem({SQL_C_WCHAR, SQL_WVARCHAR, 6}), QString());
    // The text "a 64-bit integer" comes from the SQL type. A 32-bit C value bound as SQL_BIGINT
    // gets the same text.
    EXPECT_EQ(accessBindingProblem({SQL_C_SBIGINT, SQL_BIGINT, 0}), QStringLiteral("a 64-bit integer"));
    EXPECT_EQ(accessBindingProblem({SQL_C_SLONG, SQL_BIGINT, 0}), QStringLiteral("a 64-bit integer"));
    // Narrow character data is refused, while the wide form above passes.
    EXPECT_NE(accessBindingProblem({SQL_C_CHAR, SQL_VARCHAR, 3}), QString());
}

} // namespace
} // namespace quorvel
