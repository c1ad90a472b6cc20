/*
 * Tests unpackArchiveIntoFolder, which writes an archive's plain files straight into one folder,
 * byte for byte. It reports in result.written the names it wrote and in result.refused each entry
 * it would not write, with a reason. Each test gets its own temporary directory, builds the
 * archive there with writeZip or makeZip, and then checks what is really on disk with
 * everythingUnder. It checks the target folder and the two levels above it, so a file that got out
 * would be seen.
 */
#include "twoway/ArchiveUnpacking.h"

#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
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
        // The target sits two levels down, so an entry climbing one or two levels ("../",
        // "../../base2") would land inside this temporary directory, where the later listings can
        // see it.
        folder = dir.filePath(QStringLiteral("base/prolink"));
        QDir().mkpath(folder);
        archive = dir.filePath(QStringLiteral("archive.zip"));
    }
    QStringList everythingUnder(const QString& path) const
    {
        QStringList names;
        // AllEntries with System lists folders, links and special files as well as plain files, so
        // a created "docs" or "sub" folder, or a link that slipped through, would show up here.
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
            names << info.fileName();
        return names;
    }

    QTemporaryDir dir;
    QString folder;
    QString archive;
};

TEST_F(ArchiveUnpackingTest, FilesLandInTheFolderByteForByte)
{
    // The explicit length keeps the bytes after the embedded NUL. The CR LF, lone LF and high
    // bytes check that nothing is converted on the way out.
    const QByteArray binary("line 1\r\nline 2\n\0\xff\xa3", 19);
    ASSERT_TRUE(writeZip(archive, {{QStringLiteral("A_control.txt"), binary},
                                   {QStringLiteral("empty.txt"), QByteArray()},
                                   {QStringLiteral("docs"), {}, TestZipEntry::Type::Folder}}));
    UnpackedArchive result;
    const Status status = unpackArchiveIntoFolder(archive, folder, result);
    ASSERT_TRUE(status.ok()) << status.errorText().toStdString();
    // The folder entry is neither written nor refused. The empty file counts as written even
    // though it has no bytes.
    EXPECT_EQ(result.written, (QStringList{"A_control.txt", "empty.txt"}));
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/A_control.txt")), binary);
    // No "docs" folder was made, so folder entries create nothing.
    EXPECT_EQ(everythingUnder(folder), (QStringList{"A_control.txt", "empty.txt"}));
}

// Names that would put a file anywhere but directly in the folder, and
// links, are refused one by one; the other files still land.
TEST_F(ArchiveUnpackingTest, EntriesThatWouldLeaveTheFolderAreRefused)
{
    // Each name tries a different way out: one or two levels up, an absolute path, a subfolder, a
    // backslash, a bare "..", a control character, and a link whose target lies elsewhere.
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
    // Links get their own reason, unlike every name-based refusal.
    EXPECT_EQ(result.refused.last().reason, QStringLiteral("it is a link or a special file"));
    EXPECT_EQ(result.refused.first().reason, QStringLiteral("its name would not stay inside the folder"));
    EXPECT_EQ(everythingUnder(folder), (QStringList{"good.txt"}));
    // Neither "base2" nor any other stray file appeared above the folder.
    EXPECT_EQ(everythingUnder(dir.filePath(QStringLiteral("base"))), (QStringList{"prolink"}));
    EXPECT_EQ(everythingUnder(dir.path()), (QStringList{"archive.zip", "base"}));
}

// A file already in the folder is replaced only by a complete one.
TEST_F(ArchiveUnpackingTest, AnArchiveCutShortFailsAndLeavesNoHalfFile)
{
    // Each line varies, so deflate cannot shrink the file to almost nothing. Cutting the archive
    // in half therefore lands inside prices.txt's data, after first.txt is complete.
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "x|ean|P" + QByteArray::number(i * 7919 % 100003) + "|ACC|a|b|c|d|1|e|" + QByteArray::number(i) + "\r\n";
    const QByteArray zip = makeZip({{QStringLiteral("first.txt"), "complete"}, {QStringLiteral("prices.txt"), big}});
    QFile cut(archive);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(zip.left(zip.size() / 2));
    cut.close();
    // The file that already exists must survive the failed replacement untouched.
    QFile old(folder + QStringLiteral("/prices.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old prices");
    old.close();

    UnpackedArchive result;
    const Status status = unpackArchiveIntoFolder(archive, folder, result);
    EXPECT_FALSE(status.ok());
    // The error text begins with the archive's path, so the log names which archive failed.
    EXPECT_TRUE(status.errorText().startsWith(archive)) << status.errorText().toStdString();
    // first.txt, finished before the cut, stays written and reported.
    EXPECT_EQ(result.written, (QStringList{"first.txt"}));
    EXPECT_EQ(readFileBytes(folder + QStringLiteral("/prices.txt")), "old prices");
    // No temporary or partial file is left beside the two.
    EXPECT_EQ(everythingUnder(folder), (QStringList{"first.txt", "prices.txt"}));
}

TEST_F(ArchiveUnpackingTest, SomethingThatIsNoZipFails)
{
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a text file, not an archive\r\n");
    f.close();
    UnpackedArchive result;
    EXPECT_FALSE(unpackArchiveIntoFolder(archive, folder, result).ok());
    // A missing archive fails the same way as one that is not a zip.
    EXPECT_FALSE(unpackArchiveIntoFolder(dir.filePath(QStringLiteral("missing.zip")), folder, result).ok());
    EXPECT_TRUE(everythingUnder(folder).isEmpty());
}

} // namespace
} // namespace quorvel
