#include "twoway/progress/ArchiveUnpacking.h"

#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::makeZip;
using testing::readFileBytes;
using testing::TestZipEntry;
using testing::writeZip;

class ArchiveUnpackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.filePath(QStringLiteral("base/prolink"));
        QDir().mkpath(folder);
        archive = dir.filePath(QStringLiteral("archive.zip"));
    }
    QStringList everythingUnder(const QString& path) const
    {
        QStringList names;
        for (const QFileInfo& info :
             QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
            names << info.fileName();
        return names;
    }

    QTemporaryDir dir;
    QString folder;
    QString archive;
};

TEST_F(ArchiveUnpackingTest, FilesLandInTheFolderByteForByte)
{
    const QByteArray binary("line 1\r\nline 2\n\0\xff\xa3", 19);
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("A_control.txt"), binary},
                                   {QStringLiteral("empty.txt"), QByteArray()},
                                   {QStringLiteral("docs"), {}, TestZipEntry::Type::Folder}}));
    UnpackedArchive result;
    const Status status = unpackArchiveIntoFolder(archive, folder, result);
    ASSERT_TRUE(status.ok()) << status.errorText().toStdString();
    EXPECT_EQ(result.written, (QStringList{"A_control.txt", "empty.txt"}));
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/A_control.txt")), binary);
    EXPECT_EQ(everythingUnder(folder), (QStringList{"A_control.txt", "empty.txt"}));
}

// Names that would put a file anywhere but directly in the folder, and
// links, are refused one by one; the other files still land.
TEST_F(ArchiveUnpackingTest, EntriesThatWouldLeaveTheFolderAreRefused)
{
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("../evil.txt"), "x"},
                                   {QStringLiteral("../../base2/evil.txt"), "x"},
                                   {QStringLiteral("/tmp/abs.txt"), "x"},
                                   {QStringLiteral("sub/inner.txt"), "x"},
                                   {QStringLiteral("back\\slash.txt"), "x"},
                                   {QStringLiteral(".."), "x"},
                                   {QStringLiteral("bad\nname.txt"), "x"},
                                   {QStringLiteral("link"), "/etc/passwd", TestZipEntry::Type::Symlink},
                                   {QStringLiteral("good.txt"), "ok"}}));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result).ok());
    EXPECT_EQ(result.written, (QStringList{"good.txt"}));
    QStringList refused;
    for (const RefusedEntry& r : result.refused)
        refused << r.path;
    // (libarchive reads a "\" of a zip entry's name as the "/" Windows tools meant.)
    EXPECT_EQ(refused, (QStringList{"../evil.txt", "../../base2/evil.txt", "/tmp/abs.txt", "sub/inner.txt",
                                    "back/slash.txt", "..", "bad?name.txt", "link"}));
    EXPECT_EQ(result.refused.last().reason, QStringLiteral("it is a link or a special file"));
    EXPECT_EQ(result.refused.first().reason, QStringLiteral("its name would not stay inside the folder"));
    EXPECT_EQ(everythingUnder(folder), (QStringList{"good.txt"}));
    EXPECT_EQ(everythingUnder(dir.filePath(QStringLiteral("base"))), (QStringList{"prolink"}));
    EXPECT_EQ(everythingUnder(dir.path()), (QStringList{"archive.zip", "base"}));
}

