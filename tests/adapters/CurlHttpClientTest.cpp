/*
 * Runs the libcurl HTTP client against a local scripted REST server and checks what each send
 * returns. Any status, 404 included, is a reply and not a failure, with its headers found whatever
 * their case and also kept as raw lines. A reply above kMaxHttpReplyBytes is refused whether or
 * not it states its length. A reply that keeps creeping in is ended at the call's deadline. An
 * address with no server, or a scheme other than HTTP, fails and leaves the body empty. Each
 * script's replies are served in order, one per request.
 */
#include "adapters/CurlHttpClient.h"

#include "support/RestStandIn.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace quorvel {
namespace {

TEST(CurlHttpClient, ReturnsStatusHeadersAndBodyOfAnyReply)
{
    testing::RestStandIn api;
    // The body holds a NUL byte, so its length of 5 is given; a QByteArray built from the literal
    // alone would stop at the NUL.
    api.script("GET", "/x",
               {{404, QByteArray("no\x00pe", 5), {{"X-Extra", "v 1"}, {"X-RateLimit-Remaining", std::nullopt}}}});
    CurlHttpClient http;
    HttpRequest request;
    request.url = api.baseUrl() + "/x";
    HttpResponse response;
    ASSERT_TRUE(http.send(request, response).ok());
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, QByteArray("no\x00pe", 5));
    // The header was sent as "X-Extra" and is asked for in lower case, so header() must match
    // names without regard to case.
    ASSERT_NE(response.header("x-extra"), nullptr);
    EXPECT_EQ(*response.header("x-extra"), "v 1");
    EXPECT_EQ(response.header("X-RateLimit-Remaining"), nullptr);
    // rawHeaders keeps each header line with its CRLF, and the status line is not among them.
    EXPECT_TRUE(response.rawHeaders.contains("X-Extra: v 1\r\n"));
    EXPECT_FALSE(response.rawHeaders.startsWith("HTTP/"));
}

TEST(CurlHttpClient, AReplyAboveTheLimitIsRefusedWithOrWithoutItsLength)
{
    testing::RestStandIn api;
    const QByteArray block(1024 * 1024, 'x');
    // The number of whole 1 MiB blocks within the limit. The first reply below equals
    // kMaxHttpReplyBytes exactly only if the limit is a whole number of MiB.
    const int blocks = int(kMaxHttpReplyBytes / block.size());
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with Content-Length");
        testing::StandInReply atLimit{200, block, {}};
        atLimit.repeat = blocks;
        atLimit.chunked = chunked;
        // Each repeat adds one "y", so this reply is `blocks` bytes over the limit.
        testing::StandInReply above{200, block + "y", {}};
        above.repeat = blocks;
        above.chunked = chunked;
        // The first send below gets atLimit and the second gets above. The script is set again on
        // each pass of the loop, once with a length and once chunked.
        api.script("GET", "/big", {atLimit, above});

        CurlHttpClient http;
        HttpRequest request;
        request.url = api.baseUrl() + "/big";
        HttpResponse response;
        ASSERT_TRUE(http.send(request, response).ok());
        EXPECT_EQ(response.body.size(), kMaxHttpReplyBytes);

        const Status st = http.send(request, response);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.errorText(), QStringLiteral("The reply is larger than 32 MB, more than the program reads (GET ")
                                      + request.url + QStringLiteral(")"));
        // A refused reply leaves the body empty, not holding the part that was read.
        EXPECT_TRUE(response.body.isEmpty());
    }
}

TEST(CurlHttpClient, AReplyThatCreepsInIsEndedAtTheDeadline)
{
    testing::RestStandIn api;
    // Two bytes a second never stall for three seconds, and would take a minute.
    api.script("GET", "/drip", {testing::drip(QByteArray(120, 'x'), 0.5), testing::drip("ok", 0.2)});
    // The error text below names 4 seconds as the call's deadline. At two bytes a second, the 120
    // bytes would take 60 seconds, so the lower bound of 3500 ms shows the call ran to that
    // deadline.
    CurlHttpClient http(5, 3, 4);
    HttpRequest request;
    request.url = api.baseUrl() + "/drip";
    HttpResponse response;
    QElapsedTimer timer;
    timer.start();
    const Status st = http.send(request, response);
    EXPECT_FALSE(st.ok());
    // Loose above, for a loaded machine: ended at the deadline, not at the end of the reply.
    EXPECT_GE(timer.elapsed(), 3500);
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(st.errorText(), QStringLiteral("No whole reply within the call's deadline of 4 seconds (GET ")
                                  + request.url + QStringLiteral(")"));
    EXPECT_TRUE(response.body.isEmpty());

    // One that is done within the deadline is read whole.
    ASSERT_TRUE(http.send(request, response).ok());
    EXPECT_EQ(response.body, "ok");
}

TEST(CurlHttpClient, FailsWithTheAddressWhenNoReplyComesAndRefusesOtherSchemes)
{
    CurlHttpClient http(5, 5);
    HttpRequest request;
    HttpResponse response;
    // Nothing is expected to answer on port 9 of the loopback address; the failure text must carry
    // the URL.
    request.url = "http://127.0.0.1:9/nothing";
    Status st = http.send(request, response);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.errorText().contains("http://127.0.0.1:9/nothing")) << st.errorText().toStdString();

    // A file: URL must not be read from the local disk; the send fails and the body stays empty.
    request.url = "file:///etc/hostname";
    EXPECT_FALSE(http.send(request, response).ok());
    EXPECT_TRUE(response.body.isEmpty());
}

} // namespace
} // namespace quorvel
