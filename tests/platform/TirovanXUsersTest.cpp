#include "platform/TirovanXUsers.h"

#include "platform/TirovanXCall.h"

#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

// The phone and cell are longer than 20 characters, so the body test can show them cut to 20. For
// example, "0113 496 0000 ext 12345" is sent as "0113 496 0000 ext 12".
TirovanXUser ann()
{
    return {"Ann Lee", "Ann@x.com", "Lee & Co", "0113 496 0000 ext 12345", "07700 900000 or 900001", "secret1", ""};
}

TEST(TirovanXUser, BodyLeavesOutWhatIsNotGiven)
{
    struct Case {
        const char* name;
        QString password, roleId, billingId;
        QString tail; // after "cell"
    };
    // Blanks are stripped from the password, and it is sent only if at least six characters
    // remain. "sec ret1" becomes "secret1", while "ab cd e" and "abcde" leave five and are
    // dropped. Empty ids are left out. Numeric ids go as JSON numbers, and any other id goes as an
    // escaped string.
    const Case cases[] = {
        {"Everything", "sec ret1", "3", "1001", R"(,"role_id":3,"password":"secret1","default_billing_address":1001})"},
        {"FiveWithoutBlanks", "ab cd e", "", "", "}"},
        {"FivePassword", "abcde", "", "1001", R"(,"default_billing_address":1001})"},
        {"SixPassword", "abcdef", "", "", R"(,"password":"abcdef"})"},
        {"IdsThatAreNoNumbers", "", "admin", "7,\"x\":1",
         R"(,"role_id":"admin","default_billing_address":"7,\"x\":1"})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TirovanXUser u = ann();
        u.password = k.password;
        u.roleId = k.roleId;
        const QString expected = QStringLiteral(R"({"name":"Ann Lee","email":"Ann@x.com","company":"Lee & Co",)"
                                                R"("phone":"0113 496 0000 ext 12","cell":"07700 900000 or 9000")")
                                 + k.tail;
        // Keys keep a fixed order: role_id, then password, then default_billing_address.
        EXPECT_EQ(tirovanXUserBody(u, k.billingId).toStdString(), expected.toStdString());
    }
}

TEST(TirovanXUser, AnExistingUserIsNotPostedAgain)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}],"users":[{"email":"Ann@x.com","customer_id":7}]})");
    QString message;
    PlatformOutcome outcome;
    bool existed = false;
    EXPECT_TRUE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "", ann(), message, existed, outcome));
    EXPECT_TRUE(existed);
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Only the look-up GET is made, with the '@' in the e-mail percent-encoded. A match means
    // nothing is posted.
    EXPECT_EQ(requests[0].path, QStringLiteral("/customers/7/users?email=Ann%40x.com"));
}

TEST(TirovanXUser, AnEmailInAnotherCaseIsAnotherUser)
{
    RestStandIn api;
    TestProgram p;
    // The seeded e-mail differs from ann() only in case, so the look-up does not count it as a
    // match.
    api.seedModel(R"({"customers":[{"id":7}],"users":[{"email":"ann@x.com","customer_id":7}]})");
    QString message;
    PlatformOutcome outcome;
    bool existed = true;
    // The platform refuses it (its e-mails ignore case); the refusal comes back.
    EXPECT_FALSE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "", ann(), message, existed, outcome));
    EXPECT_FALSE(existed);
    // The look-up GET and the refused POST.
    EXPECT_EQ(api.requests().size(), 2u);
    // On a refusal, the message carries the platform's response body.
    EXPECT_EQ(message, QStringLiteral(R"({"status":"error","message":"The email has already been taken."})"));
    EXPECT_EQ(outcome.fault, PlatformFault::Refused);
}

TEST(TirovanXUser, ANewUserIsCreated)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}]})");
    QString message;
    PlatformOutcome outcome;
    bool existed = true;
    EXPECT_TRUE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "1001", ann(), message, existed, outcome));
    EXPECT_FALSE(existed);
    const JsonValue user = api.model()["users"].at(1);
    EXPECT_EQ(user["email"].text(), QStringLiteral("Ann@x.com"));
    EXPECT_EQ(user["default_billing_address"].text(), QStringLiteral("1001"));
    // A success writes nothing to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(TirovanXUser, AnEmptyEmailSendsNothing)
{
    RestStandIn api;
    TestProgram p;
    TirovanXUser u = ann();
    u.email.clear();
    QString message;
    PlatformOutcome outcome;
    bool existed = false;
    EXPECT_FALSE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "", u, message, existed, outcome));
    // With no e-mail there is nothing to look up, so the call fails before any request is made.
    EXPECT_TRUE(api.requests().empty());
}

TEST(TirovanXUser, ARefusalNeverShowsThePassword)
{
    RestStandIn api;
    TestProgram p;
    api.script("POST", "/customers/7/users", {{422, R"({"status":"error","message":"weak password secret1"})", {}}});
    QString message;
    PlatformOutcome outcome;
    bool existed = false;
    EXPECT_FALSE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "", ann(), message, existed, outcome));
    // The password is replaced by eight asterisks wherever it appears in the refusal body.
    EXPECT_EQ(message, QStringLiteral(R"({"status":"error","message":"weak password ********"})"));
    EXPECT_FALSE(outcome.reason.contains("secret1"));
    // A failed call logs the method, the path and the HTTP status, followed by the masked body on
    // its own line.
    EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"POST\" "
                                       "\"/customers/7/users\" - HTTP status 422\r\n"
                                       "{\"status\":\"error\",\"message\":\"weak password ********\"}\r\n"));
}

TEST(TirovanXUser, AFailedLookUpPostsNothing)
{
    struct Case {
        const char* name;
        testing::StandInReply reply;
        PlatformFault fault;
    };
    // A server error and a reply without a data list both count as Failed. A lost connection
    // counts as Down.
    const Case cases[] = {
        {"ServerError", {500, R"({"status":"error"})", {}}, PlatformFault::Failed},
        {"NoDataList", {200, R"({"status":"success"})", {}}, PlatformFault::Failed},
        {"ConnectionLost", testing::lostReply(), PlatformFault::Down},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel(R"({"customers":[{"id":7}],"users":[{"email":"Ann@x.com","customer_id":7}]})");
        api.script("GET", "/customers/7/users", {k.reply});
        QString message;
        PlatformOutcome outcome;
        bool existed = false;
        // Posting after a look-up that failed would make the user twice.
        EXPECT_FALSE(ProcessTirovanXUser(p.ctx, api.baseUrl(), "KEY", 7, "", ann(), message, existed, outcome));
        EXPECT_EQ(api.calls(), QStringList{"GET /customers/7/users?email=Ann%40x.com"});
        EXPECT_EQ(outcome.fault, k.fault);
        // The seeded user is the only one left, so no second copy was posted.
        EXPECT_EQ(api.model()["users"].count(), 1);
    }
}

} // namespace
} // namespace quorvel