// An archive is read through its central directory, which comes last:
// bytes that stop before it (an upload still under way, a copy cut short)
// are no archive, even where they stop between two entries, and replace
// nothing already in the folder.
TEST_F(ArchiveUnpackingTest, AnArchiveCutShortIsNotReadAtAll)
{
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "x|ean|P" + QByteArray::number(i * 7919 % 100003) + "|ACC|a|b|c|d|1|e|" + QByteArray::number(i) + "\r\n";
    const QByteArray zip = makeZip({{QStringLiteral("first.txt"), "complete"}, {QStringLiteral("prices.txt"), big}});
    const qsizetype secondEntry = zip.indexOf("PK\x03\x04", 4);
    ASSERT_GT(secondEntry, 0);
    QFile old(folder + QStringLiteral("/prices.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old prices");
    old.close();

    const struct {
        const char* what;
        qsizetype length;
    } cuts[] = {{"in the middle of an entry", zip.size() / 2},
                {"between two entries", secondEntry},
                {"just before the end", zip.size() - 1}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        QFile part(archive);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
        part.write(zip.left(cut.length));
        part.close();

        UnpackedArchive result;
        const Status status = unpackArchiveIntoFolder(archive, folder, result);
        EXPECT_TRUE(status.ok()) << "the folder did not fail";
        EXPECT_TRUE(result.unreadable.startsWith(archive)) << result.unreadable.toStdString();
        EXPECT_TRUE(result.written.isEmpty());
        EXPECT_FALSE(whyNotWholeArchive(archive).isEmpty());
        EXPECT_EQ(readFileBytes(folder + QStringLiteral("/prices.txt")), "old prices");
        EXPECT_EQ(everythingUnder(folder), (QStringList{"prices.txt"}));
    }
    QFile whole(archive);
    ASSERT_TRUE(whole.open(QIODevice::WriteOnly | QIODevice::Truncate));
    whole.write(zip);
    whole.close();
    EXPECT_EQ(whyNotWholeArchive(archive), QString());
}

TEST_F(ArchiveUnpackingTest, SomethingThatIsNoZipIsUnreadable)
{
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a text file, not an archive\r\n");
    f.close();
    UnpackedArchive result;
    EXPECT_TRUE(unpackArchiveIntoFolder(archive, folder, result).ok()) << "the folder did not fail";
    EXPECT_TRUE(result.unreadable.startsWith(archive)) << result.unreadable.toStdString();
    EXPECT_TRUE(everythingUnder(folder).isEmpty());
    EXPECT_FALSE(whyNotWholeArchive(archive).isEmpty());
}

// An entry that cannot be written fails alone: a folder of its name is in
// the way (prolink's own "temp"), or its name is longer than the file
// system allows. The entries after it land.
TEST_F(ArchiveUnpackingTest, AnEntryThatCannotBeWrittenFailsAlone)
{
    QDir().mkpath(folder + QStringLiteral("/temp"));
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral("_control.txt");
    ASSERT_TRUE(
        writeZip(archive, {{QStringLiteral("temp"), "x"}, {longName, "x"}, {QStringLiteral("A_control.txt"), "good"}}));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result).ok());
    EXPECT_EQ(result.written, QStringList{"A_control.txt"});
    ASSERT_EQ(result.refused.size(), 2);
    EXPECT_EQ(result.refused.at(0).path, QStringLiteral("temp"));
    EXPECT_EQ(result.refused.at(0).reason, QStringLiteral("a folder of that name is in the way"));
    EXPECT_EQ(result.refused.at(1).reason, QStringLiteral("File name too long"));
    EXPECT_TRUE(result.unreadable.isEmpty());
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/A_control.txt")), "good");
    EXPECT_EQ(everythingUnder(folder), (QStringList{"A_control.txt", "temp"})) << "no unfinished file is left";
    EXPECT_TRUE(everythingUnder(folder + QStringLiteral("/temp")).isEmpty());
}

// Small limits, so that the rules show on small entries: an entry past the
// size limit, or past the ratio once over the floor, is cut off, its
// unfinished file removed, and the entries after it land. Text that packs
// as price files do passes.
TEST_F(ArchiveUnpackingTest, EntriesPastTheLimitsAreRefusedAndLeaveNothing)
{
    EXPECT_EQ(ZipLimits().maxEntryBytes, qint64(4) << 30);
    EXPECT_EQ(ZipLimits().ratioFloorBytes, qint64(100) << 20);
    EXPECT_EQ(ZipLimits().maxRatio, 1000);
    const ZipLimits limits{4 << 20, 1 << 20, 1000};
    QByteArray prices;
    for (int i = 0; prices.size() < (3 << 20); ++i)
        prices += "x|ean|P" + QByteArray::number(i * 7919 % 100003) + "|ACC" + QByteArray::number(i % 97)
                  + "|a|b|c|d|1|e|" + QByteArray::number(i % 5000) + "\r\n";
    QByteArray random;
    for (int i = 0; random.size() < (5 << 20); ++i)
        random += QByteArray::number(quint64(i) * 0x9E3779B97F4A7C15ULL, 36);
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("zeros.txt"), QByteArray(3 << 20, '\0')},
                                   {QStringLiteral("big.txt"), random},
                                   {QStringLiteral("s_accountproducts_replace.txt"), prices},
                                   {QStringLiteral("small_zeros.txt"), QByteArray(1 << 20, '\0')}}));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_EQ(result.written, (QStringList{"s_accountproducts_replace.txt", "small_zeros.txt"}));
    ASSERT_EQ(result.refused.size(), 2);
    EXPECT_EQ(result.refused.at(0).path, QStringLiteral("zeros.txt"));
    EXPECT_EQ(result.refused.at(0).reason,
              QStringLiteral("it unpacks to more than 1000 times its packed size (past 1 MiB)"));
    EXPECT_EQ(result.refused.at(1).path, QStringLiteral("big.txt"));
    EXPECT_EQ(result.refused.at(1).reason, QStringLiteral("it unpacks to more than 4 MiB"));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/s_accountproducts_replace.txt")), prices);
    EXPECT_EQ(everythingUnder(folder), (QStringList{"s_accountproducts_replace.txt", "small_zeros.txt"}));
}

