#include "twoway/progress/ProgressZipTransfer.h"

#include "core/AppState.h"

#include "support/ForwardingFtpClient.h"
#include "support/FullDisk.h"
#include "support/OwnFtpServer.h"
#include "support/PinnedFile.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
// run, and nothing half-fetched is unpacked; the site's other archives and
// files go on.
TEST_F(ZipTransferTest, ADownloadCutShortLeavesTheArchiveOnTheServer)
{
    const QByteArray a = upload("a.zip", {{"a_control.txt", "a"}});
    upload("b.zip", {{"b_control.txt", "b"}});
    client.breakDownloadOf = "a.zip";

    EXPECT_TRUE(fetch());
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

// Bytes that do not read as a whole archive stay on the server for the
// next cycle, with a line, and hold nothing back. An archive at fault that
// is already here (left by an earlier run) is unpacked as far as it reads,
// and kept in prolink/temp: reading it again would give the same.
TEST_F(ZipTransferTest, AnArchiveThatCannotBeReadIsKeptAndHoldsNothingBack)
{
    QFile bad(download + "/bad.zip");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive at all");
    bad.close();
    upload("good.zip", {{"g_control.txt", "g"}});

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"bad.zip"});
    EXPECT_EQ(filesIn(prolink), (QStringList{"g_control.txt", "temp"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"good.zip"});
    EXPECT_TRUE(log().contains(" - Left on the server for the next cycle: /download/bad.zip: it does not read to "
                               "its end: "))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();

    QFile::rename(download + "/bad.zip", prolink + "/left.zip");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"good.zip", "left.zip"}));
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 - File could not be extracted"));
    EXPECT_TRUE(log().contains(" - File could not be extracted\r\n" + prolink + "/left.zip: ")) << log().toStdString();
    EXPECT_TRUE(log().contains(" - The archive left.zip is kept as " + prolink + "/temp/left.zip"));
    EXPECT_TRUE(p.person.statuses.contains("File could not be extracted."));

    const QByteArray before = p.logBytes();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(p.logBytes(), before) << "nothing is tried again";
}

// An export on the server that is not whole yet (the back office is still
// uploading it, or its copy was cut short) stays there with one line and
// nothing of it here; once whole it is fetched and unpacked once.
TEST_F(ZipTransferTest, AnArchiveNotWholeYetStaysOnTheServer)
{
    QByteArray prices;
    for (int i = 0; i < 4000; ++i)
        prices += "x|ean|P" + QByteArray::number(i * 7919 % 100003) + "|A" + QByteArray::number(i % 50)
                  + "|a|b|c|d|1|e|" + QByteArray::number(i) + "\r\n";
    const QByteArray zip = makeZip({{"s_control.txt", "s"}, {"s_accountproducts_replace.txt", prices}});
    const auto growing = [&](const QString&) {
        QFile f(download + "/export.zip");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(zip.mid(zip.size() / 2));
    };
    struct Case {
        const char* what;
        QByteArray onServer;
        std::function<void(ForwardingClient&)> fault;
        QString line;
    };
    const Case cases[] = {
        {"uploaded further after the listing", zip.left(zip.size() / 2),
         [&](ForwardingClient& c) { c.beforeDownload = growing; },
         QStringLiteral("its size changed between the listing and the transfer (%1 bytes listed, %2 transferred)")
             .arg(zip.size() / 2)
             .arg(zip.size() / 2 + zip.size() - zip.size() / 2)},
        {"uploaded further during the transfer", zip.left(zip.size() / 2),
         [&](ForwardingClient& c) { c.afterDownload = growing; },
         QStringLiteral("it is still growing on the server (%1 bytes listed, %2 bytes there now)")
             .arg(zip.size() / 2)
             .arg(zip.size())},
        {"a transfer that ended early", zip, [](ForwardingClient& c) { c.cutDownloadOf = "export.zip"; },
         QStringLiteral("its size changed between the listing and the transfer (%1 bytes listed, %2 transferred)")
             .arg(zip.size())
             .arg(zip.size() / 2)},
        {"an upload that stopped part way", zip.left(zip.size() - 30), [](ForwardingClient&) {},
         QStringLiteral("it does not read to its end: ")},
        {"an upload that stopped between two entries", zip.left(zip.indexOf("PK\x03\x04", 4)), [](ForwardingClient&) {},
         QStringLiteral("it does not read to its end: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(download + "/export.zip");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.onServer);
        f.close();
        ForwardingClient faulty;
        c.fault(faulty);
        const QByteArray before = p.logBytes();
        EXPECT_TRUE(fetch(faulty, server.password()));
        EXPECT_EQ(filesIn(download), QStringList{"export.zip"});
        EXPECT_EQ(filesIn(prolink), QStringList{"temp"});
        EXPECT_EQ(QDir(prolink).entryList(QDir::Hidden | QDir::Files), QStringList{}) << "no copy is left";
        const QString added = QString::fromUtf8(p.logBytes().mid(before.size()));
        EXPECT_TRUE(added.startsWith("v 4.127.0 - 12/12/2026 10:30:00 - Left on the server for the next cycle: "
                                     "/download/export.zip: "
                                     + c.line))
            << added.toStdString();
        EXPECT_EQ(added.count("v 4.127.0"), 1) << added.toStdString();
    }
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();

    QFile f(download + "/export.zip");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(zip);
    f.close();
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(filesIn(download).isEmpty());
    EXPECT_EQ(readFileBytes(prolink + "/s_accountproducts_replace.txt"), prices);
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"export.zip"});
}

