// Every answer the platform can give, to every kind of call the program
// makes, means one thing: the named success, a refusal of the data, a dead
// platform (no answer, or the key refused) or a failure of the target.

#include "platform/PlatformAnswer.h"

#include "core/AppState.h"
#include "platform/OstrelCalls.h"
#include "platform/OstrelRequest.h"
#include "platform/TiroXFileUpload.h"
#include "platform/TirovanXCall.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// Names the fault so EXPECT_STREQ prints a readable name on a mismatch; "?" covers any value
// outside the four cases.
const char* faultName(PlatformFault fault)
{
    switch (fault) {
    case PlatformFault::None:
        return "None";
    case PlatformFault::Refused:
        return "Refused";
    case PlatformFault::Failed:
        return "Failed";
    case PlatformFault::Down:
        return "Down";
    }
    return "?";
}

// One kind of call: the method and path its answer is scripted for, the
// body of its named success, and the call itself, giving the kind its
// caller acts on.
struct CallKind {
    const char* name;
    QByteArray method;
    QString path;
    std::function<QByteArray(const RestStandIn&)> success;
    std::function<PlatformFault(TestProgram&, const RestStandIn&)> call;
};

QByteArray plainSuccess(const RestStandIn&)
{
    return R"({"status":"success"})";
}

// Writes a small file and sends it; `size` is passed instead of the file's real length and picks
// the route: 100 posts the file directly, kUploadAddressThreshold first asks for an upload address
// and then puts the bytes there.
PlatformFault uploadFault(TestProgram& p, const RestStandIn& api, double size)
{
    QFile file(p.folder() + QStringLiteral("/prices.xml"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<ContractPrices/>");
    file.close();
    return PostTiroXFile(p.ctx, api.baseUrl(), QStringLiteral("/pricing/bulk"), QStringLiteral("KEY"), p.folder(),
                         QStringLiteral("prices.xml"), size, true)
        .fault;
}

const std::vector<CallKind>& callKinds()
{
    // Built once on first use; no lambda captures anything, so every row can share the same kinds.
    static const std::vector<CallKind> kinds =
        {
            {"customer call", "POST", "/customers", plainSuccess,
             [](TestProgram& p, const RestStandIn& api) {
        return callTirovanX(p.ctx, "POST", api.baseUrl(), "/customers?asd", "KEY", "{}").outcome.fault;
             }},
            {"order list", "GET", "/orders/unprocessed",
             [](const RestStandIn&) { return QByteArray(R"({"status":"success","data":[]})"); },
             [](TestProgram& p, const RestStandIn& api) {
        return askUnprocessedOrders(p.ctx, api.baseUrl(), "KEY", 10, "0").outcome.fault;
             }},
                                       {"order mark", "PUT", "/orders/unprocessed", plainSuccess,
                                        [](TestProgram& p, const RestStandIn& api) {
        return markTirovanXOrderProcessed(p.ctx, api.baseUrl(), "KEY", "77").outcome.fault;
                                        }},
        {"department look-up", "GET", "/users",
         [](const RestStandIn&) {
        return QByteArray(R"({"status":"success","data":[{"default_department_code":"D"}]})");
         },
         [](TestProgram& p, const RestStandIn& api) {
        PlatformOutcome outcome;
        // An empty code must go with a failed outcome and a non-empty one with success, whatever
        // the answer.
        const QString code = getTiroXDapartmentCode(p.ctx, api.baseUrl(), "KEY", "5", &outcome);
        EXPECT_EQ(code.isEmpty(), !outcome.ok());
        return outcome.fault;
        }},
        {"file upload", "POST", "/pricing/bulk", plainSuccess,
         [](TestProgram& p, const RestStandIn& api) { return uploadFault(p, api, 100); }},
        {"upload address", "GET", "/pricing/bulk",
         [](const RestStandIn& api) {
        return QByteArray(R"({"status":"success","url":")") + api.baseUrl().toUtf8() + "/_upload/prices.xml\"}";
         },
         [](TestProgram& p, const RestStandIn& api) { return uploadFault(p, api, kUploadAddressThreshold); }},
        };
    return kinds;
}

StandInReply reply(int status, const QByteArray& body, const QByteArray& location = QByteArray())
{
    StandInReply r{status, body, {}};
    // Only redirect rows pass a location; the others get no Location header.
    if (!location.isEmpty())
        r.headers.push_back({"Location", location});
    return r;
}

TEST(PlatformAnswer, EveryAnswerToEveryKindOfCallMeansOneThing)
{
    // An HTML sign-in page: text that is not JSON at all.
    const QByteArray page = "<!DOCTYPE html><html><head><title>Welcome</title></head><body>Sign in</body></html>";
    const QByteArray refusal = R"({"status":"error","message":"The zip is too long."})";
    // The refusal cut inside its message: it starts with an error status but cannot be parsed.
    const QByteArray cutRefusal = R"({"status":"error","message":"The zip is)";
    struct Row {
        const char* name;
        // The answer; with `successBody` its body is the call's own success.
        StandInReply answer;
        // With `successBody` set, one row shows that the kind's own success body does not rescue a
        // wrong status.
        bool successBody;
        PlatformFault fault;
    };
    // Reading the table: a JSON refusal with 200, 400, 409 or 422, or a status that is an object,
    // is Refused; the same refusal with 404, 413 or 429 is Failed; 401, 403, 102, a reply broken
    // off mid-body or no reply make the platform Down; any 2xx that is not the exact success, any
    // 3xx even with a success body, and any 5xx are Failed.
    const Row rows[] = {
        {"200 success", reply(200, ""), true, PlatformFault::None},
        {"201 success", reply(201, ""), true, PlatformFault::None},
        {"200 HTML page", reply(200, page), false, PlatformFault::Failed},
        {"200 empty", reply(200, ""), false, PlatformFault::Failed},
        {"204 no content", reply(204, ""), false, PlatformFault::Failed},
        {"200 refusal", reply(200, refusal), false, PlatformFault::Refused},
        {"200 cut-off refusal", reply(200, cutRefusal), false, PlatformFault::Failed},
        {"200 cut-off success", reply(200, R"({"status":"succ)"), false, PlatformFault::Failed},
        {"200 unparsable", reply(200, "Service temporarily unavailable"), false, PlatformFault::Failed},
        {"200 status not text", reply(200, R"({"status":{"code":1}})"), false, PlatformFault::Refused},
        {"200 JSON without status", reply(200, R"({"message":"ok"})"), false, PlatformFault::Failed},
        {"102 processing", reply(102, ""), true, PlatformFault::Down},
        {"301 to https", reply(301, "", "https://api.example.com/v1/x"), true, PlatformFault::Failed},
        {"302 to a log-in page", reply(302, page, "/login"), true, PlatformFault::Failed},
        {"307", reply(307, "", "/elsewhere"), true, PlatformFault::Failed},
        {"308", reply(308, refusal, "/elsewhere"), false, PlatformFault::Failed},
        {"400 refusal", reply(400, refusal), false, PlatformFault::Refused},
        {"400 HTML page", reply(400, page), false, PlatformFault::Failed},
        {"409 refusal", reply(409, refusal), false, PlatformFault::Refused},
        {"422 refusal", reply(422, refusal), false, PlatformFault::Refused},
        {"422 cut-off", reply(422, cutRefusal), false, PlatformFault::Failed},
        {"401 key refused", reply(401, R"({"status":"error","message":"Unauthenticated."})"), false,
         PlatformFault::Down},
        {"403 HTML page", reply(403, page), false, PlatformFault::Down},
        {"404 refusal", reply(404, refusal), false, PlatformFault::Failed},
        {"408 time-out", reply(408, ""), false, PlatformFault::Failed},
        {"413 refusal", reply(413, refusal), false, PlatformFault::Failed},
        {"429 too many", reply(429, refusal), false, PlatformFault::Failed},
        {"500 success body", reply(500, ""), true, PlatformFault::Failed},
        {"502 HTML page", reply(502, page), false, PlatformFault::Failed},
        {"503 empty", reply(503, ""), false, PlatformFault::Failed},
        {"reply broken off", testing::brokenOff(refusal, 10), false, PlatformFault::Down},
        {"no reply", testing::lostReply(), false, PlatformFault::Down},
    };
    for (const CallKind& kind : callKinds()) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(kind.name) + ": " + row.name);
            RestStandIn api;
            TestProgram p;
            StandInReply answer = row.answer;
            if (row.successBody)
                answer.body = kind.success(api);
            api.script(kind.method, kind.path, {answer});
            EXPECT_STREQ(faultName(kind.call(p, api)), faultName(row.fault));
            // One request, and no redirect followed.
            int asked = 0;
            for (const testing::StandInRequest& r : api.requests())
                asked += r.path.startsWith(QStringLiteral("/_upload/")) ? 0 : 1;
            EXPECT_EQ(asked, 1);
        }
    }
}

