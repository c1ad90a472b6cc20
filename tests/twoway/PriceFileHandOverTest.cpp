// A price file handed to a server that is down, refuses the login, freezes
// or refuses the file: one time-out per pass, ten tries only for a server
// that answers, and the file sent once when the server is back.

#include "twoway/PriceFileHandOver.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/PlatformConfig.h"
#include "platform/OstrelRequest.h"
#include "platform/TiroXFileUpload.h"
#include "support/FreePort.h"
#include "support/OwnFtpServer.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {
namespace {

using testing::OwnFtpServer;
using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// Each test starts with the two price files below in the test folder and an empty endpoint and
// key, which the platform tests fill in before handing over.
struct HandOverTest : ::testing::Test {
    HandOverTest()
    {
        // No platform here stalls: its refusals come at once.
        p.platform.PlatformTimeoutSeconds = QString::fromLatin1(testing::kRoomyPlatformTimeout);
        // Both names match kFirst and kSecond, and each file gets the same short ContractPrices
        // document.
        for (const char* name : {"A1-20261212103000_replace_prices.xml", "B2-20261212103000_replace_prices.xml"}) {
            QFile f(p.folder() + QLatin1Char('/') + QLatin1String(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<ContractPrices>\r\n</ContractPrices>");
        }
    }

    // Hands over one file with a fixed size of 35 and the current endpoint and key; the platform
    // test calls HandOverPriceFile itself where a case needs another size.
    PriceFileHandOver handOver(const QString& name)
    {
        return HandOverPriceFile(p.ctx, ftp, p.folder(), name, 35, endpoint, key, true);
    }

    // The password is passed apart from the server, so one server can first get a wrong password
    // and later its own.
    void useFtp(const OwnFtpServer& server, const QString& password)
    {
        p.platform.PriceFileFtpServer = server.server();
        p.platform.PriceFileFtpLogin = server.login();
        p.platform.PriceFileFtpPassword = password;
    }

    TestProgram p;
    CurlFtpClient ftp{2, 2}; // a frozen server costs two seconds here
    QString endpoint;
    QString key;
};

const QString kFirst = QStringLiteral("A1-20261212103000_replace_prices.xml");
const QString kSecond = QStringLiteral("B2-20261212103000_replace_prices.xml");

// Per failure mode, the first pass must cost one try of the first file, mark the server dead with
// both files waiting, and skip the second file; once the server is back, both files must arrive on
// their first attempt.
TEST_F(HandOverTest, AnFtpServerThatDoesNotAnswerIsTriedOnceAPassAndGetsTheFileWhenBack)
{
    struct Case {
        const char* name;
        std::function<void(OwnFtpServer&)> fail;
        bool wrongPassword;
    };
    const Case cases[] = {
        {"Down", [](OwnFtpServer& s) { s.stop(); }, false},
        {"LoginRefused", [](OwnFtpServer&) {}, true},
        {"Frozen", [](OwnFtpServer& s) { s.freeze(); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto server = std::make_unique<OwnFtpServer>();
        ASSERT_TRUE(server->ready());
        server->makeFolder(QStringLiteral("progress"));
        useFtp(*server, k.wrongPassword ? QStringLiteral("wrong") : server->password());
        // Clearing the dead list and the recorded sleeps makes the counts below belong to this
        // case only.
        p.state.deadServers.clear();
        p.clock.sleeps.clear();
        k.fail(*server);

        QElapsedTimer timer;
        timer.start();
        const PriceFileHandOver first = handOver(kFirst);
        const PriceFileHandOver second = handOver(kSecond);
        EXPECT_LT(timer.elapsed(), 4500); // one time-out of two seconds at most

        EXPECT_FALSE(first);
        EXPECT_EQ(first.tries, 1);
        EXPECT_TRUE(first.serverDown);
        EXPECT_EQ(first.serverName, QStringLiteral("FTP server ") + server->server());
        // The first failure has already marked the server dead, so the second file is skipped.
        EXPECT_EQ(second.tries, 0); // not tried at all
        // No sleep means no second try against a server that does not answer.
        EXPECT_TRUE(p.clock.sleeps.empty());
        EXPECT_TRUE(p.state.deadServers.isDown(first.serverName));
        EXPECT_EQ(p.state.deadServers.waiting(first.serverName, QStringLiteral("price files")), 2);

        // Back in the next pass: each file arrives once.
        if (k.wrongPassword) {
            useFtp(*server, server->password());
        } else if (QByteArray(k.name) == "Frozen") {
            server->resume();
        } else {
            server = std::make_unique<OwnFtpServer>();
            ASSERT_TRUE(server->ready());
            useFtp(*server, server->password());
        }
        const QString progress = server->makeFolder(QStringLiteral("progress"));
        // Clearing the dead list opens the next pass; without it both hand-overs would find the
        // server still dead.
        p.state.deadServers.clear();
        EXPECT_EQ(handOver(kFirst).attempt, 1);
        EXPECT_EQ(handOver(kSecond).attempt, 1);
        // entryList sorts by name by default, so the expected list holds each file once, in name
        // order.
        EXPECT_EQ(QDir(progress).entryList(QDir::Files), (QStringList{kFirst, kSecond}));
    }
}

TEST_F(HandOverTest, APlatformThatDoesNotAnswerOrRefusesTheKeyIsTriedOnceAPass)
{
    RestStandIn api;
    struct Case {
        const char* name;
        QString endpoint;
        std::optional<StandInReply> reply; // to the upload, when it reaches the platform
        double size = 35;                  // from 10 MiB on the platform first hands out an upload address
    };
    const Case cases[] = {
        {"ConnectionRefused", QStringLiteral("http://127.0.0.1:%1").arg(testing::freePort()), std::nullopt},
        {"ReplyLost", api.baseUrl(), testing::lostReply()},
        {"KeyRefused", api.baseUrl(), StandInReply{401, R"({"status":"error","message":"Unauthenticated."})", {}}},
        {"Forbidden", api.baseUrl(), StandInReply{403, "<html>Forbidden</html>", {}}},
        {"KeyRefusedForTheUploadAddress", api.baseUrl(), StandInReply{401, R"({"status":"error"})", {}},
         kUploadAddressThreshold},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        p.state.deadServers.clear();
        endpoint = k.endpoint;
        key = QStringLiteral("KEY");
        // Below the threshold the upload is a POST; from the threshold on, the first call is a GET
        // on the same path, so the reply is scripted there.
        if (k.reply)
            api.script(k.size < kUploadAddressThreshold ? "POST" : "GET", "/pricing/bulk", {*k.reply});
        // Taken before the hand-overs, so the log and request checks see only this case.
        const qsizetype logged = p.logBytes().size();
        const size_t before = api.requests().size();

        QElapsedTimer timer;
        timer.start();
        const PriceFileHandOver first = HandOverPriceFile(p.ctx, ftp, p.folder(), kFirst, k.size, endpoint, key, true);
        const PriceFileHandOver second = handOver(kSecond);
        EXPECT_LT(timer.elapsed(), 4500);
        EXPECT_EQ(first.tries, 1);
        EXPECT_TRUE(first.serverDown);
        EXPECT_EQ(first.serverName, platformServerName(k.endpoint));
        EXPECT_EQ(second.tries, 0);
        // One request when the platform is reachable and none when the connection is refused, so
        // no case is retried.
        EXPECT_EQ(api.requests().size(), before + (k.reply ? 1u : 0u));
        EXPECT_TRUE(p.clock.sleeps.empty());
        // The log names the price file as one, not as a log file.
        const QByteArray log = p.logBytes().mid(logged);
        EXPECT_TRUE(log.contains("(" + kFirst.toLatin1() + ") Could not send price file\r\n")) << log.toStdString();
        EXPECT_FALSE(log.contains("log file")) << log.toStdString();
        // The platform is dead for the pass, for its customer calls as well.
        EXPECT_TRUE(p.state.deadServers.isDown(platformServerName(k.endpoint)));
        EXPECT_EQ(p.state.deadServers.waiting(first.serverName, QStringLiteral("price files")), 2);
    }
}

// A platform that answers with errors gets ten tries, with ten recorded sleeps of 7000. After that
// only its price files are given up, and the second file waits until the dead list is cleared.
TEST_F(HandOverTest, APlatformThatAnswersAndRefusesGetsTenTriesThenTheOthersWait)
{
    RestStandIn api;
    endpoint = api.baseUrl();
    key = QStringLiteral("KEY");
    // Exactly ten 500 replies, one per try, so the request count shows that no eleventh try is
    // made.
    api.script("POST", "/pricing/bulk", std::vector<StandInReply>(10, {500, "busy", {}}));

    const PriceFileHandOver first = handOver(kFirst);
    EXPECT_EQ(first.tries, 10);
    EXPECT_FALSE(first.serverDown);
    EXPECT_EQ(first.reason, QStringLiteral("HTTP status 500: busy"));
    EXPECT_EQ(p.clock.sleeps, std::vector<int64_t>(10, 7000));
    const PriceFileHandOver second = handOver(kSecond);
    EXPECT_EQ(second.tries, 0);
    EXPECT_EQ(api.requests().size(), 10u);
    // The platform's other calls are not given up with its price files.
    EXPECT_FALSE(p.state.deadServers.isDown(platformServerName(endpoint)));
    EXPECT_TRUE(priceFileServerGivenUp(p.ctx, endpoint, key));

    p.state.deadServers.clear();
    EXPECT_EQ(handOver(kSecond).attempt, 1);
}

} // namespace
} // namespace quorvel
