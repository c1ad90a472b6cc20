/*
 * Runs the three Progress contract-price conversions (fast, slow and amend) over small
 * pipe-delimited price files written into a job folder, and checks the ContractPrices documents
 * each one hands to an outlet. The fixture's outlet records every finished document with its
 * account and kind. It can be told to report an account as not taken, or to fail writing one, so
 * the tests can see what a conversion does when the platform refuses a document or a write fails.
 * Expected bytes come from document(), built from short "product sellnet oncontract" triples. The
 * log and the state's ErrorText and counters are checked for the reports each case should leave.
 */
#include "twoway/progress/ProgressContractPrices.h"

#include "core/AppState.h"
#include "core/TextFile.h"
#include "support/TestFolder.h"
#include "twoway/ContractPricesDocument.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using testing::TestProgram;

// Builds one CRLF-ended row. The product sits in the third pipe field, the account in the fourth,
// the on-contract flag (NA6) in the ninth and the price in the eleventh; the rest are fillers. NA6
// defaults to "1". Tests pass "0", "" or "1 " to get rows that come out with OnContract 0; the
// trailing space in "1 " is enough for that.
QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price,
                     const QByteArray& na6 = "1")
{
    return "x|ean|" + product + '|' + account + "|a|b|c|d|" + na6 + "|e|" + price + "\r\n";
}

// What reached the outlet, in order.
struct SentDocument {
    QString account;
    // Replace or Amend, as the conversion passes it; the amend tests use it to tell the two kinds
    // apart.
    ContractPricesKind kind;
    // The document's bytes at the moment it was sent, compared whole against document().
    QByteArray bytes;
};

class ProgressContractPricesTest : public ::testing::Test {
protected:
    // The e-mail address and priority set here are the values document() writes into every
    // expected document, so changing one means changing the other. The folder is created here
    // because writePriceFile opens its file in it.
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

