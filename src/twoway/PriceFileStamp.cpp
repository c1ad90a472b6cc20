#include "twoway/PriceFileStamp.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"

namespace quorvel {

namespace {

QString stampOf(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

StampedPriceFileName stampPriceFileName(Context& ctx, const std::function<QString(const QDateTime&)>& nameAt)
{
    StampedPriceFileName out;
    out.unstamped = nameAt(QDateTime());
    QDateTime now = ctx.clock.now();
    const AppState& state = ctx.state;
    // A clock that sleeps short is read again; a second is never waited out twice.
    for (int waits = 0; waits < 3 && stampOf(now) == state.PriceFileStampSecond
                        && state.PriceFileNamesThisSecond.contains(out.unstamped);
         ++waits) {
        ctx.clock.sleepMs(1000 - now.time().msec());
        now = ctx.clock.now();
    }
    out.stamp = stampOf(now);
    out.name = nameAt(now);
    return out;
}

void notePriceFileHandedOver(AppState& state, const StampedPriceFileName& stamped)
{
    // Only the names of the latest second can meet a new one.
    if (stamped.stamp != state.PriceFileStampSecond) {
        state.PriceFileStampSecond = stamped.stamp;
        state.PriceFileNamesThisSecond.clear();
    }
    state.PriceFileNamesThisSecond.insert(stamped.unstamped);
}

} // namespace quorvel
