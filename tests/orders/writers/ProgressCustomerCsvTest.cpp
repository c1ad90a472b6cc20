#include "orders/writers/ProgressCustomerCsv.h"

#include "core/TextFile.h"
#include "orders/WatchedFtpClient.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "support/TestWebDatabase.h"
#include "webdb/TirovanConnection.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::TestFtpServer;
using testing::TestProgram;

CustomerRecord surfer()
{
    CustomerRecord c;
    c.WebCustomerId = QStringLiteral("42");
    c.Name = QStringLiteral("Bob Surfer");
    c.CompanyName = QStringLiteral("Surf, Sand & Sons");
    c.Address = QStringLiteral("22 Acacia Avenue\r\nDidsbury, South\r\nManchester");
    c.Postcode = QStringLiteral("M20 6RT");
    c.Email = QStringLiteral("bob@surfer.example");
    c.Telephone = QStringLiteral("0161 496 0002");
    c.Fax = QStringLiteral("0161,496");
    return c;
}

TEST(ProgressCustomerCsv, AccountNumbers)
{
    const struct {
        const char* prefix;
        const char* id;
        const char* pattern;
        const char* account;
    } cases[] = {
        {"W", "42", "", "W42"},
        {"W", "42", "00000", "W00042"},
        {"W", "123456", "000", "W123456"},
        {"W", "0042", "00000", "W00042"},
        {"W", "42", "####", "W42"},
        {"W", "42", "C-0000", "WC-0042"},
        {"W", "4567", "00-00", "W45-67"},
        {"W", "A42", "00000", "WA42"},
        {"W", "", "00000", "W"},
        {"", "7", "000", "007"},
        {"W", "42", "ABC", "W42"},
        {"W", "0", "#", "W"},
        // Only digits 0-9 are a number to lay out: a sign, a blank or a point keeps the id as it is.
        {"W", "-42", "00000", "W-42"},
        {"W", "+42", "00000", "W+42"},
        {"W", " 42", "00000", "W 42"},
        {"W", "42 ", "00000", "W42 "},
        {"W", "4.2", "00000", "W4.2"},
        {"W", "1e3", "00000", "W1e3"},
        {"W", "000", "00000", "W00000"},
        {"W", "000", "#", "W"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressAccountNumber(QLatin1String(c.prefix), QLatin1String(c.id), QLatin1String(c.pattern)),
                  QLatin1String(c.account))
            << c.id << " " << c.pattern;
}

TEST(ProgressCustomerCsv, TextCarriesTheSitesOwnFields)
{
    TestProgram p;
    Settings& s = p.settings;
    s.txtSite = QStringLiteral("S-1;S-2");
    s.txtOffice = QStringLiteral("O1;O2");
    s.txtVAN = QStringLiteral("V1;V2");
    s.txtBus = QStringLiteral("B1;B2");
    s.txtrep = QStringLiteral("R1;R2");
    s.txtService = QStringLiteral("SV1;SV2");
    s.txtLevel = QStringLiteral("L1;L2");
    s.txtSection = QStringLiteral("SE1;SE,2"); // written as it stands: a comma shifts the columns
    s.txtNominal = QStringLiteral("N1;N2");
    s.txtCountry = QStringLiteral("GB;IE");
    s.txtDunning = QStringLiteral("D1;D2");
    s.txtMINOCHG = QStringLiteral("MC1;MC2");
    s.txtMINOCOD = QStringLiteral("MD1;MD2");
    s.txtMINOVAL = QStringLiteral("MV1;MV2");
    s.txtINVFMT = QStringLiteral("I1;I2");
    CustomerRecord c = surfer();
    c.AccountCode = QStringLiteral("W,42");
    c.Address = QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    EXPECT_EQ(buildProgressCustomerCsv(s, 2, c),
              QStringLiteral("IDENT,ADDREF,NAME,ADDR1,ADDR2,ADDR3,ADDR4,POSTCODE,EMAIL,PHONE,FAX,VATREG,CONTACT1,"
                             "COMMENT1,DXNUM,NSITE,OFFICE,VAN,BUS,REP,SERVICE,LEVEL,CUSDELY,THEIRID,CONTACT2,COMMENT2,"
                             "SECTION,DEFNOM,COUNTRY,DUNSEL,MINOCHG,MINOCOD,MINOVAL,INVFMT\r\n"
                             "W 42,0,Surf  Sand & Sons,1,2,3,4,M20 6RT,bob@surfer.example,0161 496 0002,0161 496,,"
                             "Bob Surfer,,,S-2,O2,V2,B2,R2,SV2,L2,,42,Bob Surfer,,SE,2,N2,IE,D2,MC2,MD2,MV2,I2"));

    // No company: the name; a short address leaves the later lines empty; a
    // site past the lists' end gets empty fields.
    c = surfer();
    c.CompanyName.clear();
    c.AccountCode = QStringLiteral("W42");
    const QStringList row = buildProgressCustomerCsv(s, 3, c).split(QStringLiteral("\r\n"))[1].split(QLatin1Char(','));
    ASSERT_EQ(row.size(), 34);
    EXPECT_EQ(row[2], QStringLiteral("Bob Surfer"));
    EXPECT_EQ(row.mid(3, 4), (QStringList{"22 Acacia Avenue", "Didsbury  South", "Manchester", ""}));
    EXPECT_EQ(row.mid(15, 7), QStringList(7, QString()));
}

TEST(ProgressCustomerCsv, NothingToDoLeavesTheRecordAsItWas)
{
    TestProgram p;
    p.settings.txtFTPAddress2 = QStringLiteral("127.0.0.1:9");
    SiteValues site;
    site.newCustomerPrefix = QStringLiteral("W");
    site.documentPath = p.folder();
    CustomerRecord withAccount = surfer();
    withAccount.AccountCode = QStringLiteral("ACC1");
    CustomerRecord noWebId = surfer();
    noWebId.WebCustomerId.clear();
    for (CustomerRecord c : {withAccount, noWebId}) {
        const CustomerRecord before = c;
        EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, nullptr));
        EXPECT_EQ(c, before);
    }
    // No Progress server: the number is made, nothing is written or sent.
    p.settings.txtFTPAddress2.clear();
    p.settings.txtProgressFormating = QStringLiteral("00000");
    CustomerRecord c = surfer();
    EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, nullptr));
    EXPECT_EQ(c.AccountCode, QStringLiteral("W00042"));
    EXPECT_EQ(QDir(p.folder()).entryList(QDir::Files), QStringList{});
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(ProgressCustomerCsv, ALineBreakInAValueStopsTheFileAndTheOrder)
{
    TestProgram p;
    p.settings.txtFTPAddress2 = QStringLiteral("127.0.0.1:9");
    SiteValues site;
    site.documentPath = p.folder();
    CustomerRecord c = surfer();
    c.Address = QStringLiteral("22 Acacia Avenue\r\nDidsbury\nSouth");
    QString detail;
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, true, c, nullptr, &detail));
    EXPECT_EQ(detail, QStringLiteral("The customer's address line 2 \"Didsbury<LF>South\" holds a line break (LF), "
                                     "which would change the structure of the order file; correct it on the web shop"));
    // Unattended: logged, never shown; run by hand: shown.
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(QString::fromLatin1(p.logBytes()).contains(detail));
    EXPECT_EQ(QDir(p.folder()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{});
    c = surfer();
    c.Address = QStringLiteral("22 Acacia Avenue\r\nDidsbury\nSouth");
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, false, c, nullptr, &detail));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].endsWith(detail));
}

