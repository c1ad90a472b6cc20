#include "twoway/xml/XmlFolderPoller.h"

#include "adapters/CurlFtpClient.h"
#include "core/ProcessingClock.h"
#include "core/SettingsTable.h"
#include "core/SiteWalk.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "support/TestWebDatabase.h"
#include "twoway/xml/XmlFileNames.h"
#include "webdb/TirovanConnection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

namespace quorvel {
namespace {

using testing::TestFtpServer;
using testing::TestProgram;
using testing::TestWebDatabase;

TEST(XmlFileNames, APassTakesItsTypeCodeOrTheSitePrefixAndTheCodeWithAnXmlEnding)
{
    struct Case {
        const char* name;
        XmlFileKind kind;
        const char* ownPrefix;
        bool plainNames;
        bool taken;
    };
    const Case cases[] = {
        {"CUS1.xml", XmlFileKind::Customers, "", true, true},
        {"CUS1.XML", XmlFileKind::Customers, "", true, true},
        {"cus1.XML", XmlFileKind::Customers, "", true, false}, // the code is compared as written
        {"PRD1.txt", XmlFileKind::Products, "", true, false},
        {"PRD1.xMl", XmlFileKind::Products, "", true, true},
        {"PRD1.xml", XmlFileKind::Customers, "", true, false},
        {"BPRD1.xml", XmlFileKind::Products, "B", true, true},
        {"BPRD1.xml", XmlFileKind::Products, "", true, false},
        {"bPRD1.xml", XmlFileKind::Products, "B", true, false},
        {"PRC_ACC1.xml", XmlFileKind::Prices, "B", true, true}, // a site with a folder of its own
        {"CPRC_ACC1.xml", XmlFileKind::Prices, "B", true, false},
        // A later site of a shared folder: its own prefix only.
        {"PRC_ACC1.xml", XmlFileKind::Prices, "B", false, false},
        {"CUS1.xml", XmlFileKind::Customers, "B", false, false},
        {"BCUS1.xml", XmlFileKind::Customers, "B", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isXmlFileOf(c.name, c.kind, c.ownPrefix, c.plainNames), c.taken)
            << c.name << " prefix " << c.ownPrefix << " plain names " << c.plainNames;
    }

    EXPECT_EQ(handedOnName("CUS17.xml", "", "B"), "BCUS17.xml");
    EXPECT_EQ(handedOnName("BCUS17.xml", "B", "C"), "CCUS17.xml");
    EXPECT_EQ(handedOnName("CUS17.xml", "B", "C"), "CCUS17.xml");
}

// The sites of one folder are told by the folder itself, however the
// setting names it: the first XML site of a folder takes the plain names and
// hands its files on to the next XML site of the same folder; a site with a
// folder of its own takes the plain names and deletes.
TEST(XmlFileNames, SitesNamingOneFolderShareItHoweverTheSettingSpellsIt)
{
    TestProgram p;
    const QString f = p.folder() + "/xml";
    const QString g = p.folder() + "/other";
    ASSERT_TRUE(QDir().mkpath(f));
    ASSERT_TRUE(QDir().mkpath(g));
    ASSERT_TRUE(QFile::link(f, p.folder() + "/linked"));
    const QString relative = QDir::current().relativeFilePath(f);
    struct Case {
        const char* what;
        QString folders;
        const char* flags;
        // Per site 1 to 4: plain names, and the prefix it hands on to ("-": deletes).
        QStringList expected;
        // The sites' web databases and REST keys: a site with neither is
        // passed over by the walk.
        const char* databases = "shop_1;shop_2;shop_3;shop_4";
        const char* keys = "";
    };
    const Case cases[] = {
        {"one folder for every site", f, "1;1;1;1", {"plain B", "own C", "own D", "own -"}},
        {"the folder once per site",
         f + ";" + f + ";" + f + ";" + f,
         "1;1;1;1",
         {"plain B", "own C", "own D", "own -"}},
        {"a trailing slash, ./ and \\",
         f + ";" + f + "/;" + p.folder() + "/./xml;" + QString(f).replace('/', '\\'),
         "1;1;1;1",
         {"plain B", "own C", "own D", "own -"}},
        {"a symbolic link and a relative path",
         f + ";" + p.folder() + "/linked;" + relative,
         "1;1;1;0",
         {"plain B", "own C", "own -", "own -"}},
        {"sites not on the XML link pass", f, "0;1;0;1", {"plain B", "plain D", "own D", "own -"}},
        {"two folders, each shared",
         f + ";" + g + ";" + f + ";" + g,
         "1;1;1;1",
         {"plain C", "plain D", "own -", "own -"}},
        {"a folder of its own", f + ";" + g, "1;1;1;1", {"plain C", "plain -", "own D", "own -"}},
        {"a site with neither a database nor a key passes",
         f,
         "1;1;1;1",
         {"plain C", "never runs", "own D", "own -"},
         "shop_1;;shop_3;shop_4"},
        {"a first site that never runs passes",
         f,
         "1;1;1;1",
         {"never runs", "plain C", "own D", "own -"},
         ";shop_2;shop_3;shop_4"},
        {"a site with a key alone works the folder",
         f,
         "1;1;1;1",
         {"plain B", "own C", "own D", "own -"},
         "shop_1;;shop_3;shop_4",
         ";KEY2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.txtXML2WayPath = c.folders;
        s.txtPrefix = ";B;C;D";
        s.txtXmlSitesToUse = c.flags;
        s.txtDatabase = c.databases;
        s.txtTirovanX1 = c.keys;
        QStringList got;
        for (int site = 1; site <= 4; ++site) {
            if (!siteIsWalked(s, site)) {
                got << "never runs";
                continue;
            }
            const XmlFolderShare share = xmlFolderShare(s, site);
            EXPECT_EQ(share.handsOn, !share.nextPrefix.isEmpty());
            got << QString(share.plainNames ? "plain " : "own ") + (share.handsOn ? share.nextPrefix : "-");
        }
        EXPECT_EQ(got, c.expected);
    }
}

// A folder of the program's own with imports that record what they were given.
class XmlPollerTest : public ::testing::Test {
protected:
    XmlPollerTest()
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        folder = p.folder() + "/xml2way";
        QDir().mkpath(folder);
        p.settings.txtXML2WayPath = folder;
        p.settings.txtXmlSitesToUse = "1";
        p.settings.txtTirovanX0 = "http://127.0.0.1:9/api";
        p.settings.txtTirovanX1 = "KEY1"; // a REST site unless a test gives a database
    }

    XmlFileImports imports()
    {
        XmlFileImports i;
        i.products = [this](const QString& path) {
            calls << "PRD " + QFileInfo(path).fileName();
            return !failing.contains(QFileInfo(path).fileName());
        };
        i.customers = [this](const QString& path, const QString& endpoint, const QString& key, bool) {
            calls << "CUS " + QFileInfo(path).fileName() + " " + endpoint + " " + key;
            return !failing.contains(QFileInfo(path).fileName());
        };
        return i;
    }

    void runSite(int number, XmlFileImports with)
    {
        XmlFolderPoller poller(p.ctx, connection, ftp, std::move(with));
        const int last = lastXmlSite(p.settings);
        poller.ProcessXmlTwoWayFolder(readSiteValues(p.settings, number, last), number == last, true);
    }
    void runSite(int number) { runSite(number, imports()); }

    void put(const QString& name, const QByteArray& bytes = "<x/>")
    {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QString log() const { return QString::fromUtf8(p.logBytes()); }

    TestProgram p;
    TirovanConnection connection;
    CurlFtpClient ftp{5, 5};
    QString folder;
    QStringList calls;
    QSet<QString> failing;
};

// The XML link under the processing clock, with this test's imports.
class XmlOnlyLinks final : public TwoWayLinks {
public:
    explicit XmlOnlyLinks(XmlFolderPoller& poller) : m_poller(poller) {}
    void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent) override
    {
        m_poller.ProcessXmlTwoWayFolder(site, isLastXmlSite, silent);
    }
    void ProcessProgressTwoWay(const SiteValues&, bool, bool) override {}
    void ProcessPulseTwoWay(const SiteValues&, bool) override {}

private:
    XmlFolderPoller& m_poller;
};

TEST_F(XmlPollerTest, SitesSharingAFolderHandFilesOnAndTheLastSiteDeletesThem)
{
    TestWebDatabase db("xml_shared");
    ASSERT_TRUE(db.ready());
    db.configure(p.settings);
    p.settings.txtDatabase = db.name() + ";" + db.name() + ";" + db.name();
    p.settings.txtTirovanX1 = "";
    p.settings.txtPrefix = ";B;C";
    p.settings.txtXmlSitesToUse = "1;1;1";
    put("CUS17.xml");
    put("PRD1.xml");

    XmlFolderPoller poller(p.ctx, connection, ftp, imports());
    XmlOnlyLinks links(poller);
    ProcessingClock clock(p.ctx, ProcessingRoutes{nullptr, nullptr, nullptr, &links});
    p.person.answers = {false}; // no error messages
    clock.processNow(1);

    // A database site still hands the customer import the REST endpoint, with no key.
    const QString api = " http://127.0.0.1:9/api ";
    EXPECT_EQ(calls, (QStringList{"PRD PRD1.xml", "CUS CUS17.xml" + api, "PRD BPRD1.xml", "CUS BCUS17.xml" + api,
                                  "PRD CPRD1.xml", "CUS CCUS17.xml" + api}));
    EXPECT_TRUE(files().isEmpty()) << files().join(" ").toStdString();
    const QString text = log();
    EXPECT_TRUE(text.contains("  xml file: " + folder + "/CUS17.xml processed OK (Not Deleted)")) << text.toStdString();
    EXPECT_TRUE(text.contains(" B xml file: " + folder + "/BCUS17.xml processed OK (Not Deleted)"));
    EXPECT_TRUE(text.contains(" C xml file: " + folder + "/CCUS17.xml processed OK\r\n"));
    EXPECT_TRUE(text.contains(" C xml file: " + folder + "/CPRD1.xml processed OK\r\n"));
    EXPECT_FALSE(text.contains("PRD1.xml processed OK (Not Deleted)")); // products hand on without a line
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();
}

TEST_F(XmlPollerTest, ABatchCountsEveryFileAndPassesRunProductsCustomersPrices)
{
    put("A.txt");
    put("CUS1.xml");
    put("PRD1.xml");
    p.settings.lblProcessFilesInBatchesOf = "2";
    runSite(1);
    EXPECT_EQ(calls, QStringList{"CUS CUS1.xml http://127.0.0.1:9/api KEY1"});
    EXPECT_EQ(files(), (QStringList{"A.txt", "PRD1.xml"}));

    calls.clear();
    p.settings.lblProcessFilesInBatchesOf = "0";
    p.settings.chkxml2wayincludeprices = "0";
    put("cus1.XML");
    put("CUS2.XML");
    put("PRC_ACC1.xml");
    put("PRD1.txt");
    runSite(1);
    EXPECT_EQ(calls, QStringList{"CUS CUS2.XML http://127.0.0.1:9/api KEY1"});
    EXPECT_EQ(files(), (QStringList{"A.txt", "PRC_ACC1.xml", "PRD1.txt", "PRD1.xml", "cus1.XML"}));
}

TEST_F(XmlPollerTest, ARestSiteKeepsProductFilesForTheyHaveNoDatabaseToGoTo)
{
    put("PRD1.xml");
    runSite(1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(files(), QStringList{"PRD1.xml"});
    EXPECT_TRUE(log().contains("  xml file: " + folder
                               + "/PRD1.xml left in place: products go into a web "
                                 "database, and this site is served through the REST API"))
        << log().toStdString();
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(XmlPollerTest, AFileWhoseImportFailedOrIsMissingStays)
{
    put("CUS1.xml");
    put("PRD2.xml");
    failing << "CUS1.xml";
    runSite(1);
    EXPECT_EQ(files(), (QStringList{"CUS1.xml", "PRD2.xml"}));
    EXPECT_FALSE(log().contains("CUS1.xml")); // the import reports its own failure

    XmlFileImports productsOnly = imports();
    productsOnly.customers = nullptr;
    failing.clear();
    runSite(1, productsOnly);
    EXPECT_EQ(files(), (QStringList{"CUS1.xml", "PRD2.xml"}));
    EXPECT_TRUE(log().contains("  xml file: " + folder + "/CUS1.xml left in place: this build has no import for it"));
}

TEST_F(XmlPollerTest, ADatabaseThatCannotBeOpenedLeavesEverythingWhereItIs)
{
    TestFtpServer server;
    ASSERT_TRUE(server.ready());
    const QString remote = TestFtpServer::uniqueName("xmlin-");
    const QString remoteDir = server.makeFolder(remote);
    QFile(remoteDir + "/CUS9.xml").open(QIODevice::WriteOnly);
    p.settings.txtftp2way0 = server.server();
    p.settings.txtftp2way1 = server.login;
    p.settings.txtftp2way2 = server.password;
    p.settings.txtftp2way3 = remote;
    p.settings.txtTirovanX1 = "";
    p.settings.txtDatabase = "shop_1";
    p.settings.cmbODBC = "MariaDB Unicode";
    p.settings.txtServer = "127.0.0.1";
    p.settings.txtPort = "9";
    p.settings.txtPrefix = "S1";
    put("CUS1.xml");

    runSite(1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(files(), QStringList{"CUS1.xml"});
    EXPECT_TRUE(QFile::exists(remoteDir + "/CUS9.xml"));
    EXPECT_TRUE(p.state.ErrorText.endsWith(" - cannot connect to Tirovan Server"));
    EXPECT_TRUE(log().contains(" S1 - cannot connect to Tirovan Server"));
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST_F(XmlPollerTest, FilesFetchedByFtpAreProcessedInTheSameCycle)
{
    TestFtpServer server;
    ASSERT_TRUE(server.ready());
    const QString remote = TestFtpServer::uniqueName("xmlin-");
    const QString remoteDir = server.makeFolder(remote);
    QFile f(remoteDir + "/CUS5.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Customers/>\r\n");
    f.close();
    p.settings.txtftp2way0 = server.server();
    p.settings.txtftp2way1 = server.login;
    p.settings.txtftp2way2 = server.password;
    p.settings.txtftp2way3 = remote;

    runSite(1);
    EXPECT_EQ(calls, QStringList{"CUS CUS5.xml http://127.0.0.1:9/api KEY1"});
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(QFile::exists(remoteDir + "/CUS5.xml"));
    EXPECT_TRUE(log().contains(" - Transferred: CUS5.xml"));
}

// Sites on the web database, the REST API and the web database again share
// one folder. The first fails a whole cycle (its imports fail, its price
// server refuses the connection): the later sites take none of its files
// then, and in the next cycle every site gets every product, customer and
// price file, the REST site handing the product file on unread.
TEST_F(XmlPollerTest, ThreeSitesSharingAFolderEachGetEveryFileEvenWhenTheFirstFailsACycle)
{
    TestWebDatabase db("xml_three");
    ASSERT_TRUE(db.ready());
    db.configure(p.settings);
    TestFtpServer priceServer;
    ASSERT_TRUE(priceServer.ready());
    const QString progress = priceServer.makeFolder("progress");
    testing::RestStandIn api;
    p.settings.txtDatabase = db.name() + ";" + db.name() + ";" + db.name();
    p.settings.txtTirovanX0 = api.baseUrl();
    p.settings.txtTirovanX1 = ";KEY2;";
    p.settings.txtPrefix = ";B;C";
    p.settings.txtXmlSitesToUse = "1;1;1";
    p.settings.chkxml2wayincludeprices = "1";
    p.settings.chkSaveOtherBackups = "0";
    p.platform.PriceFileFtpServer = "127.0.0.1:9"; // refuses the connection
    p.platform.PriceFileFtpLogin = priceServer.login;
    p.platform.PriceFileFtpPassword = priceServer.password;
    put("PRD1.xml");
    put("CUS1.xml");
    put("PRC_ACC1.xml", "<ContractPrices/>");
    const auto walk = [&] {
        for (int site = 1; site <= 3; ++site) {
            runSite(site);
            p.clock.advanceMs(1000);
        }
    };

    failing << "PRD1.xml"
            << "CUS1.xml";
    walk();
    const QString rest = " " + api.baseUrl() + " ";
    EXPECT_EQ(calls, (QStringList{"PRD PRD1.xml", "CUS CUS1.xml" + rest}));
    EXPECT_EQ(files(), (QStringList{"CUS1.xml", "PRC_ACC1.xml", "PRD1.xml"}));
    EXPECT_TRUE(api.requests().empty());

    calls.clear();
    failing.clear();
    p.platform.PriceFileFtpServer = priceServer.server();
    walk();
    EXPECT_EQ(calls, (QStringList{"PRD PRD1.xml", "CUS CUS1.xml" + rest, "CUS BCUS1.xml" + rest + "KEY2",
                                  "PRD CPRD1.xml", "CUS CCUS1.xml" + rest}));
    EXPECT_TRUE(files().isEmpty()) << files().join(" ").toStdString();
    EXPECT_TRUE(log().contains(" B xml file: " + folder
                               + "/BPRD1.xml handed on to the next site: products go "
                                 "into a web database, and this site is served through the REST API"))
        << log().toStdString();
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(*api.requests()[0].header("Authorization"), "Bearer KEY2");
    QStringList sent = QDir(progress).entryList({db.name() + "_ACC1-*_replace_prices.xml"}, QDir::Files);
    EXPECT_EQ(sent.size(), 2) << sent.join(" ").toStdString(); // sites 1 and 3, a few seconds apart
    for (const QString& name : sent)
        QFile::remove(progress + "/" + name);
}

TEST_F(XmlPollerTest, AFileWhoseHandOnNameIsTakenWaitsAndAMissingFolderEndsTheCycle)
{
    // The next site's file of the same name is still waiting: the new one is
    // neither imported nor handed on until that site has taken it, and the
    // cycle goes on with the other files.
    p.settings.txtPrefix = ";B";
    p.settings.txtXmlSitesToUse = "1;1";
    p.settings.txtTirovanX1 = "KEY1;KEY2";
    put("CUS1.xml", "new");
    put("BCUS1.xml", "waiting");
    put("CUS2.xml");
    runSite(1);
    EXPECT_EQ(calls, QStringList{"CUS CUS2.xml http://127.0.0.1:9/api KEY1"});
    EXPECT_EQ(testing::readFileBytes(folder + "/BCUS1.xml"), "waiting");
    EXPECT_EQ(testing::readFileBytes(folder + "/CUS1.xml"), "new");
    EXPECT_EQ(files(), (QStringList{"BCUS1.xml", "BCUS2.xml", "CUS1.xml"}));
    EXPECT_TRUE(log().contains("  xml file: " + folder
                               + "/CUS1.xml waits until the next site has taken "
                                 "BCUS1.xml\r\n"))
        << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.isEmpty()) << p.state.ErrorText.toStdString();

    // The next site takes the waiting file; then the new one follows it.
    runSite(2);
    calls.clear();
    runSite(1);
    EXPECT_EQ(calls, QStringList{"CUS CUS1.xml http://127.0.0.1:9/api KEY1"});
    EXPECT_EQ(files(), QStringList{"BCUS1.xml"});
    EXPECT_EQ(testing::readFileBytes(folder + "/BCUS1.xml"), "new");

    p.settings.txtXML2WayPath = folder + "/missing";
    runSite(1);
    EXPECT_EQ(p.state.ErrorText,
              "\r\n\r\nError encountered in main xml 2-way block (3)\r\nPath not found: " + folder + "/missing");
}

// A later site of a shared folder takes only the files handed on to it, so
// a file the first site kept for another try, or one that arrived during the
// walk, waits for the first site instead of being taken past it.
TEST_F(XmlPollerTest, ALaterSiteOfASharedFolderLeavesTheFirstSitesFilesAlone)
{
    p.settings.txtPrefix = ";B;C";
    p.settings.txtXmlSitesToUse = "1;1;1";
    p.settings.txtTirovanX1 = "KEY1;KEY2;KEY3";
    p.settings.chkxml2wayincludeprices = "0";
    put("CUS1.xml");
    put("BCUS2.xml");
    put("CCUS3.xml");
    failing << "CUS1.xml";
    runSite(1);
    runSite(2);
    put("CUS4.xml"); // arrives during the walk
    runSite(3);
    const QString api = " http://127.0.0.1:9/api ";
    EXPECT_EQ(calls, (QStringList{"CUS CUS1.xml" + api + "KEY1", "CUS BCUS2.xml" + api + "KEY2",
                                  "CUS CCUS2.xml" + api + "KEY3", "CUS CCUS3.xml" + api + "KEY3"}));
    EXPECT_EQ(files(), (QStringList{"CUS1.xml", "CUS4.xml"}));
}

// A name with a control character is refused before anything is done with
// the file: it stays, and the log shows the name without breaking its line.
TEST_F(XmlPollerTest, AFileWhoseNameHoldsAControlCharacterIsRefusedAndStays)
{
    put("PRD\n1.xml");
    put("CUS\t1.xml");
    put("PRC\r_ACC1.xml");
    p.settings.chkxml2wayincludeprices = "1";
    runSite(1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(files().size(), 3);
    const QString text = log();
    for (const char* shown : {"PRD?1.xml", "CUS?1.xml", "PRC?_ACC1.xml"}) {
        EXPECT_TRUE(
            text.contains("  xml file: " + folder + "/" + shown + " refused: its name holds a control character\r\n"))
            << shown << "\n"
            << text.toStdString();
        EXPECT_TRUE(p.state.ErrorText.contains(folder + "/" + shown + " refused"));
    }
    EXPECT_FALSE(text.contains("PRD\n1")) << text.toStdString();
    EXPECT_TRUE(p.clock.sleeps.empty());
}

// A folder named once per site, or in two spellings, is one folder shared
// by both sites: the first hands its file on instead of deleting it, and the
// second takes only what is handed to it, never the file the first keeps
// for another try.
TEST_F(XmlPollerTest, AFolderNamedForEachSiteOrInTwoSpellingsIsOneSharedFolder)
{
    p.settings.txtPrefix = ";B";
    p.settings.txtXmlSitesToUse = "1;1";
    p.settings.txtTirovanX1 = "KEY1;KEY2";
    for (const QString& second : {folder, folder + "/", p.folder() + "/./xml2way"}) {
        SCOPED_TRACE(second.toStdString());
        p.settings.txtXML2WayPath = folder + ";" + second;
        calls.clear();
        put("CUS1.xml");
        put("CUS2.xml");
        failing = {"CUS2.xml"};
        runSite(1);
        EXPECT_EQ(files(), (QStringList{"BCUS1.xml", "CUS2.xml"}));
        EXPECT_TRUE(log().contains("  xml file: " + folder + "/CUS1.xml processed OK (Not Deleted)\r\n"));
        runSite(2);
        EXPECT_EQ(files(), QStringList{"CUS2.xml"}); // kept for site 1's next try
        const QString api = " http://127.0.0.1:9/api ";
        EXPECT_EQ(calls, (QStringList{"CUS CUS1.xml" + api + "KEY1", "CUS CUS2.xml" + api + "KEY1",
                                      "CUS BCUS1.xml" + api + "KEY2"}));
        QFile::remove(folder + "/CUS2.xml");
    }
}

} // namespace
} // namespace quorvel
