#pragma once
// The REST route of the order pick-up for one web site: asks the platform
// for up to a batch of unprocessed orders, delivers each through the
// dispatcher with the REST order reader, and marks an order processed on the
// platform only after its delivery succeeded. An order that fails stays
// unprocessed there, so the next pass offers it again. Each order gets fresh
// records: nothing of one order carries over into the next.

#include "core/ProcessingRoutes.h"
#include "orders/OrderDispatcher.h"

#include <QString>
#include <functional>

namespace quorvel {

struct Context;
class TirovanConnection;

// Whether `id` may be used as a platform order id, which may be a number or
// text: one or more of the letters A-Z and a-z, the digits 0-9, "-" and "_",
// and nothing else (so never "." or ".."). The id goes into file names,
// order documents and the processed mark's URL (percent-encoded), so an order
// with any other id is not processed.
bool isPlatformOrderId(const QString& id);

// What delivers one order: SendOrderToBackOffice, or a wrapper around it.
using OrderDeliveryFn = std::function<bool(Context&, const OrderDelivery&, OrderRecords&, const OrderReader&)>;

// One run for one site (`ProcessTirovanXOrders`). Nothing happens without an
// API key. Counts every order in AppState's OrdersGoodCount or
// OrdersBadCount; the dispatcher adds the audit-trail and error-text blocks.
// A fault of the run itself (an order list or an order that is not JSON
// data) ends the run: logged, added to the error text and shown when not
// silent, which also stops timed processing; `connection` is released then.
void ProcessTirovanXOrders(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent,
                           const OrderDeliveryFn& deliver = SendOrderToBackOffice);

// The route as the processing clock calls it.
class TirovanXOrderRoute final : public RestOrderRoute {
public:
    TirovanXOrderRoute(Context& ctx, TirovanConnection& connection) : m_ctx(ctx), m_connection(connection) {}
    void ProcessTirovanXOrders(const SiteValues& site, bool silent) override;

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
};

} // namespace quorvel
