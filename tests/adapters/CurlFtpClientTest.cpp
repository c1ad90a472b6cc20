#include "adapters/CurlFtpClient.h"
#include "adapters/FtpListing.h"

#include "support/FreePort.h"
#include "support/OwnFtpServer.h"
#include "support/QtPrinters.h"
#include "support/TestFtpServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

namespace quorvel {
namespace {

using testing::TestFtpServer;

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A folder of this test's own on the loopback FTP server, reached through one session.
class CurlFtpSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ready());
        folder = TestFtpServer::uniqueName("fetch-");
        local = ftp.makeFolder(folder);
        session = client.openSession(FtpServer::fromSetting(ftp.server(), ftp.login, ftp.password));
    }

    QByteArray fetch(const QString& dir, const QString& name, bool ascii, FtpResult* result = nullptr)
    {
        QByteArray bytes;
        QBuffer sink(&bytes);
        sink.open(QIODevice::WriteOnly);
        const FtpResult r = session->download(dir, name, sink, ascii);
        if (result)
            *result = r;
        else
            EXPECT_TRUE(r.ok()) << r.description.toStdString();
        return bytes;
    }

    TestFtpServer ftp;
    CurlFtpClient client{5, 5};
    std::unique_ptr<FtpSession> session;
    QString folder, local;
};

TEST_F(CurlFtpSessionTest, ListsFilesAndFoldersByNameOnly)
{
    put(local + "/PRD1.xml", "a");
    put(local + QStringLiteral("/Pr\u00e9 2.xml"), "b");
    QDir(local).mkdir("sub");
    put(local + "/sub/inside.xml", "c");

    QStringList names;
    const FtpResult r = session->listNames(folder, names);
    ASSERT_TRUE(r.ok()) << r.description.toStdString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"PRD1.xml", QStringLiteral("Pr\u00e9 2.xml"), "sub"}));

    // The same folder named from the root, and an empty one.
    EXPECT_TRUE(session->listNames("/" + folder + "/sub", names).ok());
    EXPECT_EQ(names, QStringList{"inside.xml"});
    QDir(local).mkdir("empty");
    EXPECT_TRUE(session->listNames(folder + "/empty", names).ok());
    EXPECT_TRUE(names.isEmpty());
}

// A listing is read up to a limit and refused past it, however much more
// the server would send: 100 names of 10 characters, each with its line
// end, come as 1,100 bytes.
TEST_F(CurlFtpSessionTest, AListingLargerThanItsLimitIsRefusedUnread)
{
    for (int i = 0; i < 100; ++i)
        put(local + QStringLiteral("/PRD%1.xml").arg(i, 3, 10, QLatin1Char('0')), "a");
    const FtpServer server = FtpServer::fromSetting(ftp.server(), ftp.login, ftp.password);
    QStringList names;

    const FtpResult atLimit = CurlFtpClient(5, 5, 1100).openSession(server)->listNames(folder, names);
    EXPECT_TRUE(atLimit.ok()) << atLimit.description.toStdString();
    EXPECT_EQ(names.size(), 100);

    const FtpResult past = CurlFtpClient(5, 5, 1099).openSession(server)->listNames(folder, names);
    EXPECT_EQ(past.failure, FtpResult::Failure::List);
    EXPECT_FALSE(past.serverDown);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(past.description, "The listing of " + folder + " is larger than 1099 bytes: not read");
    EXPECT_EQ(ftpListingLimitText(kFtpListingLimit), "32 MiB");
}

TEST_F(CurlFtpSessionTest, DownloadsAsciiWithLfAndBinaryByteForByte)
{
    const QByteArray bytes("<a>\r\n<b>\xa3</b>\n\x00\xff</a>\r\n", 22);
    put(local + "/f.xml", bytes);
    EXPECT_EQ(fetch(folder, "f.xml", false), bytes);
    EXPECT_EQ(fetch(folder, "f.xml", true), QByteArray("<a>\n<b>\xa3</b>\n\x00\xff</a>\n", 20));
    // Names that a URL would read otherwise reach the server as they are.
    put(local + "/odd #1?%20.xml", "odd");
    EXPECT_EQ(fetch("/" + folder, "odd #1?%20.xml", false), "odd");
}

TEST_F(CurlFtpSessionTest, OneSessionMovesBetweenRelativeAndAbsoluteFolders)
{
    ftp.makeFolder(folder + "/in");
    put(local + "/in/x.txt", "x");
    put(local + "/top.txt", "t");
    // Relative folders are taken from the login folder each time, not from the last one.
    EXPECT_EQ(fetch(folder + "/in", "x.txt", false), "x");
    EXPECT_EQ(fetch(folder, "top.txt", false), "t");
    EXPECT_EQ(fetch("/" + folder + "/in", "x.txt", false), "x");
    EXPECT_EQ(fetch(folder + "/in", "x.txt", false), "x");
}