    // Writes the job's price file, replacing any earlier content, so a test can change the file
    // between conversions. A failed open stops the test through ASSERT_TRUE.
    void writePriceFile(const QByteArray& bytes)
    {
        QFile f(job.folder + QLatin1Char('/') + job.fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Stands in for the platform. Each call must carry a finished document and is recorded before
    // anything else. It reports taken as false for accounts in refuse, and returns a failure
    // Status for the account in failWriting. These two are independent: taken is set on every
    // call, so a failing write is still reported as taken.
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

    // Accounts in the order the outlet received them, which is what the order checks compare.
    QStringList sentAccounts() const
    {
        QStringList accounts;
        for (const SentDocument& d : sent)
            accounts << d.account;
        return accounts;
    }
    // The log bytes are decoded as Windows-1252 before the tests search them as text.
    QString log() const { return decodeWindows1252(p.logBytes()); }

    TestProgram p;
    ProgressPriceJob job;
    std::vector<SentDocument> sent;
    // Accounts whose documents the outlet reports as not taken.
    QStringList refuse;
    // Account whose write the outlet fails; left empty, no write fails.
    QString failWriting;
};

// Builds the exact bytes expected for one account: a header from the SetUp settings and the
// account, then one ContractDetails block per detail. Each detail is split on spaces, so none of
// its three parts may hold a space. For example, "P2 3 1" gives ProductCode P2, SellNet 3 and
// OnContract 1. Lines are joined with CRLF and nothing follows the closing tag.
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

TEST_F(ProgressContractPricesTest, FastMethodSendsOneDocumentPerAccountInAccountOrder)
{
    writePriceFile(kScattered);
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    // The interleaved rows of B2, A1 and C3 are grouped into one document per account, and the
    // accounts are sent sorted.
    ASSERT_EQ(sentAccounts(), (QStringList{"A1", "B2", "C3"}));
    // Prices are pence turned into pounds: 300 → 3 and 12.5 → 0.125. For B2, 1e2 → 1; NA6 "0" and
    // "1 " both give OnContract 0, and C3's zero price still makes a detail.
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 3 1", "P5 0.125 1"}));
    EXPECT_EQ(sent[1].bytes, document("B2", {"P1 2.5 1", "P3 0.99 0", "P6 1 0"}));
    EXPECT_EQ(sent[2].bytes, document("C3", {"P4 0 1"}));
    EXPECT_EQ(sent[0].kind, ContractPricesKind::Replace);
    // The fast method logs a "contract started" line per account, carrying the job's site prefix;
    // the slow method logs none.
    EXPECT_TRUE(log().contains(QStringLiteral("10:30:00 SITE Back Office Account: \"B2\" replace contract started")));
    // The fast method leaves a schema.ini in the job folder beside the price file.
    EXPECT_TRUE(QFile::exists(job.folder + QStringLiteral("/schema.ini")));
}

TEST_F(ProgressContractPricesTest, SlowMethodSendsTheSameDocumentsInOrderOfFirstAppearance)
{
    writePriceFile(kScattered);
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    // Same file and same document bytes as the fast method, but accounts come in order of first
    // appearance: B2 on row 1, A1 on row 2, C3 on row 4.
    ASSERT_EQ(sentAccounts(), (QStringList{"B2", "A1", "C3"}));
    EXPECT_EQ(sent[0].bytes, document("B2", {"P1 2.5 1", "P3 0.99 0", "P6 1 0"}));
    EXPECT_EQ(sent[1].bytes, document("A1", {"P2 3 1", "P5 0.125 1"}));
    EXPECT_EQ(sent[2].bytes, document("C3", {"P4 0 1"}));
    EXPECT_FALSE(log().contains(QStringLiteral("contract started")));
}

// One rule for a row with a gap in it, whichever method reads it.
TEST_F(ProgressContractPricesTest, RowsWithGapsFollowOneRuleInBothMethods)
{
    // Several rows are dropped: A1/P1 (price "abc"), the two A1 rows with an empty or blank
    // product, and the row with no account. P3's empty NA6 gives OnContract 0. Both B2 rows lack a
    // price number, so B2 gets no document at all.
    writePriceFile(priceLine("A1", "P1", "abc") + priceLine("A1", "P2", "100") + priceLine("A1", "P3", "100", "")
                   + priceLine("A1", "", "100") + priceLine("A1", "   ", "100") + priceLine("", "P4", "100")
                   + priceLine("B2", "P5", "") + priceLine("B2", "P6", "x"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 1", "P3 1 0"})) << "a row without NA6 is not on contract";

    // The slow method reads the same file. Dropping A1's first row must not lose A1's later rows.
    sent.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 1", "P3 1 0"}))
        << "a first row without a price number keeps the account's other rows";

    sent.clear();
    // The amend method marks its documents Amend and, like the fast method, logs a "contract
    // started" line per account.
    job.fileName = QStringLiteral("x_accountproducts_amend.txt");
    // The empty-price row and the row with no product are dropped. P2 keeps 100 → 1 and, with an
    // empty NA6, gets OnContract 0.
    writePriceFile(priceLine("A1", "P1", "") + priceLine("A1", "P2", "100", "") + priceLine("A1", "", "5"));
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    ASSERT_EQ(sentAccounts(), (QStringList{"A1"}));
    EXPECT_EQ(sent[0].kind, ContractPricesKind::Amend);
    EXPECT_EQ(sent[0].bytes, document("A1", {"P2 1 0"}));
    EXPECT_TRUE(log().contains(QStringLiteral("SITE Back Office Account: \"A1\" amend contract started")));
}

// A replace file converted both ways gives the same documents, account by
// account (only their order differs: by account, or by first appearance).
TEST_F(ProgressContractPricesTest, BothMethodsGiveTheSameDocuments)
{
    struct Case {
        const char* name;
        QByteArray file;
        // prefixOn and prefix set the account-prefix setting and job.newCustomerPrefix for that
        // case.
        bool prefixOn;
        const char* prefix;
    };
    // Builds 300 rows whose fields vary with i by different moduli, so the kinds of gap overlap.
    // Every 7th account is lower-case "ab" and every 29th row has no account. Among the NA6
    // values, i%5 of 0, 1 and 2 give "", "0" and "1 ". Every 11th row has no price, and other 13th
    // rows a non-number. Every 17th row has an empty product, and other 19th rows a blank one.
    // Account numbers are i*7919 % 23, e.g. i = 1 gives AB7.
    QByteArray mixed;
    for (int i = 0; i < 300; ++i) {
        const QByteArray account = QByteArray(i % 7 == 0 ? "ab" : "AB") + QByteArray::number(i * 7919 % 23);
        const QByteArray na6 = i % 5 == 0 ? "" : i % 5 == 1 ? "0" : i % 5 == 2 ? "1 " : "1";
        const QByteArray price = i % 11 == 0 ? "" : i % 13 == 0 ? "n/a" : QByteArray::number(i * 37 % 1000);
        const QByteArray product = i % 17 == 0 ? "" : i % 19 == 0 ? "  " : "P" + QByteArray::number(i % 40);
        mixed += priceLine(i % 29 == 0 ? "" : account, product, price, na6);
    }
    // The short-line case mixes rows with fewer than eleven fields, one with extra fields, and LF
    // and CRLF endings. The last two cases reuse the mixed rows with the prefix setting on, once
    // with AB and once empty.
    const Case cases[] = {
        {"scattered accounts", kScattered, false, ""},
        {"empty on-contract fields",
         priceLine("A1", "P1", "100", "") + priceLine("B2", "P2", "5", "") + priceLine("A1", "P3", "7", "1"), false,
         ""},
        {"a first row without a price number", priceLine("A1", "P1", "x") + priceLine("A1", "P2", "5"), false, ""},
        {"short lines and extra fields", "x|y|P1|A1\r\nx|y|P2|A1|||||1||250|more|fields\nx|y|P3|B2|||||||99", false,
         ""},
        {"Windows-1252 codes", priceLine("K\xe9", "P\xa3", "120") + priceLine("K\x80", "P1", "1"), false, ""},
        {"mixed rows, every account", mixed, false, ""},
        {"mixed rows, prefix AB", mixed, true, "AB"},
        {"mixed rows, empty prefix", mixed, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every case, so one case's prefix setting does not carry into the next.
        p.settings.chkProgressProcessDifferentWebSitesBasedOnAccountPrefix = c.prefixOn ? QStringLiteral("1")
                                                                                        : QStringLiteral("0");
        job.newCustomerPrefix = QString::fromLatin1(c.prefix);
        writePriceFile(c.file);
        sent.clear();
        ASSERT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
        // Keyed by account, so the comparison ignores the order in which the two methods send. A
        // failed emplace would mean two documents for one account.
        std::map<QString, QByteArray> fast;
        for (const SentDocument& d : sent)
            EXPECT_TRUE(fast.emplace(d.account, d.bytes).second) << "one document per account";
        sent.clear();
        ASSERT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
        std::map<QString, QByteArray> slow;
        for (const SentDocument& d : sent)
            EXPECT_TRUE(slow.emplace(d.account, d.bytes).second) << "one document per account";
        // Guards against both methods sending nothing, which would let the equality below pass
        // with two empty maps.
        EXPECT_FALSE(fast.empty());
        EXPECT_EQ(fast, slow);
    }
}

TEST_F(ProgressContractPricesTest, AccountPrefixSettingChoosesTheSitesAccountsExactly)
{
    p.settings.chkProgressProcessDifferentWebSitesBasedOnAccountPrefix = QStringLiteral("1");
    job.newCustomerPrefix = QStringLiteral("AB");
    // AB1 matches the prefix exactly, ab2 matches only when case is ignored, and XY3 does not
    // match at all.
    writePriceFile(priceLine("AB1", "P", "1") + priceLine("ab2", "P", "1") + priceLine("XY3", "P", "1"));
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"AB1"}));
    sent.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"AB1"}));
    sent.clear();
    job.fileName = QStringLiteral("x_accountproducts_amend.txt");
    writePriceFile(priceLine("AB1", "P", "1") + priceLine("ab2", "P", "1") + priceLine("XY3", "P", "1"));
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"AB1", "ab2"})) << "amend files match the prefix in any case";

    sent.clear();
    job.fileName = QStringLiteral("x_accountproducts_replace.txt");
    // The replace file written first is still in place, so with the setting still on, the slow
    // method reads its three accounts again.
    job.newCustomerPrefix.clear();
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts().size(), 3) << "an empty prefix takes every account";
}

