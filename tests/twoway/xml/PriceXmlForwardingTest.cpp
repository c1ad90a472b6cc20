#include "twoway/xml/PriceXmlForwarding.h"

#include "adapters/CurlFtpClient.h"
#include "core/SettingsTable.h"
#include "core/SiteWalk.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "twoway/progress/ProgressContractPrices.h"
#include "twoway/xml/XmlFolderPoller.h"
#include "webdb/TirovanConnection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::RestStandIn;
using testing::TestFtpServer;
using testing::TestProgram;

const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30, 5));

TEST(PriceFileNames, KindAccountAndStampComeFromTheNameAndTheClock)
{
    Settings s;
    struct Case {
        const char* name;
        bool rest;
        const char* system;
        const char* horizonType;
        const char* expected;
    };
    const Case cases[] = {
        {"PRC_ACC1_replace_prices.xml", true, "Progress", "0", "ACC1-20261212103005_replace_prices.xml"},
        {"PRC_ACC1_amend_PRICES.XML", true, "Progress", "0", "ACC1-20261212103005_amend_prices.xml"},
        {"PRC_ACC1.XML", true, "Progress", "0", "ACC1-20261212103005_replace_prices.xml"},
        {"PRC_ACC1.xml", false, "Progress", "0", "shop_12_ACC1-20261212103005_replace_prices.xml"},
        {"PRC__ACC2.xml", true, "Progress", "0", "ACC2-20261212103005_replace_prices.xml"},
        {"PRCNOACCOUNT.xml", true, "Progress", "0", "20261212103005_replace_prices.xml"},
        {"PRCNOACCOUNT.xml", false, "Progress", "0", "shop_12_20261212103005_replace_prices.xml"},
        {"PRC_A1.xml", true, "Horizon", "0", "A1-20261212103005_amend_prices.xml"},
        {"PRC_A1.xml", true, "Horizon", "1", "A1-20261212103005_replace_prices.xml"},
        {"PRC_A1_replace_prices.xml", true, "Horizon", "0", "A1-20261212103005_replace_prices.xml"},
    };
    for (const Case& c : cases) {
        s.cmbSystem = c.system;
        s.optHorizonContractPriceType = c.horizonType;
        EXPECT_EQ(forwardedPriceFileName(s, c.name, "shop_12", c.rest, kNow), QString::fromLatin1(c.expected))
            << c.name;
    }
}

// One web site's 2-way folder with a price file in it.
class PriceForwardingTest : public ::testing::Test {
protected:
    PriceForwardingTest()
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        p.clock.setNow(kNow);
        folder = p.folder() + "/xml2way";
        QDir().mkpath(folder);
        p.settings.txtXML2WayPath = folder;
        p.settings.txtXmlSitesToUse = "1";
        p.settings.txtDatabase = "shop_12";
        p.settings.txtTirovanX0 = api.baseUrl();
        p.settings.txtTirovanX1 = "KEY";
    }
    void put(const QString& name, const QByteArray& bytes = "<ContractPrices/>")
    {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    bool forward(const QString& name, int siteNumber = 1)
    {
        const int last = lastXmlSite(p.settings);
        return ForwardPriceXmlFile(p.ctx, readSiteValues(p.settings, siteNumber, last), name,
                                   double(QFileInfo(folder + "/" + name).size()), true);
    }
    QStringList files(const QString& sub = QString()) const
    {
        return QDir(folder + sub).entryList(QDir::Files, QDir::Name);
    }
    QString log() const { return QString::fromUtf8(p.logBytes()); }
    // The file names the platform received, in order.
    QStringList posted() const
    {
        QStringList names;
        for (const auto& r : api.requests()) {
            const qsizetype at = r.body.indexOf("filename=\"");
            names << QString::fromUtf8(r.body.mid(at + 10, r.body.indexOf('"', at + 10) - at - 10));
        }
        return names;
    }

    RestStandIn api;
    TestProgram p;
    QString folder;
};

