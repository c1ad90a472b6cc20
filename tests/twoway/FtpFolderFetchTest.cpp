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

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class GetFtpFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ready());
        remote = TestFtpServer::uniqueName("xmlin-");
        remoteDir = ftp.makeFolder(remote);
        local = p.folder() + "/xml";
        QDir().mkpath(local);
    }
    bool fetch(FtpClient& client, const QString& remoteFolder)
    {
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
    put(local + "/CUS1.XML", "an older file of the same name");

    EXPECT_TRUE(fetch(client, "/" + remote));
    EXPECT_EQ(filesIn(local), (QStringList{"CUS1.XML", "PRD1.xml"}));
    EXPECT_EQ(readFileBytes(local + "/PRD1.xml"), "<Products>\n</Products>\n");
    EXPECT_EQ(readFileBytes(local + "/CUS1.XML"), "<Customers/>");
    EXPECT_TRUE(filesIn(remoteDir).isEmpty());
    EXPECT_TRUE(log().contains(" - Transferred: PRD1.xml")) << log().toStdString();
    EXPECT_TRUE(log().contains(" - Transferred: CUS1.XML"));
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(GetFtpFilesTest, AFailedTransferKeepsTheRemoteFileAndTheLocalOne)
{
    put(remoteDir + "/PRD2.xml", "<Products/>");
    put(local + "/PRD2.xml", "kept: not yet imported");
    put(remoteDir + "/PRD3.xml", "<Products/>");
    QDir(remoteDir).mkdir("sub");
    client.breakDownloadOf = "PRD2.xml";

    EXPECT_FALSE(fetch(client, remote));
    // The broken download neither replaced the local file nor removed the remote one.
    EXPECT_EQ(readFileBytes(local + "/PRD2.xml"), "kept: not yet imported");
    EXPECT_EQ(filesIn(remoteDir), (QStringList{"PRD2.xml", "sub"}));
    EXPECT_EQ(filesIn(local), (QStringList{"PRD2.xml", "PRD3.xml"}));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not transfer file: " + remote + "/PRD2.xml"));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not transfer file: " + remote + "/sub"));
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n" + remote + "/PRD2.xml: 426 Connection closed"))
        << log().toStdString();
}

TEST_F(GetFtpFilesTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    // A real file whose name reads as a way out of the folder where "\" separates.
    put(remoteDir + "/..\\PRD-escape.xml", "<Products/>");
    put(remoteDir + "/PRD4.xml", "<Products/>");
    client.extraNames = {"../PRD5.xml", "/tmp/PRD6.xml", "..", "PRD7.xml\rDELE PRD4.xml"};

    EXPECT_FALSE(fetch(client, remote));
    EXPECT_EQ(filesIn(local), QStringList{"PRD4.xml"});
    EXPECT_EQ(filesIn(remoteDir), QStringList{"..\\PRD-escape.xml"});
    EXPECT_FALSE(QFile::exists(p.folder() + "/PRD-escape.xml"));
    EXPECT_FALSE(QFile::exists(p.folder() + "/PRD5.xml"));
    const QString text = log();
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/..\\PRD-escape.xml"));
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/../PRD5.xml"));
    EXPECT_TRUE(text.contains(" - Refused file name from the FTP server: " + remote + "/PRD7.xml?DELE PRD4.xml"));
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
    EXPECT_TRUE(GetFtpFiles(p.ctx, real, "127.0.0.1:9", "someone", "secret-pw", local, "in"));
    EXPECT_TRUE(log().contains(" - Could not list the FTP folder in on 127.0.0.1:9")) << log().toStdString();
    EXPECT_FALSE(log().contains("secret-pw"));

    EXPECT_TRUE(GetFtpFiles(p.ctx, real, ftp.server(), ftp.login, "wrong-pw", local, remote));
    EXPECT_FALSE(log().contains("wrong-pw"));

    // No server set for the site: nothing is tried or logged.
    const QByteArray before = p.logBytes();
    EXPECT_TRUE(GetFtpFiles(p.ctx, real, "", "", "", local, remote));
    EXPECT_EQ(p.logBytes(), before);
    EXPECT_TRUE(filesIn(local).isEmpty());
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(GetFtpFilesTest, AFullDiskNamesTheLackOfSpaceAndTheServerKeepsTheFile)
{
    testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    put(remoteDir + "/PRD8.xml", "<Products/>");
    put(remoteDir + "/PRD9.xml", QByteArray(256 * 1024, 'x'));
    local = disk.folder();

    CurlFtpClient real(5, 5);
    EXPECT_FALSE(fetch(real, remote));
    EXPECT_EQ(filesIn(remoteDir), (QStringList{"PRD8.xml", "PRD9.xml"}));
    EXPECT_TRUE(filesIn(local).isEmpty()) << filesIn(local).join(" ").toStdString();
    const QString text = log();
    EXPECT_TRUE(text.contains(" - Could not transfer file\r\n" + remote + "/PRD8.xml: "));
    EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
    EXPECT_TRUE(text.contains(local + "/PRD8.xml")) << text.toStdString();
    EXPECT_FALSE(text.contains("Unknown error"));
}

} // namespace
} // namespace quorvel
