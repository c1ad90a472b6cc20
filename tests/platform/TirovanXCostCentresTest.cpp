/*
 * Checks UpdateTirovanXCostCentres, which brings one web customer's cost centres in line with back
 * office entries. For each entry with a code, it first looks the code up under the customer. It
 * then creates the cost centre with POST when the entry is active and no exact match exists,
 * deletes the match with DELETE when the entry is retired, and sends nothing otherwise. A refused
 * change is logged and the walk goes on, while an unreadable reply or a platform that stops
 * answering ends it; the outcome keeps the fault of any failed call.
 */
#include "platform/TirovanXCostCentres.h"

#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

TEST(UpdateTirovanXCostCentres, CreatesMissingAndDeletesRetiredCostCentres)
{
    struct Case {
        const char* name;
        QByteArray platform; // cost centres of customer 7
        // Code, description and an active flag, 1 for active and 0 for retired.
        CostCentreEntry entry;
        QStringList calls; // after the look-up
        // Number of cost centres in the server's model after the update.
        int left;          // cost centres afterwards
    };
    const QString lookup = "GET /customers/7/cost-centers?code=";
    // In the case-difference case the look-up returns cc1 for CC1; only an exact match counts, so
    // a second cost centre is created and two are left. In the ampersand case, R&D 1 is encoded as
    // R%26D%201, so the ampersand cannot split the query.
    const Case cases[] = {
        {"MissingActiveIsCreated", "", {"CC1", "Sales", 1}, {"POST /customers/7/cost-centers"}, 1},
        {"ExistingRetiredIsDeleted",
         R"({"id":70,"customer_id":7,"code":"CC1"})",
         {"CC1", "Sales", 0},
         {"DELETE /customers/7/cost-centers/70"},
         0},
        {"MissingRetiredSendsNothing", "", {"CC1", "Sales", 0}, {}, 0},
        {"ExistingActiveSendsNothing", R"({"id":70,"customer_id":7,"code":"CC1"})", {"CC1", "Sales", 1}, {}, 1},
        // The platform's look-up ignores case; the code must still be ours exactly.
        {"CodeInAnotherCaseIsNotOurs",
         R"({"id":70,"customer_id":7,"code":"cc1"})",
         {"CC1", "Sales", 1},
         {"POST /customers/7/cost-centers"},
         2},
        {"CodeWithAmpersandIsEncoded",
         R"({"id":70,"customer_id":7,"code":"R&D 1"})",
         {"R&D 1", "", 0},
         {"DELETE /customers/7/cost-centers/70"},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        // The seeded model holds customer 7 and the case's cost centres, if any.
        api.seedModel(R"({"customers":[{"id":7}],"cost_centers":[)" + k.platform + "]}");
        EXPECT_TRUE(UpdateTirovanXCostCentres(p.ctx, api.baseUrl(), "KEY", {k.entry}, "7").ok());
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(k.entry.Code));
        // Every run starts with the look-up, with the entry's code percent-encoded after code=.
        EXPECT_EQ(api.calls(), QStringList({lookup + encoded}) + k.calls);
        EXPECT_EQ(api.model()["cost_centers"].count(), k.left);
    }
}

TEST(UpdateTirovanXCostCentres, SendsTheBodyAndSkipsEntriesWithoutCode)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}]})");
    EXPECT_TRUE(
        UpdateTirovanXCostCentres(p.ctx, api.baseUrl(), "KEY", {{"", "none", 1}, {"CC/2", "Dept \"A\"", 1}}, "7").ok());
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The slash in the code is sent as %2F in the look-up.
    EXPECT_EQ(requests[0].path, QStringLiteral("/customers/7/cost-centers?code=CC%2F2"));
    // The body has a CRLF after its opening brace, and the slash is escaped as \/ and the quotes
    // with backslashes.
    EXPECT_EQ(QString::fromUtf8(requests[1].body),
              QStringLiteral("{\r\n\"code\":\"CC\\/2\",\"description\":\"Dept \\\"A\\\"\"}"));
    // The model's items are numbered from 1, so at(1) is the cost centre just created, with its
    // description read back unescaped.
    EXPECT_EQ(api.model()["cost_centers"].at(1)["description"].text(), QStringLiteral("Dept \"A\""));
}

