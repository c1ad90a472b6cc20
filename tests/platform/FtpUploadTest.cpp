/*
 * Drives FtpUploadFile against a local test FTP server whose root is a folder on this machine, so
 * the tests read the disk to see what was stored. Each test works in a folder of its own under
 * that root, named from a random identifier. A good upload goes under a temporary remote name and
 * is then renamed to the local file's name. A failure gives one log entry naming the local and
 * remote paths, the server, the login and a masked password, then the server's reply or another
 * reason. The later tests read the same calls as an outcome that says whether the file was sent,
 * whether the server counts as down, which server it was and why.
 */
#include "platform/FtpUpload.h"

#include "support/TestFolder.h"
#include "support/TestFtpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

namespace quorvel {
namespace {

using testing::TestProgram;

// The loopback FTP server of scripts/servers/ftp.sh, and a folder of this
// test's own under its root.
class FtpUploadTest : public ::testing::Test {
protected:
    // The server object is used only to read its address, login, password and root; the remote
    // folder is created straight on disk so every upload below finds it already there.
    void SetUp() override
    {
        testing::TestFtpServer ftp;
        ASSERT_TRUE(ftp.ready());
        server = ftp.server();
        login = ftp.login;
        password = ftp.password;
        root = ftp.root;
        remoteDir = QStringLiteral("t-") + QUuid::createUuid().toString(QUuid::Id128);
        ASSERT_TRUE(QDir(root).mkpath(remoteDir));
    }

