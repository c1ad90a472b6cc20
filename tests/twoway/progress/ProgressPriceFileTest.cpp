/*
 * Checks how Progress price files are read: splitting a pipe-separated line into positional
 * fields, reading lines into a table sorted by account with an optional account prefix, the
 * chunked line walk, grouping lines by account through sorted runs on disk, and adding sections to
 * a folder's schema.ini. The helpers build lines and feed bytes through a QBuffer, so no test
 * needs a price file on disk. For grouping, onePassPerAccount is the reference model: groupedLines
 * runs the real walk and must give exactly the same strings, in the same order.
 */
#include "twoway/progress/ProgressPriceFile.h"
#include "twoway/progress/ProgressPriceFileByAccount.h"

#include "support/TestFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::readFileBytes;

// One price line: the eleven fields with the four that are read filled in.
QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price,
                     const QByteArray& na6 = "1")
{
    // Builds the eleven fields with no line end, so callers choose the ending. Field 2 is the
    // product, 3 the account, 8 the on-contract flag and 10 the price; priceLine("A1", "P1",
    // "100") gives "x|ean|P1|A1|a|b|c|d|1|e|100".
    return "x|ean|" + product + '|' + account + "|a|b|c|d|" + na6 + "|e|" + price;
}

// A failed read is reported as a test failure, but the table is still returned so the caller's own
// checks run. A prefix of std::nullopt applies no account filter.
ProgressPriceTable tableOf(const QByteArray& bytes, const std::optional<QString>& prefix = std::nullopt)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ProgressPriceTable table;
    const Status status = table.read(buffer, prefix);
    EXPECT_TRUE(status.ok()) << status.errorText().toStdString();
    return table;
}

// Shows a null account as "<null>", so a row whose account field was empty can be told apart in a
// QStringList comparison.
QStringList accountsOf(const ProgressPriceTable& table)
{
    QStringList accounts;
    for (qsizetype i = 0; i < table.size(); ++i)
        accounts << (table.row(i).accountCode.isNull() ? QStringLiteral("<null>") : table.row(i).accountCode);
    return accounts;
}

TEST(ProgressPriceFile, FieldsArePositionalAndAnEmptyOneIsNull)
{
    // Twelve fields with the third empty: the twelfth is dropped, and a line of three fields reads
    // its missing fields as empty views that priceFieldText turns into null.
    const PriceLineFields f = splitPriceLine("1|2||4|5|6|7|8|9|10|11|12");
    EXPECT_EQ(f[0], "1");
    EXPECT_TRUE(f[2].isEmpty());
    EXPECT_EQ(f[10], "11") << "fields after the eleventh are ignored";
    const PriceLineFields shortLine = splitPriceLine("a|b|c");
    EXPECT_EQ(shortLine[2], "c");
    EXPECT_TRUE(shortLine[3].isEmpty());
    EXPECT_TRUE(priceFieldText(shortLine[3]).isNull());

    // Three line endings are covered: "\r\n", a bare "\n", and none on the last line. The first
    // line has only four fields, so its price and flag are null. Byte 0xA3 is read as
    // Windows-1252.
    const ProgressPriceTable table = tableOf("x|y|P1|A1\r\n"
                                             "x|y||A1|||||1||250\n"
                                             "x|y|P\xa3|A1|||||||99");
    ASSERT_EQ(table.size(), 3);
    const ProgressPriceRow shortRow = table.row(0);
    EXPECT_EQ(shortRow.productCode, QStringLiteral("P1"));
    EXPECT_TRUE(shortRow.contractPrice.isNull());
    EXPECT_TRUE(shortRow.onContract.isNull());
    const ProgressPriceRow noProduct = table.row(1);
    EXPECT_TRUE(noProduct.productCode.isNull());
    EXPECT_EQ(noProduct.contractPrice, QStringLiteral("250"));
    EXPECT_EQ(noProduct.onContract, QStringLiteral("1"));
    const ProgressPriceRow lastLine = table.row(2);
    EXPECT_EQ(lastLine.productCode, QStringLiteral("P\u00a3")) << "Windows-1252, and the last line needs no line end";
    EXPECT_EQ(lastLine.contractPrice, QStringLiteral("99"));
}

