/*
 * Tests the calls to a REST service against RestStandIn, which records each request and answers
 * with scripted replies. A heartbeat sends a GET ping. When the reply's request_logs is true, or
 * the text TRUE, it uploads each existing monthly log and a redacted copy of the settings file as
 * multipart POSTs. Send failures go to the log and are never shown to the person. Further tests
 * cover redactedSettingsFile, the paths and methods of the order calls, and the department lookup.
 */
#include "platform/OstrelCalls.h"

#include "platform/HeartbeatLogs.h"
#include "support/FreePort.h"
#include "support/FullDisk.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInRequest;
using testing::TestProgram;

// ASSERT in a void helper only returns from this helper; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A tirovan.ini whose line n holds "line n", and "SECRET n" on the lines
// that carry a password or key.
QByteArray settingsFile()
{
    // The listed lines get SECRET text, so the test can check that every one of them is blanked in
    // the uploaded copy while all other lines survive.
    const std::vector<int> secrets = {2, 16, 21, 32, 46, 86, 95, 144, 150, 171};
    QByteArray out;
    for (int n = 1; n <= 176; ++n) {
        const bool secret = std::find(secrets.begin(), secrets.end(), n) != secrets.end();
        out += (secret ? "SECRET " : "line ") + QByteArray::number(n) + "\r\n";
    }
    return out;
}

// The file name of a multipart body.
QByteArray uploadedName(const StandInRequest& r)
{
    // Takes the text between filename=" and the next quote, or an empty array when the body has no
    // marker.
    const QByteArray marker = "filename=\"";
    const qsizetype at = r.body.indexOf(marker);
    return at < 0 ? QByteArray()
                  : r.body.mid(at + marker.size(), r.body.indexOf('"', at + marker.size()) - at - marker.size());
}

TEST(Heartbeat, UploadsTheLogsOnlyWhenThePlatformAsks)
{
    struct Case {
        const char* name;
        const char* reply;
        int uploads;
    };
    // Only true or the text TRUE asks for logs. False, null, absent, other text, or a reply cut
    // short all send nothing beyond the ping. Three uploads means two monthly logs and the
    // settings file.
    const Case cases[] = {
        {"True", R"({"status":"success","request_logs":true})", 3},
        {"TrueAsText", R"({"status":"success","request_logs":"TRUE"})", 3},
        {"False", R"({"status":"success","request_logs":false})", 0},
        {"Null", R"({"status":"success","request_logs":null})", 0},
        {"Absent", R"({"status":"success"})", 0},
        {"OtherText", R"({"status":"success","request_logs":"yes"})", 0},
        {"CutShort", R"({"status":"success","request_logs":true)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        writeFile(p.folder() + "/Quorvel_Dec_2026.log", "this month\r\n");
        writeFile(p.folder() + "/Quorvel_Nov_2026.log", "last month\r\n");
        writeFile(p.folder() + "/tirovan.ini", settingsFile());
        api.script("GET", "/heartbeat/ping", {{200, c.reply, {}}});
        ProcessTirovanXHeartBeat(p.ctx, api.baseUrl(), "KEY", true);

        auto requests = api.requests();
        ASSERT_EQ(int(requests.size()), 1 + c.uploads);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, QStringLiteral("/heartbeat/ping"));
        EXPECT_EQ(*requests[0].header("Authorization"), "Bearer KEY");
        if (c.uploads == 0)
            continue;
        // Uploads go in this order: the newer month's log, the older one, then the settings copy.
        const QByteArray names[] = {"Quorvel_Dec_2026.log", "Quorvel_Nov_2026.log", "tirovan.ini"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(requests[1 + i].method, "POST");
            EXPECT_EQ(requests[1 + i].path, QStringLiteral("/heartbeat/logs"));
            EXPECT_EQ(uploadedName(requests[1 + i]), names[i]);
        }
        // The log's bytes go into the part unchanged.
        EXPECT_TRUE(requests[1].body.contains("\r\n\r\nthis month\r\n\r\n--"));
        const QByteArray ini = requests[3].body;
        EXPECT_FALSE(ini.contains("SECRET"));
        EXPECT_TRUE(ini.contains("\r\n\r\nline 1\r\n\r\nline 3\r\n"));
        EXPECT_TRUE(ini.contains("line 149\r\n\r\nline 151\r\n"));
        // The last line of the file is followed directly by the part boundary.
        EXPECT_TRUE(ini.contains("line 176\r\n\r\n--"));
        // The settings file itself is not touched.
        EXPECT_EQ(testing::readFileBytes(p.folder() + "/tirovan.ini"), settingsFile());
    }
}

