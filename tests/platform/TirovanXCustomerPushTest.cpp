/*
 * Checks InsertTirovanXCustomer, which pushes one back office CustomerRecord to the web platform,
 * and two helpers used with it. A push first looks the customer up by account number and, if that
 * finds none, by the first email in the record's semicolon-separated list. A found customer is
 * updated with PUT and its billing address synced, and an email that belongs to another account
 * stops the push with nothing sent. Otherwise the customer is created with its billing address in
 * one POST, and then its first user is added. The id, a message, the new users, the billing
 * address id and the outcome come back through the return value and reference arguments.
 */
#include "platform/TirovanXCustomerPush.h"

#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

// What a test pushes and what came back.
struct Push {
    QString id;
    QString message;
    // These start stale so a test can tell whether the push clears, fills or keeps them.
    NewWebUserList newUsers{{"stale", "stale", "stale"}};
    QString billingAddressId = "stale";
    PlatformOutcome outcome;
};

// The defaults give a silent push with both settings off, no address code, and the address taken
// from the multi-line Address text; the third setting is always passed as "0" here.
Push push(TestProgram& p, const RestStandIn& api, CustomerRecord& c, bool silent = true,
          const QString& onlyCreateAddresses = "0", const QString& dontUpdatePaymethod = "0",
          const QString& addressCode = "", bool useAddressFields = false)
{
    Push out;
    out.id = InsertTirovanXCustomer(p.ctx, api.baseUrl(), "KEY", c, silent, out.message, onlyCreateAddresses,
                                    dontUpdatePaymethod, "0", out.newUsers, out.billingAddressId, addressCode,
                                    useAddressFields, out.outcome);
    return out;
}

CustomerRecord knownCustomer()
{
    CustomerRecord c;
    c.AccountCode = "ACC7";
    c.Name = "Ann Lee";
    c.CompanyName = "Lee & Co";
    c.Telephone = "0113 496 0000 ext 12345";
    c.Fax = "0113 496 0001";
    c.DefaultPaymentMethod = "account";
    c.TaxExempt = 1;
    c.Address = "1 High St\r\nUnit 4\r\nLeeds\r\nWest Yorks";
    c.Postcode = "LS1 1AA";
    c.Email = "ann@x.com";
    return c;
}

// Customer 7 with account ACC7 and billing address 50, whose title equals the record's postcode,
// plus a user of customer 7 holding the record's email.
const QByteArray kKnownSeed =
    R"({"customers":[{"id":7,"account_number":"ACC7","company":"Old","default_billing_address_id":50}],)"
    R"("addresses":[{"id":50,"customer_id":7,"title":"LS1 1AA","line_1":"old"}],)"
    R"("users":[{"email":"ann@x.com","customer_id":7}]})";