TEST(UpdateTirovanXCostCentres, ARefusedChangeIsLoggedAndTheWalkGoesOn)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(R"({"customers":[{"id":7}]})");
    // The single scripted reply answers only the first POST; the second one, for B, reaches the
    // model.
    api.script("POST", "/customers/7/cost-centers", {{500, R"({"status":"error"})", {}}});
    const PlatformOutcome outcome = UpdateTirovanXCostCentres(p.ctx, api.baseUrl(), "KEY", {{"A", "", 1}, {"B", "", 1}},
                                                              "7");
    // A look-up and a POST for A, then the same for B: the refused POST does not stop the walk.
    EXPECT_EQ(api.requests().size(), 4u);
    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    // The reason puts method, path, status and reply body on one line, while the log puts the body
    // on a line of its own.
    EXPECT_EQ(outcome.reason,
              QStringLiteral("POST /customers/7/cost-centers - HTTP status 500: {\"status\":\"error\"}"));
    EXPECT_TRUE(
        p.logBytes().contains(" Error to tirovanX api call \"POST\" \"/customers/7/cost-centers\" - HTTP status "
                              "500\r\n{\"status\":\"error\"}\r\n"));
    // Only B was created.
    EXPECT_EQ(api.model()["cost_centers"].count(), 1);
}

TEST(UpdateTirovanXCostCentres, AnUnreadableReplyEndsTheWalk)
{
    RestStandIn api;
    TestProgram p;
    // data is an object rather than a list, which the walk cannot read.
    api.script("GET", "/customers/7/cost-centers", {{200, R"({"status":"success","data":{"id":1}})", {}}});
    EXPECT_EQ(UpdateTirovanXCostCentres(p.ctx, api.baseUrl(), "KEY", {{"A", "", 1}, {"B", "", 1}}, "7").fault,
              PlatformFault::Failed);
    // B is never looked up.
    EXPECT_EQ(api.requests().size(), 1u);
    EXPECT_TRUE(p.logBytes().contains(" Error updating the cost centres of web customer 7\r\nThe reply has no list "
                                      "\"data\"\r\n"));
}

TEST(UpdateTirovanXCostCentres, AFailedLookUpSendsNothingForItsEntry)
{
    struct Case {
        const char* name;
        testing::StandInReply reply; // to the look-up of A
        PlatformFault fault;
        QStringList calls;
    };
    // A server error on A's look-up still lets the walk go on to B. A reply without a data list,
    // or a lost connection, stops the walk after A.
    const Case cases[] = {
        {"ServerError",
         {500, R"({"status":"error"})", {}},
         PlatformFault::Failed,
         {"GET /customers/7/cost-centers?code=A", "GET /customers/7/cost-centers?code=B",
          "POST /customers/7/cost-centers"}},
        {"NoDataList",
         {200, R"({"status":"success"})", {}},
         PlatformFault::Failed,
         {"GET /customers/7/cost-centers?code=A"}},
        // A platform that stopped answering is not asked about B.
        {"ConnectionLost", testing::lostReply(), PlatformFault::Down, {"GET /customers/7/cost-centers?code=A"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel(R"({"customers":[{"id":7}]})");
        api.script("GET", "/customers/7/cost-centers?code=A", {k.reply});
        const PlatformOutcome outcome = UpdateTirovanXCostCentres(p.ctx, api.baseUrl(), "KEY",
                                                                  {{"A", "", 1}, {"B", "", 1}}, "7");
        EXPECT_EQ(outcome.fault, k.fault);
        EXPECT_EQ(api.calls(), k.calls);
        const JsonValue model = api.model();
        // No case may create a cost centre with code A.
        for (const JsonValue& c : model["cost_centers"].items())
            EXPECT_NE(c["code"].text(), QStringLiteral("A"));
    }
}

} // namespace
} // namespace quorvel