// An account that cannot be part of a document's name is refused by name
// and counted bad; the others go, and the file is done.
TEST_F(ProgressContractPricesTest, AnAccountThatCannotNameAFileIsRefusedAndTheFileGoesOn)
{
    // A"1 holds a quote and C\t3 a tab. A"1 appears on two rows, yet each method counts two bad
    // customers, one per refused account.
    writePriceFile(priceLine("B2", "P1", "100") + priceLine("A\"1", "P2", "5") + priceLine("C\t3", "P3", "5")
                   + priceLine("B2", "P4", "7") + priceLine("D4", "P5", "1") + priceLine("A\"1", "P6", "5"));
    using Convert = bool (*)(Context&, const ProgressPriceJob&, const ContractPricesOutlet&);
    const std::pair<const char*, Convert> methods[] = {{"fast", ProcessProgressContractPrices},
                                                       {"slow", ProcessProgressContractPricesSlow},
                                                       {"amend", ConvertProgressAmendPrices}};
    for (const auto& [name, convert] : methods) {
        SCOPED_TRACE(name);
        sent.clear();
        // State is reset before each method, so the counts and texts checked below belong to that
        // method alone.
        p.state.ErrorText.clear();
        p.state.counters = Counters();
        EXPECT_TRUE(convert(p.ctx, job, outlet()));
        QStringList accounts = sentAccounts();
        accounts.sort();
        EXPECT_EQ(accounts, (QStringList{"B2", "D4"}));
        EXPECT_EQ(p.state.counters.CustomersBadCount, 2);
        EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("Back Office Account: \"A\"1\"")))
            << p.state.ErrorText.toStdString();
        EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("Back Office Account: \"C?3\"")))
            << "control characters are shown as \"?\"";
        EXPECT_EQ(p.state.ErrorText.count(QStringLiteral("the account cannot be part of a file name")), 2);
    }
    // The tab from C\t3 must not reach the log either.
    EXPECT_FALSE(log().contains(QLatin1Char('\t')));
}

