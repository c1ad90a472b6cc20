/*
 * Tests GetFtpFiles, which lists a remote FTP folder and copies each plain file into a local
 * folder with its line ends turned to LF. It removes a remote file only once its local copy is
 * known to be whole. The test server keeps its folder on local disk (remoteDir), so tests change
 * what the server holds by writing files directly. ForwardingClient wraps the transfers with
 * fields the tests set to inject faults: extra listed names, a broken or cut download, or writes
 * before or after a download. CurlFtpClient is used where real blocks, real errors or a real disk
 * matter. Each test checks the return value, both folder listings, the log and p.state.ErrorText.
 */
#include "twoway/FtpFolderFetch.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "support/ForwardingFtpClient.h"
#include "support/FullDisk.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quorvel {
namespace {

using testing::ForwardingClient;
using testing::readFileBytes;
using testing::TestFtpServer;
using testing::TestProgram;

// Writes into the server's folder and into the local one alike. The ASSERT only ends this helper,
// not the test that called it.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList filesIn(const QString& folder)
{
    // Hidden files and folders are included, so a half-written copy or a leftover folder would
    // show. Results are sorted by name to keep comparisons stable.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class GetFtpFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ready());
        // A unique folder per test keeps runs from seeing each other's files on the shared server.
        remote = TestFtpServer::uniqueName("xmlin-");
        remoteDir = ftp.makeFolder(remote);
        local = p.folder() + "/xml";
        QDir().mkpath(local);
    }
    bool fetch(FtpClient& client, const QString& remoteFolder)
    {
        // The remote folder is passed as given; the tests use it both with and without a leading
        // "/".
        return GetFtpFiles(p.ctx, client, ftp.server(), ftp.login, ftp.password, local, remoteFolder);
    }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    TestFtpServer ftp;
    TestProgram p;
    QString remote, remoteDir, local;
    ForwardingClient client;
};

