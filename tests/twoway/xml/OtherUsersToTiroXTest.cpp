#include "twoway/xml/OtherUsersToTiroX.h"

#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

// Fixed phone, mobile and password values let the test check which fields are copied into the
// posted user.
CustomerRecord user(const QString& name, const QString& email, const QString& company = QString())
{
    CustomerRecord u;
    u.Name = name;
    u.Email = email;
    u.CompanyName = company;
    u.Telephone = "0113";
    u.Mobile = "07700";
    u.Password = "secret1";
    return u;
}

TEST(SendOtherUsersToTiroX, NewUsersAreCreatedUnderTheCustomerAndKnownOnesLeftAlone)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}],"users":[{"id":3,"email":"old@x.com","customer_id":7,"name":"Old"}]})");
    // The expected lookup and stored email show that all whitespace is removed from an address;
    // the all-space address makes no call at all.
    const QList<CustomerRecord> users{user("Ann Lee", " ann @x.com"), user("Nobody", "   "),
                                      user("Old Again", "old@x.com"), user("Bob Ray", "bob@x.com", "Ray Ltd")};

    ASSERT_TRUE(SendOtherUsersToTiroX(p.ctx, api.baseUrl(), "KEY", users, "7", "50", "Lee & Co").ok());

    // Old's lookup finds the seeded user, so Old gets a GET and no POST.
    EXPECT_EQ(api.calls(), (QStringList{"GET /customers/7/users?email=ann%40x.com", "POST /customers/7/users",
                                        "GET /customers/7/users?email=old%40x.com",
                                        "GET /customers/7/users?email=bob%40x.com", "POST /customers/7/users"}));
    const JsonValue stored = api.model()["users"];
    // at counts from 1 here: the seeded user first, then Ann, then Bob.
    ASSERT_EQ(stored.count(), 3);
    EXPECT_EQ(stored.at(1)["name"].text(), "Old");
    const JsonValue ann = stored.at(2);
    EXPECT_EQ(ann["email"].text(), "ann@x.com");
    EXPECT_EQ(ann["company"].text(), "Lee & Co"); // the customer's, having none of its own
    EXPECT_EQ(ann["cell"].text(), "07700");
    EXPECT_EQ(ann["password"].text(), "secret1");
    EXPECT_EQ(ann["default_billing_address"].text(), "50");
    EXPECT_EQ(stored.at(3)["company"].text(), "Ray Ltd");
}

TEST(SendOtherUsersToTiroX, ACustomerIdThatIsNoWholeNumberFailsWhenAUserIsToBeSent)
{
    RestStandIn api;
    TestProgram p;
    // With only a blank-email user nothing is sent, so the bad id "7x" is never checked.
    EXPECT_TRUE(SendOtherUsersToTiroX(p.ctx, api.baseUrl(), "KEY", {user("Nobody", "")}, "7x", "", "").ok());
    const PlatformOutcome s = SendOtherUsersToTiroX(p.ctx, api.baseUrl(), "KEY", {user("Ann", "a@x.com")}, "7x", "",
                                                    "");
    EXPECT_EQ(s.fault, PlatformFault::Failed);
    EXPECT_EQ(s.reason, "The web customer id \"7x\" is not a whole number");
    // The id is checked before any request is made.
    EXPECT_TRUE(api.calls().isEmpty());
}

TEST(SendOtherUsersToTiroX, EachUserTheWebSiteDidNotTakeIsReportedAndTheOthersStillGo)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}]})");
    api.script("POST", "/customers/7/users", {{500, "", {}}, {422, R"({"status":"error"})", {}}});
    const QList<CustomerRecord> users{user("Ann Lee", "ann@x.com"), user("Bob Ray", "bob@x.com"),
                                      user("Cy Day", "cy@x.com")};

    const PlatformOutcome outcome = SendOtherUsersToTiroX(p.ctx, api.baseUrl(), "KEY", users, "7", "", "");

    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    // Reasons are joined by CRLF, and the reply body follows a colon only when it is non-empty.
    EXPECT_EQ(outcome.reason, "POST /customers/7/users - HTTP status 500\r\n"
                              "POST /customers/7/users - HTTP status 422: {\"status\":\"error\"}");
    ASSERT_EQ(api.model()["users"].count(), 1);
    EXPECT_EQ(api.model()["users"].at(1)["email"].text(), "cy@x.com");
}

} // namespace
} // namespace quorvel
