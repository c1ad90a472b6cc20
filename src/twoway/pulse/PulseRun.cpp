/*
 * Decides when a run's web database counts as gone (never on the REST route, only for a
 * Connection-kind failure), and names it for the log.
 */
#include "twoway/pulse/PulseRun.h"

#include "webdb/TirovanConnection.h"
#include "webdb/WebWriteFailure.h"

namespace quorvel {

bool PulseRun::webGone() const
{
    return !restRoute() && !webFailure.ok() && kindOfWebWriteFailure(webFailure, web) == WebWriteFailure::Connection;
}

QString PulseRun::webServerName() const
{
    return QStringLiteral("web database ") + site.databaseName;
}

} // namespace quorvel
