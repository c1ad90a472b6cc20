/*
 * Tests the helper that sends one JSON body with a key to the platform and hands back the reply
 * text. The tests cover the order of the fixed headers and the exact body bytes, and that methods
 * pass through as given. They check that replies come back whatever their status, that the call
 * waits and sends again when the rate-limit count reaches zero, and that an unreadable count is
 * logged once per run. When no reply comes or the reply is too big, the result is kQuorvelNothing.
 * Each test builds its own RestStandIn, which records every request, and a TestProgram whose clock
 * records sleeps instead of waiting and whose log and person messages can be read back.
 */
#include "platform/OstrelRequest.h"

#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// The names and values of the request's headers from `first` on, in order.
std::vector<std::pair<QByteArray, QByteArray>> headersFrom(const testing::StandInRequest& r, const QByteArray& first)
{
    std::vector<std::pair<QByteArray, QByteArray>> out;
    bool on = false;
    for (const HttpHeader& h : r.headers) {
        // `on` latches true at the first header named `first`, so headers the HTTP stack puts
        // before it are skipped and every later one is kept; if no header has that name the result
        // is empty.
        on = on || h.name == first;
        if (on)
            out.emplace_back(h.name, h.value);
    }
    return out;
}

// A loopback address where nothing listens.
QString deadUrl()
{
    return QStringLiteral("http://127.0.0.1:9/api");
}

TEST(SubmitToOstrel, SendsTheFixedHeadersInOrderAndTheBodyExactly)
{
    RestStandIn api;
    TestProgram p;
    // The raw string holds the UTF-8 bytes of é and €, so the body check below proves non-ASCII
    // text is sent byte for byte as UTF-8.
    const QString body = QString::fromUtf8(R"({"name":"Caf\u00e9 \xe2\x82\xac"})");
    // The "?asd" query is part of the path argument and must reach the server unchanged.
    QString reply = SubmitToOstrel(p.ctx, body, api.baseUrl() + "/customers?asd", "KEY123", "POST", true);
    EXPECT_EQ(reply, QStringLiteral("{\"status\":\"success\"}"));

    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, QStringLiteral("/customers?asd"));
    EXPECT_EQ(requests[0].body, body.toUtf8());
    // Only the order from Accept on is checked; ASSERT_GE lets further headers follow the four
    // fixed ones.
    auto headers = headersFrom(requests[0], "Accept");
    ASSERT_GE(headers.size(), 4u);
    EXPECT_EQ(headers[0], std::make_pair(QByteArray("Accept"), QByteArray("application/vnd.tirovanx.v1+json")));
    EXPECT_EQ(headers[1], std::make_pair(QByteArray("Authorization"), QByteArray("Bearer KEY123")));
    EXPECT_EQ(headers[2], std::make_pair(QByteArray("Cache-Control"), QByteArray("no-cache")));
    EXPECT_EQ(headers[3], std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
    // No Expect header may be sent, such as the 100-continue some HTTP stacks add to requests with
    // a body.
    EXPECT_EQ(requests[0].header("Expect"), nullptr);
}

TEST(SubmitToOstrel, SendsABodyWithGetAndMethodsAsGiven)
{
    RestStandIn api;
    TestProgram p;
    // GET still carries its body: the helper does not drop a body because of the method.
    SubmitToOstrel(p.ctx, "{\"q\":1}", api.baseUrl() + "/users?ids=5", "K", "GET", true);
    SubmitToOstrel(p.ctx, "", api.baseUrl() + "/addresses/7?asd", "K", "DELETE", true);
    SubmitToOstrel(p.ctx, "", api.baseUrl() + "/orders/unprocessed", "K", "PUT", true);
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "{\"q\":1}");
    EXPECT_EQ(requests[1].method, "DELETE");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[2].method, "PUT");
    // None of these replies carry a rate-limit header, so no wait is recorded.
    EXPECT_TRUE(p.clock.sleeps.empty());
}

TEST(SubmitToOstrel, ReturnsTheBodyWhateverTheStatus)
{
    RestStandIn api;
    TestProgram p;
    // A 500 reply is handed back as text; judging the status is left to the caller.
    api.script("GET", "/orders/unprocessed", {{500, "{\"status\":\"error\",\"message\":\"boom\"}", {}}});
    EXPECT_EQ(SubmitToOstrel(p.ctx, "", api.baseUrl() + "/orders/unprocessed", "K", "GET", true),
              QStringLiteral("{\"status\":\"error\",\"message\":\"boom\"}"));
}

