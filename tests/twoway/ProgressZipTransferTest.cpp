/*
 * Tests GetZippedFiles, which fetches the zip archives in an FTP server's "/download" folder into
 * the site's prolink folder, unpacks them there and parks each one in prolink/temp. Each test
 * writes archives into the served folder and runs a fetch through a forwarding client that can cut
 * a download short or list extra names. It then checks what is left on the server, in prolink and
 * in prolink/temp, and what the log and the error text say. The fixture builds a fresh server,
 * program and folder tree for every test, so no state carries over between tests.
 */
#include "twoway/ProgressZipTransfer.h"

#include "support/ForwardingFtpClient.h"
#include "support/OwnFtpServer.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ForwardingClient;
using testing::makeZip;
using testing::OwnFtpServer;
using testing::readFileBytes;
using testing::TestFtpServer;
using testing::TestProgram;
using testing::TestZipEntry;

// Lists both files and folders, sorted by name, so that results can be compared with fixed lists
// and prolink's "temp" folder shows up in them.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A price line with bytes an ASCII transfer would change.
const QByteArray kPrices = "x|ean|P1|A1|a|b|c|d|1|e|250\r\nx|ean|P\xa3|A1|a|b|c|d|1|e|99\r\n";

// The platform's file server with the site's "/download" folder, and the
// site's document folder with prolink and prolink/temp.
class ZipTransferTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test, so no fetch runs against a server that did not start.
    void SetUp() override
    {
        ASSERT_TRUE(server.ready());
        download = server.makeFolder("download");
        // base is the document folder handed to GetZippedFiles, and prolink is expected under it.
        base = p.folder() + "/docs";
        prolink = base + "/prolink";
        // mkpath also creates prolink itself, so every test starts with prolink holding only an
        // empty temp.
        QDir().mkpath(prolink + "/temp");
    }
    // Returns the archive's bytes so a test can compare them with the copy parked in temp, byte
    // for byte.
    QByteArray upload(const QString& name, const QList<TestZipEntry>& entries)
    {
        const QByteArray zip = makeZip(entries);
        QFile f(download + "/" + name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
        return zip;
    }
    // Takes the client and password as arguments so a test can force a refused login; the remote
    // folder is always "/download".
    bool fetch(FtpClient& ftp, const QString& password)
    {
        return GetZippedFiles(p.ctx, ftp, server.server(), server.login(), password, base, "/download", site);
    }
    bool fetch() { return fetch(client, server.password()); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    OwnFtpServer server;
    TestProgram p;
    // The test's FTP client; its breakDownloadOf and extraNames fields change what the fetch sees
    // from the server.
    ForwardingClient client;
    QString download, base, prolink;
    // The site name is the prefix of forwarded split archives, for example site + "_p.zip".
    QString site = TestFtpServer::uniqueName("shop_");
};

TEST_F(ZipTransferTest, ArchivesAreFetchedInBinaryTakenOffTheServerUnpackedAndParked)
{
    // kPrices holds CRLF line ends and a 0xa3 byte, so the byte-for-byte checks below only pass if
    // the download was binary.
    const QByteArray a = upload("a.zip", {{"s_accountproducts_replace.txt", kPrices}});
    upload("b.ZIP", {{"s_control.txt", "addAccountFromProgress'A1'\r\n"}});
    // An empty non-archive file; it must stay on the server, while the upper-case "b.ZIP" is still
    // taken.
    QFile(download + "/readme.txt").open(QIODevice::WriteOnly);

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"readme.txt"}) << "only archives are fetched";
    EXPECT_EQ(filesIn(prolink), (QStringList{"s_accountproducts_replace.txt", "s_control.txt", "temp"}));
    EXPECT_EQ(readFileBytes(prolink + "/s_accountproducts_replace.txt"), kPrices);
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.ZIP"}));
    EXPECT_EQ(readFileBytes(prolink + "/temp/a.zip"), a);
    // On success no error text is set.
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();

    // Nothing waiting is no failure.
    EXPECT_TRUE(fetch());
}

