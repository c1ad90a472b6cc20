#include "twoway/progress/ProgressZipTransfer.h"

#include "core/AppState.h"

#include "support/ForwardingFtpClient.h"
#include "support/FullDisk.h"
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
    void SetUp() override
    {
        ASSERT_TRUE(server.ready());
        download = server.makeFolder("download");
        base = p.folder() + "/docs";
        prolink = base + "/prolink";
        QDir().mkpath(prolink + "/temp");
    }
    QByteArray upload(const QString& name, const QList<TestZipEntry>& entries)
    {
        const QByteArray zip = makeZip(entries);
        QFile f(download + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zip);
        return zip;
    }
    bool fetch(FtpClient& ftp, const QString& password)
    {
        return GetZippedFiles(p.ctx, ftp, server.server(), server.login(), password, base, "/download", site);
    }
    bool fetch() { return fetch(client, server.password()); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    OwnFtpServer server;
    TestProgram p;
    ForwardingClient client;
    QString download, base, prolink;
    QString site = TestFtpServer::uniqueName("shop_");
};

TEST_F(ZipTransferTest, ArchivesAreFetchedInBinaryTakenOffTheServerUnpackedAndParked)
{
    const QByteArray a = upload("a.zip", {{"s_accountproducts_replace.txt", kPrices}});
    upload("b.ZIP", {{"s_control.txt", "addAccountFromProgress'A1'\r\n"}});
    QFile(download + "/readme.txt").open(QIODevice::WriteOnly);

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"readme.txt"}) << "only archives are fetched";
    EXPECT_EQ(filesIn(prolink), (QStringList{"s_accountproducts_replace.txt", "s_control.txt", "temp"}));
    EXPECT_EQ(readFileBytes(prolink + "/s_accountproducts_replace.txt"), kPrices);
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.ZIP"}));
    EXPECT_EQ(readFileBytes(prolink + "/temp/a.zip"), a);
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
    client.breakDownloadOf = "a.zip";

    EXPECT_FALSE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"a.zip"});
    EXPECT_EQ(readFileBytes(download + "/a.zip"), a);
    EXPECT_EQ(filesIn(prolink), (QStringList{"b_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"b.zip"});
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 - Counld not transfer file: /download/a.zip"));
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n/download/a.zip: 426 Connection closed"))
        << log().toStdString();
    EXPECT_FALSE(log().contains("extracted"));

    client.breakDownloadOf.clear();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.zip"}));
}

TEST_F(ZipTransferTest, AServerThatCannotBeReachedOrRefusesTheLoginIsAFailure)
{
    upload("a.zip", {{"a_control.txt", "a"}});
    EXPECT_FALSE(fetch(client, "wrong-pw"));
    EXPECT_TRUE(log().contains(" - Could not fetch the Progress zip files of /download from " + server.server()))
        << log().toStdString();
    EXPECT_FALSE(log().contains("wrong-pw"));
    EXPECT_EQ(filesIn(download), QStringList{"a.zip"});

    EXPECT_FALSE(GetZippedFiles(p.ctx, client, "127.0.0.1:9", "x", "y", base, "/download", site));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Could not fetch the Progress zip files of /download from 127.0.0.1:9"));
    EXPECT_EQ(filesIn(prolink), QStringList{"temp"});

    // No server set: nothing to fetch, nothing said.
    const QByteArray before = p.logBytes();
    EXPECT_TRUE(GetZippedFiles(p.ctx, client, "", "", "", base, "/download", site));
    EXPECT_EQ(p.logBytes(), before);
}

TEST_F(ZipTransferTest, AnEntryThatWouldLeaveProlinkIsRefusedByName)
{
    upload("slip.zip", {{"../../evil_control.txt", "x"}, {"good_control.txt", "y"}});
    EXPECT_TRUE(fetch()) << "the rest of the archive is unpacked";
    EXPECT_EQ(filesIn(prolink), (QStringList{"good_control.txt", "temp"}));
    EXPECT_FALSE(QFile::exists(p.folder() + "/evil_control.txt"));
    EXPECT_FALSE(QFile::exists(base + "/evil_control.txt"));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"slip.zip"});
    EXPECT_TRUE(log().contains(" - Refused ../../evil_control.txt of the archive slip.zip: its name would not "
                               "stay inside the folder"))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(" - Refused ../../evil_control.txt of the archive slip.zip"));
    EXPECT_TRUE(log().contains(" - The archive slip.zip is kept as " + prolink + "/temp/slip.zip"));
}