TEST(SubmitToOstrel, AByteOrderMarkIsNotPartOfTheReply)
{
    RestStandIn api;
    TestProgram p;
    // The three bytes before the JSON are a UTF-8 byte order mark; isSuccessReply tests an exact
    // prefix, so this passes only if the mark is stripped from the reply.
    api.script("GET", "/heartbeat/ping", {{200, "\xEF\xBB\xBF{\"status\":\"success\"}", {}}});
    EXPECT_TRUE(isSuccessReply(SubmitToOstrel(p.ctx, "", api.baseUrl() + "/heartbeat/ping", "K", "GET", true)));
}

TEST(SubmitToOstrel, WaitsRetryAfterPlusOneAndSendsTheSameRequestAgain)
{
    RestStandIn api;
    TestProgram p;
    // The first reply says no requests remain and asks for 3 seconds; the second is what the
    // caller gets.
    api.script("POST", "/customers",
               {{429, "slow down", {{"X-RateLimit-Remaining", "0"}, {"Retry-After", "3"}}},
                {200, "{\"status\":\"success\",\"id\":9}", {}}});
    QString reply = SubmitToOstrel(p.ctx, "{\"a\":1}", api.baseUrl() + "/customers?asd", "K", "POST", true);
    EXPECT_EQ(reply, QStringLiteral("{\"status\":\"success\",\"id\":9}"));
    // Worked: Retry-After 3 plus one second gives 4 seconds, recorded as 4000 ms.
    EXPECT_EQ(p.clock.sleeps, std::vector<int64_t>({4000}));

    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, requests[0].path);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[1].body, "{\"a\":1}");

    // The log entry opens with the pause line and also holds the throttled reply's headers and
    // body, each on its own CRLF-ended line.
    const QString log = QString::fromLatin1(p.logBytes());
    const QString first = log.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_EQ(first, QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 0 - Pause 4 seconds because throttle limit hit"));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nRetry-After: 3\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nslow down\r\n")));
}

