#pragma once
// Entry points of the 2-way links, which this build does not carry yet: each
// call only writes one log line naming the site, so a pass shows what it
// would have run.

#include "core/ProcessingRoutes.h"

namespace quorvel {

struct Context;

class LoggingTwoWayLinks final : public TwoWayLinks {
public:
    explicit LoggingTwoWayLinks(Context& ctx) : m_ctx(ctx) {}
    void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent) override;
    void ProcessProgressTwoWay(const SiteValues& site, bool isLastXmlSite, bool silent) override;
    void ProcessPulseTwoWay(const SiteValues& site, bool silent) override;

private:
    Context& m_ctx;
};

} // namespace quorvel
