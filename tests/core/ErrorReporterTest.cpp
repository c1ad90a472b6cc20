/*
 * Checks error reporting through a TestProgram, which captures shown messages, log bytes and the
 * program's ErrorText. The platform's encryption key is masked in reported text. Silent reports go
 * to the log and, when routed, to ErrorText. Interactive ones show a message and log only when
 * asked.
 */
#include "core/ErrorReporter.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ErrorHandlerControl, MasksOnlyExactOccurrencesOfTheKey)
{
    testing::TestProgram p;
    p.platform.GdprEncryptionKey = QStringLiteral("SECRET_KEY_ABC");
    QString message;
    // With true as the fifth argument, nothing is shown or logged: the masked text is written to
    // message and the result is empty.
    const QString result = ErrorHandlerControl(p.ctx,
                                               QStringLiteral("SECRET_KEY_ABC bad secret_key_abc and SECRET_KEY_ABC"),
                                               5, QStringLiteral("modTirovan_UpdateQtyBreak"), true, message);
    EXPECT_TRUE(result.isEmpty());
    // Masking is case-sensitive, so only the exact upper-case key becomes [GDPR_ENCRYPTION].
    EXPECT_EQ(message, QStringLiteral("[GDPR_ENCRYPTION] bad secret_key_abc and [GDPR_ENCRYPTION]"));
    EXPECT_TRUE(p.person.messages.isEmpty());
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(ErrorHandlerControl, InteractiveShowsTheMessageOrUnexpectedError)
{
    testing::TestProgram p;
    QString message;
    // With false the text is shown, and an empty text shows "Unexpected Error" in its place.
    ErrorHandlerControl(p.ctx, QStringLiteral("boom"), 1, QStringLiteral("src"), false, message);
    ErrorHandlerControl(p.ctx, QString(), 1, QStringLiteral("src"), false, message);
    EXPECT_EQ(p.person.messages, (QStringList{QStringLiteral("boom"), QStringLiteral("Unexpected Error")}));
    // An empty key changes nothing.
    EXPECT_EQ(maskEncryptionKey(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

TEST(ReportError, SilentGoesToTheLogAndTheErrorTextWhenRouted)
{
    testing::TestProgram p;
    p.platform.GdprEncryptionKey = QStringLiteral("KEY_X");
    const ErrorReport report{QStringLiteral("ftp failed."), QStringLiteral("timeout KEY_X"),
                             QStringLiteral("Error tracking ref: 4.2")};
    // The three parts are joined by CRLF and masked. That one text is returned, logged after the
    // prefix and stamp, and appended to ErrorText after a CRLF, the stamp and " - ".
    const QString text = reportError(p.ctx, true, report, {.toErrorText = true});
    EXPECT_EQ(text, QStringLiteral("ftp failed.\r\ntimeout [GDPR_ENCRYPTION]\r\nError tracking ref: 4.2"));
    EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - 12/12/2026 10:30:00 ftp failed.\r\n"
                                       "timeout [GDPR_ENCRYPTION]\r\nError tracking ref: 4.2\r\n"));
    EXPECT_EQ(p.state.ErrorText, QStringLiteral("\r\n12/12/2026 10:30:00 - ") + text);
    EXPECT_TRUE(p.person.messages.isEmpty());
}

TEST(ReportError, InteractiveShowsAMessageAndLogsOnlyWhenAsked)
{
    testing::TestProgram p;
    const ErrorReport report{QStringLiteral("Sage link error."), QStringLiteral("no"), QStringLiteral("Err ref: 7")};
    reportError(p.ctx, false, report);
    EXPECT_EQ(p.person.messages, QStringList{report.text()});
    EXPECT_TRUE(p.logBytes().isEmpty());
    EXPECT_TRUE(p.state.ErrorText.isEmpty());

    // With both options set, the report is shown a second time and now also reaches the log and
    // ErrorText.
    reportError(p.ctx, false, report, {.toErrorText = true, .logWhenInteractive = true});
    EXPECT_EQ(p.person.messages.size(), 2);
    EXPECT_FALSE(p.logBytes().isEmpty());
    EXPECT_FALSE(p.state.ErrorText.isEmpty());
}

} // namespace
} // namespace quorvel
