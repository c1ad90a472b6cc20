/*
 * Sends one request to the platform's REST API, and sends it again while replies say no request is
 * left. buildRequest fixes the request once. exchangeWithOstrel loops over the client's send and
 * asks throttleWait after each reply whether to sleep and resend; it returns the last reply, or
 * the failure with the key masked. SubmitToOstrel builds on it and adds the log line or on-screen
 * message and the "Quorvel_Nothing" result. platformTimeoutSeconds also feeds the deadline and the
 * client made for each call.
 */
#include "platform/OstrelRequest.h"

#include "adapters/CurlHttpClient.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "platform/PlatformAnswer.h"

#include <QUrl>

namespace quorvel {

namespace {

// The pause for a throttled reply whose Retry-After is absent, or that parseNumber or toInt32
// cannot turn into a whole count.
constexpr int kDefaultWaitSeconds = 15;
constexpr long kDefaultTimeoutSeconds = 60;

// Built once per exchange, so every resend after a throttle pause carries the same method, URL,
// headers and body; the method goes out as Latin-1, the key and body as UTF-8.
HttpRequest buildRequest(const QString& body, const QString& url, const QString& apiKey, const QString& method)
{
    HttpRequest request;
    request.method = method.toLatin1();
    request.url = url;
    request.headers = {
        {"Accept", "application/vnd.tirovanx.v1+json"},
        {"Authorization", "Bearer " + apiKey.toUtf8()},
        {"Cache-Control", "no-cache"},
        {"Content-Type", "application/json"},
    };
    request.body = body.toUtf8();
    return request;
}

// Whether a reply's X-RateLimit-Remaining says that no request is left.
// Only a whole number (blanks around it allowed) is a count; a header that
// is missing, empty or anything else ("abc", "0.4") gives no count: nothing.
std::optional<bool> countIsZero(const QByteArray* header)
{
    if (!header)
        return std::nullopt;
    const QByteArray value = header->trimmed();
    // One leading sign is skipped, so "+0" and "-0" count as zero and "-7" as a nonzero count; a
    // value that is only a sign, or empty after trimming, has no digits and gives nothing.
    const qsizetype first = value.startsWith('+') || value.startsWith('-') ? 1 : 0;
    if (first == value.size())
        return std::nullopt;
    bool zero = true;
    for (qsizetype i = first; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9')
            return std::nullopt;
        zero = zero && value[i] == '0';
    }
    return zero;
}

// Logs, once per run of the program, that the platform's replies give no
// usable remaining count, so nothing is throttled on them.
void reportNoCount(Context& ctx, const QByteArray* header)
{
    if (ctx.state.RateLimitNoCountLogged)
        return;
    ctx.state.RateLimitNoCountLogged = true;
    QString seen;
    if (header) {
        // At most 40 bytes of the header are shown, and any control or non-ASCII character becomes
        // '?', so the log entry stays one printable line.
        seen = QString::fromLatin1(header->left(40));
        for (QChar& c : seen) {
            if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
                c = QLatin1Char('?');
        }
    }
    logStamped(ctx, (header ? QStringLiteral(" X-RateLimit-Remaining \"%1\" is not a whole number").arg(seen)
                            : QStringLiteral(" X-RateLimit-Remaining is missing"))
                        + QStringLiteral(": the platform's rate limit is not known and requests are not throttled "
                                         "(logged once per run)"));
}

// Seconds to wait before sending again, or nothing when the reply is not
// throttled: only a remaining count of 0 throttles.
std::optional<int> throttleWait(Context& ctx, const HttpResponse& response)
{
    const QByteArray* remaining = response.header("X-RateLimit-Remaining");
    const std::optional<bool> exhausted = countIsZero(remaining);
    if (!exhausted)
        reportNoCount(ctx, remaining);
    if (!exhausted.value_or(false))
        return std::nullopt;
    int wait = kDefaultWaitSeconds;
    if (const QByteArray* retry = response.header("Retry-After")) {
        // Retry-After plus one second: "30" waits 31; when the sum does not convert, the 15
        // seconds stay.
        if (auto n = parseNumber(QString::fromLatin1(*retry))) {
            if (auto whole = toInt32(*n + 1.0))
                wait = *whole;
        }
    }
    return wait;
}

// The body as text, as a browser's response text reads it: UTF-8 without a
// leading byte-order mark.
QString replyText(const QByteArray& body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.constData() + 3, body.size() - 3);
    return QString::fromUtf8(body);
}

} // namespace