TEST(PlatformAnswer, AFailedCallIsLoggedOnceWithWhereARedirectPoints)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/customers", {reply(301, "<html>Moved</html>", "https://api.example.com/v1/customers")});
    const TirovanXReply got = callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?ids=1", "KEY");
    EXPECT_EQ(got.outcome.fault, PlatformFault::Failed);
    // The log holds one entry: method and path quoted, the status with where the redirect points,
    // then the page as sent.
    EXPECT_EQ(QString::fromLatin1(p.logBytes()),
              QStringLiteral(
                  "v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"GET\" \"/customers?ids=1\" - "
                  "HTTP status 301, a redirect to https://api.example.com/v1/customers that is not "
                  "followed\r\n<html>Moved</html>\r\n"));
    // The reason for the caller starts with the same method, path and redirect target, without the
    // log prefix.
    EXPECT_TRUE(got.outcome.reason.startsWith(
        "GET /customers?ids=1 - HTTP status 301, a redirect to https://api.example.com/v1/customers"))
        << got.outcome.reason.toStdString();
    // A redirect is a Failed call, not a Down one, so the server is not marked as down.
    EXPECT_FALSE(p.state.deadServers.isDown(platformServerName(api.baseUrl())));
}

TEST(PlatformAnswer, ALargePageIsLoggedCutShort)
{
    RestStandIn api;
    TestProgram p;
    // Worked: the 18-character page repeated 10000 times is 180000 characters; the log keeps a
    // short start of it and that total, staying under 1300 bytes.
    StandInReply big = reply(502, QByteArray("<p>Bad gateway</p>"));
    big.repeat = 10000;
    api.script("GET", "/customers", {big});
    EXPECT_EQ(callTirovanX(p.ctx, "GET", api.baseUrl(), "/customers?ids=1", "KEY").outcome.fault,
              PlatformFault::Failed);
    const QByteArray log = p.logBytes();
    EXPECT_LT(log.size(), 1300);
    EXPECT_TRUE(log.contains("... (180000 characters in all)")) << log.toStdString();
}

} // namespace
} // namespace quorvel