// A listed archive that can never be fetched (a folder of that name on the
// server) stays there with its line, every cycle, and holds back no other.
TEST_F(ZipTransferTest, AnArchiveThatCannotBeFetchedHoldsBackOnlyItself)
{
    QDir(download).mkdir("x.zip");
    upload("good.zip", {{"g_control.txt", "g"}});

    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"x.zip"});
    EXPECT_EQ(filesIn(prolink), (QStringList{"g_control.txt", "temp"}));
    EXPECT_TRUE(p.state.ErrorText.contains(" - Counld not transfer file: /download/x.zip"));
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n/download/x.zip: The file does not exist (server: 550 "))
        << log().toStdString();
    upload("next.zip", {{"n_control.txt", "n"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"good.zip", "next.zip"}));
    EXPECT_EQ(log().count("Could not transfer file\r\n/download/x.zip"), 2);
}

// A server that stops answering part way costs one time-out: the archives
// after it are not tried, and the site's files wait for the next cycle.
TEST_F(ZipTransferTest, AServerThatStopsAnsweringPartWayStopsTheSite)
{
    upload("a.zip", {{"a_control.txt", "a"}});
    upload("b.zip", {{"b_control.txt", "b"}});
    upload("c.zip", {{"c_control.txt", "c"}});
    client.beforeDownload = [&](const QString&) { server.freeze(); };

    EXPECT_FALSE(fetch());
    server.resume();
    EXPECT_EQ(filesIn(download), (QStringList{"a.zip", "b.zip", "c.zip"}));
    EXPECT_EQ(filesIn(prolink), QStringList{"temp"});
    EXPECT_EQ(log().count("Could not transfer file"), 1) << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(" - The FTP server " + server.server()
                                           + " stopped answering while /download was fetched; the site's files wait "
                                             "for the next cycle"));
}

