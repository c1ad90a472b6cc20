// "Set all tiroX Orders to Processed": each REST site's new unprocessed
// orders, up to one batch, marked processed.

#include "setupcommands/MaintenanceCommands.h"
#include "setupcommands/RestSites.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Person.h"
#include "orders/LoggedOrderId.h"
#include "platform/JsonParser.h"
#include "platform/OstrelCalls.h"
#include "platform/OstrelRequest.h"
#include "settings/SettingsForm.h"

namespace quorvel {

namespace {

// Marks the orders of one site's list; fails only when the list cannot be
// read (a cut-short reply, or "data" that is not a list).
Status markListed(Context& ctx, const QString& endpoint, const QString& key, const QString& reply)
{
    QString problem;
    const JsonValue list = parseWholeReply(reply, problem);
    if (!problem.isEmpty())
        return Status::failure(QStringLiteral("The platform's list of unprocessed orders cannot be read. ") + problem);
    const JsonValue& data = list["data"];
    if (!data.hasValue())
        return Status::success();
    if (!data.isArray())
        return Status::failure(QStringLiteral("The platform's list of unprocessed orders holds no list of orders"));
    for (const JsonValue& order : data.items()) {
        const QString id = order["id"].text();
        const bool marked = !id.isEmpty() && markTirovanXOrderProcessed(ctx, endpoint, key, id).ok();
        logStamped(ctx, QStringLiteral(" Web ref: ") + loggedOrderId(id)
                            + (marked ? QStringLiteral(" set to processed OK")
                                      : QStringLiteral(" did not set to processed")));
    }
    return Status::success();
}

} // namespace

// The walk goes on while the next site has a key: a site with an empty key
// ends it, even when later sites have keys.
void cmdSetAllTiroXOrdersToprocessed_Click(Context& ctx, const SettingsForm& shown)
{
    if (!ctx.person.askYesNo(QStringLiteral("Sure you want to set all orders on the tirovanX sites to processed")))
        return;
    int16_t batch = 0;
    if (Status s = restBatch(shown, batch); !s) {
        ctx.person.showMessage(s.errorText());
        return;
    }
    int site = 1;
    QString endpoint = restEndpoint(shown, site);
    QString key = restKey(shown, site);
    do {
        if (!endpoint.isEmpty() && !key.isEmpty()) {
            const TirovanXReply list = askUnprocessedOrders(ctx, endpoint, key, batch, QStringLiteral("0"));
            // A site whose list is no success is reported and passed over.
            if (!list.ok()) {
                ctx.person.showMessage(list.outcome.reason);
            } else {
                if (Status s = markListed(ctx, endpoint, key, list.text); !s) {
                    ctx.person.showMessage(s.errorText());
                    return;
                }
            }
        }
        ++site;
        endpoint = restEndpoint(shown, site);
        key = restKey(shown, site);
    } while (!key.isEmpty());
}

} // namespace quorvel
