#pragma once

#include <QString>

namespace quorvel {

struct Context;

// A run-time failure in a pick-up's own statements ends that site's run. Both
// pick-ups (web database and REST) report it alike: a message window when run
// by hand, a line in the error text and the log, the timer stopped when run by
// hand, and the status "Error Encountered (sleeping)".
void reportPickupRunFailure(Context& ctx, bool silent, const QString& tracking, const QString& orderId,
                            const QString& description);

} // namespace quorvel
