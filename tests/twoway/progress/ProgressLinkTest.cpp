#include "twoway/progress/ProgressLink.h"

#include "adapters/CurlFtpClient.h"
#include "core/SettingsTable.h"
#include "core/SiteWalk.h"
#include "support/ForwardingFtpClient.h"
#include "support/OwnFtpServer.h"
#include "support/PinnedFile.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"
#include "twoway/progress/ProgressCustomers.h"
#include "webdb/TirovanConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorvel {
namespace {

using testing::makeZip;
using testing::OwnFtpServer;
using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price)
{
    return "x|ean|" + product + '|' + account + "|a|b|c|d|1|e|" + price + "\r\n";
}

// One web site on the REST route whose Progress archives wait in the
// platform file server's "/download".
class ProgressLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ready());
        applySettingDefaults(p.settings, p.folder(), p.platform);
        download = server.makeFolder("download");
        docs = p.folder() + "/docs";
        prolink = docs + "/prolink";
        QDir().mkpath(prolink + "/temp");
        p.settings.txtPrefix = "SITE";
        p.settings.txtDatabase = "shop_12";
        p.settings.txtXmlSitesToUse = "1";
        p.settings.txtDocumentPath = docs;
        p.settings.txtFTPAddress = server.server();
        p.settings.txtFtpLogin = server.login();
        p.settings.txtFtpPassword = server.password();
        p.settings.txtTirovanX0 = api.baseUrl();
        p.settings.txtTirovanX1 = "KEY";
    }
    void upload(const QString& name, const QList<testing::TestZipEntry>& entries)
    {
        QFile f(download + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(makeZip(entries));
    }
    void leave(const QString& name, const QByteArray& bytes)
    {
        QFile f(prolink + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void run(bool isLastSite = true) { link.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 1), isLastSite, true); }
    QStringList files() const { return QDir(prolink).entryList(QDir::Files, QDir::Name); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }
    // The names of the files posted to the platform, in order.
    QStringList posted() const
    {
        QStringList names;
        for (const auto& r : api.requests()) {
            const qsizetype at = r.body.indexOf("filename=\"") + 10;
            names << QString::fromUtf8(r.body.mid(at, r.body.indexOf('"', at) - at));
        }
        return names;
    }

    OwnFtpServer server;
    RestStandIn api;
    TestProgram p;
    CurlFtpClient ftp{10, 10};
    ProgressLink link{p.ctx, ftp, ProgressCustomerImport{}};
    QString download, docs, prolink;
};

// An archive's price files are sent amend first, one document per account,
// and deleted; what is not a Progress file stays.
TEST_F(ProgressLinkTest, AnArchivesPriceFilesGoToThePlatformAmendFirst)
{
    upload("progress.zip",
           {{"s_accountproducts_replace.txt", priceLine("B2", "P1", "250") + priceLine("A1", "P2", "300")},
            {"S_ACCOUNTPRODUCTS_AMEND.TXT", priceLine("C3", "P3", "99")},
            {"notes.txt", "not for the link"},
            {"s_accountproducts_replace.txt.bak", priceLine("D4", "P4", "1")}});
    run();

    EXPECT_EQ(posted(), (QStringList{"C3-20261212103000_amend_prices.xml", "A1-20261212103000_replace_prices.xml",
                                     "B2-20261212103000_replace_prices.xml"}));
    EXPECT_EQ(files(), (QStringList{"notes.txt", "s_accountproducts_replace.txt.bak", "schema.ini"}));
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files), QStringList{"progress.zip"});
    const QString text = log();
    EXPECT_TRUE(text.contains("10:30:00 SITE - going in to GetZippedFiles\r\n"));
    EXPECT_TRUE(text.contains("10:30:00 SITE - going in to S_ACCOUNTPRODUCTS_AMEND.TXT\r\n"));
    EXPECT_TRUE(text.contains("10:30:00 SITE xml file: " + prolink + "/s_accountproducts_replace.txt processed OK"))
        << text.toStdString();
    EXPECT_TRUE(text.indexOf("AMEND.TXT processed OK") < text.indexOf("going in to s_accountproducts_replace.txt"));
    EXPECT_EQ(p.person.statuses.last(), "Processing Progress Contract Prices");
}

