/*
 * Checks callTirovanX, the single call to the platform's REST interface, against a local
 * RestStandIn server, together with the helpers around it. Each reply is sorted into a
 * PlatformFault. Refused is for a rejected request, Failed for server errors and unknown targets,
 * and Down for a platform that cannot be used. A Down result also marks the platform in the
 * program's dead-server set, so later calls in the same pass to any path on that host return at
 * once without sending. Failures are logged once with the call and its cause, and the time-out
 * setting and PlatformOutcome's merging of faults are checked as well.
 */
#include "platform/TirovanXCall.h"

#include "platform/OstrelRequest.h"
#include "support/FreePort.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// Each case gives a reply, the fault it must produce and whether the platform is then marked dead.
// Only 401, 403 and a lost connection count as the platform being down, and a 200 whose body says
// error is Refused, not success.
TEST(TirovanXCall, EachKindOfFailureHasItsFault)
{
    struct Case {
        const char* name;
        StandInReply reply;
        PlatformFault fault;
        bool deadForThePass;
    };
    const Case cases[] = {
        {"Success", {200, R"({"status":"success"})", {}}, PlatformFault::None, false},
        {"ServerError", {500, "Internal Server Error", {}}, PlatformFault::Failed, false},
        {"Unavailable", {503, "", {}}, PlatformFault::Failed, false},
        {"UnknownCustomer", {404, R"({"status":"error"})", {}}, PlatformFault::Failed, false},
        {"BadData", {422, R"({"status":"error","message":"zip"})", {}}, PlatformFault::Refused, false},
        {"Conflict", {409, R"({"status":"error"})", {}}, PlatformFault::Refused, false},
        {"ErrorBodyWithSuccessStatus", {200, R"({"status":"error"})", {}}, PlatformFault::Refused, false},
        {"KeyRefused", {401, R"({"status":"error"})", {}}, PlatformFault::Down, true},
        {"Forbidden", {403, R"({"status":"error"})", {}}, PlatformFault::Down, true},
        {"ConnectionLost", testing::lostReply(), PlatformFault::Down, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestStandIn api;
        TestProgram p;
        api.script("POST", "/customers", {k.reply});
        const TirovanXReply reply = callTirovanX(p.ctx, "POST", api.baseUrl(), "/customers?asd", "KEY", "{}");
        EXPECT_EQ(reply.outcome.fault, k.fault);
        // The reason is empty exactly when there is no fault, so a caller can show it whenever the
        // call failed.
        EXPECT_EQ(reply.outcome.reason.isEmpty(), k.fault == PlatformFault::None);
        // The dead-server key is platformServerName of the base URL: the word platform followed by
        // the scheme, host and port.
        EXPECT_EQ(p.state.deadServers.isDown(platformServerName(api.baseUrl())), k.deadForThePass);
    }
}

TEST(TirovanXCall, AFailureIsLoggedOnceWithItsCause)
{
    RestStandIn api;
    TestProgram p;
    // The scripted reply closes the connection without answering, the same failure as the
    // ConnectionLost case above.
    api.script("GET", "/users", {testing::lostReply()});
    const TirovanXReply reply = callTirovanX(p.ctx, "GET", api.baseUrl(), "/users?email=a%40b.com", "KEY");
    EXPECT_EQ(reply.outcome.fault, PlatformFault::Down);
    const QString log = QString::fromUtf8(p.logBytes());
    // One entry, with the call and why no reply came; the routine's
    // failure value is no reply and is not logged as one.
    EXPECT_EQ(log.count(QStringLiteral("v 4.127.0 - ")), 1) << log.toStdString();
    EXPECT_TRUE(log.startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"GET\" "
                                              "\"/users?email=a%40b.com\" - no reply: ")))
        << log.toStdString();
    // The transport's own cause text follows "no reply: ".
    EXPECT_TRUE(log.contains(QStringLiteral("Empty reply from server"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String(kQuorvelNothing))) << log.toStdString();
}

TEST(TirovanXCall, ADeadPlatformIsNotCalledAgainThisPass)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/customers", {testing::lostReply()});
    EXPECT_EQ(callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?account_number=A1", "KEY").outcome.fault,
              PlatformFault::Down);
    const QByteArray logged = p.logBytes();

    // Another site on the same platform is not called either.
    const TirovanXReply second = callTirovanX(p.ctx, "POST", api.baseUrl() + "/../other", "/customers?asd", "K2", "{}");
    EXPECT_EQ(second.outcome.fault, PlatformFault::Down);
    EXPECT_TRUE(
        second.outcome.reason.startsWith(QStringLiteral("POST /customers?asd not sent: platform http://127.0.0.1:")))
        << second.outcome.reason.toStdString();
    // Only the first call reached the server.
    EXPECT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(p.logBytes(), logged); // nothing more in the log

    // The next pass tries again.
    p.state.deadServers.clear();
    EXPECT_TRUE(callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?account_number=A1", "KEY").ok());
}