TEST_F(PriceForwardingTest, OverRestTheFileGoesUnderItsStampedNameAndIsKeptInANewBackupFolder)
{
    put("PRC_ACC1_replace_prices.xml", "<ContractPrices>\r\n</ContractPrices>");
    EXPECT_TRUE(forward("PRC_ACC1_replace_prices.xml"));

    EXPECT_EQ(posted(), QStringList{"ACC1-20261212103005_replace_prices.xml"});
    EXPECT_EQ(api.requests()[0].path, "/pricing/bulk");
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(files("/backup"), QStringList{"ACC1-20261212103005_replace_prices.xml"});
    EXPECT_TRUE(log().contains(" PRC_ACC1_replace_prices.xml  ftp sent (1)\r\n")) << log().toStdString();
    EXPECT_TRUE(p.clock.sleeps.empty());

    // Without backups the sent file is deleted.
    p.settings.chkSaveOtherBackups = "0";
    put("PRC_ACC2.xml");
    EXPECT_TRUE(forward("PRC_ACC2.xml"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(files("/backup").size(), 1);
}

TEST_F(PriceForwardingTest, TenFailedTriesPauseThroughTheClockAndGiveTheFileItsNameBack)
{
    std::vector<testing::StandInReply> refusals(10, {200, "{\"status\":\"error\"}", {}});
    api.script("POST", "/pricing/bulk", refusals);
    put("PRC_ACC1.XML");

    EXPECT_FALSE(forward("PRC_ACC1.XML"));
    EXPECT_EQ(posted(), QStringList(10, "ACC1-20261212103005_replace_prices.xml"));
    EXPECT_EQ(p.clock.sleeps, std::vector<int64_t>(10, 7000));
    // Back under the name a pass takes, so the next cycle sends it again.
    EXPECT_EQ(files(), QStringList{"PRC_ACC1.XML"});
    EXPECT_TRUE(log().contains(" PRC_ACC1.XML not sent after 10 tries; kept for the next pass"));

    // The platform took none: in this pass no more price files go to it.
    EXPECT_FALSE(forward("PRC_ACC1.XML"));
    EXPECT_EQ(posted().size(), 10);
    EXPECT_EQ(files(), QStringList{"PRC_ACC1.XML"});

    p.state.deadServers.clear(); // the next pass
    EXPECT_TRUE(forward("PRC_ACC1.XML"));
    EXPECT_EQ(posted().size(), 11);
}

TEST_F(PriceForwardingTest, WithoutAKeyTheFileGoesByFtpToThePriceFileServer)
{
    TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    const QString remoteFolder = ftp.makeFolder("progress");
    p.settings.txtTirovanX1 = "";
    p.settings.txtDatabase = TestFtpServer::uniqueName("shop_");
    p.settings.chkSaveOtherBackups = "0";
    put("PRC_ACC2_amend_prices.xml", "<ContractPrices>\r\n</ContractPrices>");
    const QString sentName = p.settings.txtDatabase + "_ACC2-20261212103005_amend_prices.xml";

    // A price-file server missing from platform.ini: no tries, and the file keeps its name.
    EXPECT_FALSE(forward("PRC_ACC2_amend_prices.xml"));
    EXPECT_TRUE(p.clock.sleeps.empty());
    EXPECT_EQ(files(), QStringList{"PRC_ACC2_amend_prices.xml"});
    EXPECT_TRUE(log().contains(" Price file " + sentName
                               + " not sent: the price file server is not set up "
                                 "(platform.ini lacks PriceFileFtpServer, PriceFileFtpLogin, PriceFileFtpPassword)"))
        << log().toStdString();

    p.platform.PriceFileFtpServer = ftp.server();
    p.platform.PriceFileFtpLogin = ftp.login;
    p.platform.PriceFileFtpPassword = ftp.password;
    EXPECT_TRUE(forward("PRC_ACC2_amend_prices.xml"));
    EXPECT_EQ(readFileBytes(remoteFolder + "/" + sentName), "<ContractPrices>\n</ContractPrices>");
    QFile::remove(remoteFolder + "/" + sentName);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(api.requests().empty());
}

// Price files of one account that reach the price-file server within one
// second, by the XML link or as a Progress price file's document, would have
// one name there, and the later would replace the earlier before the
// platform read it: the later waits for the next second, so each keeps its
// own name, stamped when it went, in the order they were sent.
TEST_F(PriceForwardingTest, PriceFilesOfOneAccountSentWithinOneSecondEachKeepTheirOwnNameOnTheServer)
{
    TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    const QString remoteFolder = ftp.makeFolder("progress");
    p.platform.PriceFileFtpServer = ftp.server();
    p.platform.PriceFileFtpLogin = ftp.login;
    p.platform.PriceFileFtpPassword = ftp.password;
    p.settings.txtTirovanX1 = "";
    p.settings.txtDatabase = TestFtpServer::uniqueName("shop_");
    p.settings.chkSaveOtherBackups = "0";
    p.clock.setNow(kNow.addMSecs(250));
    put("PRC-1_ACC2.xml", "<older/>");
    put("PRC_ACC2.xml", "<newer/>");
    put("PRC_ACC3.xml", "<other account/>");
    EXPECT_TRUE(forward("PRC-1_ACC2.xml"));
    EXPECT_TRUE(forward("PRC_ACC2.xml"));
    EXPECT_TRUE(forward("PRC_ACC3.xml"));
    // The same account's document of a Progress price file, in the same second.
    ProgressPriceJob job;
    job.database = p.settings.txtDatabase;
    job.folder = p.folder() + "/prolink";
    job.fileName = "s_accountproducts_replace.txt";
    QDir().mkpath(job.folder + "/temp");
    QFile prices(job.folder + "/" + job.fileName);
    ASSERT_TRUE(prices.open(QIODevice::WriteOnly));
    prices.write("x|ean|P1|ACC2|a|b|c|d|1|e|100\r\n");
    prices.close();
    p.clock.advanceMs(500);
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job));

    const QStringList onServer = QDir(remoteFolder).entryList({p.settings.txtDatabase + "_*"}, QDir::Files, QDir::Name);
    const QString head = p.settings.txtDatabase + "_";
    EXPECT_EQ(onServer, (QStringList{head + "ACC2-20261212103005_replace_prices.xml",
                                     head + "ACC2-20261212103006_replace_prices.xml",
                                     head + "ACC2-20261212103007_replace_prices.xml",
                                     head + "ACC3-20261212103006_replace_prices.xml"}));
    if (onServer.size() == 4) {
        EXPECT_EQ(readFileBytes(remoteFolder + "/" + onServer[0]), "<older/>");
        EXPECT_EQ(readFileBytes(remoteFolder + "/" + onServer[1]), "<newer/>");
        EXPECT_TRUE(readFileBytes(remoteFolder + "/" + onServer[2]).contains("<ProductCode>P1</ProductCode>"));
        EXPECT_EQ(readFileBytes(remoteFolder + "/" + onServer[3]), "<other account/>");
    }
    // Each waited only for the next second; the other account not at all.
    EXPECT_EQ(p.clock.sleeps, (std::vector<int64_t>{750, 500}));
    for (const QString& name : onServer)
        QFile::remove(remoteFolder + "/" + name);

    // In a later second the name is free again, without a wait.
    p.clock.sleeps.clear();
    p.clock.setNow(kNow.addSecs(3));
    put("PRC_ACC2.xml", "<later/>");
    EXPECT_TRUE(forward("PRC_ACC2.xml"));
    EXPECT_TRUE(QFile::exists(remoteFolder + "/" + head + "ACC2-20261212103008_replace_prices.xml"));
    EXPECT_TRUE(p.clock.sleeps.empty());
    QFile::remove(remoteFolder + "/" + head + "ACC2-20261212103008_replace_prices.xml");
}