TEST(ProgressPriceFile, RowsAreSortedByAccountAndKeepTheirFileOrderWithinOne)
{
    // The empty line between the A1 and empty-account lines gives no row. The null account sorts
    // first, and "a1" sorts after "B2", so the ordering is case-sensitive. Within A1, p2 stays
    // before p6 as in the file.
    const ProgressPriceTable table = tableOf(priceLine("B2", "p1", "1") + "\r\n" + priceLine("A1", "p2", "2") + "\r\n"
                                             + "\r\n" + priceLine("", "p3", "3") + "\r\n" + priceLine("B2", "p4", "4")
                                             + "\r\n" + priceLine("a1", "p5", "5") + "\r\n"
                                             + priceLine("A1", "p6", "6"));
    EXPECT_EQ(accountsOf(table), (QStringList{"<null>", "A1", "A1", "B2", "B2", "a1"}));
    QStringList products;
    for (qsizetype i = 0; i < table.size(); ++i)
        products << table.row(i).productCode;
    EXPECT_EQ(products, (QStringList{"p3", "p2", "p6", "p1", "p4", "p5"}));
}

TEST(ProgressPriceFile, AccountPrefixIsTakenLiterallyInAnyCase)
{
    const QByteArray file = priceLine("SHOP1", "p", "1") + "\n" + priceLine("shop2", "p", "1") + "\n"
                            + priceLine("SHXP3", "p", "1") + "\n" + priceLine("OTHER", "p", "1") + "\n"
                            + priceLine("", "p", "1") + "\n" + priceLine("S%X", "p", "1");
    // "Shop" matches SHOP1 and shop2 in either case but not SHXP3. "S%" matches only the literal
    // "S%X", so % is no wildcard.
    EXPECT_EQ(accountsOf(tableOf(file, QStringLiteral("Shop"))), (QStringList{"SHOP1", "shop2"}));
    EXPECT_EQ(accountsOf(tableOf(file, QStringLiteral("S%"))), (QStringList{"S%X"}));
    // Of the six lines only the one with an empty account is left out.
    EXPECT_EQ(accountsOf(tableOf(file, QString())).size(), 5) << "an empty prefix takes every account";
}

// Lines are read in chunks; one that crosses a chunk's end comes whole, with
// the position it starts at.
TEST(ProgressPriceFile, LinesAcrossChunksComeWholeWithTheirPositions)
{
    // About 45 bytes a line times 50000 lines passes 2 MiB, which the assertion below checks so
    // that the input spans more than one chunk; starts records each line's byte offset for
    // comparison.
    QByteArray bytes;
    QList<qint64> starts;
    for (int i = 0; i < 50000; ++i) {
        starts << bytes.size();
        bytes += priceLine("ACC" + QByteArray::number(i % 97), "PRODUCT-" + QByteArray::number(i), "1234") + "\r\n";
    }
    ASSERT_GT(bytes.size(), 2 << 20);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    int n = 0;
    bool allWhole = true;
    // n counts lines delivered, so starts.value(n) is the offset where the n-th line should begin;
    // a single wrong line clears allWhole.
    const Status status = forEachPriceLine(buffer, [&](QByteArrayView line, qint64 start) {
        allWhole = allWhole && start == starts.value(n) && splitPriceLine(line)[2] == "PRODUCT-" + QByteArray::number(n)
                   && splitPriceLine(line)[10] == "1234";
        ++n;
    });
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(n, 50000);
    EXPECT_TRUE(allWhole);
}

