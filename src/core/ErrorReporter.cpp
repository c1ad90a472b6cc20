#include "core/ErrorReporter.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"

namespace quorvel {

namespace {
}

QString maskEncryptionKey(const QString& text, const QString& key)
{
    if (key.isEmpty())
        return text;
    QString masked = text;
    masked.replace(key, QStringLiteral("[GDPR_ENCRYPTION]"), Qt::CaseSensitive);
    return masked;
}

QString ErrorHandlerControl(Context& ctx, const QString& description, int32_t /*errorNumber*/,
                            const QString& /*source*/, bool silent, QString& message)
{
    message = maskEncryptionKey(description, ctx.platform.GdprEncryptionKey);
    if (silent)
        return QString();
    ctx.person.showMessage(message.isEmpty() ? QStringLiteral("Unexpected Error") : message);
    return QString();
}

QString ErrorReport::text() const
{
    return context + kCrLf + description + kCrLf + tracking;
}

void logStamped(Context& ctx, const QString& message)
{
    // One reading of the clock for the stamp and the month's file: each
    // reading costs the system's time-zone look-up, and a batch of customers
    // writes a line for every one of them.
    ctx.log.writeStamped(message);
}

QString reportError(Context& ctx, bool silent, const ErrorReport& report, ReportRoute route)
{
    const QString text = maskEncryptionKey(report.text(), ctx.platform.GdprEncryptionKey);
    const bool log = silent || route.logWhenInteractive;
    if (log)
        logStamped(ctx, QLatin1Char(' ') + text);
    if (log && route.toErrorText)
        ctx.state.ErrorText += kCrLf + ctx.log.stamp() + QStringLiteral(" - ") + text;
    if (!silent)
        ctx.person.showMessage(text);
    return text;
}

} // namespace quorvel
