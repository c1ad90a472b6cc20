#include "twoway/ContractPricesSending.h"

#include "core/SettingsTable.h"
#include "core/TextFile.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "support/TestFtpServer.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/progress/ProgressContractPrices.h"
#include "twoway/progress/ProgressPriceFile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::RestStandIn;
using testing::StandInReply;
using testing::TestFtpServer;
using testing::TestProgram;

QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price)
{
    return "x|ean|" + product + '|' + account + "|a|b|c|d|1|e|" + price + "\r\n";
}

// A site's prolink folder with its temp folder, a price file and the
// platform's REST stand-in.
class ContractPricesSendingTest : public ::testing::Test {
protected:
    ContractPricesSendingTest()
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        p.settings.txtFailuresEmailAddress = "fail@example.com";
        job.database = "shop_12";
        job.folder = p.folder() + "/site/prolink";
        job.fileName = "s_accountproducts_replace.txt";
        job.apiEndpoint = api.baseUrl();
        job.apiKey = "KEY";
        job.sitePrefix = "SITE";
        QDir().mkpath(job.folder + "/temp");
    }
    void writePriceFile(const QByteArray& bytes)
    {
        QFile f(job.folder + "/" + job.fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList temp() const { return QDir(job.folder + "/temp").entryList(QDir::Files, QDir::Name); }
    QStringList documents() const
    {
        return QDir(job.folder + "/temp").entryList({"*_prices.xml"}, QDir::Files, QDir::Name);
    }
    QString log() const { return decodeWindows1252(p.logBytes()); }
    // The file each upload carried, by name, in order.
    std::vector<std::pair<QString, QByteArray>> posted() const
    {
        std::vector<std::pair<QString, QByteArray>> files;
        for (const auto& r : api.requests()) {
            const qsizetype at = r.body.indexOf("filename=\"") + 10;
            const qsizetype content = r.body.indexOf("\r\n\r\n") + 4;
            files.emplace_back(QString::fromUtf8(r.body.mid(at, r.body.indexOf('"', at) - at)),
                               r.body.mid(content, r.body.lastIndexOf("\r\n--") - content));
        }
        return files;
    }

    RestStandIn api;
    TestProgram p;
    ProgressPriceJob job;
};

QByteArray documentOf(const QByteArray& account, const QByteArray& details)
{
    return "<ContractPrices>\r\n<FailureEmailAddress>fail@example.com</FailureEmailAddress>\r\n"
           "<ContractPriority>0</ContractPriority>\r\n<BackOfficeAccount>"
           + account + "</BackOfficeAccount>" + details + "\r\n</ContractPrices>";
}

QByteArray detailsOf(const QByteArray& product, const QByteArray& sellNet)
{
    return "\r\n<ContractDetails>\r\n<ProductCode>" + product + "</ProductCode>\r\n<SellNet>" + sellNet
           + "</SellNet>\r\n<OnContract>1</OnContract>\r\n</ContractDetails>";
}

TEST_F(ContractPricesSendingTest, OverRestEachAccountsDocumentIsPostedByteForByteAndThenDeleted)
{
    writePriceFile(priceLine("B/2", "P1", "250") + priceLine("A1", "P2", "300") + priceLine("B/2", "P3", "99"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job));

    const auto files = posted();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, "A1-20261212103000_replace_prices.xml");
    EXPECT_EQ(files[0].second, documentOf("A1", detailsOf("P2", "3")));
    EXPECT_EQ(files[1].first, "B2-20261212103000_replace_prices.xml");
    EXPECT_EQ(files[1].second, documentOf("B/2", detailsOf("P1", "2.5") + detailsOf("P3", "0.99")));
    EXPECT_EQ(api.requests()[0].path, "/pricing/bulk");
    EXPECT_EQ(*api.requests()[0].header("Authorization"), "Bearer KEY");
    // The sent documents are gone; the record of them goes with the price file.
    EXPECT_EQ(temp(), QStringList{job.fileName + ".sent"});
    EXPECT_TRUE(log().contains("10:30:00 SITE Back Office Account: \"B/2\" replace contract ftp sent (1)\r\n"))
        << log().toStdString();
    EXPECT_TRUE(p.clock.sleeps.empty());
}