// A name on the server that would leave prolink is left there with a log
// line; the site's other archives are fetched and their files processed.
TEST_F(ProgressLinkTest, ARefusedNameOnTheServerHoldsTheSiteBackNoLonger)
{
    upload("progress.zip", {{"s_accountproducts_amend.txt", priceLine("C3", "P3", "99")}});
    testing::ForwardingClient listing;
    listing.extraNames = {"../evil.zip"};
    ProgressLink refusing(p.ctx, listing, ProgressCustomerImport{});
    refusing.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 1), true, true);

    EXPECT_EQ(posted(), QStringList{"C3-20261212103000_amend_prices.xml"});
    EXPECT_EQ(files(), QStringList{"schema.ini"});
    EXPECT_TRUE(log().contains(" - Refused file name from the FTP server, left on the server: /download/../evil.zip"))
        << log().toStdString();
}

// A listed archive that can never be fetched (a folder named like one)
// stays on the server with its line; the good archive beside it is
// processed in the same cycle.
TEST_F(ProgressLinkTest, AnArchiveThatCannotBeFetchedHoldsBackOnlyItself)
{
    QDir(download).mkdir("x.zip");
    upload("progress.zip", {{"s_accountproducts_amend.txt", priceLine("C3", "P3", "99")}});
    run();
    EXPECT_EQ(posted(), QStringList{"C3-20261212103000_amend_prices.xml"});
    EXPECT_EQ(files(), QStringList{"schema.ini"});
    EXPECT_TRUE(QDir(download + "/x.zip").exists());
    EXPECT_TRUE(log().contains(" - Could not transfer file\r\n/download/x.zip: ")) << log().toStdString();
}

// The bodies of the documents posted, in order.
QList<QByteArray> bodiesOf(const RestStandIn& api)
{
    QList<QByteArray> bodies;
    for (const auto& r : api.requests())
        bodies << r.body;
    return bodies;
}

// A back office that exports under one fixed name every day: each export's
// prices go once, and the same archive fetched twice goes no more.
TEST_F(ProgressLinkTest, AnExportUnderOneFixedNameIsProcessedEveryDayAndOnlyOnce)
{
    QList<QByteArray> exports;
    for (const char* price : {"101", "202", "303"}) {
        upload("export.zip", {{"s_accountproducts_amend.txt", priceLine("C3", "P3", price)}});
        exports << testing::readFileBytes(download + "/export.zip");
        run();
        run(); // nothing new
    }
    const QList<QByteArray> bodies = bodiesOf(api);
    ASSERT_EQ(bodies.size(), 3) << log().toStdString();
    EXPECT_TRUE(bodies.at(0).contains("1.01"));
    EXPECT_TRUE(bodies.at(1).contains("2.02"));
    EXPECT_TRUE(bodies.at(2).contains("3.03"));

    QFile again(download + "/export.zip");
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(exports.at(1));
    again.close();
    run();
    run();
    EXPECT_EQ(api.requests().size(), 3u);
    EXPECT_TRUE(QDir(download).isEmpty());
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files),
              (QStringList{"export.zip", "export_1.zip", "export_2.zip"}));
}

// The same for an archive that carries a split price file and waits for
// the split-archive server: every export's amend prices go once.
TEST_F(ProgressLinkTest, ASplitArchiveUnderOneFixedNameIsProcessedEveryDayAndOnlyOnce)
{
    QList<int> postsPerCycle;
    for (const char* price : {"101", "202", "303"}) {
        upload("p.zip", {{"x_accountproducts_replace.split1", "part"},
                         {"s_accountproducts_amend.txt", priceLine("C3", "P3", price)}});
        for (int cycle = 0; cycle < 2; ++cycle) {
            const size_t before = api.requests().size();
            run();
            postsPerCycle << int(api.requests().size() - before);
        }
    }
    EXPECT_EQ(postsPerCycle, (QList<int>{1, 0, 1, 0, 1, 0})) << log().toStdString();
    EXPECT_EQ(QDir(prolink + "/split").entryList(QDir::Files),
              (QStringList{"shop_12_p.zip", "shop_12_p_1.zip", "shop_12_p_2.zip"}));
}