TEST(InsertTirovanXCustomer, AKnownAccountIsUpdatedThenItsAddressSynced)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(kKnownSeed);
    // The record has no country code, so this default is used.
    p.settings.txtPulseDefaultCountryCode = "GB";
    CustomerRecord c = knownCustomer();
    const Push r = push(p, api, c);

    EXPECT_EQ(r.id, QStringLiteral("7"));
    // The billing address id comes back as the found customer's default.
    EXPECT_EQ(r.billingAddressId, QStringLiteral("50"));
    EXPECT_TRUE(r.newUsers.isEmpty());
    EXPECT_EQ(c.CountryCode, QStringLiteral("GB")); // the setting's default, kept in the record
    const auto requests = api.requests();
    // Found by account, so the customer is updated, its addresses are listed from id 0, address 50
    // is updated, and only then are the users looked up by email. That user already belongs to
    // customer 7, so no new user is made.
    EXPECT_EQ(api.calls(), QStringList({"GET /customers?account_number=ACC7", "PUT /customers/7?asd",
                                        "GET /customers/7/addresses?limit=100&from_id=0",
                                        "PUT /customers/7/addresses/50?asd", "GET /users?email=ann%40x.com"}));
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_TRUE(r.outcome.ok());
    // The update body has no account number, and the phone is cut to its first 20 characters. The
    // payment method "account" sends credit_account true, and a tax-exempt record sets both tax
    // overrides to true with zero amounts.
    EXPECT_EQ(QString::fromUtf8(requests[1].body),
              QStringLiteral(
                  "{\r\n\"company\":\"Lee & Co\",\"phone\":\"0113 496 0000 ext 12\",\"fax\":\"0113 496 0001\","
                  "\"credit_account\":\"true\",\"tax\": {\"override\":\"true\",\"override_amount\":\"0\","
                  "\"override_shipping\":\"true\",\"override_shipping_amount\":\"0\"}\r\n}"));
    // The title is the postcode because the record has no address description; the four lines
    // become line_1, line_2, city and state, and line_3 stays empty.
    EXPECT_EQ(QString::fromUtf8(requests[3].body),
              QStringLiteral("{\r\n\"title\":\"LS1 1AA\",\"name\":\"Ann Lee\",\"company\":\"Lee & Co\","
                             "\"phone\":\"0113 496 0000 ext 12\",\"line_1\":\"1 High St\",\"line_2\":\"Unit 4\","
                             "\"line_3\":\"\",\"city\":\"Leeds\",\"state\":\"West Yorks\",\"zip\":\"LS1 1AA\","
                             "\"country\":\"GB\",\"code\":\"\"}"));
    const JsonValue model = api.model();
    // The model's items are numbered from 1.
    EXPECT_EQ(model["customers"].at(1)["company"].text(), QStringLiteral("Lee & Co"));
    EXPECT_EQ(model["addresses"].at(1)["line_1"].text(), QStringLiteral("1 High St"));
    // A push that succeeds writes nothing to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(InsertTirovanXCustomer, SettingsLeaveOutTheCreditAccountAndTheAddress)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(kKnownSeed);
    CustomerRecord c = knownCustomer();
    c.DefaultPaymentMethod = "Card";
    c.TaxExempt = 0;
    // With both settings on, the address calls and credit_account are left out; the tax overrides
    // turn false because TaxExempt is 0.
    push(p, api, c, true, "1", "1");
    const auto requests = api.requests();
    ASSERT_EQ(api.calls(), QStringList({"GET /customers?account_number=ACC7", "PUT /customers/7?asd",
                                        "GET /users?email=ann%40x.com"}));
    EXPECT_EQ(QString::fromUtf8(requests[1].body),
              QStringLiteral(
                  "{\r\n\"company\":\"Lee & Co\",\"phone\":\"0113 496 0000 ext 12\",\"fax\":\"0113 496 0001\","
                  "\"tax\": {\"override\":\"false\",\"override_amount\":\"0\",\"override_shipping\":\"false\","
                  "\"override_shipping_amount\":\"0\"}\r\n}"));
}

TEST(InsertTirovanXCustomer, AnAddressCodeMatchesByCodeNotByTitle)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7,"account_number":"ACC7"}],"addresses":[)"
                  R"({"id":50,"customer_id":7,"title":"LS1 1AA"},{"id":51,"customer_id":7,"code":"INV"}]})");
    CustomerRecord c = knownCustomer();
    push(p, api, c, true, "0", "0", "INV");
    // Given an address code, the push updates address 51, the one with that code, instead of 50,
    // which matches by title; calls().at(3) is the fourth call.
    EXPECT_EQ(api.calls().at(3), QStringLiteral("PUT /customers/7/addresses/51?asd"));
}

