#include "platform/TirovanXCall.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXReporting.h"

namespace quorvel {

namespace {

// As much of a reply as an error line needs, on one line.
QString replyExcerpt(const QString& reply)
{
    QString excerpt = reply.left(200);
    for (QChar& c : excerpt) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return reply.size() > 200 ? excerpt + QStringLiteral("...") : excerpt;
}

PlatformFault faultOfStatus(int status)
{
    if (status == 401 || status == 403)
        return PlatformFault::Down;
    if (status == 400 || status == 409 || status == 413 || status == 422 || (status >= 200 && status < 400))
        return PlatformFault::Refused;
    return PlatformFault::Failed;
}

QString callName(const QString& method, const QString& path)
{
    return method + QLatin1Char(' ') + path;
}

} // namespace

void PlatformOutcome::add(const PlatformOutcome& other)
{
    if (other.ok())
        return;
    if (int(other.fault) > int(fault))
        fault = other.fault;
    if (!other.reason.isEmpty())
        reason += (reason.isEmpty() ? QString() : kCrLf) + other.reason;
}

PlatformOutcome unreadableReply(const QString& method, const QString& path, const QString& what)
{
    return PlatformOutcome::failure(PlatformFault::Failed,
                                    callName(method, path) + QStringLiteral(" - the reply cannot be read: ") + what);
}

TirovanXReply callTirovanX(Context& ctx, const QString& method, const QString& baseUrl, const QString& path,
                           const QString& apiKey, const QString& body, const QString& secret)
{
    TirovanXReply out;
    DeadServers& dead = ctx.state.deadServers;
    const QString server = platformServerName(baseUrl);
    if (dead.isDown(server)) {
        out.outcome = PlatformOutcome::failure(PlatformFault::Down,
                                               callName(method, path) + QStringLiteral(" not sent: ") + server
                                                   + QStringLiteral(" did not answer earlier in this pass (")
                                                   + dead.reasonFor(server) + QLatin1Char(')'));
        return out;
    }

    const OstrelExchange exchange = exchangeWithOstrel(ctx, body, baseUrl + path, apiKey, method);
    const QString call = QLatin1Char(' ') + tirovanXCallText(method, path);
    if (!exchange.answered) {
        const QString cause = maskSecret(exchange.failure, secret);
        if (exchange.tooLarge) {
            logStamped(ctx, call + QStringLiteral(" - ") + cause);
            out.outcome = PlatformOutcome::failure(PlatformFault::Failed,
                                                   callName(method, path) + QStringLiteral(" - ") + cause);
            return out;
        }
        logStamped(ctx, call + QStringLiteral(" - no reply: ") + cause);
        dead.markDown(server, cause);
        out.outcome = PlatformOutcome::failure(PlatformFault::Down,
                                               callName(method, path) + QStringLiteral(" - no reply: ") + cause);
        return out;
    }

    out.text = exchange.reply;
    out.httpStatus = exchange.httpStatus;
    if (isSuccessReply(exchange.reply))
        return out;
    const QString reply = maskSecret(exchange.reply, secret);
    const QString status = QStringLiteral(" - HTTP status %1").arg(exchange.httpStatus);
    logStamped(ctx, call + status + kCrLf + reply);
    const PlatformFault fault = faultOfStatus(exchange.httpStatus);
    QString reason = callName(method, path) + status;
    if (!reply.isEmpty())
        reason += QStringLiteral(": ") + replyExcerpt(reply);
    if (fault == PlatformFault::Down)
        dead.markDown(server, QStringLiteral("the API key was refused, HTTP status %1").arg(exchange.httpStatus));
    out.outcome = PlatformOutcome::failure(fault, reason);
    return out;
}

} // namespace quorvel