// An export the back office is still uploading while the link polls: it
// stays on the server until it is whole, and is then processed once.
TEST_F(ProgressLinkTest, AnExportStillUploadingIsTakenOnlyWhenWholeAndProcessedOnce)
{
    QByteArray prices;
    quint32 seed = 12345;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 1103515245u + 12345u;
        prices += priceLine("A" + QByteArray::number(i % 20), "P" + QByteArray::number(seed % 1000003),
                            QByteArray::number(seed % 9973));
    }
    const QByteArray zip = makeZip({{"s_accountproducts_amend.txt", prices}});
    ASSERT_GT(zip.size(), 150 << 10);
    std::atomic<bool> finished{false};
    std::thread uploader([&] {
        QFile f(download + "/export.zip");
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (qsizetype at = 0; at < zip.size(); at += 8 << 10) {
            f.write(zip.mid(at, 8 << 10));
            QThread::msleep(40);
        }
        f.close();
        finished = true;
    });
    int cycles = 0;
    while (cycles < 400 && (!finished || QFile::exists(download + "/export.zip"))) {
        run();
        ++cycles;
        if (!QFile::exists(download + "/export.zip") && QFile::exists(prolink + "/temp/export.zip")) {
            // Taken off the server: then only whole.
            EXPECT_EQ(testing::readFileBytes(prolink + "/temp/export.zip"), zip);
        }
    }
    uploader.join();
    EXPECT_FALSE(QFile::exists(download + "/export.zip"));
    EXPECT_GT(log().count(" - Left on the server for the next cycle: /download/export.zip: "), 0)
        << "the link polled while the upload went on";
    QStringList accounts;
    for (const QString& name : posted())
        accounts << name.section(QLatin1Char('-'), 0, 0);
    accounts.sort();
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << "A" + QString::number(i);
    expected.sort();
    EXPECT_EQ(accounts, expected) << "each account's document once";
    EXPECT_FALSE(log().contains("File could not be extracted"));
}

// A site before the last 2-way site of its document folder processes the
// files but leaves them to the next; the folder is one however it is
// spelled. A site whose folder is its own deletes what it processed, though
// later sites follow in the walk, and so does one followed in its folder
// only by a site the walk does not run (it has no web database and no key).
TEST_F(ProgressLinkTest, ASiteBeforeTheLastOfItsFolderProcessesButLeavesTheFiles)
{
    struct Case {
        const char* name;
        QString secondFolder; // the second 2-way site's document folder
        bool leaves;
        QString keys = "KEY;KEY2";
    };
    const QString own = p.folder() + "/docs2";
    QDir().mkpath(own + "/prolink/temp");
    const QString linked = p.folder() + "/docs-link";
    ASSERT_TRUE(QFile::link(docs, linked));
    const Case cases[] = {
        {"the same folder, named once", "", true},
        {"the same folder, named for each site", docs, true},
        {"the same folder, spelled otherwise", p.folder() + "/./docs2/../docs/", true},
        {"the same folder, through a link", linked, true},
        {"a folder of its own", own, false},
        {"the same folder, the next site not run", docs, false, "KEY;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100"));
        p.settings.txtPrefix = "SITE;SITE2";
        p.settings.txtXmlSitesToUse = "1;1";
        p.settings.txtTirovanX1 = c.keys;
        p.settings.txtDocumentPath = c.secondFolder.isEmpty() ? docs : docs + ";" + c.secondFolder;
        const size_t before = posted().size();
        const qsizetype deletedBefore = log().count("processed OK");
        run(false);
        EXPECT_EQ(posted().size(), before + 1);
        EXPECT_EQ(files().contains("s_accountproducts_replace.txt"), c.leaves);
        EXPECT_EQ(log().count("processed OK") - deletedBefore, c.leaves ? 0 : 1);
        QFile::remove(prolink + "/s_accountproducts_replace.txt");
        QFile::remove(prolink + "/temp/s_accountproducts_replace.txt.sent");
    }
}

// Files left from an earlier run are not taken for fresh ones when the
// server could not be asked.
TEST_F(ProgressLinkTest, AFailedFetchProcessesNothing)
{
    leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100"));
    p.settings.txtFtpPassword = "wrong-pw";
    run();
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(files(), QStringList{"s_accountproducts_replace.txt"});
    EXPECT_FALSE(log().contains("going in to s_accountproducts_replace.txt"));

    // A site without an FTP server works on what lies in its folder.
    p.settings.txtFTPAddress = "";
    run();
    EXPECT_EQ(posted(), QStringList{"A1-20261212103000_replace_prices.xml"});
    EXPECT_EQ(files(), QStringList{"schema.ini"});
}