TEST_F(CurlFtpSessionTest, RemovesOnlyTheNamedFile)
{
    put(local + "/a.xml", "a");
    put(local + "/b.xml", "b");
    FtpResult r = session->remove(folder, "a.xml");
    ASSERT_TRUE(r.ok()) << r.description.toStdString();
    EXPECT_FALSE(QFile::exists(local + "/a.xml"));
    EXPECT_TRUE(QFile::exists(local + "/b.xml"));

    r = session->remove(folder, "a.xml");
    EXPECT_EQ(r.failure, FtpResult::Failure::Delete);
    EXPECT_TRUE(r.description.contains("550")) << r.description.toStdString();
}

// The size a file has on the server, in bytes as stored (whatever its line
// ends); a folder, a missing file or a name that would leave the folder
// has none.
TEST_F(CurlFtpSessionTest, GivesTheSizeOfAFileAsStored)
{
    put(local + "/lines.xml", "a\r\nb\nc\r\n");
    ftp.makeFolder(folder + "/x.zip");
    qint64 size = -1;
    FtpResult r = session->fileSize(folder, "lines.xml", size);
    ASSERT_TRUE(r.ok()) << r.description.toStdString();
    EXPECT_EQ(size, 8);
    // An ASCII download in between does not change the answer.
    fetch(folder, "lines.xml", true);
    EXPECT_TRUE(session->fileSize("/" + folder, "lines.xml", size).ok());
    EXPECT_EQ(size, 8);

    for (const QString& name : {QStringLiteral("x.zip"), QStringLiteral("missing.zip"), QStringLiteral("../x.zip")}) {
        SCOPED_TRACE(name.toStdString());
        r = session->fileSize(folder, name, size);
        EXPECT_EQ(r.failure, FtpResult::Failure::Size) << r.description.toStdString();
        EXPECT_EQ(size, -1);
        EXPECT_FALSE(r.serverDown);
    }
    EXPECT_TRUE(session->fileSize(folder, "x.zip", size).description.contains("550"));
}

TEST_F(CurlFtpSessionTest, FailuresNameTheirStepAndNeverThePassword)
{
    FtpResult r;
    QStringList names;
    r = session->listNames(folder + "/missing", names);
    EXPECT_EQ(r.failure, FtpResult::Failure::Folder) << r.description.toStdString();

    fetch(folder, "missing.xml", true, &r);
    EXPECT_EQ(r.failure, FtpResult::Failure::Get);

    // A sink that takes nothing fails the download.
    put(local + "/f.xml", "data");
    QBuffer closed;
    r = session->download(folder, "f.xml", closed, false);
    EXPECT_EQ(r.failure, FtpResult::Failure::Get);

    auto wrong = client.openSession(FtpServer::fromSetting(ftp.server(), ftp.login, "not-the-password"));
    r = wrong->listNames(folder, names);
    EXPECT_EQ(r.failure, FtpResult::Failure::Login);
    EXPECT_FALSE(r.description.contains("not-the-password"));

    auto nobody = client.openSession(FtpServer::fromSetting("127.0.0.1:9", ftp.login, ftp.password));
    EXPECT_EQ(nobody->listNames(folder, names).failure, FtpResult::Failure::Connect);
}

