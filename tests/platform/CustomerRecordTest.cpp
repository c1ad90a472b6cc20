/*
 * Checks three behaviours of CustomerRecord: assigning gBlankCustomerRecord returns a filled
 * record to the default-constructed state, a copied record's address list can change without
 * touching the original's, and NormaliseCountryCode upper-cases a code, turns UK into GB and
 * leaves an empty code empty.
 */
#include "platform/CustomerRecord.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(CustomerRecord, BlankTemplateClearsEveryFieldOfAnEarlierRecord)
{
    CustomerRecord working;
    working.AccountCode = QStringLiteral("ACC1");
    working.Postcode = QStringLiteral("LS1 1AB");
    working.DeliveryAddressRefs = {QStringLiteral("D1")};
    working.ReceiveNewsletter = 1;
    working = gBlankCustomerRecord;
    // Equality with a default-constructed record covers whatever the record's equality compares;
    // the checks below pick out a string, the list and the number set above.
    EXPECT_EQ(working, CustomerRecord{});
    EXPECT_TRUE(working.AccountCode.isEmpty());
    EXPECT_TRUE(working.DeliveryAddressRefs.isEmpty());
    EXPECT_EQ(working.ReceiveNewsletter, 0);
}

TEST(CustomerRecord, CopyIsDeep)
{
    CustomerRecord a;
    a.DeliveryAddressRefs = {QStringLiteral("D1")};
    CustomerRecord b = a;
    b.DeliveryAddressRefs[0] = QStringLiteral("D2");
    EXPECT_EQ(a.DeliveryAddressRefs[0], QStringLiteral("D1"));
}

TEST(CustomerRecord, CountryCodeIsUpperCasedAndUkBecomesGb)
{
    EXPECT_EQ(NormaliseCountryCode(QStringLiteral("uk")), QStringLiteral("GB"));
    EXPECT_EQ(NormaliseCountryCode(QStringLiteral("UK")), QStringLiteral("GB"));
    EXPECT_EQ(NormaliseCountryCode(QStringLiteral("ie")), QStringLiteral("IE"));
    EXPECT_EQ(NormaliseCountryCode(QString()), QString());
}

} // namespace
} // namespace quorvel