TEST(InsertTirovanXCustomer, AnEmailOfAnotherAccountIsRefusedWithNothingSent)
{
    struct Case {
        const char* name;
        QByteArray seed;
        QString account; // named in the message
        QStringList calls;
    };
    // Account look-up, then email look-up, then the found user's customer fetched by id so its
    // account can be named.
    const QStringList lookups = {"GET /customers?account_number=ACC7", "GET /users?email=ann%40x.com",
                                 "GET /customers?ids=8"};
    // In the last case the user has no customer, so no customer is fetched, and the message says
    // so where the account would go.
    const Case cases[] = {
        {"OtherAccount",
         R"({"customers":[{"id":8,"account_number":"OTHER","default_billing_address_id":80}],)"
         R"("addresses":[{"id":80,"customer_id":8}],"users":[{"email":"ann@x.com","customer_id":8}]})",
         "OTHER", lookups},
        // Its missing billing address must not make the other account's
        // customer look like one this push may take over.
        {"OtherAccountWithoutBillingAddress",
         R"({"customers":[{"id":8,"account_number":"OTHER"}],"users":[{"email":"ann@x.com","customer_id":8}]})",
         "OTHER", lookups},
        {"UserOfNoCustomer", R"({"users":[{"email":"ann@x.com","customer_id":null}]})",
         "User not tagged to any Customer", lookups.mid(0, 2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel(k.seed);
        CustomerRecord c = knownCustomer();
        // Only the first email of the list is looked up and named in the message.
        c.Email = "ann@x.com;bob@y.com";
        const Push r = push(p, api, c, false);

        // No id comes back, and no PUT or POST is sent.
        EXPECT_EQ(r.id, QString());
        EXPECT_EQ(api.calls(), k.calls);
        // The message names the found account and tells how to free the email on the platform.
        const QString expected =
            "The email address: ann@x.com already exists for back office account: " + k.account
            + "\r\n\r\nIf you want to set up this account with this email address and not use it against the existing "
              "Tirovan customer, you need to go into your \"Tirovan\" admin page and:\r\n"
              "Find the customer in the \"Customer Manager\" screen\r\n"
              "Go to the user in the \"Users\" tab\r\n"
              "And click the \"+ Edit User Information\" option\r\n"
              "You can then change the \"Email:\" to a nonsense email address so that you can then save this "
              "customer again.";
        EXPECT_EQ(r.message, expected);
        EXPECT_TRUE(
            QString::fromUtf8(p.logBytes()).contains("v 4.127.0 - ACC7 - The email address: ann@x.com already"));
        // The stale entry is cleared.
        EXPECT_TRUE(r.newUsers.isEmpty());
    }
}

TEST(InsertTirovanXCustomer, AnEmailWithPlusAndAmpersandFindsTheCustomerWithoutAnAccount)
{
    RestStandIn api;
    TestProgram p;
    // Customer 8 has no account number, so it may be taken over by this record's account.
    api.seedModel(R"({"customers":[{"id":8,"account_number":null}],)"
                  R"("users":[{"email":"ann+shop&co@x.com","customer_id":8}]})");
    CustomerRecord c = knownCustomer();
    c.Email = "ann+shop&co@x.com";
    const Push r = push(p, api, c, true, "1");

    EXPECT_EQ(r.id, QStringLiteral("8"));
    // The plus, the ampersand and the at sign are encoded as %2B, %26 and %40, so the query keeps
    // the whole email. The customer, found through its user, is fetched by id and updated, with no
    // second user look-up, and with onlyCreateAddresses on no address calls follow.
    EXPECT_EQ(api.calls(),
              QStringList({"GET /customers?account_number=ACC7", "GET /users?email=ann%2Bshop%26co%40x.com",
                           "GET /customers?ids=8", "PUT /customers/8?asd"}));
}

TEST(InsertTirovanXCustomer, ANewCustomerIsCreatedWithItsFirstUser)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel("{}");
    CustomerRecord c;
    c.AccountCode = "NEW1";
    c.Name = "Ann Lee";
    c.FirstName = "Ann";
    c.LastName = "Lee";
    c.Telephone = "0113 496 0000";
    c.Mobile = "07700 900000";
    c.DefaultPaymentMethod = "Card";
    c.AddressDescription = "Head Office";
    c.Address1 = "1 High St";
    c.Address2 = "Unit 4";
    c.City = "Leeds";
    c.County = "West Yorks";
    // With useAddressFields on, this text is not used.
    c.Address = "ignored\r\nwith the address fields";
    c.Postcode = "LS1 1AA";
    // Lower-case uk is sent as GB and written back into the record, as checked below.
    c.CountryCode = "uk";
    c.Email = "ann@x.com;bob@y.com";
    c.Password = "sec ret 1";
    const Push r = push(p, api, c, true, "0", "0", "", true);

    // The server gave the new customer id 1000 and its address 1001.
    EXPECT_EQ(r.id, QStringLiteral("1000"));
    EXPECT_EQ(r.billingAddressId, QStringLiteral("1001"));
    EXPECT_EQ(c.CountryCode, QStringLiteral("GB"));
    ASSERT_EQ(r.newUsers.size(), 1);
    // The new-user entry keeps the record's full email list and the password as typed, spaces
    // included.
    EXPECT_EQ(r.newUsers[0], (NewWebUserEntry{"Ann Lee", "ann@x.com;bob@y.com", "sec ret 1"}));
    const auto requests = api.requests();
    // Neither look-up found anything, so the customer is created. The new customer's users are
    // then checked for the first email before that user is added.
    ASSERT_EQ(api.calls(),
              QStringList({"GET /customers?account_number=NEW1", "GET /users?email=ann%40x.com", "POST /customers?asd",
                           "GET /customers/1000/users?email=ann%40x.com", "POST /customers/1000/users"}));
    // company takes the Name because CompanyName is empty, the fax is sent empty, and "Card" sends
    // credit_account false. The address goes in the same body, marked as the billing default, with
    // the address description as its title.
    EXPECT_EQ(QString::fromUtf8(requests[2].body),
              QStringLiteral(
                  "{\r\n\"company\":\"Ann Lee\",\"account_number\":\"NEW1\",\"phone\":\"0113 496 0000\","
                  "\"fax\":\"\",\"credit_account\":\"false\",\"tax\": {\"override\":\"false\","
                  "\"override_amount\":\"0\",\"override_shipping\":\"false\",\"override_shipping_amount\":\"0\"},"
                  "\"address\": {\"title\":\"Head Office\",\"code\":\"0\",\"company\":\"\","
                  "\"phone\":\"0113 496 0000\",\"line_1\":\"1 High St\",\"line_2\":\"Unit 4\",\"city\":\"Leeds\","
                  "\"state\":\"West Yorks\",\"zip\":\"LS1 1AA\",\"country\":\"GB\",\"billing_default\":true}\r\n}"));
    // The user gets only the first email, the Mobile as cell, the password with its spaces
    // removed, and the new billing address as its default.
    EXPECT_EQ(QString::fromUtf8(requests[4].body),
              QStringLiteral(
                  "{\"name\":\"Ann Lee\",\"email\":\"ann@x.com\",\"company\":\"\",\"phone\":\"0113 496 0000\","
                  "\"cell\":\"07700 900000\",\"password\":\"secret1\",\"default_billing_address\":1001}"));
    const JsonValue user = api.model()["users"].at(1);
    EXPECT_EQ(user["customer_id"].text(), QStringLiteral("1000"));
    EXPECT_EQ(user["password"].text(), QStringLiteral("secret1"));
    // The password that was sent never reaches the log.
    EXPECT_FALSE(p.logBytes().contains("secret1"));
}

TEST(InsertTirovanXCustomer, ABlankAccountOrEmailIsNotLookedUp)
{
    // An empty filter could match every customer or user of the platform.
    RestStandIn api;
    TestProgram p;
    // Seeds a customer and a user whose account and email are empty, which a blank filter would
    // find.
    api.seedModel(R"({"customers":[{"id":7,"account_number":""}],"users":[{"email":"","customer_id":7}]})");
    CustomerRecord c = knownCustomer();
    // A blank account code, and a list whose first email is empty, skip both look-ups.
    c.AccountCode = " ";
    c.Email = ";ann@x.com";
    const Push r = push(p, api, c);
    EXPECT_EQ(r.id, QStringLiteral("1001")); // 1000 went to the seeded user
    // Only the create is sent, so a new customer is made.
    EXPECT_EQ(api.calls(), QStringList({"POST /customers?asd"}));
}

TEST(InsertTirovanXCustomer, ARefusedCreateSendsNoUserButKeepsTheNewUserEntry)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel("{}");
    api.script("POST", "/customers", {{422, R"({"status":"error","message":"account"})", {}}});
    CustomerRecord c = knownCustomer();
    c.Password = "secret1";
    // Not silent, so the refusal is also shown to the person.
    const Push r = push(p, api, c, false);

    EXPECT_EQ(r.id, QString());
    EXPECT_EQ(api.calls().last(), QStringLiteral("POST /customers?asd"));
    ASSERT_EQ(p.person.longMessages.size(), 1);
    // The long message is the fixed heading, a blank line, then the reply body.
    EXPECT_EQ(p.person.longMessages[0],
              QStringLiteral(
                  "Error returned creating tiroX customer\r\n\r\n{\"status\":\"error\",\"message\":\"account\"}"));
    EXPECT_TRUE(p.logBytes().contains("\"POST\" \"/customers?asd\" - HTTP status 422"));
    // The new-user entry is still returned although no user was sent.
    ASSERT_EQ(r.newUsers.size(), 1);
}

