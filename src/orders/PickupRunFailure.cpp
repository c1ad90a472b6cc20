/*
 * Reports a failed pick-up run in several places: a message window unless silent, a stamped line
 * appended to the error text, a log line naming the order, and the status shown to the user. When
 * not silent it also stops timed processing. One stamp is shared by the error text and the log
 * line so the two can be matched.
 */
#include "orders/PickupRunFailure.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/ProcessingClock.h"
#include "core/TextHelpers.h"
#include "orders/LoggedOrderId.h"

namespace quorvel {

void reportPickupRunFailure(Context& ctx, bool silent, const QString& tracking, const QString& orderId,
                            const QString& description)
{
    if (!silent)
        ctx.person.showMessage(QStringLiteral("There is a problem connecting to the Tirovan server") + kCrLf + kCrLf
                               + QStringLiteral("Check that this PC can connect to the internet") + kCrLf + kCrLf
                               + description + kCrLf + QStringLiteral("err tracking: ") + tracking);
    const QString stamp = ctx.log.stamp();
    ctx.state.ErrorText += kCrLf + stamp + QStringLiteral(" - ") + withLoggedOrderId(description, orderId);
    ctx.log.write(stamp + QStringLiteral(" - Web ref: ") + loggedOrderId(orderId) + QStringLiteral(" - ")
                  + withLoggedOrderId(description, orderId));
    if (!silent)
        stopProcessing(ctx); // stops timed processing
    ctx.person.setStatus(QStringLiteral("Error Encountered (sleeping)"));
}

} // namespace quorvel