// Ten refusals make the file a failure: the document stays in temp, the
// log and the error text say so, the price file is not done with, and the
// cycle sends no more price files to that platform: the next account waits.
TEST_F(ContractPricesSendingTest, TenRefusedHandOversKeepTheDocumentAndEndTheCyclesHandOvers)
{
    api.script("POST", "/pricing/bulk", std::vector<StandInReply>(10, {200, "{\"status\":\"error\"}", {}}));
    job.fileName = "s_accountproducts_amend.txt";
    writePriceFile(priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200"));
    EXPECT_FALSE(ConvertProgressAmendPrices(p.ctx, job));

    EXPECT_EQ(p.clock.sleeps, std::vector<int64_t>(10, 7000));
    ASSERT_EQ(posted().size(), 10u);
    EXPECT_EQ(documents(), QStringList{"A1-20261212103000_amend_prices.xml"});
    EXPECT_EQ(readFileBytes(job.folder + "/temp/A1-20261212103000_amend_prices.xml"),
              documentOf("A1", detailsOf("P1", "1")));
    const QString notSent = " SITE Back Office Account: \"A1\" amend contract not sent after 10 tries; " + job.folder
                            + "/temp/A1-20261212103000_amend_prices.xml kept";
    EXPECT_TRUE(log().contains(notSent)) << log().toStdString();
    EXPECT_TRUE(p.state.ErrorText.contains(notSent));
    EXPECT_FALSE(log().contains("\"B2\""));

    // Another price file of the pass waits too, without a try.
    EXPECT_FALSE(ConvertProgressAmendPrices(p.ctx, job));
    EXPECT_EQ(posted().size(), 10u);

    // The next cycle sends both; the document left behind is replaced, not piled up.
    p.state.deadServers.clear();
    p.clock.advanceMs(60000);
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job));
    ASSERT_EQ(posted().size(), 12u);
    EXPECT_EQ(posted()[10].first, "A1-20261212103210_amend_prices.xml");
    EXPECT_EQ(posted()[11].first, "B2-20261212103210_amend_prices.xml");
    EXPECT_EQ(temp(), QStringList{job.fileName + ".sent"}) << temp().join(' ').toStdString();
}

// A cycle that stopped part way (here the platform took none of B2's tries;
// a kill between a hand-over and the removal of its document is the same)
// leaves the file for the next, which sends only what was not taken.
TEST_F(ContractPricesSendingTest, ADocumentThePlatformTookIsNotSentAgainWhenTheFileIsConvertedAgain)
{
    std::vector<StandInReply> replies{testing::asUsual()};
    replies.insert(replies.end(), 10, {200, "{\"status\":\"error\"}", {}});
    api.script("POST", "/pricing/bulk", replies);
    writePriceFile(priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200"));
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job));
    ASSERT_EQ(posted().size(), 11u);
    EXPECT_EQ(posted()[0].first, "A1-20261212103000_replace_prices.xml");
    // As a program killed before it removed the document it had handed over would leave it.
    QFile::copy(job.folder + "/temp/B2-20261212103000_replace_prices.xml",
                job.folder + "/temp/A1-20261212103000_replace_prices.xml");

    p.state.deadServers.clear(); // the next cycle
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job));
    ASSERT_EQ(posted().size(), 12u);
    EXPECT_EQ(posted()[11].first, "B2-20261212103110_replace_prices.xml");
    EXPECT_TRUE(log().contains("SITE Back Office Account: \"A1\" replace contract already sent"))
        << log().toStdString();
    EXPECT_EQ(temp(), QStringList{job.fileName + ".sent"}) << temp().join(' ').toStdString(); // nothing piled up
    // The file let go, its record goes after it.
    forgetSentPriceDocuments(job);
    EXPECT_TRUE(temp().isEmpty()) << temp().join(' ').toStdString();

    // A new price file of the same name is a new file: all of it goes.
    writePriceFile(priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200") + priceLine("B2", "P3", "5"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job));
    EXPECT_EQ(posted().size(), 14u);
}

