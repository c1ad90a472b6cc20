/*
 * Formats and masks the text of failed platform calls, and routes customer-call errors to the
 * common reporter and then to the log.
 */
#include "platform/TirovanXReporting.h"

#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"

namespace quorvel {

QString tirovanXCallText(const QString& method, const QString& path)
{
    return QStringLiteral("Error to tirovanX api call \"%1\" \"%2\"").arg(method, path);
}

QString maskSecret(const QString& text, const QString& secret)
{
    // An empty secret leaves the text untouched.
    if (secret.isEmpty())
        return text;
    QString masked = text;
    masked.replace(secret, QStringLiteral("********"));
    return masked;
}

void reportTirovanXError(Context& ctx, const QString& source, const QString& context, const QString& description)
{
    QString message;
    ErrorHandlerControl(ctx, description, 0, source, true, message);
    logStamped(ctx, QLatin1Char(' ') + context + kCrLf + message);
}

} // namespace quorvel