// A back office that exports under one fixed name every day has every
// export unpacked once, each parked under a free name beside the earlier
// ones; the same archive fetched twice (its delete on the server failed) is
// dropped with a line, at the fetch or after, and never unpacked again.
TEST_F(ZipTransferTest, AnExportUnderOneFixedNameIsUnpackedEveryDayAndOnlyOnce)
{
    QList<QByteArray> days;
    for (const char* day : {"monday", "tuesday", "wednesday"}) {
        days << upload("export.zip", {{"S_control.txt", day}});
        EXPECT_TRUE(fetch());
        EXPECT_TRUE(filesIn(download).isEmpty());
        EXPECT_EQ(readFileBytes(prolink + "/S_control.txt"), day);
        QFile::remove(prolink + "/S_control.txt"); // the link processed it
    }
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"export.zip", "export_1.zip", "export_2.zip"}));
    EXPECT_EQ(readFileBytes(prolink + "/temp/export_1.zip"), days.at(1));
    EXPECT_TRUE(log().contains(" - The archive export.zip is a new export under a name parked already: it is kept "
                               "as "
                               + prolink + "/temp/export_2.zip"))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();

    // Tuesday's again: dropped, not unpacked.
    QFile again(download + "/export.zip");
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(days.at(1));
    again.close();
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(filesIn(download).isEmpty());
    EXPECT_EQ(filesIn(prolink), QStringList{"temp"});
    EXPECT_EQ(filesIn(prolink + "/temp").size(), 3);
    EXPECT_TRUE(log().contains(" - The archive export.zip holds the same bytes as " + prolink
                               + "/temp/export_1.zip, unpacked already: dropped"));

    // Thursday's waits in prolink while Wednesday's control file is not yet
    // processed; the same bytes again are dropped from the server, other
    // bytes wait there.
    QFile waiting(prolink + "/S_control.txt");
    ASSERT_TRUE(waiting.open(QIODevice::WriteOnly));
    waiting.write("wednesday, not yet processed");
    waiting.close();
    const QByteArray thursday = upload("export.zip", {{"S_control.txt", "thursday"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/export.zip"), thursday);
    upload("export.zip", {{"S_control.txt", "thursday"}});
    EXPECT_TRUE(fetch());
    EXPECT_TRUE(filesIn(download).isEmpty());
    EXPECT_TRUE(log().contains(" - Dropped from the server: /download/export.zip is the archive already in prolink, "
                               "come again"));
    upload("export.zip", {{"S_control.txt", "friday"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(download), QStringList{"export.zip"});
    EXPECT_TRUE(log().contains(" - Left on the server until the archive of that name in prolink is unpacked: "
                               "/download/export.zip"));

    QFile::remove(prolink + "/S_control.txt");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/S_control.txt"), "thursday");
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"export.zip", "export_1.zip", "export_2.zip", "export_3.zip"}));
    QFile::remove(prolink + "/S_control.txt");
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/S_control.txt"), "friday");
    EXPECT_TRUE(filesIn(download).isEmpty());
}

// An archive left in prolink under a hidden name is an archive like any
// other: it is unpacked, and the server's newer one of that name follows.
TEST_F(ZipTransferTest, AHiddenArchiveIsUnpackedLikeAnyOther)
{
    ASSERT_TRUE(testing::writeZip(prolink + "/.a.zip", {{"a_control.txt", "older"}}));
    upload(".a.zip", {{"a2_control.txt", "newer"}});

    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/a_control.txt"), "older");
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files | QDir::Hidden), QStringList{".a.zip"});
    EXPECT_EQ(QDir(download).entryList(QDir::Files | QDir::Hidden), QStringList{".a.zip"})
        << "it waited for the one here";

    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(prolink + "/a2_control.txt"), "newer");
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files | QDir::Hidden), (QStringList{".a.zip", ".a_1.zip"}));
    EXPECT_TRUE(QDir(download).entryList(QDir::Files | QDir::Hidden).isEmpty());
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

// An entry never takes a name the link keeps for itself: its own folders
// (whether they exist yet or not) and archives waiting in prolink (the one
// being unpacked among them). It fails alone: the control file after it is
// unpacked, the archive is kept with a line naming the entry, and a later
// split archive still parks.
TEST_F(ZipTransferTest, ABadEntryFailsOnlyItself)
{
    ASSERT_TRUE(testing::writeZip(prolink + "/b.zip", {{"b_control.txt", "b"}}));
    const QByteArray waiting = readFileBytes(prolink + "/b.zip");
    upload("x.zip", {{"temp", "not a folder"},
                     {"split", "not a folder either"},
                     {"b.zip", "not the archive b"},
                     {"x.zip", "not the archive x"},
                     {"x_control.txt", "x"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink), (QStringList{"b_control.txt", "temp", "x_control.txt"}));
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"b.zip", "x.zip"}));
    EXPECT_EQ(readFileBytes(prolink + "/temp/b.zip"), waiting);
    const QString text = log();
    EXPECT_TRUE(text.contains(" - Refused temp of the archive x.zip: it is named like prolink's own folder temp"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" - Refused split of the archive x.zip: it is named like prolink's own folder split"));
    EXPECT_TRUE(text.contains(" - Refused b.zip of the archive x.zip: it would be taken for an archive waiting in "
                              "prolink"));
    EXPECT_TRUE(text.contains(" - Refused x.zip of the archive x.zip: it would be taken for an archive waiting in "
                              "prolink"));

    upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/split"), QStringList{site + "_p.zip"});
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