TEST_F(GetFtpFilesTest, FetchesEveryFileThenTakesItOffTheServer)
{
    put(remoteDir + "/PRD1.xml", "<Products>\r\n</Products>\r\n");
    put(remoteDir + "/CUS1.XML", "<Customers/>");
    // Lines end in LF here whatever they end in on the server.
    put(remoteDir + "/PRC1.xml", "<a>\r\n<b>\r<c>\n\r\r\n</a>");

    EXPECT_TRUE(fetch(client, "/" + remote));
    // The extension's case does not matter: both ".xml" and ".XML" files are fetched.
    EXPECT_EQ(filesIn(local), (QStringList{"CUS1.XML", "PRC1.xml", "PRD1.xml"}));
    EXPECT_EQ(readFileBytes(local + "/PRD1.xml"), "<Products>\n</Products>\n");
    EXPECT_EQ(readFileBytes(local + "/CUS1.XML"), "<Customers/>");
    // CR LF becomes LF, a lone CR becomes LF, and "\r\r\n" becomes two LFs, giving three LFs
    // before "</a>".
    EXPECT_EQ(readFileBytes(local + "/PRC1.xml"), "<a>\n<b>\n<c>\n\n\n</a>");
    // Every file fetched was then removed from the server.
    EXPECT_TRUE(filesIn(remoteDir).isEmpty());
    EXPECT_TRUE(log().contains(" - Transferred: PRD1.xml")) << log().toStdString();
    EXPECT_TRUE(log().contains(" - Transferred: CUS1.XML"));
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

// A long file whose line ends fall across the blocks the transfer comes in.
TEST_F(GetFtpFilesTest, LineEndsAcrossBlocksEndInLfOnce)
{
    QByteArray crlf;
    QByteArray lf;
    // 2 << 20 is 2 MiB, large enough to come in many blocks. Line lengths vary with i % 37, so
    // some CR LF pairs are split across a block boundary and must still become one LF.
    for (int i = 0; crlf.size() < (2 << 20); ++i) {
        const QByteArray line = "<Line n=\"" + QByteArray::number(i) + "\">" + QByteArray(i % 37, 'x') + "</Line>";
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    put(remoteDir + "/PRD2.xml", crlf);
    CurlFtpClient real(5, 5);
    EXPECT_TRUE(fetch(real, remote));
    EXPECT_EQ(readFileBytes(local + "/PRD2.xml"), lf);
}

// A file kept for another try (its data did not land) is never replaced by
// the server's file of the same name: the server keeps a different one
// until the local one is gone, and drops the same one, each with a line.
TEST_F(GetFtpFilesTest, ALocalFileKeptForARetryIsNeverOverwritten)
{
    put(local + "/CUS1.xml", "<Customers>older, not yet imported</Customers>");
    put(remoteDir + "/CUS1.xml", "<Customers>newer</Customers>");
    put(local + "/PRD1.xml", "<Products>the same</Products>\n");
    // After line-end conversion this matches the local file, so the two count as the same bytes.
    put(remoteDir + "/PRD1.xml", "<Products>the same</Products>\r\n");

    EXPECT_TRUE(fetch(client, remote));
    EXPECT_EQ(readFileBytes(local + "/CUS1.xml"), "<Customers>older, not yet imported</Customers>");
    EXPECT_EQ(readFileBytes(local + "/PRD1.xml"), "<Products>the same</Products>\n");
    // Neither download left a copy under another name.
    EXPECT_EQ(filesIn(local), (QStringList{"CUS1.xml", "PRD1.xml"})) << "no copy is left beside them";
    // The differing CUS1 stays on the server and the matching PRD1 is deleted.
    EXPECT_EQ(filesIn(remoteDir), QStringList{"CUS1.xml"});
    const QString text = log();
    EXPECT_TRUE(
        text.contains(" - Left on the FTP server until " + local + "/CUS1.xml is processed: " + remote + "/CUS1.xml"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" - Dropped from the FTP server: " + remote + "/PRD1.xml holds the same bytes as " + local
                              + "/PRD1.xml, which waits to be processed"));
    EXPECT_FALSE(text.contains("Transferred"));
    EXPECT_TRUE(p.state.ErrorText.isEmpty());

    // Once the older file has been imported, the newer one comes.
    QFile::remove(local + "/CUS1.xml");
    // A second fetch, after the local file is gone, brings the newer copy.
    EXPECT_TRUE(fetch(client, remote));
    EXPECT_EQ(readFileBytes(local + "/CUS1.xml"), "<Customers>newer</Customers>");
    EXPECT_TRUE(filesIn(remoteDir).isEmpty());
}

// A copy that is not the whole file leaves the file on the server, with a
// line, and nothing here: a file still being written on the server (before
// or during the transfer) and a transfer that ended early without saying so.
TEST_F(GetFtpFilesTest, ACopyThatIsNotTheWholeFileLeavesItOnTheServer)
{
    // The file is 40023 bytes (11 + 40000 + 12), the size the listing reports in each case below.
    const QByteArray whole = "<Customers>" + QByteArray(40000, 'c') + "</Customers>";
    // Each call appends 7 bytes, so a grown file is 40030 bytes.
    const auto growing = [&](const QString& name) {
        QFile f(remoteDir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("<more/>");
    };
    struct Case {
        const char* what;
        std::function<void(ForwardingClient&)> fault;
        const char* line;
    };
    const Case cases[] = {
        {"written to after the listing", [&](ForwardingClient& c) { c.beforeDownload = growing; },
         "its size changed between the listing and the transfer (40023 bytes listed, 40030 transferred)"},
        {"written to during the transfer", [&](ForwardingClient& c) { c.afterDownload = growing; },
         "it is still growing on the server (40023 bytes listed, 40030 bytes there now)"},
        {"a transfer that ended early", [&](ForwardingClient& c) { c.cutDownloadOf = "CUS2.xml"; },
         "its size changed between the listing and the transfer (40023 bytes listed, 20011 transferred)"},
    };
    // put rewrites the whole file on the server before each case, so every case starts from the
    // 40023 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(remoteDir + "/CUS2.xml", whole);
        ForwardingClient faulty;
        c.fault(faulty);
        const QByteArray before = p.logBytes();
        EXPECT_TRUE(fetch(faulty, remote));
        EXPECT_EQ(filesIn(remoteDir), QStringList{"CUS2.xml"});
        EXPECT_TRUE(filesIn(local).isEmpty()) << filesIn(local).join(" ").toStdString();
        const QString added = QString::fromUtf8(p.logBytes().mid(before.size()));
        // Each case adds exactly one log line.
        EXPECT_EQ(added.count("\r\n"), 1) << added.toStdString();
        EXPECT_TRUE(added.contains(" - Left on the FTP server for the next cycle: " + remote + "/CUS2.xml: " + c.line))
            << added.toStdString();
    }
    put(remoteDir + "/CUS2.xml", whole);
    // With the faults gone, the same file comes across whole and leaves the server.
    EXPECT_TRUE(fetch(client, remote));
    EXPECT_EQ(readFileBytes(local + "/CUS2.xml"), whole);
    EXPECT_TRUE(filesIn(remoteDir).isEmpty());
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(GetFtpFilesTest, AFailedTransferKeepsTheRemoteFileAndTheLocalOne)
{
    put(remoteDir + "/PRD2.xml", "<Products/>");
    put(local + "/PRD2.xml", "kept: not yet imported");
    put(remoteDir + "/PRD3.xml", "<Products/>");
    QDir(remoteDir).mkdir("sub");
    // PRD2's download fails; PRD3's must still go through.
    client.breakDownloadOf = "PRD2.xml";

    EXPECT_FALSE(fetch(client, remote));
    // The broken download neither replaced the local file nor removed the remote one.
    EXPECT_EQ(readFileBytes(local + "/PRD2.xml"), "kept: not yet imported");
    // The subfolder is reported as a failure but never removed from the server.
    EXPECT_EQ(filesIn(remoteDir), (QStringList{"PRD2.xml", "sub"}));
    EXPECT_EQ(filesIn(local), (QStringList{"PRD2.xml", "PRD3.xml"}));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not transfer file: " + remote + "/PRD2.xml"));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not transfer file: " + remote + "/sub"));
    // The log line carries the server's reply after a line break.
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n" + remote + "/PRD2.xml: 426 Connection closed"))
        << log().toStdString();
}

TEST_F(GetFtpFilesTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // A real file whose name reads as a way out of the folder where "\" separates.
    put(remoteDir + "/..\\PRD-escape.xml", "<Products/>");
    put(remoteDir + "/PRD4.xml", "<Products/>");
    // These names appear only in the listing. The last one carries a CR and a second FTP command.
    client.extraNames = {"../PRD5.xml", "/tmp/PRD6.xml", "..", "PRD7.xml\rDELE PRD4.xml"};

    EXPECT_FALSE(fetch(client, remote));
    EXPECT_EQ(filesIn(local), QStringList{"PRD4.xml"});
    // A refused file stays on the server.
    EXPECT_EQ(filesIn(remoteDir), QStringList{"..\\PRD-escape.xml"});
    EXPECT_FALSE(QFile::exists(p.folder() + "/PRD-escape.xml"));
    EXPECT_FALSE(QFile::exists(p.folder() + "/PRD5.xml"));
    const QString text = log();
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/..\\PRD-escape.xml"));
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/../PRD5.xml"));
    // The CR is written as "?" in the log line.
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/PRD7.xml?DELE PRD4.xml"));
    // Five refusals: the real file plus the four listed-only names.
    EXPECT_EQ(p.state.ErrorText.count("Refused file name"), 5);
}

// A server that lists a flood of names it may not use costs a few lines
// and one count, not a line per name.
TEST_F(GetFtpFilesTest, ManyRefusedNamesAreLoggedAFewAtATimeWithACount)
{
    put(remoteDir + "/PRD4.xml", "<Products/>");
    for (int i = 0; i < 1000; ++i)
        client.extraNames << QStringLiteral("../PRD%1.xml").arg(i);

    EXPECT_FALSE(fetch(client, remote));
    EXPECT_EQ(filesIn(local), QStringList{"PRD4.xml"});
    const QString text = log();
    // Only the first ten refusals get their own line (PRD0 to PRD9). The remaining 990 are summed
    // up in one line.
    EXPECT_EQ(text.count("Refused file name from the FTP server: "), 10) << text.toStdString();
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/../PRD9.xml"));
    EXPECT_FALSE(text.contains("/../PRD10.xml"));
    EXPECT_TRUE(
        text.contains(" - 990 more file names from the FTP server refused in " + remote + " (not listed one by one)"));
    EXPECT_EQ(p.state.ErrorText.count("Refused file name from the FTP server: "), 10);
    EXPECT_TRUE(p.state.ErrorText.contains("990 more file names from the FTP server refused"));
}

TEST_F(GetFtpFilesTest, AServerThatCannotBeReachedIsLoggedAndCountsAsEmpty)
{
    CurlFtpClient real(5, 5);
    // A server that cannot be reached is logged but does not fail the fetch.
    EXPECT_TRUE(GetFtpFiles(p.ctx, real, "127.0.0.1:9", "someone", "secret-pw", local, "in"));
    EXPECT_TRUE(log().contains(" - Could not list the FTP folder in on 127.0.0.1:9")) << log().toStdString();
    // The password never appears in the log, whether the server is unreachable or the login is
    // wrong.
    EXPECT_FALSE(log().contains("secret-pw"));

    EXPECT_TRUE(GetFtpFiles(p.ctx, real, ftp.server(), ftp.login, "wrong-pw", local, remote));
    EXPECT_FALSE(log().contains("wrong-pw"));

    // No server set for the site: nothing is tried or logged.
    const QByteArray before = p.logBytes();
    // An empty server name means no server is set; nothing is tried, logged or fetched.
    EXPECT_TRUE(GetFtpFiles(p.ctx, real, "", "", "", local, remote));
    EXPECT_EQ(p.logBytes(), before);
    EXPECT_TRUE(filesIn(local).isEmpty());
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(GetFtpFilesTest, AFullDiskNamesTheLackOfSpaceAndTheServerKeepsTheFile)
{
    testing::FullDisk disk;
    // Skipped where a full disk cannot be set up.
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    put(remoteDir + "/PRD8.xml", "<Products/>");
    // 256 KiB, more than fits in the little room some tests leave.
    put(remoteDir + "/PRD9.xml", QByteArray(256 * 1024, 'x'));
    local = disk.folder();

    CurlFtpClient real(5, 5);
    EXPECT_FALSE(fetch(real, remote));
    // Neither file leaves the server when its copy could not be written.
    EXPECT_EQ(filesIn(remoteDir), (QStringList{"PRD8.xml", "PRD9.xml"}));
    // No partial or temporary file is left behind.
    EXPECT_TRUE(filesIn(local).isEmpty()) << filesIn(local).join(" ").toStdString();
    const QString text = log();
    EXPECT_TRUE(text.contains(" - Could not transfer file\r\n" + remote + "/PRD8.xml: "));
    EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
    // The failing local path is named, along with the cause.
    EXPECT_TRUE(text.contains(local + "/PRD8.xml")) << text.toStdString();
    EXPECT_FALSE(text.contains("Unknown error"));
}

TEST_F(GetFtpFilesTest, ADiskThatFillsPartWayThroughABlockNamesTheLackOfSpaceWithThePath)
{
    testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    // Room for a small file and part of a block of the large one.
    ASSERT_TRUE(disk.leaveRoom(10000));
    put(remoteDir + "/PRD8.xml", "<Products/>");
    put(remoteDir + "/PRD9.xml", QByteArray(256 * 1024, 'x'));
    local = disk.folder();

    CurlFtpClient real(5, 5);
    EXPECT_FALSE(fetch(real, remote));
    // PRD8 fit and was removed from the server; PRD9 did not fit and stays there.
    EXPECT_EQ(filesIn(remoteDir), QStringList{"PRD9.xml"});
    EXPECT_EQ(filesIn(local), QStringList{"PRD8.xml"});
    const QString text = log();
    // The message names the local path and the real cause, not "Unknown error".
    EXPECT_TRUE(text.contains(" - Could not transfer file\r\n" + remote + "/PRD9.xml: Could not write the local file "
                              + local + "/PRD9.xml: No space left on device"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Unknown error")) << text.toStdString();
}

} // namespace
} // namespace quorvel