// A name on the server that would leave prolink is refused and left there;
// it holds back neither the other archives nor the site's files. Past the
// first few, refused names are counted, not named.
TEST_F(ZipTransferTest, ARefusedNameOnTheServerStaysThereAndHoldsNothingBack)
{
    upload("good.zip", {{"good_control.txt", "y"}});
    client.extraNames = {"../evil.zip"};
    for (int i = 0; i < 14; ++i)
        client.extraNames << QStringLiteral("sub/%1.zip").arg(i);
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"good_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"good.zip"});
    EXPECT_TRUE(log().contains(" - Refused file name from the FTP server, left on the server: /download/../evil.zip "
                               "(the name would not stay inside the local folder)"))
        << log().toStdString();
    EXPECT_EQ(log().count("Refused file name from the FTP server"), 10);
    EXPECT_TRUE(log().contains(" - 5 more refused file names left on the FTP server in /download"));
}

// An archive that is itself broken is unpacked as far as it reads, and kept
// in prolink/temp: reading it again would give the same.
TEST_F(ZipTransferTest, AnArchiveThatCannotBeReadIsKeptAndHoldsNothingBack)
{
    QFile bad(download + "/bad.zip");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive at all");
    bad.close();
    upload("good.zip", {{"g_control.txt", "g"}});

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"g_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"bad.zip", "good.zip"}));
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 - File could not be extracted"));
    EXPECT_TRUE(log().contains(" - File could not be extracted\r\n" + prolink + "/bad.zip: ")) << log().toStdString();
    EXPECT_TRUE(log().contains(" - The archive bad.zip is kept as " + prolink + "/temp/bad.zip"));
    EXPECT_TRUE(p.person.statuses.contains("File could not be extracted."));

    const QByteArray before = p.logBytes();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(p.logBytes(), before) << "nothing is tried again";
}

// An archive whose name is parked already is not unpacked (it would be
// unpacked again every cycle) and holds back no other; once the parked one
// is moved away, the next run unpacks it. A new archive of the same name
// waits on the server meanwhile.
TEST_F(ZipTransferTest, AnArchiveThatCannotBeParkedHoldsBackNoOther)
{
    upload("a.zip", {{"a_control.txt", "a"}});
    upload("b.zip", {{"b_control.txt", "b"}});
    upload("c.zip", {{"c_control.txt", "c"}});
    QFile(prolink + "/temp/b.zip").open(QIODevice::WriteOnly);

    EXPECT_TRUE(fetch());
    EXPECT_TRUE(filesIn(download).isEmpty());
    EXPECT_EQ(filesIn(prolink), (QStringList{"a_control.txt", "b.zip", "c_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.zip", "c.zip"}));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Archive kept in prolink, not unpacked: an archive of that name is "
                                           "already in "
                                           + prolink + "/temp: b.zip"))
        << p.state.ErrorText.toStdString();

    upload("b.zip", {{"b_control.txt", "b2"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"b.zip"});
    EXPECT_TRUE(log().contains(" - Left on the server until the archive of that name in prolink is unpacked: "
                               "/download/b.zip"));

    QFile::remove(prolink + "/temp/b.zip");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/b_control.txt"), "b");
    EXPECT_TRUE(QFile::exists(prolink + "/temp/b.zip"));
    EXPECT_EQ(filesIn(download), QStringList{"b.zip"}) << "still waits: b.zip is parked again";
}

// A newer export of a file that still waits in prolink (its customers not
// yet written) does not replace it: the archive waits, unpacked later, once
// the link has processed the older file. Files the link does not process
// are replaced as before.
TEST_F(ZipTransferTest, AnArchiveWaitsWhileAFileItWouldReplaceIsNotProcessed)
{
    QFile waiting(prolink + "/S_control.txt");
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write("older customers");
    waiting.close();
    QFile notes(prolink + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    upload("a.zip", {{"notes.txt", "new notes"}, {"s_control.txt", "lower case: another file"}});
    upload("b.zip", {{"notes.txt", "newer notes"}, {"S_control.txt", "newer customers"}});

    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/S_control.txt"), "older customers");
    EXPECT_EQ(readFileBytes(prolink + "/notes.txt"), "new notes");
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"a.zip"});
    EXPECT_TRUE(QFile::exists(prolink + "/b.zip"));
    EXPECT_TRUE(log().contains(" - Archive kept in prolink, not unpacked until " + prolink
                               + "/S_control.txt is processed: b.zip"))
        << log().toStdString();

    QFile::remove(prolink + "/S_control.txt");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/S_control.txt"), "newer customers");
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"a.zip", "b.zip"}));
}

