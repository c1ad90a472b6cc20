/*
 * Checks the fast, slow and amend conversions of a pipe-separated back-office price file into one
 * ContractPrices document per account. Each conversion hands its documents to an outlet lambda
 * that records them, may report an account as not taken, and may fail the write for one account.
 * The tests compare the recorded accounts, their order and their bytes against documents built by
 * document(). They also cover the rows each method drops, the account-prefix filter, empty and
 * missing files, refusals, write failures and the pence-to-pounds text of progressSellNet.
 */
#include "twoway/ProgressContractPrices.h"

#include "core/TextFile.h"
#include "support/TestFolder.h"
#include "twoway/ContractPricesDocument.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestProgram;

// Builds one CRLF-ended row of eleven '|' fields, counted from 0: product in field 2, account in
// field 3, the NA6 flag in field 8 and the price in pence in field 10, with filler elsewhere. For
// example, priceLine("A1", "P2", "300") becomes a P2 detail with SellNet 3 and OnContract 1.
QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price,
                     const QByteArray& na6 = "1")
{
    return "x|ean|" + product + '|' + account + "|a|b|c|d|" + na6 + "|e|" + price + "\r\n";
}

// What reached the outlet, in order.
struct SentDocument {
    QString account;
    ContractPricesKind kind;
    QByteArray bytes;
};

class ProgressContractPricesTest : public ::testing::Test {
protected:
    // The failure-address and priority settings become the header of every document, as document()
    // expects; the prolink subfolder the job reads from is created here.
    void SetUp() override
    {
        p.settings.txtFailuresEmailAddress = QStringLiteral("fail@example.com");
        p.settings.txtXMLContractPriority = QStringLiteral("3");
        job.database = QStringLiteral("shop_12");
        job.folder = p.folder() + QStringLiteral("/prolink");
        job.fileName = QStringLiteral("x_accountproducts_replace.txt");
        job.sitePrefix = QStringLiteral("SITE");
        QDir().mkpath(job.folder);
    }

    void writePriceFile(const QByteArray& bytes)
    {
        QFile f(job.folder + QLatin1Char('/') + job.fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Each call is recorded first, so an account that is refused or whose write fails still shows
    // in sentAccounts(). taken is false only for accounts in refuse, and the failWriting account
    // gets a failure status.
    ContractPricesOutlet outlet()
    {
        return [this](const ContractPricesDocument& doc, ContractPricesKind kind, bool& taken) {
            EXPECT_TRUE(doc.finished());
            sent.push_back({doc.account(), kind, doc.bytes()});
            taken = !refuse.contains(doc.account());
            if (doc.account() == failWriting)
                return Status::failure(QStringLiteral("/prolink/temp/x.xml: No space left on device"));
            return Status::success();
        };
    }

    QStringList sentAccounts() const
    {
        QStringList accounts;
        for (const SentDocument& d : sent)
            accounts << d.account;
        return accounts;
    }
    QString log() const { return decodeWindows1252(p.logBytes()); }

    TestProgram p;
    ProgressPriceJob job;
    std::vector<SentDocument> sent;
    QStringList refuse;
    QString failWriting;
};

// Builds the expected bytes: the header from SetUp's settings, then one ContractDetails block per
// entry, joined with CRLF. Each entry is given as "code sellNet onContract", split on single
// spaces.
QByteArray document(const QByteArray& account, const QList<QByteArray>& details)
{
    QByteArray bytes = "<ContractPrices>\r\n<FailureEmailAddress>fail@example.com</FailureEmailAddress>\r\n"
                       "<ContractPriority>3</ContractPriority>\r\n<BackOfficeAccount>"
                       + account + "</BackOfficeAccount>";
    for (const QByteArray& d : details) {
        const QList<QByteArray> parts = d.split(' ');
        bytes += "\r\n<ContractDetails>\r\n<ProductCode>" + parts[0] + "</ProductCode>\r\n<SellNet>" + parts[1]
                 + "</SellNet>\r\n<OnContract>" + parts[2] + "</OnContract>\r\n</ContractDetails>";
    }
    return bytes + "\r\n</ContractPrices>";
}

// Rows of one account scattered over the file, rows each method leaves out.
const QByteArray kScattered = priceLine("B2", "P1", "250") + priceLine("A1", "P2", "300")
                              + priceLine("B2", "P3", "99", "0") + priceLine("C3", "P4", "0")
                              + priceLine("A1", "P5", "12.5") + priceLine("B2", "P6", "1e2", "1 ");

// Sorted by account: A1, B2, C3. Prices are in pence, so 12.5 gives 0.125 and 1e2 gives 1. P6's
// NA6 of "1 ", with its trailing space, gives OnContract 0, like P3's "0".
TEST_F(ProgressContractPricesTest, FastMethodSendsOneDocumentPerAccountInAccountOrder)
{
    writePriceFile(kScattered);
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1", "B2", "C3"}));
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 3 1", "P5 0.125 1"}));
    EXPECT_EQ(sent[1].bytes, document("B2", {"P1 2.5 1", "P3 0.99 0", "P6 1 0"}));
    EXPECT_EQ(sent[2].bytes, document("C3", {"P4 0 1"}));
    EXPECT_EQ(sent[0].kind, ContractPricesKind::Replace);
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00 SITE Back Office Account: \"B2\" replace contract started")));
    EXPECT_TRUE(QFile::exists(job.folder + QStringLiteral("/schema.ini")));
}