// A price file whose name holds a line end could add lines of its own to
// schema.ini; it is refused and stays where it is.
TEST_F(ProgressContractPricesTest, AFileNameWithControlCharactersIsRefused)
{
    // The name embeds CR LF pairs and a section header.
    job.fileName = QStringLiteral("x\r\n[evil.txt]\r\nFormat=Delimited(;)\r\n_accountproducts_replace.txt");
    writePriceFile(kScattered);
    using Convert = bool (*)(Context&, const ProgressPriceJob&, const ContractPricesOutlet&);
    for (const Convert convert : {Convert(ProcessProgressContractPrices), Convert(ProcessProgressContractPricesSlow),
                                  Convert(ConvertProgressAmendPrices)}) {
        p.state.ErrorText.clear();
        // Each method must refuse the name with a control-character report, before sending
        // anything or writing schema.ini.
        EXPECT_FALSE(convert(p.ctx, job, outlet()));
        EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("holds a control character")))
            << p.state.ErrorText.toStdString();
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(QFile::exists(job.folder + QStringLiteral("/schema.ini")));
    // Refusing the name leaves the price file where it was written.
    EXPECT_TRUE(QFile::exists(job.folder + QLatin1Char('/') + job.fileName));
    EXPECT_FALSE(log().contains(QStringLiteral("\n[evil"))) << "the log shows the name on one line";
}

TEST_F(ProgressContractPricesTest, EmptyFileSendsNothing)
{
    // An empty file is not an error: every method returns true and sends nothing.
    writePriceFile("");
    EXPECT_TRUE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_TRUE(ConvertProgressAmendPrices(p.ctx, job, outlet()));
    EXPECT_TRUE(sent.empty());
}

// A document the platform did not take makes the file a failure, so it
// stays for the next cycle; the other accounts still go.
// The platform took none of A1's tries (or did not answer): the accounts
// after it would fare no better, and each would hold the cycle again.
TEST_F(ProgressContractPricesTest, ADocumentNotTakenFailsTheFileAndEndsItsHandOvers)
{
    // With A1 refused, the fast method stops right after A1, its first account, and returns false.
    // The slow method stops at A1, second after B2 in order of appearance. A refusal adds no text
    // to ErrorText.
    writePriceFile(kScattered);
    refuse << QStringLiteral("A1");
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"A1"}));
    sent.clear();
    EXPECT_FALSE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"B2", "A1"}));
    EXPECT_TRUE(p.state.ErrorText.isEmpty());
}

TEST_F(ProgressContractPricesTest, AFileThatCannotBeWrittenEndsTheConversionWithAReport)
{
    writePriceFile(kScattered);
    // B2's write fails after the outlet has recorded it, so the fast method sends A1 and B2 and
    // then stops. The status message goes into ErrorText with a time stamp before it and the
    // conversion's marker after it.
    failWriting = QStringLiteral("B2");
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"A1", "B2"}));
    EXPECT_TRUE(p.state.ErrorText.contains(
        QStringLiteral("10:30:00 -/prolink/temp/x.xml: No space left on device(Do While Not rs.EOF)")));
    // The log records the file name, site prefix and time stamp ahead of the report.
    EXPECT_TRUE(log().contains(QStringLiteral("x_accountproducts_replace.txt SITE 12/12/2026 10:30:00 - ")));

    sent.clear();
    p.state.ErrorText.clear();
    // The slow method starts with B2, so its first hand-over fails and nothing more is sent.
    EXPECT_FALSE(ProcessProgressContractPricesSlow(p.ctx, job, outlet()));
    EXPECT_EQ(sentAccounts(), (QStringList{"B2"}));
    EXPECT_TRUE(p.state.ErrorText.contains(QStringLiteral("No space left on device")));
}

TEST_F(ProgressContractPricesTest, AMissingFileIsReportedByEveryMethod)
{
    // No such file is in the job folder, so each method fails at opening it. The text checks cover
    // the fast method's report and the form left by the other two.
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
    // progressSellNet divides pence by 100 and prints no trailing zeros: 250 → 2.5, 1 → 0.01, 0.5
    // → 0.005. Negatives keep their sign.
    const std::pair<double, const char*> cases[] = {{250, "2.5"}, {300, "3"},     {99, "0.99"},
                                                    {0, "0"},     {-150, "-1.5"}, {123456789, "1234567.89"},
                                                    {1, "0.01"},  {0.5, "0.005"}};
    for (const auto& [pence, text] : cases)
        EXPECT_EQ(progressSellNet(pence), QLatin1String(text)) << pence;
}

} // namespace
} // namespace quorvel