// An entry that cannot be written (here named like prolink's own temp
// folder) fails alone: the control file after it is unpacked, and the
// archive is kept with a line naming the entry.
TEST_F(ZipTransferTest, ABadEntryFailsOnlyItself)
{
    upload("x.zip", {{"temp", "not a folder"}, {"x_control.txt", "x"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"temp", "x_control.txt"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"x.zip"});
    EXPECT_TRUE(log().contains(" - Refused temp of the archive x.zip: a folder of that name is in the way"))
        << log().toStdString();
}

// A small archive that unpacks to gigabytes: the entry is cut off past
// 100 MiB and removed, the rest of the archive lands, and the archive is
// kept with a line naming the limit.
TEST_F(ZipTransferTest, AZipBombIsRefusedAndTheArchiveKept)
{
    const QByteArray bomb = upload("bomb.zip", {{"b_accountproducts_replace.txt", QByteArray(160 << 20, '\0')},
                                                {"b_control.txt", "b"}});
    ASSERT_LT(bomb.size(), 200 << 10);
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"b_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"bomb.zip"});
    EXPECT_EQ(QDir(prolink).entryList(QDir::Hidden | QDir::Files), QStringList{"b_control.txt"});
    EXPECT_TRUE(log().contains(" - Refused b_accountproducts_replace.txt of the archive bomb.zip: it unpacks to "
                               "more than 1000 times its packed size (past 100 MiB)"))
        << log().toStdString();
    EXPECT_TRUE(log().contains(" - The archive bomb.zip is kept as " + prolink + "/temp/bomb.zip"));
}

// A bzip2 bomb of a few hundred bytes: its entry is cut off past 100 MiB,
// and what it unpacked to before that was thrown away, so the control file
// after it still lands.
TEST_F(ZipTransferTest, TheEntriesAfterABombStillLand)
{
    QFile bomb(QStringLiteral(QUORVEL_TEST_DATA) + "/archives/bzip2_bomb.zip");
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    const QByteArray bytes = bomb.readAll();
    ASSERT_LT(bytes.size(), 4096);
    QFile server(download + "/bomb.zip");
    ASSERT_TRUE(server.open(QIODevice::WriteOnly));
    server.write(bytes);
    server.close();

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"b_control.txt", "temp"}));
    EXPECT_EQ(readFileBytes(prolink + "/b_control.txt"), "addAccountFromProgress'A1'\r\n");
    EXPECT_TRUE(log().contains(" - Refused b_accountproducts_replace.txt of the archive bomb.zip: it unpacks to "
                               "more than 1000 times its packed size (past 100 MiB)"))
        << log().toStdString();
    EXPECT_FALSE(log().contains("File could not be extracted"));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"bomb.zip"});
}

// A full disk: the log names the lack of room and the path, the archive
// stays in prolink and none of its files is left (not even the small one
// that fitted); once room is made, the next run unpacks it.
TEST_F(ZipTransferTest, AFullDiskKeepsTheArchiveUntilThereIsRoom)
{
    testing::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    disk.makeRoom();
    base = disk.folder() + "/docs";
    prolink = base + "/prolink";
    ASSERT_TRUE(QDir().mkpath(prolink + "/temp"));
    QFile archive(prolink + "/late.zip");
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(
        makeZip({{"late_control.txt", "first"}, {"late_accountproducts_replace.txt", QByteArray(64 << 10, 'p')}}));
    archive.close();
    // Room for the small file only.
    QFile spare(disk.folder() + "/spare");
    ASSERT_TRUE(spare.open(QIODevice::WriteOnly));
    spare.write(QByteArray(8 << 10, 's'));
    spare.close();
    ASSERT_TRUE(disk.fillAgain());
    ASSERT_TRUE(spare.remove());

    EXPECT_FALSE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"late.zip", "temp"}));
    EXPECT_EQ(QDir(prolink).entryList(QDir::Hidden | QDir::Files), QStringList{"late.zip"});
    EXPECT_TRUE(log().contains(" - File could not be extracted\r\n" + prolink + "/late.zip: Cannot write " + prolink
                               + "/late_accountproducts_replace.txt: No space left on device"))
        << log().toStdString();
    EXPECT_FALSE(log().contains("Unknown error"));

    disk.makeRoom();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"late_accountproducts_replace.txt", "late_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"late.zip"});
}

