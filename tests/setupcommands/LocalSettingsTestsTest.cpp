// The MS SQL test, the XML 2-way check and the developer upload test.

#include "setupcommands/ConnectionTests.h"
#include "setupcommands/SetupCommandsFixture.h"
#include "support/RestStandIn.h"

#include <QDir>
#include <QFile>

namespace quorvel {
namespace {

using testing::TestProgram;
using testing::typed;

TEST(MsSqlTest, ARefusedConnectionShowsOnlyTheOpenersMessageAndTheBoxesStayInForce)
{
    TestProgram p;
    // The password holds ";" and "}", characters with meaning inside an ODBC connection string,
    // and the check at 617 makes sure the message never echoes it.
    cmdTestMSSql_Click(p.ctx, typed({{"txtMSSQLServer", QLatin1String(testing::kClosedServer)},
                                     {"txtMSSQLUid", QStringLiteral("sa")},
                                     {"txtMSSQLpwd", QStringLiteral("secret;pw}")},
                                     {"txtMSSQLDatabase", QStringLiteral("Orders")}}));
    ASSERT_EQ(p.person.messages.size(), 1);
    const QString& shown = p.person.messages[0];
    // The message is a fixed header line followed by the driver's own error text, which carries
    // the FreeTDS tag.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error connecting to database\r\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("[FreeTDS]"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret;pw}")));
    // Even though connecting failed, the four typed boxes are now the settings in memory.
    EXPECT_EQ(p.settings.txtMSSQLServer, QLatin1String(testing::kClosedServer));
    EXPECT_EQ(p.settings.txtMSSQLUid, QStringLiteral("sa"));
    EXPECT_EQ(p.settings.txtMSSQLpwd, QStringLiteral("secret;pw}"));
    EXPECT_EQ(p.settings.txtMSSQLDatabase, QStringLiteral("Orders"));
}

// SQL Server cannot run here: the same ODBC code opens the loopback MariaDB.
TEST(MsSqlTest, AConnectionThatOpensSaysSo)
{
    TestProgram p;
    testing::TestWebDatabase web(QStringLiteral("mssql"));
    ASSERT_TRUE(web.ready());
    // The handler takes its driver name from the platform settings, so naming the MariaDB ODBC
    // driver lets it reach the loopback server.
    p.platform.SqlServerOdbcDriver = QStringLiteral("MariaDB Unicode");
    // The server box carries host and port joined by ":".
    cmdTestMSSql_Click(p.ctx, typed({{"txtMSSQLServer", web.server().host + QLatin1Char(':') + web.server().port},
                                     {"txtMSSQLUid", web.server().user},
                                     {"txtMSSQLpwd", web.server().password},
                                     {"txtMSSQLDatabase", web.name()}}));
    EXPECT_EQ(p.person.messages, QStringList{QStringLiteral("Connection OK")});
}

struct TwoWayCase {
    const char* name;
    const char* path;          // "folder" an existing folder, "folder;folder" that twice
    const char* sites;         // "Sites to Use" (XML 2-way tab)
    const char* progressSites; // "2-way Sites to Use" (Progress tab)
    QStringList shown;
};

TEST(Check2Way, BothChecksRunAndOnlyAPassSaysOk)
{
    TestProgram p0;
    const QString folder = p0.folder() + QStringLiteral("/xml2way");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = QStringLiteral("2-way path does not exist");
    const QString noSite = QStringLiteral("At least 1 site must be set to Use");
    // When both checks fail, both messages appear, the path one first. A path "folder;folder"
    // names no folder, and a sites field like "10" counts as no site.
    const TwoWayCase cases[] = {
        {"AllGood", "folder", "0;1", "0;1", {QStringLiteral("2-way settings OK")}},
        {"NoFolderNoSite", "missing", "0;0", "", {missing, noSite}},
        {"EmptyPath", "", "1", "1", {missing}},
        {"ListOfFoldersIsOneName", "folder;folder", "1", "1", {missing}},
        {"NoSite", "folder", "", "", {noSite}},
        // Either box counts, as it does for the 2-way walk; only a field "1" marks a site.
        {"SiteOnTheProgressTabOnly", "folder", "0;0", "0;1", {QStringLiteral("2-way settings OK")}},
        {"SiteOnTheXmlTabOnly", "folder", "1", "0", {QStringLiteral("2-way settings OK")}},
        {"TenIsNoSite", "folder", "10;01", "", {noSite}},
    };
    for (const TwoWayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram p;
        QString path = QString::fromLatin1(c.path);
        // "folder" is swapped for the real folder; "missing" becomes a subfolder that was never
        // made.
        path.replace(QStringLiteral("folder"), folder);
        if (path == QLatin1String("missing"))
            path = folder + QStringLiteral("/none");
        cmdCheck2Way_Click(p.ctx, typed({{"txtXML2WayPath", path},
                                         {"txtXmlSitesToUse", QLatin1String(c.sites)},
                                         {"txtProgressTwoWayToUse", QLatin1String(c.progressSites)}}));
        EXPECT_EQ(p.person.messages, c.shown);
    }
}

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(api.available());
        p.platform.UploadTestEndpoint = api.baseUrl();
        // The handler needs both the endpoint and this key; the second test clears the key to show
        // it does nothing without them.
        p.platform.UploadTestKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    }
    void putTestFile()
    {
        ASSERT_TRUE(QDir().mkpath(p.folder() + QStringLiteral("/upload-test")));
        // These exact bytes are later checked as the body of the PUT request.
        QFile f(p.folder() + QStringLiteral("/upload-test/TestFile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("upload test\r\n");
    }

    TestProgram p;
    testing::RestStandIn api;
};

TEST_F(UploadTest, TheTestFileTakesTheLargeFileRoute)
{
    putTestFile();
    // The upload test reads no form fields, so it gets an empty form.
    Command3_Click(p.ctx, typed({}));
    // The upload goes as two calls in this order: a GET asking the bulk pricing route about the
    // file name, then a PUT of the file under /_upload.
    EXPECT_EQ(api.calls(), (QStringList{QStringLiteral("GET /pricing/bulk?filename=TestFile.txt"),
                                        QStringLiteral("PUT /_upload/TestFile.txt")}));
    EXPECT_EQ(api.requests().back().body, QByteArray("upload test\r\n"));
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST_F(UploadTest, WithoutTheFileNothingHappensAndWithoutTheEndpointTheLogSays)
{
    // With no test file there are no calls and nothing is logged.
    Command3_Click(p.ctx, typed({}));
    EXPECT_TRUE(api.calls().isEmpty());
    EXPECT_TRUE(p.logBytes().isEmpty());

    putTestFile();
    p.platform.UploadTestKey.clear();
    // With the file present but the key cleared, nothing is sent. Only the log explains why, and
    // the person sees no message.
    Command3_Click(p.ctx, typed({}));
    EXPECT_TRUE(api.calls().isEmpty());
    EXPECT_TRUE(p.logBytes().contains("The upload test needs UploadTestEndpoint and UploadTestKey in platform.ini"));
    EXPECT_TRUE(p.person.messages.isEmpty());
}

} // namespace
} // namespace quorvel