// A program killed while it handed a document over, before the platform's
// answer was marked in the record: the next conversion sends that document
// again, and the log says the platform may have it twice; the document
// marked taken is not sent again.
TEST_F(ContractPricesSendingTest, ADocumentOnItsWayWhenTheProgramStoppedGoesAgainAndTheLogSaysItMayArriveTwice)
{
    std::vector<StandInReply> replies{testing::asUsual(), testing::asUsual()};
    replies.insert(replies.end(), 10, {503, "busy", {}});
    api.script("POST", "/pricing/bulk", replies);
    writePriceFile(priceLine("A1", "P1", "100") + priceLine("B2", "P2", "200") + priceLine("C3", "P3", "300"));
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job)); // C3 not taken
    // B2's line as a program killed after its hand-over, before its mark, leaves it.
    const QString recordPath = job.folder + "/temp/" + job.fileName + ".sent";
    QByteArray record = readFileBytes(recordPath);
    const qsizetype last = record.lastIndexOf("\n+");
    ASSERT_GT(last, 0);
    record[last + 1] = '?';
    QFile file(recordPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(record);
    file.close();

    p.state.deadServers.clear(); // the program started again
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job));
    QStringList again;
    for (size_t i = 12; i < posted().size(); ++i)
        again << posted()[i].first.section('-', 0, 0);
    EXPECT_EQ(again, (QStringList{"B2", "C3"}));
    EXPECT_TRUE(log().contains("SITE Back Office Account: \"B2\" replace contract was on its way when the program"
                               " stopped; it is sent again and may arrive twice"))
        << log().toStdString();
    EXPECT_EQ(log().count("may arrive twice"), 1);
    EXPECT_TRUE(log().contains("SITE Back Office Account: \"A1\" replace contract already sent"));
}

TEST_F(ContractPricesSendingTest, WithoutAKeyTheDocumentGoesByFtpUnderTheDatabasesName)
{
    TestFtpServer ftp;
    ASSERT_TRUE(ftp.ready());
    const QString remote = ftp.makeFolder("progress");
    p.platform.PriceFileFtpServer = ftp.server();
    p.platform.PriceFileFtpLogin = ftp.login;
    p.platform.PriceFileFtpPassword = ftp.password;
    job.apiKey.clear();
    job.database = TestFtpServer::uniqueName("shop_");
    writePriceFile(priceLine("A1", "P1", "100"));
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job));

    const QString name = job.database + "_A1-20261212103000_replace_prices.xml";
    // The price-file server keeps lines in its own way: LF after an ASCII upload.
    EXPECT_EQ(readFileBytes(remote + "/" + name), documentOf("A1", detailsOf("P1", "1")).replace("\r\n", "\n"));
    QFile::remove(remote + "/" + name);
    EXPECT_EQ(temp(), QStringList{job.fileName + ".sent"});
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(log().contains("10:30:00 SITE Back Office Account: \"A1\" replace contract ftp sent (1)"));
}

TEST_F(ContractPricesSendingTest, AnAccountThatCannotNameAFileIsReportedAndNothingIsSent)
{
    ContractPricesDocument document("", "0", "A\r1\"");
    document.finish();
    bool taken = true;
    const ContractPricesDestination destination{job.folder + "/temp", "shop_12", api.baseUrl(), "KEY", true,
                                                std::nullopt};
    EXPECT_TRUE(SendContractPricesFile(p.ctx, document, ContractPricesKind::Replace, destination, taken).ok());
    EXPECT_FALSE(taken);
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(temp().isEmpty());
    EXPECT_TRUE(p.state.ErrorText.contains("10:30:00 Back Office Account: \"A\r1\"\" replace contract not sent: "
                                           "the account cannot be part of a file name"));
}