// A site whose Progress server is the loopback FTP server, with a remote
// folder of its own, and a shop database holding the customer.
class ProgressCustomerUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ftp.ready());
        ASSERT_TRUE(web.ready());
        remoteFolder = TestFtpServer::uniqueName(QStringLiteral("cus-"));
        ftp.makeFolder(remoteFolder);
        Settings& s = p.settings;
        s.txtFTPAddress2 = ftp.server();
        s.txtFtpLogin2 = ftp.login;
        s.txtFtpPassword2 = ftp.password;
        s.txtFtpPath2 = remoteFolder;
        site.sitePrefix = QStringLiteral("AB");
        site.newCustomerPrefix = QStringLiteral("O'W/"); // an apostrophe and a slash reach the shop as they are
        site.documentPath = p.folder() + QStringLiteral("/orders");
        QDir().mkpath(site.documentPath);
        web.exec(QStringLiteral("INSERT INTO customers (idcustomer, name, visionAccount) VALUES (42, 'Bob', NULL)"));
        web.exec(QStringLiteral("INSERT INTO customers (idcustomer, name, visionAccount) VALUES (43, 'Eve', NULL)"));
        ASSERT_TRUE(connection.open(web.server().connectionString(web.name())));
    }

    QVariant storedAccount(int id)
    {
        return web.scalar(QStringLiteral("SELECT visionAccount FROM customers WHERE idcustomer = ?"), {id});
    }
    QString remote(const QString& name) const { return ftp.path(remoteFolder + QLatin1Char('/') + name); }
    QStringList localFiles() const { return QDir(site.documentPath).entryList(QDir::Files); }
    QString log() const { return QString::fromLatin1(p.logBytes()); }

    TestFtpServer ftp;
    TestProgram p;
    testing::TestWebDatabase web{QStringLiteral("progress_customer")};
    TirovanConnection connection;
    SiteValues site;
    QString remoteFolder;
};