// A download that breaks off leaves the archive on the server for the next
// run, and nothing half-fetched is unpacked.
TEST_F(ZipTransferTest, ADownloadCutShortLeavesTheArchiveOnTheServer)
{
    const QByteArray a = upload("a.zip", {{"a_control.txt", "a"}});
    upload("b.zip", {{"b_control.txt", "b"}});
    // Only a.zip's download is broken; b.zip still comes through and is unpacked in the same run.
    client.breakDownloadOf = "a.zip";

    EXPECT_FALSE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"a.zip"});
    EXPECT_EQ(readFileBytes(download + "/a.zip"), a);
    EXPECT_EQ(filesIn(prolink), (QStringList{"b_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"b.zip"});
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 - Counld not transfer file: /download/a.zip"));
    // The log gives the server's reply for the broken transfer.
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n/download/a.zip: 426 Connection closed"))
        << log().toStdString();
    EXPECT_FALSE(log().contains("extracted"));

    // With the break gone, the next run fetches the archive that was left behind.
    client.breakDownloadOf.clear();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.zip"}));
}

TEST_F(ZipTransferTest, AServerThatCannotBeReachedOrRefusesTheLoginIsAFailure)
{
    upload("a.zip", {{"a_control.txt", "a"}});
    // A wrong password fails the fetch; the archive stays on the server and the password never
    // reaches the log.
    EXPECT_FALSE(fetch(client, "wrong-pw"));
    EXPECT_TRUE(log().contains(" - Could not fetch the Progress zip files of /download from " + server.server()))
        << log().toStdString();
    EXPECT_FALSE(log().contains("wrong-pw"));
    EXPECT_EQ(filesIn(download), QStringList{"a.zip"});

    // An address where no FTP server answers fails the same way and leaves prolink untouched.
    EXPECT_FALSE(GetZippedFiles(p.ctx, client, "127.0.0.1:9", "x", "y", base, "/download", site));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not fetch the Progress zip files of /download from 127.0.0.1:9"));
    EXPECT_EQ(filesIn(prolink), QStringList{"temp"});

    // No server set: nothing to fetch, nothing said.
    const QByteArray before = p.logBytes();
    // An empty server name counts as nothing to fetch: it succeeds and adds nothing to the log.
    EXPECT_TRUE(GetZippedFiles(p.ctx, client, "", "", "", base, "/download", site));
    EXPECT_EQ(p.logBytes(), before);
}

TEST_F(ZipTransferTest, AnEntryThatWouldLeaveProlinkIsRefusedByName)
{
    upload("slip.zip", {{"../../evil_control.txt", "x"}, {"good_control.txt", "y"}});
    // Adds a listed name with "..", which the fetch must refuse by name and so return false.
    client.extraNames = {"../outside.zip"};
    EXPECT_FALSE(fetch()) << "a listed name that would leave prolink fails";
    EXPECT_EQ(filesIn(prolink), (QStringList{"good_control.txt", "temp"}));
    EXPECT_FALSE(QFile::exists(p.folder() + "/evil_control.txt"));
    EXPECT_FALSE(QFile::exists(base + "/evil_control.txt"));
    // The archive is still parked even though one of its entries was refused.
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"slip.zip"});
    EXPECT_TRUE(log().contains(" - Refused ../../evil_control.txt of the archive slip.zip: its name would not "
                               "stay inside the folder"))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(" - Refused ../../evil_control.txt of the archive slip.zip"));
    EXPECT_TRUE(log().contains(" - Refused file name from the FTP server: /download/../outside.zip"));
}

TEST_F(ZipTransferTest, AnArchiveThatCannotBeUnpackedStaysInProlink)
{
    // Raw bytes that are no zip, to make unpacking fail for this archive alone.
    QFile bad(download + "/bad.zip");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive at all");
    bad.close();
    upload("good.zip", {{"g_control.txt", "g"}});

    EXPECT_FALSE(fetch());
    // The unreadable archive stays in prolink, while the good one is unpacked and parked.
    EXPECT_EQ(filesIn(prolink), (QStringList{"bad.zip", "g_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"good.zip"});
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 - File could not be extracted"));
    EXPECT_TRUE(log().contains(" - File could not be extracted\r\n" + prolink + "/bad.zip: "));
    EXPECT_TRUE(p.person.statuses.contains("File could not be extracted."));
}

// An archive whose name is already parked ends the transfer: the archives
// after it stay in prolink, not unpacked.
TEST_F(ZipTransferTest, AnArchiveNameAlreadyParkedEndsTheTransfer)
{
    upload("a.zip", {{"a_control.txt", "a"}});
    upload("b.zip", {{"b_control.txt", "b"}});
    // An empty file takes a.zip's parked name in advance, so parking a.zip fails.
    QFile(prolink + "/temp/a.zip").open(QIODevice::WriteOnly);
    EXPECT_FALSE(fetch());
    // Both archives are gone from the server even though the fetch fails.
    EXPECT_TRUE(filesIn(download).isEmpty());
    // a.zip was unpacked before its parking failed; b.zip waits in prolink without being unpacked.
    EXPECT_EQ(filesIn(prolink), (QStringList{"a.zip", "a_control.txt", "b.zip", "temp"}));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Problem getting Progress zip file - File already exists: " + prolink
                                           + "/temp/a.zip"));
}

// An archive with a split price file goes on to the split-archive server
// under the site's name; the marker it left does not make the next archive
// split, in whatever case it was written.
TEST_F(ZipTransferTest, ASplitArchiveIsForwardedUnderTheSitesName)
{
    // A second server takes the forwarded split archives; the platform settings point to it.
    TestFtpServer splitServer;
    ASSERT_TRUE(splitServer.ready());
    p.platform.SplitArchiveFtpServer = splitServer.server();
    p.platform.SplitArchiveFtpLogin = splitServer.login;
    p.platform.SplitArchiveFtpPassword = splitServer.password;
    const QByteArray split =
        upload("p.zip", {{"X_ACCOUNTPRODUCTS_REPLACE.SPLIT1", kPrices}, {"x_accountproducts_replace.txt", kPrices}});
    upload("q.zip", {{"q_control.txt", "q"}});

    EXPECT_TRUE(fetch());
    const QString forwarded = site + "_p.zip";
    EXPECT_EQ(readFileBytes(splitServer.path(forwarded)), split);
    // No temporary upload file is left behind on the split server.
    EXPECT_FALSE(QFile::exists(splitServer.path(site + "_p.tmp")));
    QFile::remove(splitServer.path(forwarded));
    EXPECT_TRUE(log().contains("10:30:00 " + forwarded + "\" split zip ftpd (1)")) << log().toStdString();
    // The split archive is parked under its forwarded name, and the next archive under its own
    // name.
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"q.zip", forwarded}));
    EXPECT_FALSE(QFile::exists(splitServer.path(site + "_q.zip")));
    EXPECT_EQ(filesIn(prolink), (QStringList{"q_control.txt", "temp", "x_accountproducts_replace.txt"}))
        << "the marker is cleared before the next archive";
}

TEST_F(ZipTransferTest, WithoutASplitServerTheArchiveIsParkedAndTheLogSaysSo)
{
    // With no split server set, the archive is still renamed with the site prefix and parked, and
    // the fetch still succeeds.
    upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{site + "_p.zip"});
    EXPECT_TRUE(log().contains(" " + site + "_p.zip split zip not forwarded: the split-archive server is not set up"));
}

} // namespace
} // namespace quorvel