// The lines of each account, accounts in the order of their first line:
// what reading the file once per account gives.
std::vector<std::string> onePassPerAccount(const QByteArray& bytes)
{
    // Lines are split on '\n' and a trailing '\r' is dropped, so both kinds of line end give the
    // same fields.
    QList<QByteArray> fileLines = bytes.split('\n');
    for (QByteArray& line : fileLines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    std::vector<QByteArray> accounts;
    std::vector<std::string> lines;
    for (const QByteArray& line : fileLines) {
        const PriceLineFields f = splitPriceLine(line);
        // Lines without an account or a product are left out, just as the keep filter in
        // groupedLines leaves them out.
        if (f[3].isEmpty() || f[2].isEmpty())
            continue;
        if (std::find(accounts.begin(), accounts.end(), f[3].toByteArray()) == accounts.end())
            accounts.push_back(f[3].toByteArray());
    }
    // The whole file is scanned again for each account, which keeps each account's lines in file
    // order. Each result reads "account|product|price|onContract".
    for (const QByteArray& account : accounts) {
        for (const QByteArray& line : fileLines) {
            const PriceLineFields f = splitPriceLine(line);
            if (f[3] == account && !f[2].isEmpty())
                lines.push_back(
                    (account + '|' + f[2].toByteArray() + '|' + f[10].toByteArray() + '|' + f[8].toByteArray())
                        .toStdString());
        }
    }
    return lines;
}

// Builds its strings the same way as onePassPerAccount, so the two vectors can be compared with
// EXPECT_EQ.
std::vector<std::string> groupedLines(const QByteArray& bytes, qsizetype runBytes, const QString& workFolder)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<std::string> lines;
    PriceLinesByAccount walk;
    walk.keep = [](const PriceLineFields& f) { return !f[3].isEmpty() && !f[2].isEmpty(); };
    walk.onLine = [&](const PriceLineOfAccount& l) {
        lines.push_back((l.account.toByteArray() + '|' + l.product.toByteArray() + '|' + l.price.toByteArray() + '|'
                         + l.onContract.toByteArray())
                            .toStdString());
        return Status::success();
    };
    walk.runBytes = runBytes;
    walk.workFolder = workFolder;
    const Status status = forEachPriceLineByAccount(buffer, walk);
    EXPECT_TRUE(status.ok()) << status.errorText().toStdString();
    return lines;
}

// Whether the lines fit one run, a few, or so many that runs are merged in
// groups first, the walk gives what one pass per account gives, and leaves
// no temporary file behind.
TEST(ProgressPriceFile, LinesGroupedByAccountOnDiskComeAsOnePassPerAccountGives)
{
    QByteArray bytes;
    for (int i = 0; i < 6000; ++i) {
        // The multiplicative hash scatters 6000 lines over 211 accounts in no sorted order. Every
        // 53rd line has no account, every 41st no product and every third no on-contract flag, and
        // line ends alternate between "\n" and "\r\n".
        const uint32_t account = uint32_t(uint64_t(i) * 2654435761u >> 9) % 211;
        bytes += priceLine(i % 53 == 0 ? "" : "ACC" + QByteArray::number(account),
                           i % 41 == 0 ? "" : "P" + QByteArray::number(i), QByteArray::number(i % 997),
                           i % 3 ? "1" : "")
                 + (i % 2 ? "\r\n" : "\n");
    }
    const std::vector<std::string> expected = onePassPerAccount(bytes);
    ASSERT_GT(expected.size(), 5000u);
    QTemporaryDir work;
    // The same QTemporaryDir serves all three sizes, so the check that it is empty after each one
    // also catches runs left over from an earlier size.
    for (const qsizetype runBytes : {qsizetype(64) << 20, qsizetype(40000), qsizetype(2000)}) {
        SCOPED_TRACE(runBytes);
        EXPECT_EQ(groupedLines(bytes, runBytes, work.path()), expected);
        EXPECT_TRUE(QDir(work.path()).isEmpty()) << "temporary runs are removed";
    }
}

TEST(ProgressPriceFile, GroupingFailsNamingTheFolderItCannotWriteIn)
{
    QBuffer buffer;
    QByteArray bytes = priceLine("A", "P1", "1") + "\n" + priceLine("B", "P2", "1") + "\n" + priceLine("A", "P3", "1");
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PriceLinesByAccount walk;
    walk.keep = [](const PriceLineFields&) { return true; };
    int lines = 0;
    walk.onLine = [&](const PriceLineOfAccount&) {
        ++lines;
        return Status::success();
    };
    // One byte per run means a run file must be written before any line can be delivered, so the
    // unwritable folder fails the walk while lines is still 0.
    walk.runBytes = 1;
    walk.workFolder = QStringLiteral("/nonexistent/work");
    const Status status = forEachPriceLineByAccount(buffer, walk);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(status.errorText().contains(QStringLiteral("/nonexistent/work"))) << status.errorText().toStdString();
    EXPECT_EQ(lines, 0);
}