TEST_F(PriceForwardingTest, AStampedNameThatIsTakenLeavesTheFileAlone)
{
    put("PRC_ACC1.xml", "new");
    put("ACC1-20261212103005_replace_prices.xml", "earlier");
    EXPECT_FALSE(forward("PRC_ACC1.xml"));
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(readFileBytes(folder + "/PRC_ACC1.xml"), "new");
    EXPECT_TRUE(log().contains(" problem processing xml file: " + folder + "/PRC_ACC1.xml\r\n4 - File already exists"))
        << log().toStdString();
}

TEST_F(PriceForwardingTest, SitesSharingTheFolderEachSendTheFileThroughThePollersPricePass)
{
    p.settings.txtPrefix = ";B";
    p.settings.txtXmlSitesToUse = "1;1";
    p.settings.txtDatabase = "shop_12;shop_13";
    p.settings.txtTirovanX1 = "KEY;KEY2";
    put("PRC_ACC1.xml");
    TirovanConnection connection;
    CurlFtpClient ftp;
    XmlFolderPoller poller(p.ctx, connection, ftp, XmlFileImports{});
    const int last = lastXmlSite(p.settings);

    poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 1, last), false, true);
    EXPECT_EQ(files(), QStringList{"BPRC_ACC1.xml"});
    EXPECT_TRUE(log().contains(" PRC_ACC1.xml  ftp sent (1) ready for next web site"));

    p.clock.advanceMs(2000);
    poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 2, last), true, true);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(files("/backup"), QStringList{"ACC1-20261212103007_replace_prices.xml"});
    EXPECT_EQ(posted(),
              (QStringList{"ACC1-20261212103005_replace_prices.xml", "ACC1-20261212103007_replace_prices.xml"}));
    EXPECT_EQ(*api.requests()[1].header("Authorization"), "Bearer KEY2");
    EXPECT_TRUE(p.person.statuses.contains("Processing Prices"));

    // Price files are left alone when the link does not forward them.
    p.settings.chkxml2wayincludeprices = "0";
    put("PRC_ACC3.xml");
    poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 2, last), true, true);
    EXPECT_EQ(files(), QStringList{"PRC_ACC3.xml"});
    EXPECT_EQ(api.requests().size(), 2u);
}