TEST_F(ProgressLinkTest, ReplaceFilesFollowTheSettings)
{
    p.settings.txtFTPAddress = "";
    leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100"));
    p.settings.chkProgressDontProcessReplaceFile = "1";
    run();
    run();
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(log().count("10:30:00 - Did not process s_accountproducts_replace.txt\r\n"), 2);
    EXPECT_EQ(files(), QStringList{"s_accountproducts_replace.txt"});

    p.settings.chkProgressDontProcessReplaceFile = "0";
    p.settings.chkProgressUseSlowMethod = "1";
    run();
    EXPECT_EQ(posted(), QStringList{"A1-20261212103000_replace_prices.xml"});
    EXPECT_TRUE(log().contains("10:30:00 xml file: " + prolink + "/s_accountproducts_replace.txt processed OK"));
}

// Ten refused hand-overs: the price file stays, and comes again next cycle.
TEST_F(ProgressLinkTest, APriceFileWhoseDocumentWasNotTakenStaysForTheNextCycle)
{
    p.settings.txtFTPAddress = "";
    api.script("POST", "/pricing/bulk", std::vector<StandInReply>(10, {503, "busy", {}}));
    leave("s_accountproducts_amend.txt", priceLine("A1", "P1", "100"));
    run();
    EXPECT_EQ(posted().size(), 10);
    EXPECT_EQ(files(), (QStringList{"s_accountproducts_amend.txt", "schema.ini"}));
    EXPECT_TRUE(p.state.ErrorText.contains("amend contract not sent after 10 tries"));

    p.state.deadServers.clear(); // the next cycle
    run();
    EXPECT_EQ(posted().size(), 11);
    EXPECT_EQ(files(), QStringList{"schema.ini"});
}

// A program killed after every document of a price file was taken, before
// the file was deleted: the next cycle sends none of them again. (Here the
// file is mounted on itself, so its deletion fails where a kill would stop.)
TEST_F(ProgressLinkTest, APriceFileLeftByAKillAfterItsLastDocumentIsNotSentAgain)
{
    p.settings.txtFTPAddress = "";
    leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200"));
    {
        testing::PinnedFile pinned(prolink + "/s_accountproducts_replace.txt");
        if (!pinned.ready())
            GTEST_SKIP() << pinned.why().toStdString();
        run();
        EXPECT_EQ(posted().size(), 2);
        EXPECT_TRUE(files().contains("s_accountproducts_replace.txt"));
    }
    run(); // the program started again
    EXPECT_EQ(posted().size(), 2) << posted().join(' ').toStdString();
    EXPECT_EQ(log().count("replace contract already sent"), 2) << log().toStdString();
    EXPECT_EQ(files(), QStringList{"schema.ini"});
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files), QStringList{}); // the record went after the file
}

// A record written by an earlier version, which named a shop by its
// platform's address alone, still counts: a document it says was taken is
// not sent again by the only site of the folder on that platform. Where two
// sites of the folder send to that platform the line could mean either
// shop, and the document goes again rather than one shop losing it.
TEST_F(ProgressLinkTest, ARecordOfAnEarlierVersionStillCounts)
{
    p.settings.txtFTPAddress = "";
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "two sites of the folder on the platform" : "one site on the platform");
        p.settings.txtPrefix = shared ? "SITE;SITE2" : "SITE";
        p.settings.txtXmlSitesToUse = shared ? "1;1" : "1";
        p.settings.txtTirovanX1 = shared ? "KEY;KEY2" : "KEY";
        leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200"));
        std::vector<StandInReply> replies{testing::asUsual()};
        replies.insert(replies.end(), 10, {503, "busy", {}});
        api.script("POST", "/pricing/bulk", replies);
        const qsizetype before = posted().size();
        run(!shared); // A1 taken, B2 not
        p.state.deadServers.clear();
        ASSERT_EQ(posted().size(), before + 11);
        // The record as an earlier version wrote it: no mark, the platform's address alone.
        const QString recordPath = prolink + "/temp/s_accountproducts_replace.txt.sent";
        QFile record(recordPath);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(record.readAll());
        record.close();
        EXPECT_FALSE(text.contains("KEY")) << text.toStdString(); // the key is never written as it stands
        text.replace("\n+", "\n").replace(QRegularExpression(" key [0-9a-f]{16}\t"), "\t");
        ASSERT_TRUE(text.contains("\n" + api.baseUrl() + "\treplace\tA1\t")) << text.toStdString();
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write(text.toUtf8());
        record.close();

        run(!shared);
        p.state.deadServers.clear();
        QStringList again;
        for (qsizetype i = before + 11; i < posted().size(); ++i)
            again << posted()[i].section('-', 0, 0);
        EXPECT_EQ(again, shared ? QStringList({"A1", "B2"}) : QStringList({"B2"}));
        QFile::remove(prolink + "/s_accountproducts_replace.txt");
        QFile::remove(recordPath);
    }
}