// Many entries each under the floor cannot add up to what one may not be:
// the archive as a whole stops at the same ratio against its own size.
// (Deflate packs no better than about 1:1000, so the ratio here is lower.)
TEST_F(ArchiveUnpackingTest, AnArchiveThatUnpacksPastItsOwnLimitStops)
{
    const ZipLimits limits{4 << 20, 1 << 20, 100};
    QList<TestZipEntry> entries;
    for (int i = 0; i < 12; ++i)
        entries.append({QStringLiteral("z%1.txt").arg(i, 2, 10, QLatin1Char('0')), QByteArray(900 << 10, '\0')});
    ASSERT_TRUE(writeZip(archive, entries));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_TRUE(result.unreadable.endsWith(QStringLiteral("the archive unpacks to more than 100 times its size "
                                                          "(past 1 MiB)")))
        << result.unreadable.toStdString();
    EXPECT_LT(result.written.size(), 12);
    EXPECT_GE(result.written.size(), 1);
    qint64 total = 0;
    for (const QString& name : everythingUnder(folder))
        total += QFileInfo(folder + QLatin1Char('/') + name).size();
    EXPECT_LE(total, 100 * QFileInfo(archive).size());
    EXPECT_EQ(everythingUnder(folder).size(), result.written.size()) << "no unfinished file is left";
}

// An entry cut off at its limit leaves nothing, so what it unpacked to
// before it was cut does not count toward the whole archive: the good
// entries after a bomb still land. The bytes thrown away have a bound of
// their own, so an archive of bombs cannot hold the program either.
TEST_F(ArchiveUnpackingTest, AnEntryCutOffDoesNotCountTowardTheArchive)
{
    EXPECT_EQ(ZipLimits().maxCutOffBytes, qint64(4) << 30);
    const ZipLimits limits{4 << 20, 1 << 20, 100, 100000, 3 << 20};
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("bomb.txt"), QByteArray(3 << 20, '\0')},
                                   {QStringLiteral("A_control.txt"), QByteArray(64 << 10, 'c')}}));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_EQ(result.written, QStringList{"A_control.txt"});
    EXPECT_TRUE(result.unreadable.isEmpty()) << result.unreadable.toStdString();
    ASSERT_EQ(result.refused.size(), 1);
    EXPECT_EQ(result.refused.at(0).path, QStringLiteral("bomb.txt"));

    QList<TestZipEntry> bombs;
    for (int i = 0; i < 6; ++i)
        bombs.append({QStringLiteral("bomb%1.txt").arg(i), QByteArray(3 << 20, '\0')});
    bombs.append({QStringLiteral("B_control.txt"), "b"});
    ASSERT_TRUE(writeZip(archive, bombs));
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_TRUE(result.unreadable.endsWith(QStringLiteral("the entries cut off at their limits unpack to more than "
                                                          "3 MiB between them")))
        << result.unreadable.toStdString();
    EXPECT_LT(result.refused.size(), 6);
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_EQ(everythingUnder(folder), QStringList{"A_control.txt"}) << "no unfinished file is left";
}