// A split archive whose name already waits in prolink/split (or was
// parked) holds back neither the site nor itself: another export takes a
// free name beside it, and the same archive come again is dropped.
TEST_F(ZipTransferTest, ASplitArchiveUnderOneFixedNameIsForwardedEveryDay)
{
    const QByteArray monday = upload("p.zip", {{"x_accountproducts_replace.split1", "monday"}});
    EXPECT_TRUE(fetch());
    const QByteArray tuesday = upload("p.zip", {{"x_accountproducts_replace.split1", "tuesday"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/split"), (QStringList{site + "_p.zip", site + "_p_1.zip"}));
    EXPECT_EQ(readFileBytes(prolink + "/split/" + site + "_p_1.zip"), tuesday);

    QFile again(download + "/p.zip");
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(monday);
    again.close();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/split").size(), 2);
    EXPECT_TRUE(log().contains(" - The archive p.zip holds the same bytes as " + prolink + "/split/" + site
                               + "_p.zip, unpacked already: dropped"))
        << log().toStdString();

    TestFtpServer splitServer;
    ASSERT_TRUE(splitServer.ready());
    p.platform.SplitArchiveFtpServer = splitServer.server();
    p.platform.SplitArchiveFtpLogin = splitServer.login;
    p.platform.SplitArchiveFtpPassword = splitServer.password;
    const QByteArray wednesday = upload("p.zip", {{"x_accountproducts_replace.split1", "wednesday"}});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(readFileBytes(splitServer.path(site + "_p.zip")), monday);
    EXPECT_EQ(readFileBytes(splitServer.path(site + "_p_1.zip")), tuesday);
    EXPECT_EQ(readFileBytes(splitServer.path(site + "_p_2.zip")), wednesday);
    for (const QString& name : {site + "_p.zip", site + "_p_1.zip", site + "_p_2.zip"})
        QFile::remove(splitServer.path(name));
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{site + "_p.zip", site + "_p_1.zip", site + "_p_2.zip"}));
    EXPECT_FALSE(QDir(prolink + "/split").exists());

    // Monday's once more, now parked: still dropped.
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(monday);
    again.close();
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp").size(), 3);
    EXPECT_FALSE(QFile::exists(splitServer.path(site + "_p_3.zip")));
}

// Something an older version left in prolink under the name of one of the
// link's own folders (an entry it unpacked, a link, one that leads nowhere)
// holds back no archive and the site's files go on: it is moved into
// prolink/temp under a free name, whole, with a line, and the folder made.
TEST_F(ZipTransferTest, WhatIsInTheWayOfProlinksOwnFoldersIsKeptAsideAndHoldsNothingBack)
{
    const QByteArray held = "an entry an older version unpacked";
    const QString elsewhere = p.folder() + "/elsewhere";
    const QString gone = p.folder() + "/gone";
    const auto file = [&](const QString& at) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(held) == held.size();
    };
    const auto unreadable = [&](const QString& at) { return file(at) && QFile::setPermissions(at, {}); };
    const auto linkTo = [](const QString& target) {
        return [target](const QString& at) {
            std::error_code error;
            std::filesystem::create_symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData(),
                                            error);
            return !error;
        };
    };
    struct Case {
        const char* what;
        QString folder;
        std::function<bool(const QString&)> make;
        QString said;       // how the line names it
        QStringList inTemp; // parked there already
        QString keptAs;
    };
    const Case cases[] = {
        {"a file in the way of split", "split", file, "A file named split", {}, "split"},
        {"one no one may read", "split", unreadable, "A file named split", {}, "split"},
        {"temp holds split and split_1 already", "split", file, "A file named split", {"split", "split_1"}, "split_2"},
        {"a link to a file", "split", linkTo(elsewhere), "A link named split to " + elsewhere, {}, "split"},
        {"a link that leads nowhere",
         "split",
         linkTo(gone),
         "A link named split to " + gone + ", which leads nowhere,",
         {},
         "split"},
        {"a file in the way of temp", "temp", file, "A file named temp", {}, "temp"},
        {"a link that leads nowhere for temp",
         "temp",
         linkTo(gone),
         "A link named temp to " + gone + ", which leads nowhere,",
         {},
         "temp"},
    };
    ASSERT_TRUE(file(elsewhere));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(prolink).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(c.folder == "temp" ? prolink : prolink + "/temp"));
        for (const QString& name : c.inTemp) {
            ASSERT_TRUE(QFile(prolink + "/temp/" + name).open(QIODevice::WriteOnly));
        }
        const QString inTheWay = prolink + "/" + c.folder;
        ASSERT_TRUE(c.make(inTheWay));
        const QFileInfo there(inTheWay);
        const bool wasLink = there.isSymLink();
        const QString target = there.symLinkTarget();
        const QFile::Permissions permissions = there.permissions();
        upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}, {"x_accountproducts_amend.txt", kPrices}});
        upload("q.zip", {{"q_control.txt", "q"}});

        const QByteArray logBefore = p.logBytes();
        EXPECT_TRUE(fetch()) << "the site's files go on";
        EXPECT_EQ(filesIn(prolink + "/split"), QStringList{site + "_p.zip"});
        EXPECT_TRUE(QFile::exists(prolink + "/temp/q.zip"));
        EXPECT_TRUE(QFile::exists(prolink + "/x_accountproducts_amend.txt"));
        EXPECT_TRUE(QFile::exists(prolink + "/q_control.txt"));
        const QFileInfo kept(prolink + "/temp/" + c.keptAs);
        EXPECT_EQ(kept.isSymLink(), wasLink);
        if (wasLink) {
            EXPECT_EQ(kept.symLinkTarget(), target);
        } else {
            EXPECT_EQ(readFileBytes(kept.filePath()), held);
            EXPECT_EQ(kept.permissions(), permissions);
        }
        const QString added = QString::fromUtf8(p.logBytes().mid(logBefore.size()));
        EXPECT_TRUE(added.contains(" - " + c.said + " was in the way of the folder " + inTheWay + ": it is kept as "
                                   + kept.filePath()))
            << added.toStdString();
        EXPECT_FALSE(added.contains("Problem getting Progress zip file"));
    }
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();
}