// A failure of the receiver ends the walk and comes back as it stands.
TEST(ProgressPriceFile, GroupingStopsAtTheReceiversFailure)
{
    QBuffer buffer;
    QByteArray bytes = priceLine("A", "P1", "1") + "\n" + priceLine("B", "P2", "1") + "\n" + priceLine("A", "P3", "1");
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The first size can keep the three lines in memory; one byte per run goes through the disk.
    // The buffer is rewound because both passes read it.
    for (const qsizetype runBytes : {kPriceRunBytes, qsizetype(1)}) {
        buffer.seek(0);
        PriceLinesByAccount walk;
        walk.keep = [](const PriceLineFields&) { return true; };
        QList<QByteArray> seen;
        walk.onLine = [&](const PriceLineOfAccount& l) {
            seen << l.product.toByteArray();
            // Account A comes first, so P1 and then P3 are delivered; failing on the second means
            // B's P2 never arrives, and the failure text comes back unchanged.
            return seen.size() == 2 ? Status::failure(QStringLiteral("disk full")) : Status::success();
        };
        walk.runBytes = runBytes;
        const Status status = forEachPriceLineByAccount(buffer, walk);
        EXPECT_EQ(status.errorText(), QStringLiteral("disk full"));
        EXPECT_EQ(seen, (QList<QByteArray>{"P1", "P3"}));
    }
}

TEST(ProgressPriceFile, AMissingFileFailsNamingIt)
{
    ProgressPriceTable table;
    // Reads by path rather than from a buffer, so opening the file is the step that fails.
    const Status status = table.read(QStringLiteral("/nonexistent/x_accountproducts_replace.txt"), std::nullopt);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.errorText().contains(QStringLiteral("/nonexistent/x_accountproducts_replace.txt")));
}

// The body written under each "[name]" head. Its eleven columns follow the field positions that
// priceLine uses.
const QByteArray kSection = "ColNameHeader = False\r\n"
                            "Format=Delimited(|)\r\n"
                            "Col1=NA1 Text\r\n"
                            "Col2=product_owner_ean Text\r\n"
                            "Col3=product_code Text\r\n"
                            "Col4=account_code Text\r\n"
                            "Col5=NA2 Text\r\n"
                            "Col6=NA3 Text\r\n"
                            "Col7=NA4 Text\r\n"
                            "Col8=NA5 Text\r\n"
                            "Col9=NA6 Text\r\n"
                            "Col10=NA7 Text\r\n"
                            "Col11=contract_price Text\r\n";

TEST(ProgressPriceFile, SchemaSectionIsWrittenOncePerFile)
{
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema.ini"));
    // The first call creates schema.ini with a single section. Calling again with a head already
    // present adds nothing, while a name differing only in case gets a section of its own.
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("a_accountproducts_replace.txt")).ok());
    EXPECT_EQ(readFileBytes(schema), "[a_accountproducts_replace.txt]\r\n" + kSection);
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("a_accountproducts_replace.txt")).ok());
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("b_accountproducts_amend.txt")).ok());
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("B_accountproducts_amend.txt")).ok())
        << "the head is compared exactly";
    EXPECT_EQ(readFileBytes(schema), "[a_accountproducts_replace.txt]\r\n" + kSection
                                         + "[b_accountproducts_amend.txt]\r\n" + kSection
                                         + "[B_accountproducts_amend.txt]\r\n" + kSection);
}

TEST(ProgressPriceFile, SchemaSectionStartsOnALineOfItsOwn)
{
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema.ini"));
    QFile f(schema);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The existing file ends without a line end. "\r\n" is put in front of the new head so that it
    // starts a line, and a head already present is not written again, even when its section has no
    // columns.
    f.write("[other.txt]\nColNameHeader = True");
    f.close();
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("c.txt")).ok());
    EXPECT_EQ(readFileBytes(schema), "[other.txt]\nColNameHeader = True\r\n[c.txt]\r\n" + kSection);
    ASSERT_TRUE(CheckForProgressSchema(dir.path(), QStringLiteral("other.txt")).ok());
    EXPECT_EQ(readFileBytes(schema), "[other.txt]\nColNameHeader = True\r\n[c.txt]\r\n" + kSection);
}

} // namespace
} // namespace quorvel