TEST(Heartbeat, SendsOnlyTheFilesThatExist)
{
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/Quorvel_Nov_2026.log", "last month\r\n");
    api.script("GET", "/heartbeat/ping", {{200, R"({"status":"success","request_logs":true})", {}}});
    ProcessTirovanXHeartBeat(p.ctx, api.baseUrl(), "KEY", true);
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(uploadedName(requests[1]), "Quorvel_Nov_2026.log");
}

// The logs go out on the unattended heartbeat: a file large enough for the
// platform's upload address that cannot be sent is logged, never shown in a
// message window that would hold the program until someone clicks it.
TEST(Heartbeat, ALargeLogThatCannotBeSentIsLoggedNotShown)
{
    TestProgram p;
    // Both files get this many bytes. The address is a free port nothing listens on, so every send
    // fails.
    const QByteArray big(10485770, 'x');
    writeFile(p.folder() + "/Quorvel_Nov_2026.log", big);
    writeFile(p.folder() + "/tirovan.ini", settingsFile() + big);
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(testing::freePort());
    uploadHeartbeatLogs(p.ctx, nowhere, "KEY", true);
    // Nothing may be shown to the person. Each failure appears in the log, tagged with the file
    // name.
    EXPECT_TRUE(p.person.messages.isEmpty()) << p.person.messages.join(QLatin1Char('\n')).toStdString();
    const QString log = QString::fromLatin1(p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral("(Quorvel_Nov_2026.log) Could not send log file"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(tirovan.ini) Could not send log file"))) << log.toStdString();
}

// The settings copy goes out from a temporary folder; when the disk there
// fills part-way through it, no half copy is sent, and the log says why.
TEST(Heartbeat, ASettingsCopyTheDiskHadNoRoomForIsNotSent)
{
    // FullDisk supplies a folder with limited room; the test is skipped where one cannot be made.
    testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // Leaves less room than the 64 KB padded settings copy needs, so the write fails part-way.
    ASSERT_TRUE(disk.leaveRoom(10000));
    RestStandIn api;
    TestProgram p;
    writeFile(p.folder() + "/tirovan.ini", settingsFile() + QByteArray(64 * 1024, 'x'));
    // TMPDIR is pointed at the full folder so the copy is written there, then restored after the
    // call.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.folder()));
    uploadHeartbeatLogs(p.ctx, api.baseUrl(), "KEY", true);
    qputenv("TMPDIR", tmp);
    // No request at all: a partly written copy is not uploaded.
    EXPECT_TRUE(api.requests().empty());
    const QString log = QString::fromLatin1(p.logBytes());
    // The log names the file, then the failed write with the folder path, then the system's error
    // text.
    EXPECT_TRUE(log.contains(QStringLiteral("(tirovan.ini) Could not send log file\r\nCould not write the settings "
                                            "copy ")
                             + disk.folder()))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("/tirovan.ini: No space left on device"))) << log.toStdString();
}

TEST(Heartbeat, AFailedPingIsLoggedWithTheReply)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/heartbeat/ping", {{401, R"({"status":"error","message":"bad key"})", {}}});
    // The route object gives the same call as the free function; the log gets a timestamped line
    // naming method and path, then the reply body.
    OstrelHeartbeat route(p.ctx);
    route.ProcessTirovanXHeartBeat(api.baseUrl(), "KEY", true);
    EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - 12/12/2026 10:30:00Error to tirovanX api call \"GET\" "
                                       "\"/heartbeat/ping\"\r\n{\"status\":\"error\",\"message\":\"bad key\"}\r\n"));
    // A failed ping is not followed by any upload.
    EXPECT_EQ(api.requests().size(), 1u);
}

