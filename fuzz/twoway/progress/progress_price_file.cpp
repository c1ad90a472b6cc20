// Progress price files: any bytes give a table whose rows of one account
// stand together, one row for every line that is not empty, and the same
// lines through the line reader; the slow method's grouping (in one run:
// no target writes files) gives every line with an account, each account's
// lines together. Never a crash.

#include "FuzzInput.h"
#include "twoway/progress/ProgressPriceFile.h"
#include "twoway/progress/ProgressPriceFileByAccount.h"

#include <QBuffer>
#include <QSet>

using namespace quorvel;

namespace {

// Reads the whole buffer into a table and returns its row count. With a prefix, every row's
// account must start with it, ignoring case. With checkGroups, an account may not come back once
// the rows have moved on to another.
qsizetype readTable(const QByteArray& bytes, const std::optional<QString>& prefix, bool checkGroups)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ProgressPriceTable table;
    fuzz::require(table.read(buffer, prefix).ok(), "a buffer always reads");
    QSet<QString> seen;
    QString previous;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const ProgressPriceRow row = table.row(i);
        if (prefix)
            fuzz::require(row.accountCode.startsWith(*prefix, Qt::CaseInsensitive), "only prefixed accounts");
        // A group starts at row 0 or wherever the account changes. Seeing that account a second
        // time means it came back after another account.
        if (checkGroups && (i == 0 || row.accountCode != previous)) {
            fuzz::require(!seen.contains(row.accountCode), "an account's rows stand together");
            seen.insert(row.accountCode);
        }
        previous = row.accountCode;
    }
    return table.size();
}

qsizetype groupLines(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    PriceLinesByAccount walk;
    // The field index is 1-based, hence the - 1. Lines whose account field is empty are left out
    // of the grouping.
    walk.keep = [](const PriceLineFields& fields) { return !fields[kAccountCodeField - 1].isEmpty(); };
    QSet<QByteArray> seen;
    QByteArray previous;
    qsizetype lines = 0;
    walk.onLine = [&](const PriceLineOfAccount& line) {
        // lines == 0 marks the first line kept, which always starts a group, whatever previous
        // holds.
        if (lines == 0 || line.account != previous) {
            fuzz::require(!seen.contains(line.account.toByteArray()), "an account's lines stand together");
            seen.insert(line.account.toByteArray());
            previous = line.account.toByteArray();
        }
        ++lines;
        // Returning success lets the walk go on to the next line.
        return Status::success();
    };
    fuzz::require(forEachPriceLineByAccount(buffer, walk).ok(), "a buffer always groups");
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    qsizetype lines = 0;
    qsizetype withAccount = 0;
    // Each line comes with its byte offset, so the check can confirm the line lies inside the file
    // and that its line feed was cut off.
    const Status read = forEachPriceLine(buffer, [&](QByteArrayView line, qint64 start) {
        fuzz::require(start >= 0 && start + line.size() <= bytes.size(), "a line lies inside the file");
        fuzz::require(!line.contains('\n'), "a line holds no line feed");
        const PriceLineFields fields = splitPriceLine(line);
        (void)priceFieldText(fields[kAccountCodeField - 1]);
        // Lines with an account are counted whether or not they are empty. Non-empty lines are
        // counted on their own, to compare with the table's rows.
        if (!fields[kAccountCodeField - 1].isEmpty())
            ++withAccount;
        if (!line.isEmpty())
            ++lines;
    });
    fuzz::require(read.ok(), "a buffer always reads");
    // Only the read without a prefix is held to the count and the grouping. The "a" read is
    // checked just for its prefix.
    fuzz::require(readTable(bytes, std::nullopt, true) == lines, "every line that is not empty is a row");
    (void)readTable(bytes, QStringLiteral("a"), false);
    // The slow grouping must give exactly the lines the line reader found with an account.
    fuzz::require(groupLines(bytes) == withAccount, "every line with an account is grouped");
    return 0;
}