TEST(TirovanXCall, ARefusedConnectionAndAStallEachCostOneTimeOut)
{
    // Nothing listens: refused at once.
    TestProgram p;
    // freePort gives a port with nothing listening, so the connection is refused at once and costs
    // no wait.
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(testing::freePort());
    EXPECT_EQ(callTirovanX(p.ctx, "GET", closed, "/customers?ids=1", "KEY").outcome.fault, PlatformFault::Down);
    EXPECT_TRUE(p.state.deadServers.isDown(QStringLiteral("platform ") + closed));

    // Answers nothing for far longer than the time-out.
    RestStandIn api;
    TestProgram q;
    // The time-out is two seconds while the stall lasts thirty, so only the time-out can end the
    // call.
    q.platform.PlatformTimeoutSeconds = "2";
    api.script("GET", "/customers", {testing::stall(30)});
    QElapsedTimer timer;
    timer.start();
    const TirovanXReply reply = callTirovanX(q.ctx, "GET", api.baseUrl(), "/customers?ids=1", "KEY");
    EXPECT_EQ(reply.outcome.fault, PlatformFault::Down);
    // The second call is skipped because the platform is now dead, so the test waits for one
    // time-out of about 2000 ms, not two.
    EXPECT_TRUE(callTirovanX(q.ctx, "GET", api.baseUrl(), "/customers?ids=2", "KEY").outcome.platformDown());
    // Loose, for a loaded machine: the time-out ended the wait, and the
    // second call was never sent.
    EXPECT_GE(timer.elapsed(), 1800);
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(api.requests().size(), 1u);
    // The logged cause says the transfer went too slowly.
    EXPECT_TRUE(q.logBytes().contains("- no reply: Operation too slow")) << q.logBytes().toStdString();
}

TEST(TirovanXCall, AReplyThatCreepsInEndsAtTheCallsDeadlineWithOneLine)
{
    RestStandIn api;
    TestProgram p;
    p.platform.PlatformTimeoutSeconds = "2"; // a deadline of ten seconds
    // Ten bytes a second never stall, even when the machine is too busy to
    // send some for a second, and a success would take a minute to arrive.
    StandInReply creeping = testing::drip(R"({"status":"success","data":[]})" + QByteArray(570, ' '), 0.1);
    api.script("GET", "/customers", {creeping});
    QElapsedTimer timer;
    timer.start();
    // The body is 30 bytes of JSON plus 570 spaces, 600 bytes in all; at ten a second it would
    // need 60 seconds. Bytes keep coming, so the two-second stall time-out never fires, and the
    // deadline of 5 × 2 = 10 seconds ends the call.
    const TirovanXReply reply = callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?ids=1", "KEY");
    // Loose above, for a loaded machine: ended at the deadline, not at the end of the reply.
    EXPECT_GE(timer.elapsed(), 9000);
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(reply.outcome.fault, PlatformFault::Down);
    // Reaching the deadline counts as Down, so the next call is not sent.
    EXPECT_TRUE(callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?ids=2", "KEY").outcome.platformDown());
    EXPECT_EQ(api.requests().size(), 1u);
    const QString log = QString::fromUtf8(p.logBytes());
    EXPECT_EQ(log.count(QStringLiteral("v 4.127.0 - ")), 1) << log.toStdString();
    // The log line gives the deadline in seconds.
    EXPECT_TRUE(log.contains(QStringLiteral("Error to tirovanX api call \"GET\" \"/customers?ids=1\" - no reply: No "
                                            "whole reply within the call's deadline of 10 seconds")))
        << log.toStdString();
}

TEST(TirovanXCall, TheTimeOutSettingIsAWholeNumberOfSecondsWithinLimits)
{
    PlatformConfig platform;
    // Each pair is the setting's text and the seconds expected. Blanks around a number are
    // trimmed, and empty text, zero, 601, a fraction or a non-number all fall back to 60.
    const std::pair<QString, long> cases[] = {{"", 60},    {"5", 5},    {" 30 ", 30}, {"0", 60},
                                              {"601", 60}, {"2.5", 60}, {"x", 60}};
    for (const auto& [text, seconds] : cases) {
        platform.PlatformTimeoutSeconds = text;
        EXPECT_EQ(platformTimeoutSeconds(platform), seconds) << text.toStdString();
        // The call's deadline is five times the time-out, so 60 gives 300 and 5 gives 25.
        EXPECT_EQ(platformDeadlineSeconds(platform), 5 * seconds) << text.toStdString();
    }
    // The server name keeps scheme, host and port and drops the path.
    EXPECT_EQ(platformServerName("https://api.example.com/v1"), QStringLiteral("platform https://api.example.com"));
    EXPECT_EQ(platformServerName("http://127.0.0.1:8080/p"), QStringLiteral("platform http://127.0.0.1:8080"));
}

// add keeps the worse of two faults, ranked here as None, Refused, Failed, Down, and joins the
// reasons with CRLF in the order they were added.
TEST(PlatformOutcome, TheWorstFaultStaysAndEveryReasonIsKept)
{
    PlatformOutcome o;
    EXPECT_TRUE(o.ok());
    o.add(PlatformOutcome());
    EXPECT_TRUE(o.ok());
    o.add(PlatformOutcome::failure(PlatformFault::Failed, "a"));
    o.add(PlatformOutcome::failure(PlatformFault::Refused, "b"));
    // Failed outranks the Refused added after it, so the fault stays Failed.
    EXPECT_EQ(o.fault, PlatformFault::Failed);
    // targetFailed holds for Failed, and platformDown turns on only when Down is added.
    EXPECT_TRUE(o.targetFailed());
    EXPECT_FALSE(o.platformDown());
    o.add(PlatformOutcome::failure(PlatformFault::Down, "c"));
    EXPECT_TRUE(o.platformDown());
    EXPECT_EQ(o.reason, QStringLiteral("a\r\nb\r\nc"));
}

} // namespace
} // namespace quorvel