TEST(Heartbeat, AnUnansweredPingIsLoggedOnceWithItsCause)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/heartbeat/ping", {testing::lostReply()});
    ProcessTirovanXHeartBeat(p.ctx, api.baseUrl(), "KEY", true);
    const QString log = QString::fromUtf8(p.logBytes());
    EXPECT_EQ(log.count(QStringLiteral("v 4.127.0 - ")), 1) << log.toStdString();
    EXPECT_TRUE(log.startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00Error to tirovanX api call \"GET\" "
                                              "\"/heartbeat/ping\" - no reply: Empty reply from server")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Quorvel_Nothing"))) << log.toStdString();
}

TEST(RedactedSettings, BlanksSecretLinesAndKeepsLineEnds)
{
    EXPECT_EQ(redactedSettingsFile("a\r\npw\nc"), QByteArray("a\r\n\nc"));
    EXPECT_EQ(redactedSettingsFile(""), QByteArray(""));
}

TEST(OrderCalls, PathsQueriesAndMethods)
{
    RestStandIn api;
    TestProgram p;
    // The last argument chooses the status query: "0" sends status=1 and "1" sends status=2. The
    // limit passes through as given.
    GetUnProcessedOrders(p.ctx, api.baseUrl(), "K", 50, true, "0");
    GetUnProcessedOrders(p.ctx, api.baseUrl(), "K", 100, true, "1");
    const QString reply = updateTirovanXOrderASProcessed(p.ctx, api.baseUrl(), "K", false, "10 42");
    EXPECT_EQ(reply, QStringLiteral("{\"status\":\"success\"}"));
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, QStringLiteral("/orders/unprocessed?limit=50&status=1"));
    EXPECT_EQ(requests[1].path, QStringLiteral("/orders/unprocessed?limit=100&status=2"));
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[2].path, QStringLiteral("/orders/unprocessed?ids[0]=10%2042"));
    EXPECT_EQ(requests[2].body, "");
}

TEST(OrderCalls, UnprocessedOrdersReplyIsReturnedRaw)
{
    RestStandIn api;
    TestProgram p;
    const QByteArray body = R"({"status":"success","data":[{"id":7,"note":"caf\u00e9"}]})";
    api.script("GET", "/orders/unprocessed", {{200, body, {}}});
    EXPECT_EQ(GetUnProcessedOrders(p.ctx, api.baseUrl(), "K", 10, true, "0"), QString::fromUtf8(body));
}

TEST(DepartmentLookup, TakesTheFirstUsersDefaultDepartment)
{
    struct Case {
        const char* name;
        QString userId;
        QByteArray reply;
        QString expected;
        int requests;
    };
    // The code comes from the first user in data. A null code, an empty list or an error reply
    // give an empty string. An empty user id sends no request at all.
    const Case cases[] = {
        {"Found", "77",
         R"({"status":"success","data":[{"id":77,"default_department_code":"D42"},{"default_department_code":"X"}]})",
         "D42", 1},
        {"Null", "77", R"({"status":"success","data":[{"id":77,"default_department_code":null}]})", "", 1},
        {"NoUsers", "77", R"({"status":"success","data":[]})", "", 1},
        {"Failed", "77", R"({"status":"error"})", "", 1},
        {"NoUserId", "", R"({"status":"success"})", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        api.script("GET", "/users", {{200, c.reply, {}}});
        EXPECT_EQ(getTiroXDapartmentCode(p.ctx, api.baseUrl(), "K", c.userId), c.expected);
        auto requests = api.requests();
        ASSERT_EQ(int(requests.size()), c.requests);
        if (c.requests) {
            // The user id is sent as the ids query.
            EXPECT_EQ(requests[0].path, QStringLiteral("/users?ids=77"));
        }
    }
}

} // namespace
} // namespace quorvel