// Two sites whose document folder is one (the second names none of its
// own), each a shop of its own, on one platform or on two. The second stops
// part way (its key is refused, as a program killed there would stop): the
// next cycle sends neither shop a document it took already, and each shop
// gets each account's document once. A document one shop took is never
// taken for the other's.
TEST_F(ProgressLinkTest, SitesSharingAFolderGetEachDocumentOnceAfterTheLastOneStopped)
{
    for (const bool onePlatform : {true, false}) {
        SCOPED_TRACE(onePlatform ? "one platform" : "two platforms");
        RestStandIn first, second;
        RestStandIn& secondsPlatform = onePlatform ? first : second;
        p.settings.txtFTPAddress = "";
        p.settings.txtPrefix = "S1;S2";
        p.settings.txtDatabase = "shop_12;shop_13";
        p.settings.txtXmlSitesToUse = "1;1";
        p.settings.txtTirovanX0 = onePlatform ? first.baseUrl() : first.baseUrl() + ";" + second.baseUrl();
        p.settings.txtTirovanX1 = "KEY1;KEY2";
        leave("s_accountproducts_replace.txt",
              priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200") + priceLine("C3", "P3", "300"));
        // The second site's second document: its key is refused.
        std::vector<StandInReply> replies(onePlatform ? 4 : 1, testing::asUsual());
        replies.push_back({401, R"({"status":"error","message":"invalid key"})", {}});
        secondsPlatform.script("POST", "/pricing/bulk", replies);
        const auto cycle = [&] {
            link.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 2), false, true);
            link.ProcessProgressTwoWay(readSiteValues(p.settings, 2, 2), true, true);
            p.state.deadServers.clear();
        };
        // The accounts each shop took, in order.
        const auto takenBy = [&](const QByteArray& key) {
            QStringList accounts;
            for (const RestStandIn* api : {&first, &second}) {
                for (const auto& r : api->requests()) {
                    const qsizetype at = r.body.indexOf("<BackOfficeAccount>") + 19;
                    if (*r.header("Authorization") == "Bearer " + key)
                        accounts << QString::fromUtf8(r.body.mid(at, r.body.indexOf('<', at) - at));
                }
            }
            return accounts;
        };

        cycle();
        EXPECT_EQ(takenBy("KEY1"), (QStringList{"A1", "B2", "C3"}));
        EXPECT_EQ(takenBy("KEY2"), (QStringList{"A1", "B2"})); // B2 refused
        EXPECT_TRUE(files().contains("s_accountproducts_replace.txt"));

        cycle();
        EXPECT_EQ(takenBy("KEY1"), (QStringList{"A1", "B2", "C3"})) << log().toStdString();
        EXPECT_EQ(takenBy("KEY2"), (QStringList{"A1", "B2", "B2", "C3"})) << log().toStdString();
        EXPECT_EQ(files(), QStringList{"schema.ini"});
        EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files), QStringList{}); // the record went after the file
    }
}