TEST_F(ProgressCustomerUpload, UploadsThenStoresTheNumberWithBoundValues)
{
    CustomerRecord c = surfer();
    EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, &connection));
    EXPECT_EQ(c.AccountCode, QStringLiteral("O'W/42"));

    // Slashes leave the file name only; the server got the text with LF
    // line ends (pyftpdlib's ASCII mode) under its final name.
    const QString text = buildProgressCustomerCsv(p.settings, 1, c);
    EXPECT_EQ(QDir(ftp.path(remoteFolder)).entryList(QDir::Files), QStringList{"cus_AB_O'W42.csv"});
    EXPECT_EQ(readFileBytes(remote(QStringLiteral("cus_AB_O'W42.csv"))), encodeWindows1252(text).replace("\r\n", "\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nO'W/42,0,Surf  Sand & Sons,")));
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(localFiles(), QStringList{});

    EXPECT_EQ(storedAccount(42).toString(), QStringLiteral("O'W/42"));
    EXPECT_TRUE(storedAccount(43).isNull());
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(p.logBytes().isEmpty());
}

// The customer is on the server: a local copy that cannot be deleted is
// logged, and the number still goes into the shop.
TEST_F(ProgressCustomerUpload, ALocalFileThatWillNotGoAfterAGoodUploadIsLoggedAndTheNumberStored)
{
    testing::WatchedFtpClient client;
    client.afterUpload = [this](const FtpUpload&, const FtpResult&) {
        const QString local = site.documentPath + QStringLiteral("/cus_AB_O'W42.csv");
        QFile::remove(local);
        QDir().mkpath(local + QStringLiteral("/held"));
    };
    CustomerRecord c = surfer();
    EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, &connection, nullptr, &client));
    EXPECT_TRUE(QFile::exists(remote(QStringLiteral("cus_AB_O'W42.csv"))));
    EXPECT_EQ(storedAccount(42).toString(), QStringLiteral("O'W/42"));
    EXPECT_TRUE(log().contains(QStringLiteral(" Cannot delete %1/cus_AB_O'W42.csv: ").arg(site.documentPath)))
        << log().toStdString();
}