// The next site's copy of a price file is still waiting when a newer file of
// the same name comes in: the newer one is not sent until that site has
// taken the older, so each site gets both, the older first, and neither is
// left under its stamped name.
TEST_F(PriceForwardingTest, ASentFileIsNeverStrandedWhenItsHandOnNameIsTaken)
{
    p.settings.txtPrefix = ";B";
    p.settings.txtXmlSitesToUse = "1;1";
    p.settings.txtTirovanX1 = "KEY;KEY2";
    p.settings.chkSaveOtherBackups = "0";
    put("BPRC_ACC1.xml", "<older/>");
    put("PRC_ACC1.xml", "<newer/>");
    TirovanConnection connection;
    CurlFtpClient ftp;
    XmlFolderPoller poller(p.ctx, connection, ftp, XmlFileImports{});
    const int last = lastXmlSite(p.settings);
    const auto runSite = [&](int site) {
        poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, site, last), site == last, true);
        p.clock.advanceMs(1000);
    };

    runSite(1);
    EXPECT_TRUE(api.requests().empty());
    EXPECT_EQ(files(), (QStringList{"BPRC_ACC1.xml", "PRC_ACC1.xml"}));
    EXPECT_TRUE(log().contains(" PRC_ACC1.xml waits until the next site has taken BPRC_ACC1.xml\r\n"))
        << log().toStdString();
    runSite(2);
    runSite(1);
    runSite(2);
    EXPECT_TRUE(files().isEmpty()) << files().join(" ").toStdString();
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 3u);
    const auto sentTo = [&](size_t i) {
        return *requests[i].header("Authorization") + (requests[i].body.contains("<older/>") ? " older" : " newer");
    };
    EXPECT_EQ(sentTo(0), "Bearer KEY2 older");
    EXPECT_EQ(sentTo(1), "Bearer KEY newer");
    EXPECT_EQ(sentTo(2), "Bearer KEY2 newer");
}

