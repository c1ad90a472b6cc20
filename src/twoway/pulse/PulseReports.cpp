/*
 * Counts and reports each customer and product the Pulse link handles. Every counter rise goes
 * through bump, which redraws the main window's counters at once. reportPulseFailure counts, logs
 * and appends one failure to the error text.
 */
#include "twoway/pulse/PulseReports.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"

namespace quorvel {

namespace {

void bump(Context& ctx, int& counter)
{
    ++counter;
    // The counters are shown after each single increment, not once per pass.
    ctx.person.showCounters(ctx.state.counters);
}

} // namespace

void reportPulseFailure(Context& ctx, const QString& text, PulseCount count)
{
    // Only the masked text reaches the log and the error text; the raw text is used nowhere below.
    const QString masked = maskEncryptionKey(text, ctx.platform.GdprEncryptionKey);
    // PulseCount::None raises no counter, but the failure is still logged and appended.
    if (count == PulseCount::CustomerBad)
        countCustomerBad(ctx);
    else if (count == PulseCount::ProductBad)
        countProductBad(ctx);
    logStamped(ctx, QLatin1Char(' ') + masked);
    ctx.state.ErrorText += kCrLf + kCrLf + masked;
}

QString pulseFailureText(const QString& marker, const QString& label, const QString& value, const QString& description)
{
    // For example, marker "2.14", label "Pulse product code: ", value "A1" and a description give,
    // one per line: the heading, "Tracking Ref: 2.14", "Pulse product code: A1", then the
    // description.
    return kPulseErrorHeading + kCrLf + QStringLiteral("Tracking Ref: ") + marker + kCrLf + label + value + kCrLf
           + description;
}

void countCustomerGood(Context& ctx)
{
    bump(ctx, ctx.state.counters.CustomersGoodCount);
}

void countProductGood(Context& ctx)
{
    bump(ctx, ctx.state.counters.ProductsGoodCount);
}

void countCustomerBad(Context& ctx)
{
    bump(ctx, ctx.state.counters.CustomersBadCount);
}

void countProductBad(Context& ctx)
{
    bump(ctx, ctx.state.counters.ProductsBadCount);
}

} // namespace quorvel
