#pragma once
// The small platform calls of the processing clock and the REST order
// pick-up: the heartbeat (with the log upload the platform may ask for), the
// unprocessed orders, marking an order processed and a user's department.
// Each takes the site's API endpoint and key first and sends an empty body.

#include "core/ProcessingRoutes.h"
#include "platform/TirovanXCall.h"

#include <QString>
#include <cstdint>

namespace quorvel {

struct Context;

// GET /heartbeat/ping. A reply that fails the success test is logged with
// the reply; no reply at all, in one line with its cause. When
// the reply's "request_logs" reads "TRUE" (any case), this month's log,
// last month's log and tirovan.ini (its password and key lines blanked) are
// posted to /heartbeat/logs, each only when it exists.
void ProcessTirovanXHeartBeat(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly);

// GET /orders/unprocessed?limit=<limit>&status=<1 for status setting "0", else 2>;
// the raw reply.
QString GetUnProcessedOrders(Context& ctx, const QString& baseUrl, const QString& apiKey, int16_t limit, bool logOnly,
                             const QString& statusSetting);

// PUT /orders/unprocessed?ids[0]=<order id>; the raw reply.
QString updateTirovanXOrderASProcessed(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly,
                                       const QString& orderId);

// The same two calls as the REST pick-up makes them, each answer sorted
// (TirovanXCall.h): not sent to a platform dead for the pass, a failure
// logged once. The list is ok when its reply starts with the success
// prefix; the mark only when its reply reads whole with "status" "success".
TirovanXReply askUnprocessedOrders(Context& ctx, const QString& baseUrl, const QString& apiKey, int16_t limit,
                                   const QString& statusSetting);
TirovanXReply markTirovanXOrderProcessed(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& orderId);

// The "default_department_code" of the first user that GET /users?ids=<id>
// returns, or "" (also for an empty user id, without a call). A call that
// failed gives "" as well, and goes into `outcome` when given: the platform
// failed it, or refused it.
QString getTiroXDapartmentCode(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& userId,
                               PlatformOutcome* outcome = nullptr);

// The heartbeat as the processing clock calls it.
class OstrelHeartbeat final : public HeartbeatRoute {
public:
    explicit OstrelHeartbeat(Context& ctx) : m_ctx(ctx) {}
    void ProcessTirovanXHeartBeat(const QString& restEndpoint, const QString& restApiKey, bool silent) override;

private:
    Context& m_ctx;
};

} // namespace quorvel