TEST_F(ProgressCustomerUpload, TheRestRoadStoresNothing)
{
    // The connection is open on a shop, but not for this order's road.
    CustomerRecord c = surfer();
    EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, nullptr));
    EXPECT_TRUE(QFile::exists(remote(QStringLiteral("cus_AB_O'W42.csv"))));
    EXPECT_TRUE(storedAccount(42).isNull());
}

TEST_F(ProgressCustomerUpload, AFailedUploadIsLoggedAndKeepsTheFileAndTheShopAsTheyWere)
{
    // The remote folder is missing; on an unattended run the upload's own
    // report and what the server said go to the log, and nothing is shown.
    p.settings.txtFtpPath2 = remoteFolder + QStringLiteral("/missing");
    CustomerRecord c = surfer();
    QString detail;
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, true, c, &connection, &detail));
    EXPECT_EQ(c.AccountCode, QStringLiteral("O'W/42"));
    EXPECT_EQ(localFiles(), QStringList{"cus_AB_O'W42.csv"});
    EXPECT_TRUE(storedAccount(42).isNull());
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00Sending to Progress PCICON server\r\nftp failed.")));
    EXPECT_TRUE(log().contains(QStringLiteral("(server: 550"))); // what the server answered
    EXPECT_TRUE(detail.contains(QStringLiteral("(server: 550"))) << detail.toStdString();

    // Login refused, run by hand: shown, and the password never shows.
    p.settings.txtFtpPath2 = remoteFolder;
    p.settings.txtFtpPassword2 = QStringLiteral("Wr0ngSecret!");
    c = surfer();
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, false, c, &connection));
    EXPECT_FALSE(log().contains(QStringLiteral("Wr0ngSecret!")));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_FALSE(p.person.messages.join(QString()).contains(QStringLiteral("Wr0ngSecret!")));
    EXPECT_TRUE(p.person.messages.last().contains(QStringLiteral("Password: \"********\"")));

    // The next pass overwrites the file left behind and goes through.
    p.state.deadServers.clear();
    p.settings.txtFtpPassword2 = ftp.password;
    c = surfer();
    EXPECT_TRUE(WriteProgressCustomerCsv(p.ctx, site, true, c, &connection));
    EXPECT_EQ(localFiles(), QStringList{});
    EXPECT_EQ(storedAccount(42).toString(), QStringLiteral("O'W/42"));
}

TEST_F(ProgressCustomerUpload, LocalAndDatabaseFailuresAreLoggedOrShown)
{
    // The order folder is missing: logged on an unattended run.
    site.documentPath = p.folder() + QStringLiteral("/nowhere");
    CustomerRecord c = surfer();
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, true, c, &connection));
    EXPECT_TRUE(p.person.messages.isEmpty());
    const QString expected = QStringLiteral(
                                 "Problem writing to Progress Server\r\nCheck that folder %1/nowhere/backup "
                                 "exists.\r\nCannot create a temporary file beside %1/nowhere/cus_AB_O'W42.csv")
                                 .arg(p.folder());
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00 ") + expected)) << log().toStdString();
    EXPECT_TRUE(QDir(ftp.path(remoteFolder)).entryList(QDir::Files).isEmpty());

    // The shop's connection is gone, run by hand: the file was sent, the
    // number is not stored (shown), and the next order of the customer
    // sends it again.
    site.documentPath = p.folder();
    connection.close();
    c = surfer();
    EXPECT_FALSE(WriteProgressCustomerCsv(p.ctx, site, false, c, &connection));
    ASSERT_EQ(p.person.messages.size(), 1);
    EXPECT_TRUE(p.person.messages[0].startsWith(expected.section(QStringLiteral("nowhere"), 0, 0)));
    EXPECT_TRUE(p.person.messages[0].contains(QStringLiteral("There is no open connection to the web database")));
    EXPECT_TRUE(QFile::exists(remote(QStringLiteral("cus_AB_O'W42.csv"))));
}

} // namespace
} // namespace quorvel