// A site whose files are put into prolink by hand, with no server set,
// still has its price files write into temp: what is in the way of temp is
// kept aside there too.
TEST_F(ZipTransferTest, WithoutAServerWhatIsInTheWayOfTempIsKeptAsideAllTheSame)
{
    ASSERT_TRUE(QDir(prolink + "/temp").removeRecursively());
    QFile inTheWay(prolink + "/temp");
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("an entry an older version unpacked");
    inTheWay.close();

    EXPECT_TRUE(GetZippedFiles(p.ctx, client, "", "", "", base, "/download", site));
    EXPECT_EQ(filesIn(prolink + "/temp"), QStringList{"temp"});
    EXPECT_EQ(readFileBytes(prolink + "/temp/temp"), "an entry an older version unpacked");
    EXPECT_TRUE(log().contains(" - A file named temp was in the way of the folder " + prolink + "/temp: it is kept as "
                               + prolink + "/temp/temp"))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();
}

// An archive that was unpacked but cannot be parked (a file in the way of
// prolink/split that cannot be moved either) leaves none of its files to be
// processed before it is parked, and stays in prolink for the next cycle;
// with one in the way of temp, no archive is unpacked at all.
TEST_F(ZipTransferTest, AnArchiveThatCannotBeParkedLeavesNoneOfItsFiles)
{
    QFile inTheWay(prolink + "/split");
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    upload("p.zip", {{"x_accountproducts_replace.split1", kPrices}, {"x_accountproducts_amend.txt", kPrices}});
    {
        testing::PinnedFile pinned(prolink + "/split");
        if (!pinned.ready())
            GTEST_SKIP() << pinned.why().toStdString();

        EXPECT_FALSE(fetch());
        EXPECT_EQ(filesIn(prolink), (QStringList{"p.zip", "split", "temp"}));
        EXPECT_TRUE(filesIn(prolink + "/temp").isEmpty());
        EXPECT_TRUE(log().contains(" - Problem getting Progress zip file - Cannot make the folder " + prolink
                                   + "/split: A file named split is in the way and cannot be moved: "))
            << log().toStdString();
        EXPECT_TRUE(log().contains("\r\nThe archive p.zip stays in " + prolink));
    }
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/split"), QStringList{site + "_p.zip"});
    EXPECT_TRUE(QFile::exists(prolink + "/x_accountproducts_amend.txt"));

    QDir(prolink).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(prolink));
    ASSERT_TRUE(QFile(prolink + "/temp").open(QIODevice::WriteOnly));
    upload("q.zip", {{"q_control.txt", "q"}});
    {
        testing::PinnedFile pinned(prolink + "/temp");
        ASSERT_TRUE(pinned.ready()) << pinned.why().toStdString();
        EXPECT_FALSE(fetch());
        EXPECT_EQ(filesIn(prolink), (QStringList{"q.zip", "temp"}));
        EXPECT_TRUE(log().contains(" - Problem getting Progress zip file - Cannot make the folder " + prolink
                                   + "/temp: A file named temp is in the way and cannot be moved: "))
            << log().toStdString();
    }
    EXPECT_TRUE(fetch());
    EXPECT_EQ(filesIn(prolink + "/temp"), (QStringList{"q.zip", "temp"}));
    EXPECT_TRUE(QFile::exists(prolink + "/q_control.txt"));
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
