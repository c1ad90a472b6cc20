/*
 * Every platform call passes through callTirovanX. It checks the pass's dead-server list, sends
 * through exchangeWithOstrel, sorts the answer with sortPlatformAnswer and, on failure, logs one
 * line and builds a PlatformOutcome with any secret masked. A call with no reply (other than one
 * too large), or one sorted Down, marks the server dead, so later calls in the pass return Down
 * without sending. PlatformOutcome::add merges the outcomes of many calls, keeping the worst fault
 * and stacking the reasons.
 */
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
    // Keeps 200 characters and turns control characters such as CR, LF and tab into spaces, so the
    // reason stays on one line. Example: a 250-character reply gives its first 200 characters plus
    // "...".
    QString excerpt = reply.left(200);
    for (QChar& c : excerpt) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return reply.size() > 200 ? excerpt + QStringLiteral("...") : excerpt;
}

// As much of a reply as the log keeps: a page of a thousand lines, once per
// call, would bury every other line.
QString replyLogged(const QString& reply)
{
    constexpr qsizetype kLogged = 1000;
    if (reply.size() <= kLogged)
        return reply;
    // Example: a 5000-character reply is logged as its first 1000 characters plus "... (5000
    // characters in all)".
    return reply.left(kLogged) + QStringLiteral("... (%1 characters in all)").arg(reply.size());
}

QString callName(const QString& method, const QString& path)
{
    return method + QLatin1Char(' ') + path;
}

} // namespace

void PlatformOutcome::add(const PlatformOutcome& other)
{
    // An ok outcome leaves both fault and reason as they were.
    if (other.ok())
        return;
    // Relies on PlatformFault's numeric order, with worse faults having higher values.
    if (int(other.fault) > int(fault))
        fault = other.fault;
    // Reasons are joined by CR LF, with no line break before the first.
    if (!other.reason.isEmpty())
        reason += (reason.isEmpty() ? QString() : kCrLf) + other.reason;
}

PlatformOutcome unreadableReply(const QString& method, const QString& path, const QString& what)
{
    return PlatformOutcome::failure(PlatformFault::Failed,
                                    callName(method, path) + QStringLiteral(" - the reply cannot be read: ") + what);
}

TirovanXReply callTirovanX(Context& ctx, const QString& method, const QString& baseUrl, const QString& path,
                           const QString& apiKey, const QString& body, const QString& secret, NamedSuccess success)
{
    TirovanXReply out;
    DeadServers& dead = ctx.state.deadServers;
    const QString server = platformServerName(baseUrl);
    // A server already dead in this pass gets no request and no new log line.
    if (dead.isDown(server)) {
        out.outcome = PlatformOutcome::failure(PlatformFault::Down,
                                               callName(method, path) + QStringLiteral(" not sent: ") + server
                                                   + QStringLiteral(" did not answer earlier in this pass (")
                                                   + dead.reasonFor(server) + QLatin1Char(')'));
        return out;
    }

    const OstrelExchange exchange = exchangeWithOstrel(ctx, body, baseUrl + path, apiKey, method);
    // Text and status are kept even on failure, so callers can show the reply.
    const PlatformFault fault = sortPlatformAnswer(exchange, success);
    out.text = exchange.reply;
    out.httpStatus = exchange.httpStatus;
    if (fault == PlatformFault::None)
        return out;
    const QString call = QLatin1Char(' ') + tirovanXCallText(method, path);
    if (!exchange.answered) {
        const QString cause = maskSecret(exchange.failure, secret);
        // A reply too large counts as Failed, and the server is not marked dead.
        if (exchange.tooLarge) {
            logStamped(ctx, call + QStringLiteral(" - ") + cause);
            out.outcome = PlatformOutcome::failure(PlatformFault::Failed,
                                                   callName(method, path) + QStringLiteral(" - ") + cause);
            return out;
        }
        logStamped(ctx, call + QStringLiteral(" - no reply: ") + cause);
        // Any other missing reply marks the server dead with its cause for the rest of the pass.
        dead.markDown(server, cause);
        out.outcome = PlatformOutcome::failure(PlatformFault::Down,
                                               callName(method, path) + QStringLiteral(" - no reply: ") + cause);
        return out;
    }

    // Masked before it reaches either the log or the reason.
    const QString reply = maskSecret(exchange.reply, secret);
    const QString status = QStringLiteral(" - ") + platformAnswerStatus(exchange.httpStatus, exchange.redirect);
    logStamped(ctx, call + status + kCrLf + replyLogged(reply));
    QString reason = callName(method, path) + status;
    if (!reply.isEmpty())
        reason += QStringLiteral(": ") + replyExcerpt(reply);
    // A Down answer that did come back is taken to mean the API key was refused, and its HTTP
    // status is recorded.
    if (fault == PlatformFault::Down)
        dead.markDown(server, QStringLiteral("the API key was refused, HTTP status %1").arg(exchange.httpStatus));
    out.outcome = PlatformOutcome::failure(fault, reason);
    return out;
}

} // namespace quorvel
