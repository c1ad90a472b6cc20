/*
 * Runs one REST pick-up pass for one site. SiteRun asks the platform for unprocessed orders,
 * parses the whole reply, and hands each order object to processOne, which checks its id, delivers
 * it through the injected delivery function with a reader bound to that JSON object, then marks it
 * processed and counts it good or bad. Faults of the run travel as RunFailure up to run(), which
 * releases the connection and reports them. The dead-server list in AppState is shared: once the
 * server is down, remaining orders are counted as waiting.
 */
#include "orders/RestOrderPickup.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/LoggedOrderId.h"
#include "orders/OrderDispatcher.h"
#include "orders/PickupRunFailure.h"
#include "orders/RestOrderReader.h"
#include "platform/JsonParser.h"
#include "platform/OstrelCalls.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCall.h"
#include "webdb/TirovanConnection.h"

#include <memory>

namespace quorvel {

namespace {

// A fault of the run itself; ends the run.
struct RunFailure {
    QString description;
};

// Built as a temporary in ProcessTirovanXOrders, so the references it keeps to the site,
// connection and delivery function need to outlive only that call.
class SiteRun {
public:
    SiteRun(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent,
            const OrderDeliveryFn& deliver)
        : m_ctx(ctx), m_connection(connection), m_site(site), m_silent(silent), m_deliver(deliver)
    {
    }

    void run()
    {
        if (m_site.restApiKey.isEmpty())
            return;
        DeadServers& dead = m_ctx.state.deadServers;
        if (dead.isDown(m_server)) {
            // Given up earlier in this pass: one time-out per pass is enough.
            dead.countWaiting(m_server, QStringLiteral("REST order lists"));
            return;
        }
        try {
            const TirovanXReply reply = askUnprocessedOrders(m_ctx, m_site.restEndpoint, m_site.restApiKey,
                                                             m_site.restBatchSize, m_ctx.settings.optStatusToProcess);
            // A failed list was logged where it happened; the next pass asks again.
            if (!reply.ok()) {
                // A failed list request returns quietly on silent runs; only a run by hand shows
                // why, and timed processing is not stopped here.
                if (!m_silent)
                    m_ctx.person.showMessage(QStringLiteral("Problem processing the OSTREL POST call") + kCrLf
                                             + QStringLiteral("About to Submit") + kCrLf + reply.outcome.reason);
                return;
            }
            // A list cut short or nested too deep would deliver part of an
            // order, or silently nothing: the run fails and says why.
            QString problem;
            // The whole reply must parse; any reason parseWholeReply leaves in problem becomes a
            // RunFailure, so a partial list never reaches the loop.
            const JsonValue list = parseWholeReply(reply.text, problem);
            if (!problem.isEmpty())
                throw RunFailure{QStringLiteral("The platform's list of unprocessed orders cannot be read. ")
                                 + problem};
            // No data member at all means nothing to pick up and is not a fault; data that is
            // present but not an array is.
            const JsonValue& data = list["data"];
            if (!data.hasValue())
                return;
            if (!data.isArray())
                throw RunFailure{QStringLiteral("The platform's order list holds no array of orders")};
            // The server is checked again before each order because it may be marked down while
            // this list is being worked through.
            for (const JsonValue& thisOrder : data.items()) {
                // Once the platform stopped answering, an order delivered
                // could not be marked and would be delivered again: the rest
                // wait for the next pass.
                if (dead.isDown(m_server))
                    dead.countWaiting(m_server, QStringLiteral("orders"));
                else
                    processOne(thisOrder);
            }
        } catch (const RunFailure& failure) {
            handle(failure.description);
        }
    }

private:
    QString stamp() const { return m_ctx.log.stamp(); }
    // Log prefix for an order, e.g. stamp + " (PFX) Web ref: " + the logged id; it carries the
    // site prefix, unlike the fixed tiroX tag of the started line.
    QString webRefHead(const QString& id) const
    {
        return stamp() + QStringLiteral(" (") + m_site.sitePrefix + QStringLiteral(") Web ref: ") + loggedOrderId(id);
    }