// An archive with a split price file goes on to the split-archive server
// under the site's name; the marker it left does not make the next archive
// split, in whatever case it was written.
TEST_F(ZipTransferTest, ASplitArchiveIsForwardedUnderTheSitesName)
{
    TestFtpServer splitServer;
    ASSERT_TRUE(splitServer.ready());
    p.platform.SplitArchiveFtpServer = splitServer.server();
    p.platform.SplitArchiveFtpLogin = splitServer.login;
    p.platform.SplitArchiveFtpPassword = splitServer.password;
    const QByteArray split = upload("p.zip", {{"X_ACCOUNTPRODUCTS_REPLACE.SPLIT1", kPrices},
                                              {"x_accountproducts_replace.txt", kPrices}});
    upload("q.zip", {{"q_control.txt", "q"}});

    EXPECT_TRUE(fetch());
    const QString forwarded = site + "_p.zip";
    EXPECT_EQ(readFileBytes(splitServer.path(forwarded)), split);
    EXPECT_FALSE(QFile::exists(splitServer.path(site + "_p.tmp")));
    QFile::remove(splitServer.path(forwarded));
    EXPECT_TRUE(log().contains("10:30:00 " + forwarded + "\" split zip ftpd (1)")) << log().toStdString();
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"q.zip", forwarded}));
    EXPECT_FALSE(QFile::exists(splitServer.path(site + "_q.zip")));
    EXPECT_EQ(filesIn(prolink), (QStringList{"q_control.txt", "temp", "x_accountproducts_replace.txt"}))
        << "the marker is cleared before the next archive";
}

TEST_F(ZipTransferTest, WithoutASplitServerTheArchiveWaitsAndTheLogSaysSo)
{
    upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}});
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(filesIn(prolink + "/temp").isEmpty());
    EXPECT_EQ(filesIn(prolink + "/split"), QStringList{site + "_p.zip"});
    EXPECT_TRUE(log().contains(" " + site + "_p.zip split zip not forwarded: the split-archive server is not set up"));
}

// A split archive the split-archive server did not take waits for the
// next cycle, and is not unpacked again; a server that refused the login
// is asked once per pass.
TEST_F(ZipTransferTest, ASplitArchiveNotForwardedIsSentNextCycle)
{
    TestFtpServer splitServer;
    ASSERT_TRUE(splitServer.ready());
    p.platform.SplitArchiveFtpServer = splitServer.server();
    p.platform.SplitArchiveFtpLogin = splitServer.login;
    p.platform.SplitArchiveFtpPassword = "wrong-pw";
    const QByteArray split = upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}});
    upload("q.zip", {{"q_accountproducts_replace.split1", kPrices}});

    EXPECT_TRUE(fetch());
    const QString forwarded = site + "_p.zip";
    EXPECT_EQ(filesIn(prolink + "/split"), (QStringList{forwarded, site + "_q.zip"}));
    EXPECT_TRUE(filesIn(prolink + "/temp").isEmpty());
    EXPECT_EQ(log().count("ftp failed."), 1) << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(" " + forwarded + " split zip not forwarded after 1 try; it waits in "
                                           + prolink + "/split for the next cycle"))
        << p.state.ErrorText.toStdString();
    EXPECT_EQ(p.state.deadServers.waiting("FTP server " + splitServer.server(), "split archives"), 1);
    EXPECT_FALSE(log().contains("wrong-pw"));

    p.state.deadServers.clear();
    p.platform.SplitArchiveFtpPassword = splitServer.password;
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(splitServer.path(forwarded)), split);
    QFile::remove(splitServer.path(forwarded));
    QFile::remove(splitServer.path(site + "_q.zip"));
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{forwarded, site + "_q.zip"}));
    EXPECT_TRUE(filesIn(prolink + "/split").isEmpty());
    EXPECT_EQ(log().count("split zip ftpd (1)"), 2);
}

} // namespace
} // namespace quorvel