TEST(InsertTirovanXCustomer, AFailedLookupSendsNothing)
{
    struct Case {
        const char* name;
        QByteArray path; // the look-up that fails
        testing::StandInReply reply;
        QStringList calls;
        PlatformFault fault;
    };
    // A failed account look-up ends the push before the email is looked up. A failed email look-up
    // ends it before anything is sent, with Down when the connection is lost.
    const Case cases[] = {
        {"AccountServerError",
         "/customers",
         {500, "Internal Server Error", {}},
         {"GET /customers?account_number=ACC7"},
         PlatformFault::Failed},
        {"EmailServerError",
         "/users",
         {500, "Internal Server Error", {}},
         {"GET /customers?account_number=ACC7", "GET /users?email=ann%40x.com"},
         PlatformFault::Failed},
        {"EmailConnectionLost",
         "/users",
         testing::lostReply(),
         {"GET /customers?account_number=ACC7", "GET /users?email=ann%40x.com"},
         PlatformFault::Down},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel("{}");
        api.script("GET", QString::fromLatin1(k.path), {k.reply});
        CustomerRecord c = knownCustomer();
        const Push r = push(p, api, c);
        EXPECT_EQ(r.id, QString());
        EXPECT_EQ(api.calls(), k.calls);
        EXPECT_EQ(r.outcome.fault, k.fault);
        // The message is the same whatever the failure and names the account.
        EXPECT_EQ(r.message, QStringLiteral("The customer could not be looked up on the web site, so nothing was sent. "
                                            "Back Office Account Ref: ACC7"));
        // No customer was created.
        EXPECT_EQ(api.model()["customers"].count(), 0);
    }
}

