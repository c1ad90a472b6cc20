// The REST key test and "Set all tiroX Orders to Processed" against the
// REST stand-in.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/MaintenanceCommands.h"
#include "setupcommands/SetupCommandsFixture.h"
#include "support/RestStandIn.h"

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;
using testing::typed;

// Collects the Authorization header of each recorded request, in order; every request is expected
// to carry one.
QStringList keysSent(const RestStandIn& api)
{
    QStringList keys;
    for (const testing::StandInRequest& r : api.requests())
        keys << QString::fromLatin1(*r.header("Authorization"));
    return keys;
}

TEST(RestKeyTest, ShowsEachKeyedSiteItsRawReplyAndFallsBackToTheFirstEndpoint)
{
    TestProgram p;
    RestStandIn api;
    // The test stops if the scripted server cannot be started.
    ASSERT_TRUE(api.available());
    // Two replies to the same GET, used in order: the first site to ask gets 200 with a success
    // body, the next gets 401.
    api.script("GET", QStringLiteral("/orders/unprocessed?limit=10&status=1"),
               {{200, R"({"status":"success","data":[{"id":7}]})", {}}, {401, R"({"status":"error"})", {}}});
    // Site 2 has no key; site 3 has no endpoint of its own.
    cmdTestTirovanXAPIKey_Click(p.ctx, typed({{"txtTirovanX(0)", api.baseUrl() + QStringLiteral(";;")},
                                              {"txtTirovanX(1)", QStringLiteral("k1;;k3")},
                                              {"txtTirovanX(2)", QStringLiteral("abc")}}));

    // Two calls for three sites: site 2 has no key and is passed over without ending the walk, and
    // "abc" as the batch size gives limit=10.
    EXPECT_EQ(api.calls(), (QStringList{QStringLiteral("GET /orders/unprocessed?limit=10&status=1"),
                                        QStringLiteral("GET /orders/unprocessed?limit=10&status=1")}));
    // Each key is sent as "Bearer " followed by the key from the semicolon list.
    EXPECT_EQ(keysSent(api), (QStringList{QStringLiteral("Bearer k1"), QStringLiteral("Bearer k3")}));
    // Each reply body is shown whole, the 401 one included, as an untitled long message.
    EXPECT_EQ(p.person.longMessages, (QStringList{QStringLiteral(R"({"status":"success","data":[{"id":7}]})"),
                                                  QStringLiteral(R"({"status":"error"})")}));
    EXPECT_EQ(p.person.longTitles, (QStringList{QString(), QString()}));
    // A refused key is shown only through its raw reply, never as a short message.
    EXPECT_TRUE(p.person.messages.isEmpty());
}

// 40000 is above 32767, the largest signed 16-bit value, so the batch size is refused as
// "Overflow" before any request is sent.
TEST(RestKeyTest, ABatchBeyondSixteenBitsIsAnOverflow)
{
    TestProgram p;
    RestStandIn api;
    ASSERT_TRUE(api.available());
    cmdTestTirovanXAPIKey_Click(p.ctx, typed({{"txtTirovanX(0)", api.baseUrl()},
                                              {"txtTirovanX(1)", QStringLiteral("k1")},
                                              {"txtTirovanX(2)", QStringLiteral("40000")}}));
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Overflow")});
    EXPECT_TRUE(api.calls().isEmpty());
}

class SetTiroXOrdersProcessed : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(api.available()); }
    // The log bytes are read as Latin-1.
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestProgram p;
    RestStandIn api;
};