    void writeLocal(const QString& name, const QByteArray& bytes)
    {
        QFile f(p.folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString remotePath(const QString& name) const
    {
        return root + QLatin1Char('/') + remoteDir + QLatin1Char('/') + name;
    }
    QStringList remoteFiles() const
    {
        // Folders count as well as files, so a folder left behind would also show up as something
        // sent.
        return QDir(root + QLatin1Char('/') + remoteDir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Latin-1 turns each log byte into one character, so the log can be compared with the expected
    // text as strings.
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    // p gives the context, the local folder, the log bytes and the person's messages that each
    // test inspects.
    TestProgram p;
    QString server, login, password, root, remoteDir;
};

TEST_F(FtpUploadTest, SendsUnderTheTemporaryNameThenRenamesWithLineEndsOnce)
{
    writeLocal("ord_1.xml", "<a>\r\n<b>\xa3</b>\r\n</a>\r\n");
    EXPECT_TRUE(FtpUploadFile(p.ctx, "ord_1.xml", "upl_1.xml", server, login, password, remoteDir, p.folder(),
                              "Sending to tirovan server", true));
    // Only the final name is left: the temporary name upl_1.xml was renamed to the local file's
    // name.
    EXPECT_EQ(remoteFiles(), QStringList{"ord_1.xml"});
    // pyftpdlib stores an ASCII upload with LF: CR LF arrived once per line.
    EXPECT_EQ(testing::readFileBytes(remotePath("ord_1.xml")), QByteArray("<a>\n<b>\xa3</b>\n</a>\n"));
    EXPECT_TRUE(p.logBytes().isEmpty());

    // A file that already ends its lines with a bare LF comes back unchanged, so no extra CR is
    // added; here the temporary and final names are the same.
    writeLocal("plain.csv", "a\nb\n");
    EXPECT_TRUE(
        FtpUploadFile(p.ctx, "plain.csv", "plain.csv", server, login, password, remoteDir, p.folder(), "ctx", true));
    EXPECT_EQ(testing::readFileBytes(remotePath("plain.csv")), QByteArray("a\nb\n"));
}

TEST_F(FtpUploadTest, EmptyRemoteFolderIsTheStartFolderAndAbsoluteNamesWork)
{
    // A temporary name with a leading "/" is stored at the root and moved into the folder by the rename.
    const QString name = remoteDir + QStringLiteral(".csv");
    writeLocal(name, "x\r\n");
    EXPECT_TRUE(FtpUploadFile(p.ctx, name, "/" + name + ".tmp", server, login, password, "/" + remoteDir, p.folder(),
                              "ctx", true));
    // The file reached the folder and the temporary name no longer exists at the root.
    EXPECT_TRUE(QFile::exists(remotePath(name)));
    EXPECT_FALSE(QFile::exists(root + "/" + name + ".tmp"));

    const QString atStart = remoteDir + "-start.txt";
    writeLocal(atStart, "y");
    // An empty remote folder means the start folder, which for this server is its root; the file
    // is removed afterwards so the root holds nothing left over.
    EXPECT_TRUE(FtpUploadFile(p.ctx, atStart, atStart + ".tmp", server, login, password, "", p.folder(), "ctx", true));
    EXPECT_TRUE(QFile::exists(root + "/" + atStart));
    QFile::remove(root + "/" + atStart);
}

TEST_F(FtpUploadTest, WrongPasswordFailsWithTheMaskedText)
{
    writeLocal("ord_2.xml", "z");
    const QString wrong = QStringLiteral("Wr0ngSecret!");
    EXPECT_FALSE(FtpUploadFile(p.ctx, "ord_2.xml", "upl_2.xml", server, login, wrong, remoteDir, p.folder(),
                               "Sending to tirovan server", true));
    // One entry: the time directly followed by the failure text, then the server's reply on a line of its own.
    const QString expected = QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00Sending to tirovan server\r\n"
                                            "ftp failed.\r\n"
                                            "Local file & path: \"%1/ord_2.xml\"\r\n"
                                            "Remote file & path: \"%2/upl_2.xml\"\r\n"
                                            "IP address: \"%3\"\r\n"
                                            "Login: \"%4\"\r\n"
                                            "Password: \"********\"\r\n")
                                 .arg(p.folder(), remoteDir, server, login);
    EXPECT_TRUE(log().startsWith(expected)) << log().toStdString();
    // What follows the fixed part is the server's reply; 530 is the FTP code for a refused login,
    // and a single CR LF at its end shows the reply was kept on one line.
    const QString reply = log().mid(expected.size());
    EXPECT_TRUE(reply.contains(QStringLiteral("530"))) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith(QStringLiteral("\r\n")) && reply.count(QStringLiteral("\r\n")) == 1)
        << reply.toStdString();
    // A refused login gives no tracking-ref line, never shows the password in clear and never
    // tries a rename.
    EXPECT_FALSE(log().contains(QStringLiteral("Error tracking ref")));
    EXPECT_FALSE(log().contains(wrong));
    EXPECT_FALSE(log().contains(QStringLiteral("Could not rename")));
    EXPECT_TRUE(remoteFiles().isEmpty());
}

TEST_F(FtpUploadTest, MissingRemoteFolderFailsAndSendsNothing)
{
    writeLocal("ord_3.xml", "z");
    // The remote folder does not exist, so nothing is stored, neither in the test's folder nor at
    // the root.
    EXPECT_FALSE(FtpUploadFile(p.ctx, "ord_3.xml", "upl_3.xml", server, login, password, remoteDir + "/nope",
                               p.folder(), "Sending to tirovan server", true));
    EXPECT_TRUE(log().contains(QStringLiteral("ftp failed.\r\n")));
    EXPECT_TRUE(log().contains(QStringLiteral("Remote file & path: \"%1/nope/upl_3.xml\"").arg(remoteDir)));
    EXPECT_TRUE(log().startsWith(QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00Sending to tirovan server\r\n")));
    EXPECT_FALSE(log().contains(QStringLiteral("Error tracking ref")));
    // Counting the entry header shows the failure wrote a single entry, not one per failed step.
    EXPECT_EQ(log().count(QStringLiteral("v 4.127.0 - ")), 1) << "one entry";
    EXPECT_FALSE(log().contains(password));
    EXPECT_TRUE(remoteFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(root + "/upl_3.xml"));
}

TEST_F(FtpUploadTest, FailedRenameIsLoggedAndLeavesTheTemporaryFile)
{
    writeLocal("ord_4.xml", "z");
    // The temporary upload succeeds, but the rename to ord_4.xml fails because that name is taken
    // by a folder.
    ASSERT_TRUE(QDir(root).mkpath(remoteDir + "/ord_4.xml")); // a folder in the way of the final name
    EXPECT_FALSE(
        FtpUploadFile(p.ctx, "ord_4.xml", "upl_4.xml", server, login, password, remoteDir, p.folder(), "ctx", false));
    // With false as the last argument, a failed rename still shows nothing to the person and goes
    // to the log alone, its text followed directly by the remote folder and temporary name.
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(log().startsWith(
        QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00Could not rename remote file%1/upl_4.xml\r\n").arg(remoteDir)))
        << log().toStdString();
    // The temporary file stays on the server.
    EXPECT_TRUE(QFile::exists(remotePath("upl_4.xml")));
}

TEST_F(FtpUploadTest, InteractiveFailureShowsOneMessageAndMissingLocalFileFails)
{
    // The local file was never written, so the upload fails on opening it, yet the message has the
    // same shape as an FTP failure.
    EXPECT_FALSE(FtpUploadFile(p.ctx, "absent.xml", "upl_absent.xml", server, login, password, remoteDir, p.folder(),
                               "Sending to Progress PCICON server", false));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(
        p.person.messages[0].startsWith(QStringLiteral("Sending to Progress PCICON server\r\nftp failed.\r\n")));
    // The reason (here the local file's) follows the password line.
    EXPECT_TRUE(p.person.messages[0].contains(QStringLiteral("Password: \"********\"\r\n")));
    EXPECT_TRUE(p.person.messages[0].endsWith(QStringLiteral("No such file or directory")))
        << p.person.messages[0].toStdString();
    // The log keeps the same entry, once.
    EXPECT_EQ(log(), QStringLiteral("v 4.127.0 - 12/12/2026 10:30:00") + p.person.messages[0] + QStringLiteral("\r\n"));
    EXPECT_TRUE(remoteFiles().isEmpty());
}

TEST_F(FtpUploadTest, UnreachableServerFails)
{
    writeLocal("ord_5.xml", "z");
    // The test expects no FTP server at this address; the log names it as given, port included.
    EXPECT_FALSE(
        FtpUploadFile(p.ctx, "ord_5.xml", "upl_5.xml", "127.0.0.1:9", login, password, "", p.folder(), "ctx", true));
    EXPECT_TRUE(log().contains(QStringLiteral("IP address: \"127.0.0.1:9\"")));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// The same calls return an outcome: serverDown is true when the server can't be reached or refuses
// the login, and false when it answers but the folder is missing.
TEST_F(FtpUploadTest, TheOutcomeNamesTheServerAndSaysWhetherItIsDown)
{
    writeLocal("ord_6.xml", "z");
    const FtpUploadOutcome refused = FtpUploadFile(p.ctx, "ord_6.xml", "upl_6.xml", "127.0.0.1:9", login, password, "",
                                                   p.folder(), "ctx", true);
    EXPECT_FALSE(refused.sent);
    EXPECT_TRUE(refused.serverDown);
    EXPECT_EQ(refused.serverName, QStringLiteral("FTP server 127.0.0.1:9"));
    EXPECT_FALSE(refused.reason.isEmpty());

    const FtpUploadOutcome noFolder = FtpUploadFile(p.ctx, "ord_6.xml", "upl_6.xml", server, login, password,
                                                    remoteDir + "/nope", p.folder(), "ctx", true);
    EXPECT_FALSE(noFolder.sent);
    EXPECT_FALSE(noFolder.serverDown);

    const FtpUploadOutcome wrongLogin = FtpUploadFile(p.ctx, "ord_6.xml", "upl_6.xml", server, login, "wrong-password",
                                                      remoteDir, p.folder(), "ctx", true);
    EXPECT_TRUE(wrongLogin.serverDown);
    // The reason for a refused login must not contain the password.
    EXPECT_FALSE(wrongLogin.reason.contains("wrong-password"));

    const FtpUploadOutcome sent = FtpUploadFile(p.ctx, "ord_6.xml", "upl_6.xml", server, login, password, remoteDir,
                                                p.folder(), "ctx", true);
    EXPECT_TRUE(sent.sent);
    // The outcome converts to bool, true only when sent here, which is why the earlier tests can
    // pass it to EXPECT_TRUE and EXPECT_FALSE.
    EXPECT_TRUE(bool(sent));
    EXPECT_TRUE(sent.reason.isEmpty());
}

} // namespace
} // namespace quorvel