TEST(InsertTirovanXCustomer, AHalfPushedCustomerIsCompletedByTheNextPush)
{
    struct Case {
        const char* name;
        QByteArray method, path; // the call that fails in the first push
        testing::StandInReply reply;
        PlatformFault fault;
    };
    const Case cases[] = {
        // The customer was made, its first user not.
        {"UserRefusedByAServerError",
         "POST",
         "/customers/1000/users",
         {500, R"({"status":"error"})", {}},
         PlatformFault::Failed},
        // The user was made but its reply never came.
        {"UserMadeReplyLost", "POST", "/customers/1000/users", testing::lostReply(true), PlatformFault::Down},
        // The customer was made but its reply never came: no user yet.
        {"CustomerMadeReplyLost", "POST", "/customers", testing::lostReply(true), PlatformFault::Down},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel("{}");
        api.script(k.method, QString::fromLatin1(k.path), {k.reply});
        CustomerRecord c = knownCustomer();
        c.AccountCode = "NEW1";
        c.Password = "secret1";
        // The first push stops with the case's fault, leaving the customer made and the user made
        // or not.
        EXPECT_EQ(push(p, api, c).outcome.fault, k.fault);

        // Clearing the dead-server set lets the second push reach the platform again.
        p.state.deadServers.clear(); // the next pass
        c = knownCustomer();
        c.AccountCode = "NEW1";
        c.Password = "secret1";
        // The second push finds customer 1000 by its account and completes what is missing without
        // making anything twice.
        const Push again = push(p, api, c);
        EXPECT_EQ(again.id, QStringLiteral("1000"));
        EXPECT_TRUE(again.outcome.ok()) << again.outcome.reason.toStdString();

        const JsonValue model = api.model();
        // Exactly one customer and one user, the user holding the first email, customer 1000 and
        // the password sent.
        ASSERT_EQ(model["customers"].count(), 1);
        ASSERT_EQ(model["users"].count(), 1);
        EXPECT_EQ(model["users"].at(1)["email"].text(), QStringLiteral("ann@x.com"));
        EXPECT_EQ(model["users"].at(1)["customer_id"].text(), QStringLiteral("1000"));
        EXPECT_EQ(model["users"].at(1)["password"].text(), QStringLiteral("secret1"));
        EXPECT_EQ(model["addresses"].count(), 1); // the billing address, matched by its title
    }
}