TEST(SubmitToOstrel, ThrottleCases)
{
    // Each case scripts a first reply carrying `headers` and a plain second one; `requests` is 1
    // when the first reply is returned as is and 2 when the call waited and sent again.
    struct Case {
        const char* name;
        // A nullopt value means the header is left out of the reply.
        std::vector<std::pair<QByteArray, std::optional<QByteArray>>> headers;
        std::vector<int64_t> sleeps;
        int requests;
    };
    // Worked cases: a zero count with no Retry-After, or with one in date form, waits 15000 ms;
    // Retry-After 1.5 plus one is 2.5, which rounds half to even to 2 s; " +00 " is read as zero
    // after blanks and sign; a count that is fractional, text, empty, negative or too large to fit
    // is no reason to wait; a negative Retry-After returns the first reply with no wait.
    const std::vector<Case> cases = {
        {"RemainingFive", {{"X-RateLimit-Remaining", "5"}}, {}, 1},
        {"HeaderMissing", {{"X-RateLimit-Remaining", std::nullopt}}, {}, 1},
        {"ZeroWithoutRetryAfter", {{"X-RateLimit-Remaining", "0"}}, {15000}, 2},
        {"ZeroWithDateRetryAfter",
         {{"X-RateLimit-Remaining", "0"}, {"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}},
         {15000},
         2},
        {"RetryAfterFractionRoundsToEven", {{"X-RateLimit-Remaining", "0"}, {"Retry-After", "1.5"}}, {2000}, 2},
        {"ZeroWithBlanksAndSign", {{"X-RateLimit-Remaining", " +00 "}}, {15000}, 2},
        // Only a whole number is a count: anything else is no information.
        {"FractionIsNoCount", {{"X-RateLimit-Remaining", "0.4"}, {"Retry-After", "1.5"}}, {}, 1},
        {"TextIsNoCount", {{"X-RateLimit-Remaining", "none left"}}, {}, 1},
        {"EmptyIsNoCount", {{"X-RateLimit-Remaining", ""}}, {}, 1},
        {"NegativeIsNotZero", {{"X-RateLimit-Remaining", "-1"}}, {}, 1},
        {"HugeIsPlentyLeft", {{"X-RateLimit-Remaining", "99999999999999999999"}}, {}, 1},
        {"NegativeRetryAfterReturnsAtOnce", {{"X-RateLimit-Remaining", "0"}, {"Retry-After", "-2"}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        api.script("GET", "/heartbeat/ping", {{200, "first", c.headers}, {200, "second", {}}});
        QString reply = SubmitToOstrel(p.ctx, "", api.baseUrl() + "/heartbeat/ping", "K", "GET", true);
        EXPECT_EQ(reply, c.requests == 1 ? QStringLiteral("first") : QStringLiteral("second"));
        EXPECT_EQ(p.clock.sleeps, c.sleeps);
        EXPECT_EQ(int(api.requests().size()), c.requests);
    }
}

TEST(SubmitToOstrel, ARateLimitHeaderWithoutACountIsLoggedOncePerRun)
{
    RestStandIn api;
    TestProgram p;
    // Only the first unreadable count is logged; "abc", a missing header and a valid "7" add
    // nothing, and none of them causes a wait.
    api.script("GET", "/heartbeat/ping",
               {{200, "first", {{"X-RateLimit-Remaining", "lots\x01"}}},
                {200, "second", {{"X-RateLimit-Remaining", "abc"}}},
                {200, "third", {{"X-RateLimit-Remaining", std::nullopt}}},
                {200, "fourth", {{"X-RateLimit-Remaining", "7"}}}});
    for (const char* expected : {"first", "second", "third", "fourth"})
        EXPECT_EQ(SubmitToOstrel(p.ctx, "", api.baseUrl() + "/heartbeat/ping", "K", "GET", true),
                  QLatin1String(expected));
    EXPECT_TRUE(p.clock.sleeps.empty());
    // The control byte in "lots\x01" appears as ? in the logged value.
    EXPECT_EQ(QString::fromLatin1(p.logBytes()),
              QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 X-RateLimit-Remaining \"lots?\" is not a whole number: "
                             "the platform's rate limit is not known and requests are not throttled (logged once "
                             "per run)\r\n"));
}

TEST(SubmitToOstrel, NoReplyGivesQuorvelNothingAndIsReportedByMode)
{
    // With the last argument true a lost connection is only logged, naming where the call tried to
    // connect.
    TestProgram p;
    EXPECT_EQ(SubmitToOstrel(p.ctx, "", deadUrl() + "/heartbeat/ping", "K", "GET", true),
              QLatin1String(kQuorvelNothing));
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_TRUE(log.startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00 "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("127.0.0.1:9"))) << log.toStdString();
    EXPECT_TRUE(p.person.messages.isEmpty());

    // With the last argument false the same failure goes to the person as one message and the log
    // stays empty.
    TestProgram q;
    EXPECT_EQ(SubmitToOstrel(q.ctx, "", deadUrl() + "/heartbeat/ping", "K", "GET", false),
              QLatin1String(kQuorvelNothing));
    ASSERT_EQ(q.person.messages.size(), 1);
    EXPECT_TRUE(q.person.messages[0].startsWith(
        QStringLiteral("Problem processing the OSTREL POST call\r\nAbout to Submit\r\n")));
    EXPECT_TRUE(q.logBytes().isEmpty());
}

TEST(SubmitToOstrel, AnOversizedReplyGivesQuorvelNothingWithALogLine)
{
    RestStandIn api;
    TestProgram p;
    // The body is a JSON prefix plus 1 MiB of blanks; 33 copies of it pass the 32 MB the helper
    // reads, so it gives kQuorvelNothing rather than a cut text.
    StandInReply huge{200, "{\"status\":\"success\",\"data\":[" + QByteArray(1024 * 1024, ' '), {}};
    huge.repeat = 33;
    api.script("GET", "/orders/unprocessed", {huge});
    EXPECT_EQ(SubmitToOstrel(p.ctx, "", api.baseUrl() + "/orders/unprocessed", "K", "GET", true),
              QLatin1String(kQuorvelNothing));
    EXPECT_TRUE(QString::fromLatin1(p.logBytes())
                    .contains(QStringLiteral(" The reply is larger than 32 MB, more than the program reads (GET ")))
        << p.logBytes().constData();
}

TEST(SuccessReply, OnlyTheExactNineteenCharacterPrefixCounts)
{
    // The prefix {"status":"success" is 19 characters; any further members may follow it.
    EXPECT_TRUE(isSuccessReply(QStringLiteral("{\"status\":\"success\"}")));
    EXPECT_TRUE(isSuccessReply(QStringLiteral("{\"status\":\"success\",\"data\":[]}")));
    // A blank after the colon, status not first, a cut prefix or a capital S all fail, since the
    // match is exact and case-sensitive.
    EXPECT_FALSE(isSuccessReply(QStringLiteral("{\"status\": \"success\"}")));
    EXPECT_FALSE(isSuccessReply(QStringLiteral("{\"data\":[],\"status\":\"success\"}")));
    EXPECT_FALSE(isSuccessReply(QStringLiteral("{\"status\":\"succes")));
    EXPECT_FALSE(isSuccessReply(QStringLiteral("{\"Status\":\"success\"}")));
    EXPECT_FALSE(isSuccessReply(QLatin1String(kQuorvelNothing)));
}

} // namespace
} // namespace quorvel