    void processOne(const JsonValue& thisOrder)
    {
        // Cleared first so a failure raised for a non-object entry reports no tracking left from
        // the previous order.
        m_tracking.clear();
        if (!thisOrder.isObject())
            throw RunFailure{QStringLiteral("An entry of the platform's order list is not an order object")};
        m_orderId = thisOrder["id"].text();
        Counters& counters = m_ctx.state.counters;
        // An unsafe id is refused before anything is logged under it or delivered: it counts as
        // bad and the loop goes on with the next order.
        if (!isPlatformOrderId(m_orderId)) {
            refuseOrderId(thisOrder["id"]);
            ++counters.OrdersBadCount;
            m_ctx.person.showCounters(counters);
            return;
        }

        m_ctx.person.setWebReference(loggedOrderId(m_orderId) + QStringLiteral(" (tiroX)"));
        m_ctx.log.write(stamp() + QStringLiteral(" (tiroX) Web ref: ") + loggedOrderId(m_orderId)
                        + QStringLiteral(" started"));

        OrderDelivery delivery;
        delivery.orderId = m_orderId;
        delivery.site = m_site;
        delivery.silent = m_silent;
        delivery.useAddressLine3 = m_ctx.settings.chkUseAddLine_3 == QLatin1String("1");
        // The reader captures thisOrder and delivery by reference, so it is only valid during the
        // m_deliver call below; it passes the site's prefix, store flag, endpoint and key through
        // to the JSON reader.
        const OrderReader reader = [&](OrderRecords& records, OrderTotals& totals, bool& success, QString& errorText) {
            PopulateTiroXOrderFromJson(m_ctx, thisOrder, totals, success, errorText, m_site.webProductPrefixToStrip,
                                       m_site.itStore, records, m_site.restEndpoint, m_site.restApiKey,
                                       delivery.useAddressLine3);
        };
        // Fresh records for every order, so nothing of the previous order
        // (payment, delivery method, department, lines) is carried over.
        const auto records = std::make_unique<OrderRecords>();
        // False means the order was not delivered: it is logged as DID NOT process, counted bad
        // and left unmarked so a later pass offers it again.
        const bool delivered = m_deliver(m_ctx, delivery, *records, reader);
        m_tracking = QStringLiteral("7");

        if (delivered) {
            const TirovanXReply marked = markTirovanXOrderProcessed(m_ctx, m_site.restEndpoint, m_site.restApiKey,
                                                                    m_orderId);
            if (marked.ok()) {
                m_ctx.log.write(webRefHead(m_orderId) + QStringLiteral(" processed OK"));
                ++counters.OrdersGoodCount;
            } else {
                // Still unprocessed on the platform: a later run delivers it again.
                QString problem;
                // A zero HTTP status means no reply came back, so there is no body to read;
                // otherwise parseWholeReply may supply a reason to add to the log line.
                if (marked.httpStatus != 0)
                    parseWholeReply(marked.text, problem);
                m_ctx.log.write(webRefHead(m_orderId) + QStringLiteral(" processed but did not update status")
                                + (problem.isEmpty() ? QString() : QStringLiteral(". ") + problem));
                ++counters.OrdersBadCount;
            }
        } else {
            m_ctx.log.write(webRefHead(m_orderId) + QStringLiteral(" DID NOT process"));
            ++counters.OrdersBadCount;
        }
        m_ctx.person.showCounters(counters);
    }

    // An id that is not a safe name reaches no file, statement or URL.
    void refuseOrderId(const JsonValue& id)
    {
        // Chooses what to show for the bad id: its logged form for strings and numbers, "null" for
        // null, "(none)" for an empty value, else "(not a value)" for arrays and objects.
        const QString shown = id.isString() || id.isNumber() ? loggedOrderId(id.text())
                              : id.isNull()                  ? QStringLiteral("null")
                              : id.isEmpty()                 ? QStringLiteral("(none)")
                                                             : QStringLiteral("(not a value)");
        const QString text = QStringLiteral("The platform sent an order id that is not a safe name (letters, "
                                            "digits, \"-\" and \"_\"): \"")
                             + shown + QStringLiteral("\"; the order is left unprocessed");
        const QString sitePart = m_site.sitePrefix.isEmpty()
                                     ? QString()
                                     : QStringLiteral(" (") + m_site.sitePrefix + QStringLiteral(") ");
        m_ctx.state.ErrorText += failedOrderBlock(m_ctx, sitePart, shown, text);
        m_ctx.log.write(webRefHead(shown) + QStringLiteral(" DID NOT process: ") + text);
    }

    // The connection is released before the report, which may open a message window on runs by
    // hand.
    void handle(const QString& description)
    {
        m_connection.release();
        reportPickupRunFailure(m_ctx, m_silent, m_tracking, m_orderId, description);
    }

    Context& m_ctx;
    TirovanConnection& m_connection;
    const SiteValues& m_site;
    // Initialised from m_site, which is declared above it; members initialise in declaration
    // order, so moving this line above m_site would read an unbound reference.
    const QString m_server = platformServerName(m_site.restEndpoint);
    bool m_silent;
    const OrderDeliveryFn& m_deliver;
    QString m_tracking;
    QString m_orderId;
};

} // namespace

// Checks each UTF-16 unit against plain ASCII ranges, so accented letters, spaces, dots and
// slashes all fail; e.g. "A-12_b" passes, "12.5" and "" do not.
bool isPlatformOrderId(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')
                             || u == u'-' || u == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

void ProcessTirovanXOrders(Context& ctx, TirovanConnection& connection, const SiteValues& site, bool silent,
                           const OrderDeliveryFn& deliver)
{
    SiteRun(ctx, connection, site, silent, deliver).run();
}

void TirovanXOrderRoute::ProcessTirovanXOrders(const SiteValues& site, bool silent)
{
    quorvel::ProcessTirovanXOrders(m_ctx, m_connection, site, silent);
}

} // namespace quorvel
