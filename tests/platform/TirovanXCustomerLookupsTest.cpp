/*
 * Checks the two customer look-ups. TiroXidCustomerFromAccountNumber returns the web customer id
 * for an account number and sets the billing address id through its reference argument.
 * TiroXAccountNumberFromEmail goes from a user's email to the account number and also fills the
 * web customer id and billing address id. The boolean before the outcome pointer is the silent
 * flag: when it is false, a refused call is also shown to the person. A failure leaves the outcome
 * not ok, while an empty result on its own only means not found.
 */
#include "platform/TirovanXCustomerLookups.h"

#include "platform/TirovanXCall.h"

#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

TEST(TirovanXCustomerLookups, FindTheCustomerAndItsBillingAddress)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7,"account_number":"A 1/2","default_billing_address_id":70},)"
                  R"({"id":8,"account_number":"B"}],"addresses":[{"id":70,"customer_id":7}],)"
                  R"("users":[{"email":"ann@x.com","customer_id":7}]})");
    // Starts stale so the test can see the call overwrite it.
    QString billing = "stale";
    PlatformOutcome outcome;
    EXPECT_EQ(TiroXidCustomerFromAccountNumber(p.ctx, api.baseUrl(), "KEY", "A 1/2", billing, true, &outcome),
              QStringLiteral("7"));
    EXPECT_EQ(billing, QStringLiteral("70"));
    // Customer 8 has no default billing address, so billing is cleared rather than left at 70.
    EXPECT_EQ(TiroXidCustomerFromAccountNumber(p.ctx, api.baseUrl(), "KEY", "B", billing, true, &outcome),
              QStringLiteral("8"));
    EXPECT_EQ(billing, QString());
    // An account number with no customer gives an empty id and no failure.
    EXPECT_EQ(TiroXidCustomerFromAccountNumber(p.ctx, api.baseUrl(), "KEY", "none", billing, true, &outcome),
              QString());

    QString webCustomerId;
    EXPECT_EQ(TiroXAccountNumberFromEmail(p.ctx, api.baseUrl(), "KEY", "ann@x.com", billing, webCustomerId, true,
                                          &outcome),
              QStringLiteral("A 1/2"));
    EXPECT_EQ(webCustomerId, QStringLiteral("7"));
    EXPECT_EQ(billing, QStringLiteral("70"));
    EXPECT_TRUE(outcome.ok());
    // The space and the slash of the account number are percent-encoded in the query.
    EXPECT_EQ(api.requests()[0].path, QStringLiteral("/customers?account_number=A%201%2F2"));
}

TEST(TirovanXCustomerLookups, RefusedAndUnreadableRepliesAreFailures)
{
    struct Case {
        const char* name;
        int status;
        QByteArray reply;
        bool failed;
        bool shown; // when not silent
        bool logged;
    };
    // Null or empty data means there is no such customer and is not a failure. A 401 is shown to
    // the person but not logged with the line checked below. A reply with no data, or with a
    // billing address that is not an object, is logged but not shown.
    const Case cases[] = {
        {"NullData", 200, R"({"status":"success","data":null})", false, false, false},
        {"EmptyData", 200, R"({"status":"success","data":[]})", false, false, false},
        {"Refused", 401, R"({"status":"error"})", true, true, false},
        {"NoData", 200, R"({"status":"success"})", true, false, true},
        {"BillingAddressNotAnObject", 200, R"({"status":"success","data":[{"id":7,"default_billing_address":5}]})",
         true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.script("GET", "/customers", {{k.status, k.reply, {}}});
        QString billing = "stale";
        PlatformOutcome outcome;
        EXPECT_EQ(TiroXidCustomerFromAccountNumber(p.ctx, api.baseUrl(), "KEY", "A1", billing, false, &outcome),
                  QString());
        // Billing is cleared in every case, failures included.
        EXPECT_EQ(billing, QString());
        EXPECT_EQ(!outcome.ok(), k.failed);
        EXPECT_EQ(p.person.longMessages.size(), k.shown ? 1 : 0);
        if (k.shown) {
            EXPECT_EQ(p.person.longMessages[0],
                      QStringLiteral("Error returned identifying tiroX customer\r\n\r\n") + QString::fromUtf8(k.reply));
        }
        // The logged path stops at account_number= and leaves out the value.
        EXPECT_EQ(p.logBytes().contains(" Error to tirovanX api call \"GET\" \"/customers?account_number=\"\r\n"),
                  k.logged)
            << p.logBytes().toStdString();
    }
}

TEST(TirovanXCustomerLookups, AnUnreadableUserReplyNamesTheEmail)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/users", {{200, R"({"status":"success","data":["x"]})", {}}});
    QString billing, webCustomerId;
    PlatformOutcome outcome;
    TiroXAccountNumberFromEmail(p.ctx, api.baseUrl(), "KEY", "ann@x.com", billing, webCustomerId, true, &outcome);
    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    // The logged path again stops at email=, with the email given in brackets after it. The
    // reply's list elements are numbered from 1.
    EXPECT_TRUE(p.logBytes().contains(" Error to tirovanX api call \"GET\" \"/users?email=\"(email: ann@x.com\")\r\n"
                                      "Element 1 of the reply's list is not an object\r\n"))
        << p.logBytes().toStdString();
}

} // namespace
} // namespace quorvel