// Accounts go out in the order of their first row (B2 in row one, A1 in row two, C3 in row four),
// with the same bytes as the fast method.
TEST_F(ProgressContractPricesTest, SlowMethodSendsTheSameDocumentsInOrderOfFirstAppearance)
{
    writePriceFile(kScattered);
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"B2", "A1", "C3"}));
    EXPECT_EQ(sent[0].bytes, document("B2", {"P1 2.5 1", "P3 0.99 0", "P6 1 0"}));
    EXPECT_EQ(sent[1].bytes, document("A1", {"P2 3 1", "P5 0.125 1"}));
    EXPECT_EQ(sent[2].bytes, document("C3", {"P4 0 1"}));
    EXPECT_FALSE(log().contains(QStringLiteral("contract started")));
}

// The rules each method has for a row with a gap in it.
TEST_F(ProgressContractPricesTest, RowsWithGapsFollowEachMethodsRule)
{
    // Both B2 rows lack a usable price, so B2 is never sent; each method keeps a different set of
    // A1 rows.
    writePriceFile(priceLine("A1", "P1", "abc") + priceLine("A1", "P2", "100") + priceLine("A1", "P3", "100", "")
                   + priceLine("A1", "", "100") + priceLine("A1", "   ", "100") + priceLine("", "P4", "100")
                   + priceLine("B2", "P5", "") + priceLine("B2", "P6", "x"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 1"})) << "a row without NA6 is left out";

    // The slow method keeps P3, writing its empty NA6 as OnContract 0, and still drops P1 with its
    // price of abc.
    sent.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 1", "P3 1 0"}))
        << "a first row without a price number keeps the account's other rows";

    sent.clear();
    // For an amend file, the conversion drops the empty price and the empty product, keeps P2 with
    // its empty NA6 as OnContract 0, and sends kind Amend.
    job.fileName = QStringLiteral("x_accountproducts_amend.txt");
    writePriceFile(priceLine("A1", "P1", "") + priceLine("A1", "P2", "100", "") + priceLine("A1", "", "5"));
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].kind, ContractPricesKind::Amend);
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 0"}));
    EXPECT_TRUE(log().contains(QStringLiteral("SITE Back Office Account: \"A1\" amend contract started")));
}

// With the setting on, only accounts that start with the job's prefix are sent; the two methods
// differ in how they treat case.
TEST_F(ProgressContractPricesTest, AccountPrefixSettingChoosesTheSitesAccounts)
{
    p.settings.chkProgressProcessDifferentWebSitesBasedOnAccountPrefix = QStringLiteral("1");
    job.newCustomerPrefix = QStringLiteral("AB");
    writePriceFile(priceLine("AB1", "P", "1") + priceLine("ab2", "P", "1") + priceLine("XY3", "P", "1"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"AB1", "ab2"})) << "the fast method matches in any case";
    sent.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"AB1"})) << "the slow method compares exactly";

    sent.clear();
    job.newCustomerPrefix.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts().size(), 3) << "an empty prefix takes every account";
}

TEST_F(ProgressContractPricesTest, EmptyFileSendsNothing)
{
    writePriceFile("");
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(sent.empty());
}

// A document the platform did not take makes the file a failure, so it
// stays for the next cycle; the other accounts still go.
TEST_F(ProgressContractPricesTest, ADocumentNotTakenFailsTheFileButNotTheOtherAccounts)
{
    // A refused account still has its document sent in each method's usual order. The call returns
    // false but leaves no error text, since not being taken is not an error report.
    writePriceFile(kScattered);
    refuse << QStringLiteral("A1");
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"A1", "B2", "C3"}));
    sent.clear();
    EXPECT_FALSE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"B2", "A1", "C3"}));
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(ProgressContractPricesTest, AFileThatCannotBeWrittenEndsTheConversionWithAReport)
{
    writePriceFile(kScattered);
    failWriting = QStringLiteral("B2");
    // The failure on B2 stops the fast run before C3. The error text carries the outlet's message
    // followed by the loop marker, and the log line names the file and the site.
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"A1", "B2"}));
    EXPECT_TRUE(p.state.ErrorText.contains(
        QStringLiteral("10:30:00 -/prolink/temp/x.xml: No space left on device(Do While Not rs.EOF)")));
    EXPECT_TRUE(log().contains(QStringLiteral("x_accountproducts_replace.txt SITE 12/12/2026 10:30:00 - ")));

    sent.clear();
    p.state.ErrorText.clear();
    // In the slow order B2 comes first, so nothing else is sent.
    EXPECT_FALSE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"B2"}));
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("No space left on device")));
}

// ErrorText is not cleared between the three calls, so one text is checked for the fast method's
// (rs.Open) marker and for the err: rs.Open form from the later calls.
TEST_F(ProgressContractPricesTest, AMissingFileIsReportedByEveryMethod)
{
    job.fileName = QStringLiteral("gone_accountproducts_replace.txt");
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("(rs.Open)")));
    EXPECT_FALSE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_FALSE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral(" err: rs.Open")));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(log().contains(QStringLiteral("gone_accountproducts_replace.txt 12/12/2026 10:30:00 - ")));
}

TEST(ProgressSellNet, PenceBecomePoundsWithoutTrailingZeros)
{
    // Pence are divided by 100, with trailing zeros dropped and no rounding to two places: 250
    // gives 2.5, 300 gives 3 and 0.5 gives 0.005.
    const std::pair<double, const char*> cases[] = {
        {250, "2.5"}, {300, "3"}, {99, "0.99"}, {0, "0"}, {-150, "-1.5"}, {123456789, "1234567.89"}, {1, "0.01"},
        {0.5, "0.005"}};
    for (const auto& [pence, text] : cases)
        EXPECT_EQ(progressSellNet(pence), QLatin1String(text)) << pence;
}

} // namespace
} // namespace quorvel
