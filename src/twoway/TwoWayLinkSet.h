#pragma once
// The 2-way links that the processing clock and the 2-way "Process Now" call
// for each web site: the XML folder link, the Progress link and, for site 1,
// the Pulse database link.

#include "adapters/CurlFtpClient.h"
#include "core/ProcessingRoutes.h"
#include "twoway/progress/ProgressCustomers.h"
#include "twoway/progress/ProgressLink.h"
#include "twoway/pulse/PulseLink.h"
#include "twoway/xml/XmlFolderPoller.h"

namespace quorvel {

struct Context;
class TirovanConnection;

class TwoWayLinkSet final : public TwoWayLinks {
public:
    // `connection` is the web-database connection the program shares; the
    // links open and close it per site.
    TwoWayLinkSet(Context& ctx, TirovanConnection& connection);

    void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent) override;
    void ProcessProgressTwoWay(const SiteValues& site, bool isLastXmlSite, bool silent) override;
    void ProcessPulseTwoWay(const SiteValues& site, bool silent) override;

private:
    CurlFtpClient m_ftp;
    XmlFolderPoller m_xml;
    ProgressCustomers m_progressCustomers;
    ProgressLink m_progress;
    PulseLink m_pulse;
};

} // namespace quorvel