TEST(InsertTirovanXCustomer, AUserOfAnotherCustomerIsNotMadeAgain)
{
    // A customer found by its account whose e-mail belongs to a user of
    // another customer: that user is left where it is.
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7,"account_number":"ACC7"},{"id":8,"account_number":"ACC8"}],)"
                  R"("users":[{"email":"ann@x.com","customer_id":8}]})");
    CustomerRecord c = knownCustomer();
    const Push r = push(p, api, c, true, "1");
    EXPECT_TRUE(r.outcome.ok());
    // The user look-up is the last call: a user found under customer 8 makes nothing new, and it
    // is not a failure.
    EXPECT_EQ(api.calls(), QStringList({"GET /customers?account_number=ACC7", "PUT /customers/7?asd",
                                        "GET /users?email=ann%40x.com"}));
}

TEST(InsertTirovanXCustomer, AnIdThatIsNoNumberEndsThePushWithItsTrackingReference)
{
    RestStandIn api;
    TestProgram p;
    // Only the account look-up is scripted, and it returns an id containing a slash.
    api.script("GET", "/customers", {{200, R"({"status":"success","data":[{"id":"7/x"}]})", {}}});
    CustomerRecord c = knownCustomer();
    const Push r = push(p, api, c);
    EXPECT_EQ(r.id, QString());
    // The update is still sent, with the slash encoded as %2F, and nothing follows it.
    EXPECT_EQ(api.calls(), QStringList({"GET /customers?account_number=ACC7", "PUT /customers/7%2Fx?asd"}));
    // The message is the update heading, the account ref, a code line and the reason; the same
    // heading goes to the log.
    EXPECT_EQ(r.message, QStringLiteral("Error occurred with customer update to web site.\r\nBack Office Account Ref: "
                                        "ACC7\r\ntiroX 4\r\nThe web customer id \"7/x\" is not a whole number"));
    EXPECT_TRUE(p.logBytes().contains(" Error occurred with customer update to web site.\r\n"));
}