TEST_F(ContractPricesSendingTest, AMissingTempFolderEndsTheConversionWithAReport)
{
    QDir(job.folder + "/temp").removeRecursively();
    writePriceFile(priceLine("A1", "P1", "100"));
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job));
    EXPECT_TRUE(api.requests().empty());
    EXPECT_TRUE(p.state.ErrorText.contains("Cannot write " + job.folder + "/temp/A1-"))
        << p.state.ErrorText.toStdString();
    EXPECT_TRUE(log().contains("s_accountproducts_replace.txt SITE 12/12/2026 10:30:00 - Cannot write"));
}

// The disk under prolink fills during a price file of 50 accounts: a
// document that could not be recorded as taken is not sent, and the file
// stops there, so once there is room again every account's document has
// been sent once. Both methods, and an amend file.
TEST_F(ContractPricesSendingTest, ADiskThatFillsDuringAPriceFileSendsNoDocumentTwice)
{
    enum Method { Fast, Slow, Amend };
    for (const Method method : {Fast, Slow, Amend}) {
        const bool slow = method == Slow;
        SCOPED_TRACE(method == Fast ? "fast method" : slow ? "slow method" : "amend file");
        testing::FullDisk disk;
        if (!disk.ready())
            GTEST_SKIP() << disk.why().toStdString();
        disk.makeRoom();
        const size_t earlier = posted().size(); // by the method before
        job.folder = disk.folder() + "/prolink";
        job.fileName = method == Amend ? "s_accountproducts_amend.txt" : "s_accountproducts_replace.txt";
        ASSERT_TRUE(QDir().mkpath(job.folder + "/temp"));
        QByteArray lines;
        for (int i = 1; i <= 50; ++i)
            lines += priceLine(QByteArray("A") + QByteArray::number(i).rightJustified(2, '0'), "P1", "100");
        writePriceFile(lines);
        ASSERT_TRUE(CheckForProgressSchema(job.folder, job.fileName).ok());
        // Room for one document and the first part of the record.
        ASSERT_TRUE(disk.fillLeaving(2 * 4096));
        const auto convert = [&] {
            return method == Fast ? ProcessProgressContractPrices(p.ctx, job)
                   : slow         ? ProcessProgressContractPricesSlow(p.ctx, job)
                                  : ConvertProgressAmendPrices(p.ctx, job);
        };

        EXPECT_FALSE(convert());
        const size_t before = posted().size() - earlier;
        EXPECT_GT(before, 0u);
        EXPECT_LT(before, 50u);
        EXPECT_TRUE(p.state.ErrorText.contains(".sent: No space left on device: ")) << p.state.ErrorText.toStdString();
        EXPECT_TRUE(log().contains(" not sent, as it could not be recorded")) << log().toStdString();
        EXPECT_TRUE(QFile::exists(job.folder + "/" + job.fileName));

        disk.makeRoom();
        EXPECT_TRUE(convert());
        QMap<QString, int> sent;
        const auto files = posted();
        for (size_t i = earlier; i < files.size(); ++i)
            ++sent[files[i].first.section('-', 0, 0)];
        EXPECT_EQ(sent.size(), 50);
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        EXPECT_EQ(documents(), QStringList{});
    }
}

TEST(ContractPricesFile, AFullDiskLeavesNoHalfDocument)
{
    // Full from the first byte, and full part-way through the document.
    for (const qint64 room : {0, 10000}) {
        SCOPED_TRACE(room);
        testing::FullDisk disk;
        if (!disk.ready())
            GTEST_SKIP() << disk.why().toStdString();
        ASSERT_TRUE(disk.leaveRoom(room));
        const QString path = disk.folder() + "/A1-20261212103000_replace_prices.xml";
        const Status status = writeContractPricesFile(path, QByteArray(256 * 1024, 'x'));
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.errorText().toStdString(),
                  ("Cannot write " + path + ": No space left on device").toStdString());
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
} // namespace quorvel
