/*
 * Sorts a platform answer into one of the four PlatformFault kinds from its HTTP status and text,
 * and formats redirects and statuses for log lines. The sort first applies the call's own success
 * test, then lets 401 and 403 win over any body, and only then asks isPlatformRefusal, which reads
 * the reply whole through parseWholeReply.
 */
#include "platform/PlatformAnswer.h"

#include "adapters/HttpClient.h"
#include "platform/JsonParser.h"
#include "platform/OstrelRequest.h"

#include <optional>

namespace quorvel {

namespace {

// The reply read whole as an object, or nothing: a page, an empty body, a
// body cut short or too deep is not the platform's word.
std::optional<JsonValue> wholeObject(const QString& reply)
{
    QString problem;
    JsonValue parsed = parseWholeReply(reply, problem);
    // Any parse problem, or a whole reply that is an array or a scalar, counts as not the
    // platform's word.
    if (!problem.isEmpty() || !parsed.isObject())
        return std::nullopt;
    return parsed;
}

bool isSuccessStatus(int httpStatus)
{
    return httpStatus >= 200 && httpStatus <= 299;
}

} // namespace

bool isNamedSuccess(const QString& reply, NamedSuccess success)
{
    switch (success) {
    case NamedSuccess::StatusPrefix:
        return isSuccessReply(reply);
    case NamedSuccess::WholeReply:
        return reply == QLatin1String("{\"status\":\"success\"}");
    case NamedSuccess::StatusMember:
        // This test allows blanks and any member order: { "status" : "success", "id": 5 } passes
        // here but fails both the prefix test and the exact test.
        if (const std::optional<JsonValue> parsed = wholeObject(reply))
            return (*parsed)["status"].text() == QLatin1String("success");
        return false;
    }
    // Reached only for a value outside the enum's three members.
    return false;
}

bool isPlatformRefusal(const QString& reply)
{
    const std::optional<JsonValue> parsed = wholeObject(reply);
    if (!parsed)
        return false;
    const JsonValue* status = parsed->find("status");
    // A "status" of "success" that the call's test did not take (written
    // with a blank, say) is no refusal either: the platform did not say no.
    return status && status->text() != QLatin1String("success");
}

PlatformFault sortPlatformAnswer(int httpStatus, const QString& reply, NamedSuccess success)
{
    if (isSuccessStatus(httpStatus) && isNamedSuccess(reply, success))
        return PlatformFault::None;
    if (httpStatus == 401 || httpStatus == 403)
        return PlatformFault::Down;
    // A refusal is read only under these statuses: 422 with {"status":"error"} is Refused, while
    // 500 with the same body is Failed.
    const bool refusingStatus = isSuccessStatus(httpStatus) || httpStatus == 400 || httpStatus == 409
                                || httpStatus == 422;
    if (refusingStatus && isPlatformRefusal(reply))
        return PlatformFault::Refused;
    return PlatformFault::Failed;
}

PlatformFault sortPlatformAnswer(const OstrelExchange& exchange, NamedSuccess success)
{
    if (!exchange.answered)
        return exchange.tooLarge ? PlatformFault::Failed : PlatformFault::Down;
    return sortPlatformAnswer(exchange.httpStatus, exchange.reply, success);
}

QString platformRedirect(const HttpResponse& response)
{
    if (response.status < 300 || response.status > 399)
        return QString();
    const QByteArray* location = response.header("Location");
    if (!location)
        return QString();
    // Cut to 200 bytes before decoding; control characters and DEL become '?', while non-ASCII
    // text is kept.
    QString shown = QString::fromUtf8(location->left(200));
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return shown;
}

QString platformAnswerStatus(int httpStatus, const QString& redirect)
{
    QString text = QStringLiteral("HTTP status %1").arg(httpStatus);
    if (httpStatus >= 300 && httpStatus <= 399)
        text += redirect.isEmpty()
                    ? QStringLiteral(", a redirect, which is not followed")
                    : QStringLiteral(", a redirect to ") + redirect + QStringLiteral(" that is not followed");
    return text;
}

} // namespace quorvel