// A clock whose pause between two tries lets a file of the hand-on name
// appear, as another process might drop one.
class DroppingClock : public testing::FakeClock {
public:
    void sleepMs(int64_t ms) override
    {
        FakeClock::sleepMs(ms);
        for (const QString& path : QStringList{drop} + more) {
            QFile f(path);
            if (!path.isEmpty() && f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
    }
    QString drop;
    QStringList more;
    QByteArray bytes = "<dropped/>";
};

TEST_F(PriceForwardingTest, ASentFileThatCannotBeHandedOnGetsItsNameBack)
{
    p.settings.txtPrefix = ";B";
    p.settings.txtXmlSitesToUse = "1;1";
    p.settings.txtTirovanX1 = "KEY;KEY2";
    DroppingClock clock;
    clock.setNow(kNow);
    clock.drop = folder + "/BPRC_ACC1.xml";
    Context ctx{p.settings, p.platform, p.state, p.person, clock, p.log, p.folder()};
    api.script("POST", "/pricing/bulk", {{200, "{\"status\":\"error\"}", {}}});
    put("PRC_ACC1.xml", "<newer/>");

    const int last = lastXmlSite(p.settings);
    EXPECT_FALSE(ForwardPriceXmlFile(ctx, readSiteValues(p.settings, 1, last), "PRC_ACC1.xml", 8.0, true));
    EXPECT_EQ(api.requests().size(), 2u);
    // Sent to this site, but not handed on: under its own name it is sent
    // again and handed on in a later cycle.
    EXPECT_EQ(files(), (QStringList{"BPRC_ACC1.xml", "PRC_ACC1.xml"}));
    EXPECT_EQ(readFileBytes(folder + "/PRC_ACC1.xml"), "<newer/>");
    EXPECT_TRUE(log().contains(" PRC_ACC1.xml  ftp sent (2) but not handed on (File already exists: " + folder
                               + "/BPRC_ACC1.xml); kept under its own name for the next pass"))
        << log().toStdString();
}

// A file of the same name that comes while a price file is being sent never
// strands it under its stamped name, which no pass takes: the same bytes
// are the same file come again (one copy is dropped); other bytes give the
// older file a free name that the price pass lists, and sends, first.
TEST_F(PriceForwardingTest, AFileOfItsNameThatCameDuringTheTriesNeverStrandsIt)
{
    const struct {
        const char* what;
        bool sent;        // the platform takes the second try; else it takes none
        bool handsOn;     // a second site shares the folder, and its name is taken too
        QByteArray newer; // what came under the file's name during the tries
        QStringList files;
        const char* line;
    } cases[] = {
        {"not sent, other bytes",
         false,
         false,
         "<newer/>",
         {"PRC-1_ACC1.xml", "PRC_ACC1.xml"},
         " PRC_ACC1.xml came again, other bytes, while it was being sent: this one waits as PRC-1_ACC1.xml, to be "
         "sent before it\r\n"},
        {"not sent, the same bytes",
         false,
         false,
         "<older/>",
         {"PRC_ACC1.xml"},
         " PRC_ACC1.xml came again, the same bytes, while it was being sent: the copy under "
         "ACC1-20261212103005_replace_prices.xml is dropped\r\n"},
        {"sent, not handed on, other bytes",
         true,
         true,
         "<newer/>",
         {"BPRC_ACC1.xml", "PRC-1_ACC1.xml", "PRC_ACC1.xml"},
         " PRC_ACC1.xml  ftp sent (2) but not handed on (File already exists: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : files())
            QFile::remove(folder + "/" + name);
        // Each case is a run of its own, at the same time.
        p.state.deadServers.clear();
        p.state.PriceFileNamesThisSecond.clear();
        p.settings.txtPrefix = c.handsOn ? ";B" : "";
        p.settings.txtXmlSitesToUse = c.handsOn ? "1;1" : "1";
        p.settings.txtTirovanX1 = c.handsOn ? "KEY;KEY2" : "KEY";
        DroppingClock clock;
        clock.setNow(kNow);
        clock.drop = folder + "/PRC_ACC1.xml";
        clock.bytes = c.newer;
        if (c.handsOn)
            clock.more << folder + "/BPRC_ACC1.xml";
        Context ctx{p.settings, p.platform, p.state, p.person, clock, p.log, p.folder()};
        if (c.sent)
            api.script("POST", "/pricing/bulk", {{200, "{\"status\":\"error\"}", {}}});
        else
            api.script("POST", "/pricing/bulk",
                       std::vector<testing::StandInReply>(10, {200, "{\"status\":\"error\"}", {}}));
        put("PRC_ACC1.xml", "<older/>");

        const int last = lastXmlSite(p.settings);
        EXPECT_FALSE(ForwardPriceXmlFile(ctx, readSiteValues(p.settings, 1, last), "PRC_ACC1.xml", 8.0, true));
        EXPECT_EQ(files(), c.files);
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.line))) << log().toStdString();
        if (c.files.contains("PRC-1_ACC1.xml")) {
            EXPECT_EQ(readFileBytes(folder + "/PRC-1_ACC1.xml"), "<older/>");
            EXPECT_EQ(readFileBytes(folder + "/PRC_ACC1.xml"), c.newer);
        }
    }