long platformTimeoutSeconds(const PlatformConfig& platform)
{
    bool whole = false;
    // Trimmed, then read as an int: " 30 " gives 30, while "0", "601", "2.5" or "" all give 60.
    const int seconds = platform.PlatformTimeoutSeconds.trimmed().toInt(&whole);
    return whole && seconds >= 1 && seconds <= 600 ? seconds : kDefaultTimeoutSeconds;
}

long platformDeadlineSeconds(const PlatformConfig& platform)
{
    return kPlatformDeadlineTimes * platformTimeoutSeconds(platform);
}

CurlHttpClient platformHttpClient(const PlatformConfig& platform)
{
    const long timeout = platformTimeoutSeconds(platform);
    return CurlHttpClient(timeout, timeout, platformDeadlineSeconds(platform));
}

QString platformServerName(const QString& baseUrl)
{
    const QUrl url(baseUrl.trimmed());
    QString where = url.scheme().toLower() + QStringLiteral("://") + url.host();
    if (url.port() >= 0)
        where += QLatin1Char(':') + QString::number(url.port());
    return QStringLiteral("platform ") + where;
}

bool isSuccessReply(const QString& reply)
{
    return reply.startsWith(QLatin1String(kSuccessPrefix));
}

QString encodeUrlValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

OstrelExchange exchangeWithOstrel(Context& ctx, const QString& body, const QString& url, const QString& apiKey,
                                  const QString& method)
{
    CurlHttpClient http = platformHttpClient(ctx.platform);
    return exchangeWithOstrel(ctx, http, body, url, apiKey, method);
}

OstrelExchange exchangeWithOstrel(Context& ctx, HttpClient& http, const QString& body, const QString& url,
                                  const QString& apiKey, const QString& method)
{
    const HttpRequest request = buildRequest(body, url, apiKey, method);
    OstrelExchange out;
    for (;;) {
        HttpResponse response;
        const Status sent = http.send(request, response);
        if (!sent) {
            // The client's error text is masked with the GDPR encryption key before it is stored
            // as the failure.
            out.failure = maskEncryptionKey(sent.errorText(), ctx.platform.GdprEncryptionKey);
            out.tooLarge = sent.nativeCode() == QLatin1String(kHttpReplyTooLarge);
            return out;
        }
        // Each answered attempt overwrites these fields, so after throttle pauses the exchange
        // holds the last reply.
        out.answered = true;
        out.reply = replyText(response.body);
        out.httpStatus = response.status;
        out.redirect = platformRedirect(response);

        const std::optional<int> wait = throttleWait(ctx, response);
        if (!wait)
            return out;
        // The pause line carries the raw reply headers and body, so the log shows what the
        // platform sent with its zero count.
        logStamped(ctx, QStringLiteral(" 0 - Pause %1 seconds because throttle limit hit").arg(*wait) + kCrLf
                            + QString::fromLatin1(response.rawHeaders) + kCrLf + out.reply);
        // A Retry-After of -1 or less makes the wait below 1: the throttled reply is returned as
        // it stands, without sleeping or resending.
        if (*wait < 1)
            return out;
        // The sleep goes through the context's clock; the loop then resends, and it ends only on a
        // send failure, an unthrottled reply or a wait below 1.
        ctx.clock.sleepMs(int64_t(*wait) * 1000);
    }
}

QString SubmitToOstrel(Context& ctx, const QString& body, const QString& url, const QString& apiKey,
                       const QString& method, bool logOnly, int* httpStatus)
{
    CurlHttpClient http = platformHttpClient(ctx.platform);
    return SubmitToOstrel(ctx, http, body, url, apiKey, method, logOnly, httpStatus);
}

QString SubmitToOstrel(Context& ctx, HttpClient& http, const QString& body, const QString& url, const QString& apiKey,
                       const QString& method, bool logOnly, int* httpStatus)
{
    const OstrelExchange exchange = exchangeWithOstrel(ctx, http, body, url, apiKey, method);
    if (httpStatus)
        *httpStatus = exchange.httpStatus;
    if (exchange.answered)
        return exchange.reply;
    // The step the request had reached: it was handed to the client.
    const QString marker = QStringLiteral("About to Submit");
    // Either way the failure also goes to ErrorHandlerControl, and the caller gets
    // "Quorvel_Nothing" rather than an empty string, so it is not mistaken for a reply with an
    // empty body.
    if (logOnly)
        logStamped(ctx, QLatin1Char(' ') + exchange.failure);
    else
        ctx.person.showMessage(QStringLiteral("Problem processing the OSTREL POST call") + kCrLf + marker + kCrLf
                               + exchange.failure);
    QString message;
    ErrorHandlerControl(ctx, exchange.failure, 0, QStringLiteral("modOstrel_SubmitToOstrel"), true, message);
    return QLatin1String(kQuorvelNothing);
}

} // namespace quorvel