TEST_F(CurlFtpSessionTest, RefusesNamesThatLeaveTheFolderOrAddCommands)
{
    put(local + "/keep.xml", "k");
    ftp.makeFolder(folder + "/sub");
    put(local + "/sub/keep.xml", "k");
    const QStringList refused = {"", "sub/keep.xml", "..\\keep.xml", "keep.xml\r\nDELE keep.xml",
                                 QStringLiteral("keep.xml") + QChar(0)};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        FtpResult r;
        fetch(folder, name, false, &r);
        EXPECT_EQ(r.failure, FtpResult::Failure::Get);
        EXPECT_EQ(session->remove(folder, name).failure, FtpResult::Failure::Delete);
    }
    EXPECT_TRUE(QFile::exists(local + "/keep.xml"));
    EXPECT_TRUE(QFile::exists(local + "/sub/keep.xml"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// Whether a failure is the server's as a whole (nothing more should go to
// it this pass) or only the one command's, for sessions and uploads alike.
TEST(CurlFtpServerDown, RefusedConnectionsLoginsAndSilenceAreTheServersNotACommands)
{
    testing::OwnFtpServer own;
    ASSERT_TRUE(own.ready());
    own.makeFolder("in");
    CurlFtpClient client{2, 2};
    const FtpServer good = FtpServer::fromSetting(own.server(), own.login(), own.password());
    const FtpServer wrongLogin = FtpServer::fromSetting(own.server(), own.login(), "not-the-password");
    const FtpServer nobody = FtpServer::fromSetting("127.0.0.1:9", own.login(), own.password());

    FtpUpload upload;
    upload.remoteDir = "in";
    upload.remoteName = "upl_1.xml";
    upload.renameTo = "1.xml";
    upload.data = "<x/>";
    QStringList names;

    struct Case {
        const char* what;
        FtpResult result;
        bool down;
    };
    FtpUpload toMissingFolder = upload;
    toMissingFolder.remoteDir = "missing";
    const Case cases[] = {
        {"upload, connection refused", client.upload(nobody, upload), true},
        {"upload, login refused", client.upload(wrongLogin, upload), true},
        {"list, connection refused", client.openSession(nobody)->listNames("in", names), true},
        {"list, login refused", client.openSession(wrongLogin)->listNames("in", names), true},
        {"upload, missing folder", client.upload(good, toMissingFolder), false},
        {"list, missing folder", client.openSession(good)->listNames("missing", names), false},
        {"delete, missing file", client.openSession(good)->remove("in", "absent.xml"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result.ok());
        EXPECT_EQ(c.result.serverDown, c.down) << c.result.description.toStdString();
    }
    // A rename the server refuses (the target is a folder) is the command's.
    own.makeFolder("in/taken.xml");
    FtpUpload renameRefused = upload;
    renameRefused.renameTo = "taken.xml";
    const FtpResult refused = client.upload(good, renameRefused);
    EXPECT_EQ(refused.failure, FtpResult::Failure::Rename);
    EXPECT_FALSE(refused.serverDown);

    // A server that takes the connection and then says nothing is down once
    // its time-out has passed.
    own.freeze();
    const FtpResult frozenUpload = client.upload(good, upload);
    const FtpResult frozenList = client.openSession(good)->listNames("in", names);
    own.resume();
    EXPECT_TRUE(frozenUpload.serverDown) << frozenUpload.description.toStdString();
    EXPECT_TRUE(frozenList.serverDown) << frozenList.description.toStdString();
    EXPECT_TRUE(client.upload(good, upload).ok());
}

// A server that takes the file and then falls silent at the rename (a host
// hung between two commands) fails the upload within one stall time-out:
// not after libcurl's own two minutes per command, nor a second wait for
// the answer to the closing QUIT.
TEST(CurlFtpServerDown, SilenceBetweenCommandsEndsWithinTheStallTimeOut)
{
    QTemporaryDir root;
    const int port = testing::freePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    // pyftpdlib whose rename hangs its one thread, as a frozen process would.
    const QString script = QStringLiteral("import sys, time\n"
                                          "from pyftpdlib.authorizers import DummyAuthorizer\n"
                                          "from pyftpdlib.handlers import FTPHandler\n"
                                          "from pyftpdlib.servers import FTPServer\n"
                                          "class Hang(FTPHandler):\n"
                                          "    def ftp_RNTO(self, path):\n"
                                          "        time.sleep(600)\n"
                                          "a = DummyAuthorizer()\n"
                                          "a.add_user('u', 'pw', sys.argv[1], perm='elradfmwMT')\n"
                                          "Hang.authorizer = a\n"
                                          "FTPServer(('127.0.0.1', int(sys.argv[2])), Hang).serve_forever()\n");
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, root.path(), QString::number(port)});
    ASSERT_TRUE(server.waitForStarted(10000));
    for (int i = 0; i < 100 && !testing::portAnswers(port); ++i)
        QThread::msleep(100);
    CurlFtpClient client{2, 2};
    FtpUpload upload;
    upload.remoteName = "upl_1.xml";
    upload.renameTo = "1.xml";
    upload.data = "<x/>";
    QElapsedTimer timer;
    timer.start();
    const FtpResult result = client.upload(FtpServer::fromSetting(QStringLiteral("127.0.0.1:%1").arg(port), "u", "pw"),
                                           upload);
    const qint64 ms = timer.elapsed();
    server.kill();
    server.waitForFinished(5000);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.serverDown) << result.description.toStdString();
    EXPECT_LT(ms, 2 * 2000) << result.description.toStdString();
}

// A server on a failing line sends a file a few bytes a second: never
// stalled, never done. The command ends at its deadline as a server that
// does not answer, and once the line is well the file comes whole.
TEST(CurlFtpClient, ATransferThatCreepsInEndsAtTheCommandsDeadline)
{
    testing::OwnFtpServerOptions dripping;
    dripping.drips = true;
    testing::OwnFtpServer server(dripping);
    ASSERT_TRUE(server.ready());
    put(server.path("slow.zip"), QByteArray(4000, 'z'));
    server.drip(20); // the whole file in 200 seconds
    CurlFtpClient client{2, 2};
    ASSERT_EQ(kFtpDeadlineTimes * 2, 20);
    const FtpServer where = FtpServer::fromSetting(server.server(), server.login(), server.password());

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QElapsedTimer timer;
    timer.start();
    const FtpResult result = client.openSession(where)->download("", "slow.zip", sink, false);
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(result.failure, FtpResult::Failure::Get);
    EXPECT_TRUE(result.serverDown);
    EXPECT_TRUE(result.description.startsWith("Not done within the FTP command's deadline of 20 seconds"))
        << result.description.toStdString();
    // Loose above, for a loaded machine: ended at the deadline, far from the end of the file.
    EXPECT_GE(ms, 18000);
    EXPECT_LT(ms, 60000);
    EXPECT_GT(sink.size(), 40) << "the bytes kept coming, faster than the stall limit";
    EXPECT_LT(sink.size(), 4000);

    server.drip(0);
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(client.openSession(where)->download("", "slow.zip", whole, false).ok());
    EXPECT_EQ(whole.data(), QByteArray(4000, 'z'));
}

} // namespace
} // namespace quorvel