// Two sites sharing a folder, each a shop on a platform of its own. The
// first cannot finish the files (its platform takes none of a document's
// tries, its customer import fails) while the second does: the files stay
// until the first finished them in a later cycle, so that its shop loses
// nothing; each shop gets each document once.
TEST_F(ProgressLinkTest, AFileSitesShareStaysUntilEachOfThemFinishedIt)
{
    RestStandIn first, second;
    p.settings.txtFTPAddress = "";
    p.settings.txtPrefix = "S1;S2";
    p.settings.txtDatabase = "shop_12;shop_13";
    p.settings.txtXmlSitesToUse = "1;1";
    // Another host name: a platform that takes none of a file's tries is
    // given up for the pass by its host.
    QString secondUrl = second.baseUrl();
    secondUrl.replace("127.0.0.1", "localhost");
    p.settings.txtTirovanX0 = first.baseUrl() + ";" + secondUrl;
    p.settings.txtTirovanX1 = "KEY1;KEY2";
    leave("s_accountproducts_replace.txt",
          priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200") + priceLine("C3", "P3", "300"));
    leave("s_control.txt", "addAccountFromProgress(\"A1\")\r\n");
    std::vector<StandInReply> replies{testing::asUsual()};
    replies.insert(replies.end(), 10, {503, "busy", {}});
    first.script("POST", "/pricing/bulk", replies);
    bool firstImports = false;
    QStringList imported;
    ProgressLink shared(p.ctx, ftp, [&](const QString&, const SiteValues& site, bool) {
        imported << site.sitePrefix;
        return site.siteNumber == 2 || firstImports;
    });
    const auto cycle = [&] {
        shared.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 2), false, true);
        shared.ProcessProgressTwoWay(readSiteValues(p.settings, 2, 2), true, true);
        p.state.deadServers.clear();
    };
    const auto accounts = [](const RestStandIn& api) {
        QStringList out;
        for (const auto& r : api.requests()) {
            const qsizetype at = r.body.indexOf("<BackOfficeAccount>") + 19;
            out << QString::fromUtf8(r.body.mid(at, r.body.indexOf('<', at) - at));
        }
        out.removeDuplicates(); // the refused tries of one document
        return out;
    };

    cycle();
    EXPECT_EQ(accounts(first), (QStringList{"A1", "B2"}));
    EXPECT_EQ(accounts(second), (QStringList{"A1", "B2", "C3"}));
    EXPECT_EQ(imported, (QStringList{"S1", "S2"}));
    EXPECT_EQ(files(), (QStringList{"s_accountproducts_replace.txt", "s_control.txt", "schema.ini"}));
    EXPECT_EQ(log().count(" kept: a site before this one that shares its folder did not finish it"), 2)
        << log().toStdString();

    firstImports = true;
    cycle();
    EXPECT_EQ(first.requests().size(), 13u); // A1, B2 ten times refused, B2, C3
    EXPECT_EQ(accounts(first), (QStringList{"A1", "B2", "C3"}));
    EXPECT_EQ(second.requests().size(), 3u);
    EXPECT_EQ(imported, (QStringList{"S1", "S2", "S1", "S2"}));
    EXPECT_EQ(files(), QStringList{"schema.ini"});
    EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files), QStringList{});
}

// Two sites sharing a folder. A file the first did not take in this cycle
// (it came after the first's listing, as a later site's fetch brings it,
// or the first's fetch failed, so it processed nothing) is not deleted by
// the second: it stays until the first finished it in its next go, and each
// shop gets its document once.
TEST_F(ProgressLinkTest, AFileAnEarlierSiteOfTheFolderDidNotTakeWaitsForIt)
{
    for (const bool fetchFails : {false, true}) {
        SCOPED_TRACE(fetchFails ? "the first site's fetch failed" : "the file came after the first site's listing");
        RestStandIn api;
        p.settings.txtPrefix = "S1;S2";
        p.settings.txtDatabase = "shop_12;shop_13";
        p.settings.txtXmlSitesToUse = "1;1";
        p.settings.txtTirovanX0 = api.baseUrl();
        p.settings.txtTirovanX1 = "KEY1;KEY2";
        p.settings.txtFTPAddress = fetchFails ? server.server() + ";" : QString();
        p.settings.txtFtpPassword = "wrong;";
        ProgressLink shared(p.ctx, ftp, ProgressCustomerImport{});
        const auto site = [&](int i) { shared.ProcessProgressTwoWay(readSiteValues(p.settings, i, 2), i == 2, true); };
        const auto takenBy = [&](const QByteArray& key) {
            QStringList accounts;
            for (const auto& r : api.requests()) {
                const qsizetype at = r.body.indexOf("<BackOfficeAccount>") + 19;
                if (*r.header("Authorization") == "Bearer " + key)
                    accounts << QString::fromUtf8(r.body.mid(at, r.body.indexOf('<', at) - at));
            }
            return accounts;
        };
        if (fetchFails)
            leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100"));
        site(1);
        if (!fetchFails)
            leave("s_accountproducts_replace.txt", priceLine("A1", "P1", "100"));
        site(2);
        p.state.deadServers.clear();
        EXPECT_EQ(takenBy("KEY1"), QStringList{});
        EXPECT_EQ(takenBy("KEY2"), QStringList{"A1"});
        EXPECT_TRUE(files().contains("s_accountproducts_replace.txt")) << log().toStdString();

        p.settings.txtFTPAddress = "";
        site(1);
        site(2);
        EXPECT_EQ(takenBy("KEY1"), QStringList{"A1"});
        EXPECT_EQ(takenBy("KEY2"), QStringList{"A1"});
        EXPECT_FALSE(files().contains("s_accountproducts_replace.txt")) << log().toStdString();
        EXPECT_EQ(QDir(prolink + "/temp").entryList(QDir::Files), QStringList{});
    }
}