// Many small entries take their names together after one sync; past the
// limit the archive is refused whole, before a byte of it is written. (The
// limit is tried here on a small scale, and once at its true size, where
// the entries' headers are all that is read; bench_archive_unpacking
// unpacks 100,000.)
TEST_F(ArchiveUnpackingTest, AnArchiveOfMoreThanAHundredThousandEntriesIsRefusedWhole)
{
    const ZipLimits limits{4 << 20, 1 << 20, 1000, 2000, 4 << 20};
    QList<TestZipEntry> entries;
    for (int i = 0; i < 2000; ++i)
        entries.append({QStringLiteral("e%1.txt").arg(i), QByteArray()});
    ASSERT_TRUE(writeZip(archive, entries));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_EQ(result.written.size(), 2000);
    EXPECT_TRUE(result.refusedWhole.isEmpty());
    EXPECT_TRUE(result.unreadable.isEmpty());
    const QStringList unpacked = everythingUnder(folder);
    EXPECT_EQ(unpacked.size(), 2000);
    EXPECT_TRUE(unpacked.filter(QStringLiteral(".unpacking.")).isEmpty());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    entries.append({QStringLiteral("one_control.txt"), "one too many"});
    ASSERT_TRUE(writeZip(archive, entries));
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, limits).ok());
    EXPECT_EQ(result.refusedWhole, QStringLiteral("%1: the archive holds more than 2000 entries").arg(archive));
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_TRUE(everythingUnder(folder).isEmpty());
    EXPECT_TRUE(unpackedFileNames(archive, limits).isEmpty());
    EXPECT_TRUE(whyNotWholeArchive(archive, limits).isEmpty()) << "it is whole, only refused";

    EXPECT_EQ(ZipLimits().maxEntries, 100000);
    entries.clear();
    for (int i = 0; i <= 100000; ++i)
        entries.append({QStringLiteral("e%1.txt").arg(i), QByteArray()});
    ASSERT_TRUE(writeZip(archive, entries));
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result).ok());
    EXPECT_EQ(result.refusedWhole, QStringLiteral("%1: the archive holds more than 100000 entries").arg(archive));
    EXPECT_TRUE(everythingUnder(folder).isEmpty());
}

// The folder's owner keeps some names for itself; an entry never takes
// them, nor the name of an earlier entry, nor that of a file the unpacking
// is still writing.
TEST_F(ArchiveUnpackingTest, ReservedAndRepeatedNamesAreRefused)
{
    const ReservedNames reserved = [](const QString& name) {
        return name == QLatin1String("split") ? QStringLiteral("it is kept for a folder") : QString();
    };
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("split"), "x"},
                                   {QStringLiteral("A_control.txt"), "first"},
                                   {QStringLiteral("A_control.txt"), "second"},
                                   {QStringLiteral(".unpacking.abc.part"), "x"},
                                   {QStringLiteral("B_control.txt"), "b"}}));
    UnpackedArchive result;
    ASSERT_TRUE(unpackArchiveIntoFolder(archive, folder, result, ZipLimits(), reserved).ok());
    EXPECT_EQ(result.written, (QStringList{"A_control.txt", "B_control.txt"}));
    QStringList reasons;
    for (const RefusedEntry& r : result.refused)
        reasons << r.path + QStringLiteral(": ") + r.reason;
    EXPECT_EQ(reasons, (QStringList{"split: it is kept for a folder",
                                    "A_control.txt: an earlier entry of the archive has that name",
                                    ".unpacking.abc.part: it is named like an unfinished file of the unpacking"}));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/A_control.txt")), "first");
    EXPECT_EQ(everythingUnder(folder), (QStringList{"A_control.txt", "B_control.txt"}));
    EXPECT_EQ(unpackedFileNames(archive, ZipLimits(), reserved), (QStringList{"A_control.txt", "B_control.txt"}));
}

TEST_F(ArchiveUnpackingTest, UnfinishedFilesOfAStoppedProgramAreRemoved)
{
    for (const char* name : {".unpacking.abc.part", ".unpacking.x1.part", "A_control.txt", ".unpacking.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    removeUnfinishedUnpacking(folder);
    EXPECT_EQ(everythingUnder(folder), (QStringList{".unpacking.txt", "A_control.txt"}));
}

} // namespace
} // namespace quorvel
