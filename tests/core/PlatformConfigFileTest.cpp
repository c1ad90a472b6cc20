/*
 * Tests reading platform.ini into a PlatformConfig. The shipped sample must parse without error. A
 * file with bad lines still fills the good keys but fails with a report for each bad line. A
 * missing file is only logged by loadPlatformConfig and leaves the values empty. Reports must
 * never echo a value.
 */
#include "core/PlatformConfigFile.h"
#include "support/TestFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// ASSERT_TRUE in a void helper only returns from the helper, so a file that cannot be opened
// leaves the test running and its later expectations fail instead.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PlatformConfigFile, ReadsTheShippedSample)
{
    PlatformConfig config;
    // QUORVEL_SOURCE_DIR fixes the path at build time, so the test reads the sample from the
    // source tree.
    const Status read = readPlatformConfig(QStringLiteral(QUORVEL_SOURCE_DIR "/config/platform.ini.sample"), config);
    ASSERT_TRUE(read) << read.errorText().toStdString();
    EXPECT_EQ(config.GdprEncryptionKey, QStringLiteral("PLACEHOLDER_AES_KEY"));
    // The expected text holds a non-ASCII character, so the reader must decode the sample as
    // UTF-8.
    EXPECT_EQ(config.FallbackDatabasePassword, QString::fromUtf8("2961058473302!%^\xc2\xa3&"));
    EXPECT_EQ(config.WebDbAccountLogin, QStringLiteral("Quorvel"));
    EXPECT_EQ(config.PriceFileFtpLogin, QStringLiteral("quorvel!"));
    EXPECT_EQ(config.SplitArchiveFtpLogin, QStringLiteral("quoRVEL!"));
    EXPECT_TRUE(config.WebDbServer.isEmpty());
    EXPECT_TRUE(config.SqlServerOdbcDriver.isEmpty());
    EXPECT_TRUE(config.SqlServerTdsVersion.isEmpty());
    EXPECT_TRUE(config.PulseOdbcDriver.isEmpty());
}

TEST(PlatformConfigFile, TakesGoodLinesAndNamesTheBadOnesWithoutTheirValues)
{
    testing::TestProgram p;
    writeBytes(platformConfigPath(p.folder()),
               "# comment\r\n\r\n WebDbServer = db.example:3307 \r\nUploadTestKey=k=v\nNoSuchKey=secret1\r\n"
               "garbage secret2\r\nPulseOdbcDriver= Microsoft Access Driver (*.mdb, *.accdb) \r\n");
    PlatformConfig config;
    const Status read = readPlatformConfig(platformConfigPath(p.folder()), config);
    EXPECT_EQ(config.WebDbServer, QStringLiteral("db.example:3307"));
    EXPECT_EQ(config.UploadTestKey, QStringLiteral("k=v"));
    EXPECT_EQ(config.PulseOdbcDriver, QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    // The good keys above are set even though the read as a whole fails.
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.errorText().contains(QStringLiteral("line 5: unknown key NoSuchKey")));
    EXPECT_TRUE(read.errorText().contains(QStringLiteral("line 6: not key=value")));
    EXPECT_FALSE(read.errorText().contains(QStringLiteral("secret")));
}

TEST(PlatformConfigFile, MissingFileIsLoggedAndLeavesValuesEmpty)
{
    testing::TestProgram p;
    // loadPlatformConfig does not fail on a missing file: it writes a Problem line to the log and
    // the config stays empty.
    loadPlatformConfig(p.ctx);
    EXPECT_TRUE(p.platform.GdprEncryptionKey.isEmpty());
    EXPECT_TRUE(p.logBytes().contains(" Problem reading platform.ini: cannot open "));
}

} // namespace
} // namespace quorvel