    // The next pass takes both through the price pass, the older first.
    for (const QString& name : files())
        QFile::remove(folder + "/" + name);
    p.state.deadServers.clear();
    const size_t before = api.requests().size();
    p.settings.txtPrefix = "";
    p.settings.txtXmlSitesToUse = "1";
    p.settings.chkxml2wayincludeprices = "1";
    p.settings.chkSaveOtherBackups = "0";
    put("PRC-1_ACC1.xml", "<older/>");
    put("PRC_ACC1.xml", "<newer/>");
    TirovanConnection connection;
    CurlFtpClient ftp;
    XmlFolderPoller poller(p.ctx, connection, ftp, XmlFileImports{});
    poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 1, 1), true, true);
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_TRUE(requests[before].body.contains("<older/>"));
    EXPECT_TRUE(requests[before + 1].body.contains("<newer/>"));
    EXPECT_TRUE(files().isEmpty()) << files().join(" ").toStdString();
}

// A run that stopped while sending left a file under its stamped name: the
// next pass gives it a name the price pass takes and sends it before what
// came since; another site's or another route's stamped names are left.
TEST_F(PriceForwardingTest, AFileARunLeftUnderItsStampedNameIsSentAgainFirst)
{
    p.settings.chkxml2wayincludeprices = "1";
    p.settings.chkSaveOtherBackups = "0";
    put("ACC1-20261212100000_replace_prices.xml", "<left1/>");
    put("20261212100001_replace_prices.xml", "<left2/>");
    put("shop_13_ACC1-20261212100002_replace_prices.xml", "<ftp/>"); // an FTP site's
    put("PRC_ACC1.xml", "<newer/>");
    TirovanConnection connection;
    CurlFtpClient ftp;
    XmlFolderPoller poller(p.ctx, connection, ftp, XmlFileImports{});
    poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, 1, 1), true, true);

    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].body.contains("<left2/>"));
    EXPECT_TRUE(requests[1].body.contains("<left1/>"));
    EXPECT_TRUE(requests[2].body.contains("<newer/>"));
    // Two files of one account in one second: the later waits for the next second.
    EXPECT_EQ(posted(), (QStringList{"20261212103005_replace_prices.xml", "ACC1-20261212103005_replace_prices.xml",
                                     "ACC1-20261212103006_replace_prices.xml"}));
    EXPECT_EQ(files(), QStringList{"shop_13_ACC1-20261212100002_replace_prices.xml"});
    EXPECT_TRUE(log().contains(" ACC1-20261212100000_replace_prices.xml was left under its sending name by a run "
                               "that stopped while sending it; it waits as PRC-1_ACC1_replace_prices.xml to be sent "
                               "again\r\n"))
        << log().toStdString();
}

// A name with a control character is refused before the file is renamed or
// sent: no tries, no pauses, one log line that shows the name safely.
TEST_F(PriceForwardingTest, ANameWithAControlCharacterIsRefusedUpFront)
{
    for (const QString name : {QStringLiteral("PRC_AC\u0001C1.xml"), QStringLiteral("PRC_ACC1\n.xml")}) {
        put(name);
        EXPECT_FALSE(forward(name));
        EXPECT_TRUE(QFile::exists(folder + "/" + name));
    }
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(p.clock.sleeps.empty());
    const QString text = log();
    EXPECT_TRUE(text.contains(" problem processing xml file: " + folder
                              + "/PRC_AC?C1.xml\r\n"
                                "1 - the name holds a control character\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(folder + "/PRC_ACC1?.xml\r\n1 - the name holds a control character"));
    EXPECT_FALSE(text.contains("ACC1\n"));
}

} // namespace
} // namespace quorvel
