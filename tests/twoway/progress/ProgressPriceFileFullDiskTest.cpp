// A disk that fills while a Progress price file is converted, as a disk
// usually fills: part-way through a block. The files the conversion writes
// for itself (the folder's schema.ini, the sorted runs of the slow method)
// say "No space left on device" with their path, and leave nothing half
// written that a later pass would take for whole.

#include "core/SettingsTable.h"
#include "core/TextFile.h"
#include "support/FullDisk.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "twoway/progress/ProgressContractPrices.h"
#include "twoway/progress/ProgressPriceFile.h"
#include "twoway/progress/ProgressPriceFileByAccount.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>

namespace quorvel {
namespace {

using testing::FullDisk;
using testing::readFileBytes;

constexpr qint64 kPage = 4096; // what the small tmpfs counts in

QByteArray priceLine(const QByteArray& account, const QByteArray& product, const QByteArray& price)
{
    return "x|ean|" + product + '|' + account + "|a|b|c|d|1|e|" + price + "\r\n";
}

// Another price file's section, long enough to end 100 bytes short of a
// page: the next section begins in that page's last bytes and runs on into
// a page the full disk no longer has.
QByteArray sectionEndingShortOfAPage()
{
    QByteArray bytes = "[other_accountproducts_replace.txt]\r\nColNameHeader = False\r\n";
    while (bytes.size() < kPage - 100)
        bytes += ";\r\n";
    return bytes.left(kPage - 102) + "\r\n";
}

TEST(ProgressPriceFileFullDisk, ASchemaSectionTheDiskCannotHoldNamesTheLackOfSpaceAndIsNotLeftHalfWritten)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> existing; // schema.ini before, when there is one
    };
    const Case cases[] = {
        {"FullFromTheFirstByte", std::nullopt},
        {"FullPartWayThroughABlock", sectionEndingShortOfAPage()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FullDisk disk;
        if (!disk.ready())
            GTEST_SKIP() << disk.why().toStdString();
        const QString folder = disk.folder();
        const QString schema = folder + QStringLiteral("/schema.ini");
        if (k.existing) {
            disk.makeRoom();
            QFile f(schema);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(*k.existing), k.existing->size());
            f.close();
            ASSERT_TRUE(disk.fillAgain());
        }

        const Status status = CheckForProgressSchema(folder, QStringLiteral("a_accountproducts_replace.txt"));
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.errorText().toStdString(),
                  (schema + QStringLiteral(": No space left on device")).toStdString());
        // A head without its columns would be taken for the whole section.
        EXPECT_EQ(QFile::exists(schema), k.existing.has_value());
        if (k.existing) {
            EXPECT_EQ(readFileBytes(schema), *k.existing);
        }

        disk.makeRoom();
        ASSERT_TRUE(CheckForProgressSchema(folder, QStringLiteral("a_accountproducts_replace.txt")).ok());
        EXPECT_TRUE(readFileBytes(schema).endsWith("[a_accountproducts_replace.txt]\r\nColNameHeader = False\r\n"
                                                   "Format=Delimited(|)\r\nCol1=NA1 Text\r\n"
                                                   "Col2=product_owner_ean Text\r\nCol3=product_code Text\r\n"
                                                   "Col4=account_code Text\r\nCol5=NA2 Text\r\nCol6=NA3 Text\r\n"
                                                   "Col7=NA4 Text\r\nCol8=NA5 Text\r\nCol9=NA6 Text\r\n"
                                                   "Col10=NA7 Text\r\nCol11=contract_price Text\r\n"));
    }
}

// The conversion of the price file reports it as it reports any failure:
// in the log, with the price file's name and the site, and the file stays.
TEST(ProgressPriceFileFullDisk, AConversionThatCannotWriteTheSchemaLogsTheLackOfSpaceWithThePath)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    testing::TestProgram p;
    applySettingDefaults(p.settings, p.folder(), p.platform);
    ProgressPriceJob job;
    job.folder = disk.folder();
    job.fileName = QStringLiteral("s_accountproducts_replace.txt");
    job.sitePrefix = QStringLiteral("SITE");
    disk.makeRoom();
    const QString schema = job.folder + QStringLiteral("/schema.ini");
    {
        QFile f(schema);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sectionEndingShortOfAPage());
        QFile prices(job.folder + QLatin1Char('/') + job.fileName);
        ASSERT_TRUE(prices.open(QIODevice::WriteOnly));
        prices.write(priceLine("A1", "P1", "100"));
    }
    ASSERT_TRUE(disk.fillAgain());

    const ContractPricesOutlet outlet = [](const ContractPricesDocument&, ContractPricesKind, bool& taken) {
        ADD_FAILURE() << "nothing is sent";
        taken = false;
        return Status::success();
    };
    EXPECT_FALSE(ProcessProgressContractPrices(p.ctx, job, outlet));
    const QString log = decodeWindows1252(p.logBytes());
    EXPECT_TRUE(log.contains(QStringLiteral("s_accountproducts_replace.txt SITE 12/12/2026 10:30:00 - ") + schema
                             + QStringLiteral(": No space left on device(CheckForProgressSchema)")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Unknown error"))) << log.toStdString();
    EXPECT_TRUE(QFile::exists(job.folder + QLatin1Char('/') + job.fileName));
}

// The slow method sorts a large file in runs on the disk; the disk fills
// part-way through one of them.
TEST(ProgressPriceFileFullDisk, ARunTheDiskFillsPartWayThroughNamesTheLackOfSpaceWithItsPath)
{
    FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_TRUE(disk.leaveRoom(2 * kPage + 1000));
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes += priceLine("ACC" + QByteArray::number(i % 97), "P" + QByteArray::number(i), "100");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    PriceLinesByAccount walk;
    walk.keep = [](const PriceLineFields&) { return true; };
    int delivered = 0;
    walk.onLine = [&](const PriceLineOfAccount&) {
        ++delivered;
        return Status::success();
    };
    walk.runBytes = 20000; // each run more than the room left
    walk.workFolder = disk.folder();

    const Status status = forEachPriceLineByAccount(buffer, walk);
    EXPECT_FALSE(status.ok());
    const QRegularExpression expected(QStringLiteral("^") + QRegularExpression::escape(disk.folder())
                                      + QStringLiteral("/quorvel-prices-\\w+\\.run: No space left on device$"));
    EXPECT_TRUE(expected.match(status.errorText()).hasMatch()) << status.errorText().toStdString();
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(QDir(disk.folder()).isEmpty()) << "the runs written are removed";
}

} // namespace
} // namespace quorvel
