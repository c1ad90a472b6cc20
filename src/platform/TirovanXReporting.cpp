#include "platform/TirovanXReporting.h"

#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "platform/OstrelRequest.h"

namespace quorvel {

QString tirovanXCallText(const QString& method, const QString& path)
{
    return QStringLiteral("Error to tirovanX api call \"%1\" \"%2\"").arg(method, path);
}

QString maskSecret(const QString& text, const QString& secret)
{
    if (secret.isEmpty())
        return text;
    QString masked = text;
    masked.replace(secret, QStringLiteral("********"));
    return masked;
}

QString submitTirovanXChange(Context& ctx, const QString& method, const QString& baseUrl, const QString& path,
                             const QString& apiKey, const QString& body, const QString& secret)
{
    int httpStatus = 0;
    const QString reply = SubmitToOstrel(ctx, body, baseUrl + path, apiKey, method, true, &httpStatus);
    if (isSuccessReply(reply))
        return reply;
    const QString status = httpStatus ? QStringLiteral(" - HTTP status %1").arg(httpStatus) : QStringLiteral(" - no reply");
    logStamped(ctx, QLatin1Char(' ') + tirovanXCallText(method, path) + status + kCrLf + maskSecret(reply, secret));
    return reply;
}

void reportTirovanXError(Context& ctx, const QString& source, const QString& context, const QString& description)
{
    QString message;
    ErrorHandlerControl(ctx, description, 0, source, true, message);
    logStamped(ctx, QLatin1Char(' ') + context + kCrLf + message);
}

} // namespace quorvel
