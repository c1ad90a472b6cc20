#include "platform/TiroXFileUpload.h"

#include "adapters/CurlHttpClient.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "platform/JsonParser.h"
#include "platform/OstrelRequest.h"

#include <QFile>
#include <QUrl>

namespace quorvel {

namespace {

const QByteArray kCrLfBytes = "\r\n";
const QByteArray kAccept = "application/vnd.tirovanx.v1+json";

QByteArray multipartContentType()
{
    return QByteArray("multipart/form-data; boundary=") + kMultipartBoundary;
}

TiroXFileUploadOutcome failed(Context& ctx, const QString& fileName, const QString& kindOfFile,
                              const QString& description, bool serverDown = false)
{
    const QString masked = maskEncryptionKey(description, ctx.platform.GdprEncryptionKey);
    ctx.log.write(ctx.log.stamp() + QStringLiteral(" (") + fileName + QStringLiteral(") Could not send ") + kindOfFile
                  + QStringLiteral("\r\n") + masked);
    QString message;
    ErrorHandlerControl(ctx, description, 0, QStringLiteral("modOstrel_PostTiroXFile"), true, message);
    TiroXFileUploadOutcome outcome;
    outcome.serverDown = serverDown;
    outcome.reason = masked;
    return outcome;
}

TiroXFileUploadOutcome sent()
{
    TiroXFileUploadOutcome outcome;
    outcome.sent = true;
    return outcome;
}

} // namespace

QByteArray multipartFileBody(const QString& fileName, const QByteArray& content)
{
    QByteArray body;
    body.reserve(content.size() + 256);
    body += QByteArray("--") + kMultipartBoundary + kCrLfBytes;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + encodeWindows1252(fileName) + "\""
            + kCrLfBytes;
    body += "Content-Type: application/octet-stream" + kCrLfBytes + kCrLfBytes;
    body += content;
    body += kCrLfBytes;
    body += QByteArray("--") + kMultipartBoundary + "--";
    return body;
}

bool uploadAddressAllowed(const QString& baseUrl, const QString& uploadUrl)
{
    const QString base = QUrl(baseUrl).scheme().toLower();
    const QString upload = QUrl(uploadUrl).scheme().toLower();
    return upload == QLatin1String("https") || (upload == QLatin1String("http") && base == QLatin1String("http"));
}

TiroXFileUploadOutcome PostTiroXFile(Context& ctx, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile)
{
    const long timeout = platformTimeoutSeconds(ctx.platform);
    CurlHttpClient http(timeout, timeout);
    return PostTiroXFile(ctx, http, baseUrl, remotePath, apiKey, localFolder, fileName, fileSize, logOnly, kindOfFile);
}

TiroXFileUploadOutcome PostTiroXFile(Context& ctx, HttpClient& http, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile)
{
    QFile file(normalizeSeparators(localFolder) + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return failed(ctx, fileName, kindOfFile, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    const QByteArray content = file.readAll();
    file.close();

    HttpRequest request;
    HttpResponse response;
    if (fileSize < kUploadAddressThreshold) {
        request.method = "POST";
        request.url = baseUrl + remotePath;
        request.body = multipartFileBody(fileName, content);
        request.headers = {
            {"Accept", kAccept},
            {"Authorization", "Bearer " + apiKey.toUtf8()},
            {"Content-Type", multipartContentType()},
            {"Content-Length", QByteArray::number(request.body.size())},
        };
        const Status posted = http.send(request, response);
        if (!posted)
            return failed(ctx, fileName, kindOfFile, posted.errorText(),
                          posted.nativeCode() != QLatin1String(kHttpReplyTooLarge));
        if (response.body == "{\"status\":\"success\"}")
            return sent();
        TiroXFileUploadOutcome refused;
        refused.reason = QStringLiteral("HTTP status %1: ").arg(response.status)
                         + QString::fromUtf8(response.body.left(200)).simplified();
        return refused;
    }

    const OstrelExchange exchange = exchangeWithOstrel(ctx, http, QString(),
                                                       baseUrl + QStringLiteral("/pricing/bulk?filename=")
                                                           + encodeUrlValue(fileName),
                                                       apiKey, QStringLiteral("GET"));
    if (!exchange.answered)
        return failed(ctx, fileName, kindOfFile, exchange.failure, !exchange.tooLarge);
    const QString& reply = exchange.reply;
    QString uploadUrl;
    QString problem;
    if (isSuccessReply(reply)) {
        // A reply cut short could hold the first part of the address.
        const JsonValue parsed = parseWholeReply(reply, problem);
        uploadUrl = parsed["url"].text();
    }
    if (uploadUrl.isEmpty())
        return failed(ctx, fileName, kindOfFile,
                      problem.isEmpty() ? QStringLiteral("The platform gave no upload address")
                                        : QStringLiteral("The platform gave no upload address. ") + problem);
    if (!uploadAddressAllowed(baseUrl, uploadUrl))
        return failed(ctx, fileName, kindOfFile,
                      QStringLiteral("The platform gave an upload address that is not https"));

    request.method = "PUT";
    request.url = uploadUrl;
    request.body = content;
    request.headers = {
        {"Accept", kAccept},
        {"Content-Type", multipartContentType()},
        {"Content-Length", QByteArray::number(content.size())},
    };
    const Status put = http.send(request, response);
    if (!put) {
        // The address may carry a signature in its query: keep it out of the log.
        QString why = put.errorText();
        why.replace(uploadUrl, QUrl(uploadUrl).adjusted(QUrl::RemoveQuery).toString());
        return failed(ctx, fileName, kindOfFile, why, put.nativeCode() != QLatin1String(kHttpReplyTooLarge));
    }
    if (response.status < 200 || response.status > 299)
        return failed(ctx, fileName, kindOfFile,
                      QStringLiteral("The upload address answered with HTTP status %1").arg(response.status));
    return sent();
}

} // namespace quorvel
