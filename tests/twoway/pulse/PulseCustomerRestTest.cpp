// Pulse customers on the platform's REST road when the platform fails part
// way: a customer keeps its flags until everything it carries landed.

#include "twoway/pulse/PulseLink.h"

#include "core/AppState.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "platform/OstrelRequest.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "twoway/pulse/PulseFixture.h"

#include <QMap>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PulseFixture;
using testing::RestStandIn;
using testing::StandInReply;

struct RestLink : PulseFixture {
    explicit RestLink(const QString& label) : PulseFixture(label)
    {
        p.settings.chkPulseIncludeCustomers = QStringLiteral("1");
        p.settings.txtPulseDefaultCountryCode = QStringLiteral("GB");
        p.settings.chkXMLOnlyCreateAddresses = QStringLiteral("0");
        p.settings.chkDontUpdateDefaultPaymethod = QStringLiteral("0");
        p.platform.PlatformTimeoutSeconds = QString::fromLatin1(testing::kRoomyPlatformTimeout);
        site.restEndpoint = api.baseUrl();
        site.restApiKey = QStringLiteral("KEY");
        // The platform starts empty, so every item it holds after a pass was sent by that pass.
        api.seedModel("{}");
        // When the databases are not ready, nothing is inserted, and each test's ready() check
        // stops it first.
        if (!ready())
            return;
        // Two flagged customers: the first with a delivery address and a contact.
        for (const auto& [id, code, email] :
             {std::tuple{10, "ACME", "buyer@acme.example"}, std::tuple{20, "BETA", "buyer@beta.example"}})
            pulse.exec(QStringLiteral(
                           "INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1,"
                           " CustStreet1, CustTown, CustPostCode, WebAcc, WebUpdate)"
                           " VALUES (?, ?, 'Acme Ltd', ?, 'Al Pha', '1 High St', 'Leeds', 'LS1 1AA', -1, -1)"),
                       {id, QString::fromLatin1(code), QString::fromLatin1(email)});
        pulse.exec(QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1, DelTown,"
                                  " DelPostCode) VALUES (10, 1, 'Depot', '9 Dock Rd', 'Hull', 'HU1')"));
        pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact)"
                                  " VALUES (10, 'Ms Cat Dee', 'cat@acme.example', '0400', -1)"));
    }

    // One pass of the link.
    void runLink()
    {
        p.state.deadServers.clear();
        // Clearing the dead servers lets a later pass ask a platform that an earlier pass stopped
        // asking; the third test's second pass depends on this.
        PulseLink link(p.ctx, connection);
        link.ProcessPulseTwoWay(site, true);
    }

    // A customer keeps a nonzero WebUpdate until the link clears it, so this counts customers
    // still waiting to be sent.
    int flagged() { return pulseCount(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE WebUpdate <> 0")); }

    // What the platform holds, one text per item, its customer named by account.
    QStringList items() const { return api.modelItems(); }

    RestStandIn api;
};

// The platform's items once both customers fully landed, compared whole, so a pass that sent an
// item twice or left one out fails.
const QStringList kEverything = {
    "address ACME Depot", "address ACME LS1 1AA",         "address BETA LS1 1AA",       "customer ACME",
    "customer BETA",      "user ACME buyer@acme.example", "user ACME cat@acme.example", "user BETA buyer@beta.example"};

TEST(PulseCustomerRest, ACustomerThePlatformFailedKeepsItsFlagsUntilEverythingLanded)
{
    struct Case {
        const char* name;
        QByteArray method, path;
        std::vector<StandInReply> replies;
    };
    // Each case scripts one call about ACME, the first customer, and leaves BETA's calls answered
    // as usual: server errors, a sign-in page, a redirect, and a look-up whose success carries no
    // data all count as failures, not refusals.
    const Case cases[] = {
        {"DeliveryAddressServerError", "POST", "/customers/1000/addresses", {{500, R"({"status":"error"})", {}}}},
        // The customer's first user goes through; its contact does not.
        {"ContactServerError", "POST", "/customers/1000/users", {testing::asUsual(), {502, "", {}}}},
        {"DeliveryAddressHtmlPage", "POST", "/customers/1000/addresses", {{200, "<html>Sign in</html>", {}}}},
        {"ContactRedirected",
         "POST",
         "/customers/1000/users",
         {testing::asUsual(), {302, "", {{"Location", "/login"}}}}},
        {"ContactLookUpWithoutData",
         "GET",
         "/customers/1000/users?email=cat%40acme.example",
         {{200, R"({"status":"success"})", {}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestLink f(QStringLiteral("pulse_rest_fail"));
        ASSERT_TRUE(f.ready());
        f.api.script(k.method, QString::fromLatin1(k.path), k.replies);

        f.runLink();
        // ACME keeps its flags because part of it did not land, while BETA lands and loses its
        // flags, giving one good and at least one bad.
        EXPECT_EQ(f.flagged(), 1); // ACME; BETA went through
        EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1);
        EXPECT_GE(f.p.state.counters.CustomersBadCount, 1);
        EXPECT_TRUE(f.p.state.ErrorText.contains("The web site did not take all of the customer"))
            << f.p.state.ErrorText.toStdString();

        // With the scripted replies used up, a second pass must finish ACME without sending again
        // what already landed.
        f.runLink();
        EXPECT_EQ(f.flagged(), 0) << f.p.state.ErrorText.toStdString();
        EXPECT_EQ(f.items(), kEverything);
    }
}

TEST(PulseCustomerRest, ARefusalCountsBadAndClearsTheFlags)
{
    RestLink f(QStringLiteral("pulse_rest_refused"));
    ASSERT_TRUE(f.ready());
    // The customer's own user goes as usual, and its contact is refused with 422.
    f.api.script("POST", "/customers/1000/users",
                 {testing::asUsual(), {422, R"({"status":"error","message":"name"})", {}}});
    f.runLink();
    // Unlike a failure, a refusal clears ACME's flags, so it is not sent again; it still counts
    // bad beside BETA's good.
    EXPECT_EQ(f.flagged(), 0);
    EXPECT_EQ(f.p.state.counters.CustomersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains("The web site refused part of the customer"))
        << f.p.state.ErrorText.toStdString();
}

TEST(PulseCustomerRest, APlatformThatStopsAnsweringIsNotAskedAboutTheOtherCustomers)
{
    RestLink f(QStringLiteral("pulse_rest_down"));
    ASSERT_TRUE(f.ready());
    // The platform stops answering at ACME's delivery address, so both customers keep their flags.
    f.api.script("POST", "/customers/1000/addresses", {testing::lostReply(true)});
    f.runLink();
    EXPECT_EQ(f.flagged(), 2);
    const QStringList calls = f.api.calls();
    EXPECT_EQ(calls.last(), QStringLiteral("POST /customers/1000/addresses?asd"));
    EXPECT_FALSE(calls.join("\n").contains("BETA"));
    // BETA is recorded as one customer waiting on the dead platform.
    EXPECT_EQ(f.p.state.deadServers.waiting(platformServerName(f.api.baseUrl()), "Pulse customers"), 1); // BETA

    // The next pass, with the platform answering again, sends both customers and leaves the full
    // set of items.
    f.runLink();
    EXPECT_EQ(f.flagged(), 0) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.items(), kEverything);
}

} // namespace
} // namespace quorvel
