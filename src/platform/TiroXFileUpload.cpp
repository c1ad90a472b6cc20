/*
 * Uploads one local file to the platform by one of two routes, chosen by the caller's fileSize. A
 * small file goes as a single multipart POST built by multipartFileBody and is judged by the
 * exact-reply test. For a large file the code first GETs an upload address from /pricing/bulk,
 * checks its scheme with uploadAddressAllowed, and PUTs the raw bytes there. The helpers failed
 * and sent build most outcomes, and failed also writes the log line and reports to
 * ErrorHandlerControl.
 */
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
#include "platform/PlatformAnswer.h"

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
    // The log line and the outcome's reason carry the description with the GDPR key masked.
    const QString masked = maskEncryptionKey(description, ctx.platform.GdprEncryptionKey);
    ctx.log.write(ctx.log.stamp() + QStringLiteral(" (") + fileName + QStringLiteral(") Could not send ") + kindOfFile
                  + QStringLiteral("\r\n") + masked);
    QString message;
    ErrorHandlerControl(ctx, description, 0, QStringLiteral("modOstrel_PostTiroXFile"), true, message);
    TiroXFileUploadOutcome outcome;
    outcome.serverDown = serverDown;
    // serverDown and fault move together, Down with it and Failed without; a caller that needs
    // Refused overwrites fault afterwards.
    outcome.fault = serverDown ? PlatformFault::Down : PlatformFault::Failed;
    outcome.reason = masked;
    return outcome;
}

TiroXFileUploadOutcome sent()
{
    TiroXFileUploadOutcome outcome;
    outcome.sent = true;
    outcome.fault = PlatformFault::None;
    return outcome;
}

} // namespace

QByteArray multipartFileBody(const QString& fileName, const QByteArray& content)
{
    QByteArray body;
    // The content plus 256 bytes for the boundary and part-header lines; a long file name only
    // costs a reallocation.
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
    // https is always accepted; http only from an http endpoint; any other scheme is refused. An
    // https endpoint with an http address gives false, and http with http gives true.
    return upload == QLatin1String("https") || (upload == QLatin1String("http") && base == QLatin1String("http"));
}

TiroXFileUploadOutcome PostTiroXFile(Context& ctx, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile)
{
    CurlHttpClient http = platformHttpClient(ctx.platform);
    return PostTiroXFile(ctx, http, baseUrl, remotePath, apiKey, localFolder, fileName, fileSize, logOnly, kindOfFile);
}

TiroXFileUploadOutcome PostTiroXFile(Context& ctx, HttpClient& http, const QString& baseUrl, const QString& remotePath,
                                     const QString& apiKey, const QString& localFolder, const QString& fileName,
                                     double fileSize, bool logOnly, const QString& kindOfFile)
{
    QFile file(normalizeSeparators(localFolder) + QLatin1Char('/') + fileName);
    // A file that cannot be opened is logged and reported as Failed, not Down, since the platform
    // was never asked.
    if (!file.open(QIODevice::ReadOnly))
        return failed(ctx, fileName, kindOfFile, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    // Both routes read the whole file into memory; fileSize, not content.size(), picks the route.
    const QByteArray content = file.readAll();
    file.close();

    HttpRequest request;
    HttpResponse response;
    // With the 10 MiB threshold, a fileSize of 10485759 takes this POST, and 10485760 takes the
    // upload-address route.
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
        const QString reply = QString::fromUtf8(response.body);
        const QString status = platformAnswerStatus(response.status, platformRedirect(response));
        const PlatformFault fault = sortPlatformAnswer(response.status, reply, NamedSuccess::WholeReply);
        if (fault == PlatformFault::None)
            return sent();
        // The key is refused: every further file would be refused too.
        if (fault == PlatformFault::Down)
            return failed(ctx, fileName, kindOfFile, QStringLiteral("The API key was refused, ") + status, true);
        // A Refused or Failed answer is returned without a log line and with serverDown false; its
        // reason is the status and the reply's first 200 characters, on one line.
        TiroXFileUploadOutcome refused;
        refused.fault = fault;
        refused.reason = status + QStringLiteral(": ") + reply.left(200).simplified();
        return refused;
    }

    // This route always asks /pricing/bulk for the address and ignores remotePath; the answer is
    // sorted with the prefix test.
    const OstrelExchange exchange = exchangeWithOstrel(ctx, http, QString(),
                                                       baseUrl + QStringLiteral("/pricing/bulk?filename=")
                                                           + encodeUrlValue(fileName),
                                                       apiKey, QStringLiteral("GET"));
    const PlatformFault asked = sortPlatformAnswer(exchange, NamedSuccess::StatusPrefix);
    if (!exchange.answered)
        return failed(ctx, fileName, kindOfFile, exchange.failure, asked == PlatformFault::Down);
    if (asked == PlatformFault::Down)
        return failed(ctx, fileName, kindOfFile,
                      QStringLiteral("The API key was refused, ")
                          + platformAnswerStatus(exchange.httpStatus, exchange.redirect),
                      true);
    const QString& reply = exchange.reply;
    QString uploadUrl;
    QString problem;
    // The address is read only from a successful answer; any problem text from parseWholeReply is
    // added to the failure below.
    if (asked == PlatformFault::None) {
        // A reply cut short could hold the first part of the address.
        const JsonValue parsed = parseWholeReply(reply, problem);
        uploadUrl = parsed["url"].text();
    }
    if (uploadUrl.isEmpty()) {
        QString why = QStringLiteral("The platform gave no upload address");
        if (asked != PlatformFault::None)
            why += QStringLiteral(" (") + platformAnswerStatus(exchange.httpStatus, exchange.redirect)
                   + QLatin1Char(')');
        TiroXFileUploadOutcome refused = failed(ctx, fileName, kindOfFile,
                                                problem.isEmpty() ? why : why + QStringLiteral(". ") + problem);
        // A refused request for the address keeps Refused, which counts as bad data rather than a
        // failure of the target; other answers stay Failed.
        if (asked == PlatformFault::Refused)
            refused.fault = asked;
        return refused;
    }
    if (!uploadAddressAllowed(baseUrl, uploadUrl))
        return failed(ctx, fileName, kindOfFile,
                      QStringLiteral("The platform gave an upload address that is not https"));

    request.method = "PUT";
    request.url = uploadUrl;
    request.body = content;
    // The PUT carries no Authorization header, so the API key goes only to the configured endpoint
    // and not to the handed-out address.
    request.headers = {
        {"Accept", kAccept},
        {"Content-Type", multipartContentType()},
        {"Content-Length", QByteArray::number(content.size())},
    };
    const Status put = http.send(request, response);
    if (!put) {
        // The address may carry a signature in its query: keep it out of the log.
        QString why = put.errorText();
        // Every occurrence of the full address in the error text is replaced by the address
        // without its query.
        why.replace(uploadUrl, QUrl(uploadUrl).adjusted(QUrl::RemoveQuery).toString());
        return failed(ctx, fileName, kindOfFile, why, put.nativeCode() != QLatin1String(kHttpReplyTooLarge));
    }
    // A non-2xx answer from the upload address is Failed, never Down or Refused, and its body is
    // not read.
    if (response.status < 200 || response.status > 299)
        return failed(ctx, fileName, kindOfFile,
                      QStringLiteral("The upload address answered with HTTP status %1").arg(response.status));
    return sent();
}

} // namespace quorvel
