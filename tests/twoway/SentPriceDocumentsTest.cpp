#include "twoway/SentPriceDocuments.h"

#include "support/QtPrinters.h"
#include "twoway/ContractPricesDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

const QString kWhere = QStringLiteral("https://platform.example");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The record as the next run reads it: a document whose line was written
// but never marked taken (the program was killed during its hand-over) is
// sent again; one marked taken is not; a line an earlier version wrote,
// without a mark, counts as taken; a released line leaves nothing behind.
TEST(SentPriceDocuments, OnlyDocumentsMarkedTakenCountInTheNextRun)
{
    QTemporaryDir dir;
    const QString price = dir.path() + QStringLiteral("/p_accountproducts_replace.txt");
    QFile file(price);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x|ean|P1|A1|a|b|c|d|1|e|100\r\n");
    file.close();
    const auto replace = ContractPricesKind::Replace;
    {
        SentPriceDocuments record(dir.path(), price);
        SentPriceDocuments::Reservation taken, killed, refused;
        ASSERT_TRUE(record.reserve(kWhere, replace, QStringLiteral("A1"), "one", taken).ok());
        ASSERT_TRUE(record.confirm(taken).ok());
        EXPECT_TRUE(record.contains(kWhere, replace, QStringLiteral("A1"), "one"));
        const QByteArray before = readAll(record.path());
        ASSERT_TRUE(record.reserve(kWhere, replace, QStringLiteral("A3"), "three", refused).ok());
        record.release(refused);
        EXPECT_EQ(readAll(record.path()), before);
        ASSERT_TRUE(record.reserve(kWhere, replace, QStringLiteral("A2"), "two", killed).ok());
        EXPECT_FALSE(record.contains(kWhere, replace, QStringLiteral("A2"), "two"));
    }
    // A line of an earlier version, which wrote only the documents taken.
    const QString old = kWhere + QStringLiteral("\treplace\tA4\t")
                        + QString::fromLatin1(QCryptographicHash::hash("four", QCryptographicHash::Sha256).toHex());
    QFile record(price + QStringLiteral(".sent"));
    ASSERT_TRUE(record.open(QIODevice::Append));
    record.write(old.toUtf8() + '\n');
    record.close();

    const SentPriceDocuments next(dir.path(), price);
    EXPECT_TRUE(next.contains(kWhere, replace, QStringLiteral("A1"), "one"));
    EXPECT_FALSE(next.contains(kWhere, replace, QStringLiteral("A2"), "two"));
    EXPECT_FALSE(next.contains(kWhere, replace, QStringLiteral("A3"), "three"));
    EXPECT_TRUE(next.contains(kWhere, replace, QStringLiteral("A4"), "four"));
    EXPECT_FALSE(next.contains(kWhere, ContractPricesKind::Amend, QStringLiteral("A1"), "one"));
}

// A record whose last line was cut short (a program killed, or a disk that
// filled, part way through writing it; an earlier version did not take such
// a part back): the next document's line starts a line of its own, so the
// document it records as taken counts as taken in the run after.
TEST(SentPriceDocuments, ALineCutShortDoesNotSwallowTheNextOne)
{
    QTemporaryDir dir;
    const QString price = dir.path() + QStringLiteral("/p_accountproducts_replace.txt");
    QFile file(price);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x|ean|P1|A1|a|b|c|d|1|e|100\r\n");
    file.close();
    const auto replace = ContractPricesKind::Replace;
    struct Case {
        const char* name;
        QByteArray tail; // after the first line and its line end
        bool firstLineWhole;
    };
    const Case cases[] = {
        {"a line on its way cut short", "?" + kWhere.toUtf8() + "\trepl", true},
        {"a line of an earlier version cut short", kWhere.toUtf8() + "\treplace\tA9\t3f2a", true},
        {"a line cut right after its mark", "?", true},
        {"the first line without its line end", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = price + QStringLiteral(".sent");
        QFile::remove(path);
        {
            SentPriceDocuments first(dir.path(), price); // writes the first line
            SentPriceDocuments::Reservation line;
            ASSERT_TRUE(first.reserve(kWhere, replace, QStringLiteral("A0"), "zero", line).ok());
            ASSERT_TRUE(first.confirm(line).ok());
        }
        QByteArray bytes = readAll(path);
        const qsizetype firstLineEnd = bytes.indexOf('\n');
        bytes = c.firstLineWhole ? bytes + c.tail : bytes.left(firstLineEnd);
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cut.write(bytes);
        cut.close();
        {
            SentPriceDocuments record(dir.path(), price);
            EXPECT_EQ(record.contains(kWhere, replace, QStringLiteral("A0"), "zero"), c.firstLineWhole);
            SentPriceDocuments::Reservation line;
            ASSERT_TRUE(record.reserve(kWhere, replace, QStringLiteral("A1"), "one", line).ok());
            ASSERT_TRUE(record.confirm(line).ok());
            SentPriceDocuments::Reservation released;
            const QByteArray before = readAll(path);
            ASSERT_TRUE(record.reserve(kWhere, replace, QStringLiteral("A2"), "two", released).ok());
            record.release(released);
            EXPECT_EQ(readAll(path), before);
        }
        const SentPriceDocuments next(dir.path(), price);
        EXPECT_TRUE(next.contains(kWhere, replace, QStringLiteral("A1"), "one")) << readAll(path).toStdString();
        EXPECT_EQ(next.contains(kWhere, replace, QStringLiteral("A0"), "zero"), c.firstLineWhole);
        EXPECT_FALSE(next.contains(kWhere, replace, QStringLiteral("A2"), "two"));
    }
}

} // namespace
} // namespace quorvel
