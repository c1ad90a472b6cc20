#pragma once
// The database route of the order pick-up for one web site: opens the site's
// web database, takes the shop's default VAT rate, selects the orders that
// wait on this channel and status, delivers each through the dispatcher and
// marks each delivered order as taken (the marker, the status and the
// transaction row in one database transaction). A failed order is left
// exactly as it was, so the next pass tries it again.

#include "core/ProcessingRoutes.h"

#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

class WebDatabaseOrderRoute final : public WebOrderRoute {
public:
    // `connection` is the shared web-database connection; this route replaces
    // whatever it holds for each site's run and releases it at the end.
    WebDatabaseOrderRoute(Context& ctx, TirovanConnection& connection);

    void ProcessWebOrders(const SiteValues& site, bool silent) override;

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
};

// One order: fresh records, the default VAT rate, the dispatcher with the
// web order reader. True when the order was delivered.
bool ProcessWebOrder(Context& ctx, TirovanConnection& connection, const QString& orderId, const SiteValues& site,
                     bool silent);

// The transaction text written for a delivered order.
QString orderTransactionText(const QString& system, bool updatedToInProgress);

} // namespace quorvel
