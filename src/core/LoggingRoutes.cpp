/*
 * Gives every 2-way link entry point the same behaviour: one stamped log line naming the link and
 * the site's number and prefix. The last-site and silent flags are ignored.
 */
#include "core/LoggingRoutes.h"

#include "core/ErrorReporter.h"

namespace quorvel {

namespace {

void logNotAvailable(Context& ctx, const char* what, const SiteValues& site)
{
    // The text starts with a blank because logStamped puts it straight after the date and time.
    logStamped(ctx, QStringLiteral(" %1 for site %2 (%3) is not available in this build")
                        .arg(QLatin1String(what))
                        .arg(site.siteNumber)
                        .arg(site.sitePrefix));
}

} // namespace

void LoggingTwoWayLinks::ProcessXmlTwoWayFolder(const SiteValues& site, bool, bool)
{
    logNotAvailable(m_ctx, "XML 2-way link", site);
}

void LoggingTwoWayLinks::ProcessProgressTwoWay(const SiteValues& site, bool, bool)
{
    logNotAvailable(m_ctx, "Progress 2-way link", site);
}

void LoggingTwoWayLinks::ProcessPulseTwoWay(const SiteValues& site, bool)
{
    logNotAvailable(m_ctx, "Pulse 2-way link", site);
}

} // namespace quorvel
