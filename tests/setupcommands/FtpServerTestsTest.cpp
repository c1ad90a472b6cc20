// The file-server tests against the loopback FTP server.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/SetupCommandsFixture.h"
#include "support/TestFtpServer.h"

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::typed;

// Chooses which click handler a case drives: the Tirovan site test, or the Progress press test
// with its extra folder field.
enum class Which { Tirovan, Progress };

struct FtpCase {
    const char* name;
    Which test;
    const char* server;   // "ok" the test server, "closed" a port nobody listens on
    const char* password; // "ok" the test server's
    const char* folder;   // Progress only: "own" a folder of this test's own
    const char* shown;
};

// In the Progress cases an empty folder still expects "Connection OK", while a folder the server
// lacks gets the message that the connection worked but the path did not.
const FtpCase kCases[] = {
    {"TirovanOk", Which::Tirovan, "ok", "ok", "", "Connection OK"},
    {"TirovanWrongPassword", Which::Tirovan, "ok", "wrong-pw", "", "Cannot connect to Tirovan ftp server"},
    {"TirovanNoServer", Which::Tirovan, "closed", "ok", "", "Cannot connect to Tirovan ftp server"},
    {"ProgressOk", Which::Progress, "ok", "ok", "own", "Connection OK"},
    {"ProgressLoginFolder", Which::Progress, "ok", "ok", "", "Connection OK"},
    {"ProgressMissingFolder", Which::Progress, "ok", "ok", "no-such-folder-x1",
     "Can connect onto the ftp server OK, but cannot use ftp path provided"},
    {"ProgressWrongPassword", Which::Progress, "ok", "wrong-pw", "own", "Cannot connect to ftp server"},
    {"ProgressNoServer", Which::Progress, "closed", "ok", "own", "Cannot connect to ftp server"},
};

TEST(FtpServerTests, EachOutcomeHasItsMessage)
{
    testing::TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    ftp.makeFolder(QStringLiteral("download"));
    // One folder with a unique name is made once on the server and shared by every case whose
    // folder is "own".
    const QString own = testing::TestFtpServer::uniqueName(QStringLiteral("press-"));
    ftp.makeFolder(own);
    for (const FtpCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh TestProgram per case keeps one case's messages and log out of the next one's
        // checks.
        TestProgram p;
        // Only the text "ok" selects the test server; any other value, such as "closed", goes to
        // the port nobody listens on.
        const QString server = QLatin1String(c.server) == QLatin1String("ok") ? ftp.server()
                                                                              : QLatin1String(testing::kClosedServer);
        // "ok" becomes the test server's real password; any other text is passed as typed, so
        // "wrong-pw" fails the login.
        const QString password = QLatin1String(c.password) == QLatin1String("ok") ? ftp.password
                                                                                  : QLatin1String(c.password);
        if (c.test == Which::Tirovan) {
            // Only the first site's server is tried.
            cmdTestTirovanFTP_Click(p.ctx, typed({{"txtFTPAddress", server + QStringLiteral(";other.example")},
                                                  {"txtFtpLogin", ftp.login + QStringLiteral(";other")},
                                                  {"txtFtpPassword", password + QStringLiteral(";other")}}));
        } else {
            const QString folder = QLatin1String(c.folder) == QLatin1String("own") ? own : QLatin1String(c.folder);
            cmdPressTest_Click(p.ctx, typed({{"txtFTPAddress2", server},
                                             {"txtFtpLogin2", ftp.login},
                                             {"txtFtpPassword2", password},
                                             {"txtFtpPath2", folder}}));
        }
        // Each case must show exactly one message, its whole text matching.
        EXPECT_EQ(p.person.messages, QStringList{QLatin1String(c.shown)});
        // No outcome writes to the log, failed connections included.
        EXPECT_TRUE(p.logBytes().isEmpty());
    }
}

} // namespace
} // namespace quorvel