TEST(InsertTirovanXCustomer, DeliveryAddressRefsAfterTheFirstAreReportedNotSent)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(kKnownSeed);
    CustomerRecord c = knownCustomer();
    // The first ref is empty; R1 and R2 follow it.
    c.DeliveryAddressRefs = QStringList({"", "R1", "R2"});
    push(p, api, c, false, "1");
    // Only the look-up, the update and the user look-up are sent; no request is made for a
    // delivery address.
    EXPECT_EQ(api.requests().size(), 3u);
    // Each ref after the first gives one message to the person, and the log says it was not read
    // and not sent.
    EXPECT_EQ(p.person.messages.size(), 2);
    EXPECT_TRUE(p.person.messages[0].contains("delivery address R1 of web customer 7"));
    EXPECT_TRUE(p.logBytes().contains("delivery address R2 of web customer 7 was not read and not sent"));
}

TEST(InsertTirovanXCustomer, ALostDatabaseConnectionIsReopened)
{
    TestProgram p;
    p.platform.GdprEncryptionKey = "KEY_SECRET";
    std::vector<bool> reopened;
    // Records each reopen call with the silent flag it was given.
    const ReopenWebDatabase reopen = [&reopened](bool silent) { reopened.push_back(silent); };
    QString message;
    // The server-gone-away error text gives the connection-lost message and reopens the database
    // once, passing on the silent flag false.
    reportTirovanXCustomerFailure(p.ctx, "ACC7", "21", "MySQL server has gone away", false, reopen, message);
    EXPECT_EQ(message, QStringLiteral("Quorvel lost its connection the to Tirovan MySQL server whilst processing Back "
                                      "Office Account Ref: ACC7"));
    EXPECT_EQ(reopened, std::vector<bool>({false}));

    // Any other error gives the general message: heading, account ref, the code passed in, and the
    // error with the configured encryption key replaced by the text [GDPR_ENCRYPTION]. Nothing is
    // reopened, and as the call is silent nothing is shown.
    reportTirovanXCustomerFailure(p.ctx, "ACC7", "21", "bad KEY_SECRET", true, reopen, message);
    EXPECT_EQ(message, QStringLiteral("Error occurred with customer update to web site.\r\nBack Office Account Ref: "
                                      "ACC7\r\n21\r\nbad [GDPR_ENCRYPTION]"));
    EXPECT_EQ(reopened.size(), 1u);
    EXPECT_FALSE(p.logBytes().contains("KEY_SECRET"));
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(TirovanXAddressPieces, TitleAndLines)
{
    struct Case {
        const char* name;
        QString description, postcode, address;
        TirovanXAddressPieces expected;
    };
    const Case cases[] = {
        {"FourLines", "Main", "LS1", "A\r\nB\r\nC\r\nD", {"Main", "A", "B", "C", "D"}},
        {"EmptySecondLine", " ", "LS1", "A\r\n\r\nC", {"LS1", "A", "", "C", ""}},
        {"TwoLines", "", "  ", "A\r\nB", {"Default", "A", "", "B", ""}},
        {"BlankThirdLine", "", "", "A\r\nB\r\n \r\nD\r\nE", {"Default", "A", "", "B", "D"}},
        {"Empty", "", "", "", {"Default", "", "", "", ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CustomerRecord c;
        c.AddressDescription = k.description;
        c.Postcode = k.postcode;
        c.Address = k.address;
        // false takes the pieces from the multi-line Address text.
        const TirovanXAddressPieces a = tirovanXAddressPieces(c, false);
        EXPECT_EQ(a.title, k.expected.title);
        EXPECT_EQ(QStringList({a.line1, a.line2, a.city, a.state}),
                  QStringList({k.expected.line1, k.expected.line2, k.expected.city, k.expected.state}));
    }
    CustomerRecord c;
    c.Address1 = "1";
    c.Address2 = "2";
    c.City = "C";
    c.County = "S";
    c.Address = "x\r\ny";
    // true takes Address1, Address2, City and County as they are and ignores Address.
    const TirovanXAddressPieces a = tirovanXAddressPieces(c, true);
    EXPECT_EQ(QStringList({a.line1, a.line2, a.city, a.state}), QStringList({"1", "2", "C", "S"}));
}

} // namespace
} // namespace quorvel