TEST_F(ProgressLinkTest, ControlFilesWaitForTheCustomerImport)
{
    p.settings.txtFTPAddress = "";
    leave("ABC_CONTROL.TXT", "addAccountFromProgress'A1'\r\n");
    leave("abc_control.txt.bak", "");
    QStringList imported;
    ProgressLink withImport(p.ctx, ftp, [&](const QString& path, const SiteValues& site, bool silent) {
        imported << path + " " + site.sitePrefix + (silent ? " silent" : "");
        return true;
    });
    run();
    EXPECT_EQ(files(), (QStringList{"ABC_CONTROL.TXT", "abc_control.txt.bak"}));
    EXPECT_TRUE(log().contains(" ABC_CONTROL.TXT left in the folder"));

    withImport.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 1), true, true);
    EXPECT_EQ(imported, QStringList{prolink + "/ABC_CONTROL.TXT SITE silent"});
    EXPECT_EQ(files(), QStringList{"abc_control.txt.bak"});
    EXPECT_EQ(p.person.statuses.last(), "Processing Progress Customers");
}

// An archive with a control file and a price file, end to end: the
// customer reaches the platform before its prices, and both files go.
TEST_F(ProgressLinkTest, AnArchivesCustomersGoBeforeItsPrices)
{
    api.seedModel("{}");
    TirovanConnection connection;
    ProgressCustomers customers(p.ctx, connection);
    ProgressLink withCustomers(p.ctx, ftp, [&](const QString& path, const SiteValues& site, bool silent) {
        return customers.processProgressCustomers(path, site, silent);
    });
    upload("progress.zip",
           {{"s_accountproducts_replace.txt", priceLine("A1", "P1", "250")},
            {"S_Control.txt", "addAccountFromProgress'A1','Lee & Co','','','','','','','','','','GBP','Ann','Lee',"
                              "'ann@example.com'\r\n"
                              "addAddress'LS1 1AA','1 High St'+CHAR(13)+CHAR(10)+'Leeds','A1','0'\r\n"}});
    withCustomers.ProcessProgressTwoWay(readSiteValues(p.settings, 1, 1), true, true);

    const JsonValue model = api.model();
    ASSERT_EQ(model["customers"].count(), 1) << log().toStdString();
    EXPECT_EQ(model["customers"].at(1)["account_number"].text(), QStringLiteral("A1"));
    const QStringList calls = api.calls();
    const qsizetype created = calls.indexOf(QStringLiteral("POST /customers?asd"));
    qsizetype priced = -1;
    for (qsizetype i = 0; i < calls.size() && priced < 0; ++i) {
        if (calls.at(i).startsWith(QLatin1String("POST /pricing/bulk")))
            priced = i;
    }
    EXPECT_TRUE(created >= 0 && created < priced) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(files(), QStringList{"schema.ini"});
    EXPECT_TRUE(log().contains("xml file: " + prolink + "/S_Control.txt processed OK"));
}

TEST_F(ProgressLinkTest, AMissingFolderIsReportedAsAnErrorOfTheLink)
{
    p.settings.txtFTPAddress = "";
    QDir(prolink).removeRecursively();
    run();
    EXPECT_TRUE(p.state.ErrorText.contains("\r\n\r\nError encountered in main PROGRESS 2-way block \r\nError ref: 2\r\n"
                                           "Path not found: "
                                           + prolink));
    EXPECT_TRUE(log().contains("Error encountered in main PROGRESS 2-way block\r\n"));
}

} // namespace
} // namespace quorvel