TEST_F(SetTiroXOrdersProcessed, MarksEachListedOrderAndLogsHowItWent)
{
    // Site 1's list mixes numeric and text ids; the second GET, made for site 2, answers HTTP 200
    // with an error status in its body.
    api.script("GET", QStringLiteral("/orders/unprocessed?limit=7&status=1"),
               {{200, R"({"status":"success","data":[{"id":101},{"id":"A-2"},{"id":103}]})", {}},
                {200, R"({"status":"error","message":"no"})", {}}});
    // Only A-2's PUT is scripted, with an error body; the other PUTs are unscripted and the log
    // shows them as set OK.
    api.script("PUT", QStringLiteral("/orders/unprocessed?ids[0]=A-2"), {{200, R"({"status":"error"})", {}}});
    // Site 2 uses site 1's endpoint and is refused; site 3 has no key and
    // ends the walk, so site 4 is never asked.
    cmdSetAllTiroXOrdersToprocessed_Click(p.ctx, typed({{"txtTirovanX(0)", api.baseUrl()},
                                                        {"txtTirovanX(1)", QStringLiteral("k1;k2;;k4")},
                                                        {"txtTirovanX(2)", QStringLiteral("7")}}));

    EXPECT_EQ(p.person.questions,
              QStringList{QStringLiteral("Sure you want to set all orders on the tirovanX sites to processed")});
    // Orders are marked one at a time, each as ids[0], in the order listed; the text id A-2 goes
    // into the path as it is.
    EXPECT_EQ(api.calls(), (QStringList{QStringLiteral("GET /orders/unprocessed?limit=7&status=1"),
                                        QStringLiteral("PUT /orders/unprocessed?ids[0]=101"),
                                        QStringLiteral("PUT /orders/unprocessed?ids[0]=A-2"),
                                        QStringLiteral("PUT /orders/unprocessed?ids[0]=103"),
                                        QStringLiteral("GET /orders/unprocessed?limit=7&status=1")}));
    // The last request is site 2's GET: its own key sent to site 1's endpoint.
    EXPECT_EQ(keysSent(api).last(), QStringLiteral("Bearer k2"));
    // Each refusal is logged once with its call, and the refused list is shown.
    EXPECT_EQ(log(), QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 Web ref: 101 set to processed OK\r\n"
                                    "v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"PUT\" "
                                    "\"/orders/unprocessed?ids[0]=A-2\" - HTTP status 200\r\n"
                                    "{\"status\":\"error\"}\r\n"
                                    "v 4.127.0 - 12/12/2026 10:30:00 Web ref: A-2 did not set to processed\r\n"
                                    "v 4.127.0 - 12/12/2026 10:30:00 Web ref: 103 set to processed OK\r\n"
                                    "v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"GET\" "
                                    "\"/orders/unprocessed?limit=7&status=1\" - HTTP status 200\r\n"
                                    "{\"status\":\"error\",\"message\":\"no\"}\r\n"));
    // Only the refused list is shown to the person, as method, path, status and body; the refused
    // PUT appears only in the log.
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("GET /orders/unprocessed?limit=7&status=1 - HTTP status "
                                                            "200: {\"status\":\"error\",\"message\":\"no\"}")});
}

TEST_F(SetTiroXOrdersProcessed, AnswerNoChangesNothingAndLettersAskForTen)
{
    // The first click is answered No and sends nothing; the second is answered Yes.
    p.person.answers = {false, true};
    const SettingsForm form = typed({{"txtTirovanX(0)", api.baseUrl()},
                                     {"txtTirovanX(1)", QStringLiteral("k1")},
                                     {"txtTirovanX(2)", QStringLiteral("ten")}});
    cmdSetAllTiroXOrdersToprocessed_Click(p.ctx, form);
    EXPECT_TRUE(api.calls().isEmpty());
    cmdSetAllTiroXOrdersToprocessed_Click(p.ctx, form);
    // "ten" is not a number, so the list is asked for with limit=10.
    EXPECT_EQ(api.calls(), QStringList{QStringLiteral("GET /orders/unprocessed?limit=10&status=1")});
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST_F(SetTiroXOrdersProcessed, AListCutShortIsShownAndEndsTheWalk)
{
    api.script("GET", QStringLiteral("/orders/unprocessed?limit=10&status=1"),
               {{200, R"({"status":"success","data":[{"id":1},{"id":2)", {}}});
    cmdSetAllTiroXOrdersToprocessed_Click(p.ctx, typed({{"txtTirovanX(0)", api.baseUrl()},
                                                        {"txtTirovanX(1)", QStringLiteral("k1;k2")}}));
    // A second key is given, but the unreadable list ends the walk before site 2 is asked.
    EXPECT_EQ(api.calls(), QStringList{QStringLiteral("GET /orders/unprocessed?limit=10&status=1")});
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(
        p.person.messages[0].startsWith(QStringLiteral("The platform's list of unprocessed orders cannot be read. ")))
        << p.person.messages[0].toStdString();
}

} // namespace
} // namespace quorvel
