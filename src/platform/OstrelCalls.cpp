/*
 * Wraps the order, heartbeat and user calls of the platform's REST API. The string-returning calls
 * and the TirovanXReply calls share path building, so both ask the same URLs. The heartbeat and
 * the department lookup read replies with parseWholeReply, treating a cut-short or too-deep reply
 * as unusable.
 */
#include "platform/OstrelCalls.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/TextHelpers.h"
#include "platform/HeartbeatLogs.h"
#include "platform/JsonParser.h"
#include "platform/TirovanXReporting.h"
#include "platform/OstrelRequest.h"

namespace quorvel {

namespace {

// Only the setting "0" asks for status 1; any other setting, empty included, asks for 2. Example:
// limit 50 with "0" gives "/orders/unprocessed?limit=50&status=1".
QString unprocessedOrdersPath(int16_t limit, const QString& statusSetting)
{
    const QString status = statusSetting == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("2");
    return QStringLiteral("/orders/unprocessed?limit=%1&status=%2").arg(limit).arg(status);
}

QString orderMarkPath(const QString& orderId)
{
    return QStringLiteral("/orders/unprocessed?ids[0]=") + encodeUrlValue(orderId);
}

} // namespace

// Pings the heartbeat endpoint and uploads the heartbeat logs only when request_logs reads as
// true. Every failure is logged and ends the call.
void ProcessTirovanXHeartBeat(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly)
{
    const QString path = QStringLiteral("/heartbeat/ping");
    const OstrelExchange exchange = exchangeWithOstrel(ctx, QString(), baseUrl + path, apiKey, QStringLiteral("GET"));
    if (!exchange.answered) {
        // One line with the cause: there is no reply to show.
        ctx.log.write(ctx.log.stamp() + tirovanXCallText(QStringLiteral("GET"), path)
                      + (exchange.tooLarge ? QStringLiteral(" - ") : QStringLiteral(" - no reply: "))
                      + exchange.failure);
        return;
    }
    const QString& reply = exchange.reply;
    if (sortPlatformAnswer(exchange, NamedSuccess::StatusPrefix) != PlatformFault::None) {
        ctx.log.write(ctx.log.stamp() + tirovanXCallText(QStringLiteral("GET"), path) + kCrLf + reply);
        return;
    }
    QString problem;
    const JsonValue parsed = parseWholeReply(reply, problem);
    if (!problem.isEmpty()) {
        ctx.log.write(ctx.log.stamp() + tirovanXCallText(QStringLiteral("GET"), path) + kCrLf + problem);
        return;
    }
    const JsonValue& requestLogs = parsed["request_logs"];
    // Compared as upper-case text, so a boolean true (text "True") or the strings "true" and
    // "TRUE" start the upload. Absent or null members, numbers and other strings do not.
    if (!requestLogs.hasValue() || requestLogs.text().toUpper() != QLatin1String("TRUE"))
        return;
    uploadHeartbeatLogs(ctx, baseUrl, apiKey, logOnly);
}

QString GetUnProcessedOrders(Context& ctx, const QString& baseUrl, const QString& apiKey, int16_t limit, bool logOnly,
                             const QString& statusSetting)
{
    return SubmitToOstrel(ctx, QString(), baseUrl + unprocessedOrdersPath(limit, statusSetting), apiKey,
                          QStringLiteral("GET"), logOnly);
}

QString updateTirovanXOrderASProcessed(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly,
                                       const QString& orderId)
{
    return SubmitToOstrel(ctx, QString(), baseUrl + orderMarkPath(orderId), apiKey, QStringLiteral("PUT"), true);
}

TirovanXReply askUnprocessedOrders(Context& ctx, const QString& baseUrl, const QString& apiKey, int16_t limit,
                                   const QString& statusSetting)
{
    return callTirovanX(ctx, QStringLiteral("GET"), baseUrl, unprocessedOrdersPath(limit, statusSetting), apiKey);
}

TirovanXReply markTirovanXOrderProcessed(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& orderId)
{
    return callTirovanX(ctx, QStringLiteral("PUT"), baseUrl, orderMarkPath(orderId), apiKey, QString(), QString(),
                        NamedSuccess::StatusMember);
}

// Gives "" without any call for an empty id. It also gives "" on a failed call, an unreadable
// reply or a data list without a first element; failures go into outcome when one is given.
QString getTiroXDapartmentCode(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& userId,
                               PlatformOutcome* outcome)
{
    if (userId.isEmpty())
        return QString();
    const QString path = QStringLiteral("/users?ids=") + encodeUrlValue(userId);
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl, path, apiKey);
    if (!reply.ok()) {
        if (outcome)
            outcome->add(reply.outcome);
        return QString();
    }
    QString problem;
    const JsonValue parsed = parseWholeReply(reply.text, problem);
    if (!problem.isEmpty()) {
        // Half a reply may lack the very user it was asked for.
        if (outcome)
            outcome->add(unreadableReply(QStringLiteral("GET"), path, problem));
        return QString();
    }
    const JsonValue& data = parsed["data"];
    // When data is an object, count() counts its members but at(1) yields the empty value, so the
    // result is "" as well.
    if (data.count() < 1)
        return QString();
    const JsonValue& code = data.at(1)["default_department_code"];
    return code.isNull() ? QString() : code.text();
}

void OstrelHeartbeat::ProcessTirovanXHeartBeat(const QString& restEndpoint, const QString& restApiKey, bool silent)
{
    // Uses the instance's context and passes silent on as logOnly.
    quorvel::ProcessTirovanXHeartBeat(m_ctx, restEndpoint, restApiKey, silent);
}

} // namespace quorvel
