/*
 * Checks Log on several points: monthly file names, the day-first stamp, the version prefix on
 * each entry and Windows-1252 bytes. It also covers a new file per month, owner-only permissions
 * and silent loss when the folder cannot be written. Two tests build a Log directly with a
 * FakeClock, and the rest use TestProgram's log, folder and clock.
 */
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace quorvel {
namespace {

TEST(Log, FileNameIsMonthAndYear)
{
    // The name carries the three-letter English month and the four-digit year, whatever the day.
    EXPECT_EQ(Log::fileNameFor(QDate(2026, 12, 1)), QStringLiteral("Quorvel_Dec_2026.log"));
    EXPECT_EQ(Log::fileNameFor(QDate(2027, 1, 31)), QStringLiteral("Quorvel_Jan_2027.log"));
}

TEST(Log, StampIsDayMonthYearAndTimeWithLeadingZeros)
{
    testing::FakeClock clock;
    Log log(QString(), clock);
    // The cases cover dropped milliseconds (999 does not round into the next second), a year
    // padded to four digits, and an invalid QDateTime, which gives an empty stamp.
    const struct {
        QDateTime at;
        const char* stamp;
    } cases[] = {
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 999)), "02/01/2026 03:04:05"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "31/12/2026 23:59:59"},
        {QDateTime(QDate(987, 6, 7), QTime(0, 0, 0)), "07/06/0987 00:00:00"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) {
        clock.setNow(c.at);
        EXPECT_EQ(log.stamp(), QLatin1String(c.stamp)) << c.stamp;
        EXPECT_EQ(log.stamp(), c.at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))) << c.stamp;
    }
}

TEST(Log, EachCrLfPieceIsOneLineAndOnlyTheFirstCarriesThePrefix)
{
    testing::TestProgram p;
    QString text = QStringLiteral("A\r\nB");
    // writeLog adds the prefix to the caller's string in place. The CRLF inside is kept, so B goes
    // out as its own line with no prefix.
    p.log.writeLog(text);
    EXPECT_EQ(text, QStringLiteral("v 4.127.0 - A\r\nB"));
    QString empty;
    // An empty text still writes a line holding just the prefix.
    p.log.writeLog(empty);
    EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - A\r\nB\r\nv 4.127.0 - \r\n"));
}

TEST(Log, WritesWindows1252)
{
    testing::TestProgram p;
    // In Windows-1252 the pound sign is the single byte 0xA3 and the euro sign 0x80.
    p.log.write(QStringLiteral("\u00a3 \u20ac"));
    EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - \xa3 \x80\r\n"));
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(Log, ANewMonthStartsANewFileAndLeavesTheOldOne)
{
    testing::TestProgram p;
    p.clock.setNow(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)));
    p.log.write(QStringLiteral("last of November"));
    // Two seconds later the clock is in the next month, so the second entry opens a new file and
    // the first stays in the old one.
    p.clock.advanceMs(2000);
    p.log.write(QStringLiteral("first of December"));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/Quorvel_Nov_2026.log")),
              QByteArray("v 4.127.0 - last of November\r\n"));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/Quorvel_Dec_2026.log")),
              QByteArray("v 4.127.0 - first of December\r\n"));
}

TEST(Log, AStampedEntryTakesItsStampAndItsMonthFromOneReadingOfTheClock)
{
    testing::TestProgram p;
    p.clock.setNow(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59, 999)));
    // Each reading moves the clock 1 ms on. The first entry reads .999 and is filed in the earlier
    // month, and the second reads midnight of the next. Were stamp and month read apart, one entry
    // could carry one month's stamp in the other month's file.
    p.clock.stepMsPerReading = 1;
    p.log.writeStamped(QStringLiteral(" (A) Web ref: 7 started"));
    p.log.writeStamped(QStringLiteral(" (A) Web ref: 7 processed OK"));
    p.log.write(QStringLiteral("unstamped"));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/Quorvel_Nov_2026.log")),
              QByteArray("v 4.127.0 - 30/11/2026 23:59:59 (A) Web ref: 7 started\r\n"));
    EXPECT_EQ(testing::readFileBytes(p.folder() + QStringLiteral("/Quorvel_Dec_2026.log")),
              QByteArray("v 4.127.0 - 01/12/2026 00:00:00 (A) Web ref: 7 processed OK\r\n"
                         "v 4.127.0 - unstamped\r\n"));
    EXPECT_EQ(Log::stampOf(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))), QStringLiteral("02/01/2027 03:04:05"));
}

TEST(Log, ANewLogIsReadableByItsOwnerOnlyWhateverTheUmask)
{
    // The log holds customers' names and addresses.
    testing::TestProgram p;
    // umask(0) would let every permission bit through, so a 0600 result shows the log sets the
    // mode itself. The old mask is put back at once.
    const mode_t before = ::umask(0);
    p.log.write(QStringLiteral("first entry"));
    ::umask(before);
    const QString path = p.folder() + QLatin1Char('/') + Log::fileNameFor(p.clock.now().date());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Log, AnUnwritableFolderLosesTheEntrySilently)
{
    testing::FakeClock clock;
    // The folder does not exist, yet writeLog must return normally and still prefix the caller's
    // text.
    Log log(QStringLiteral("/nonexistent-quorvel-folder/sub"), clock);
    QString text = QStringLiteral("lost");
    log.writeLog(text);
    EXPECT_EQ(text, QStringLiteral("v 4.127.0 - lost"));
}

} // namespace
} // namespace quorvel
