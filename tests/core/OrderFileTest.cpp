#include "core/OrderFile.h"
#include "core/TextFile.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quorvel {
namespace {

using testing::TestProgram;

// Every file of `folder`, hidden ones included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// While it lives, a write that would make any file larger than `bytes` fails
// part way, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(OrderFile, AWriteThatFailsHalfWayLeavesNoFileAndKeepsTheOldOne)
{
    TestProgram p;
    const QString big(64 * 1024, QLatin1Char('x'));
    {
        FileSizeLimit limit(1000);
        const Status s = writeOrderFile(p.folder(), QStringLiteral("5.csv"), big);
        EXPECT_FALSE(s);
        // The reason too, though the first part of the file was written.
        EXPECT_EQ(s.errorText(),
                  QStringLiteral("Cannot write ") + p.folder() + QStringLiteral("/5.csv: ") + qt_error_string(EFBIG));
    }
    EXPECT_EQ(filesIn(p.folder()), QStringList());

    ASSERT_TRUE(writeOrderFile(p.folder(), QStringLiteral("5.csv"), QStringLiteral("old\r\n")));
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(writeOrderFile(p.folder(), QStringLiteral("5.csv"), big));
    }
    EXPECT_EQ(filesIn(p.folder()), QStringList{QStringLiteral("5.csv")});
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/5.csv")), QByteArray("old\r\n"));
}

TEST(OrderFile, ReplacesTheFileWholeWithTheModeOfAnyNewFile)
{
    TestProgram p;
    ASSERT_TRUE(writeOrderFile(p.folder(), QStringLiteral("ORIMPORT.045"), QStringLiteral("first, longer text")));
    ASSERT_TRUE(
        writeOrderFile(p.folder() + QStringLiteral("\\"), QStringLiteral("ORIMPORT.045"), QStringLiteral("\u20ac2")));
    EXPECT_EQ(filesIn(p.folder()), QStringList{QStringLiteral("ORIMPORT.045")});
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/ORIMPORT.045")), QByteArray("\x80"
                                                                                               "2"));

    // The back office may run under another account: the file is as readable
    // as any file this process creates, not owner-only like tirovan.ini.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(p.folder() + QStringLiteral("/ORIMPORT.045")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST(OrderFile, AMissingFolderOrUnsafeNameFailsAndWritesNothing)
{
    TestProgram p;
    const Status missing = writeOrderFile(p.folder() + QStringLiteral("/missing"), QStringLiteral("1.csv"),
                                          QStringLiteral("x"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.errorText().contains(QStringLiteral("/missing/1.csv"))) << missing.errorText().toStdString();
    const Status unsafe = writeOrderFile(p.folder(), QStringLiteral(".."), QStringLiteral("x"));
    EXPECT_EQ(unsafe.errorText(), QStringLiteral("Unsafe order file name: .."));
    EXPECT_EQ(filesIn(p.folder()), QStringList());
}

} // namespace
} // namespace quorvel
