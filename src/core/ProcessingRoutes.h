#pragma once
// What the processing clock and the manual runs call for each web site.
// Each route reports its own failures (log, error text and, unless silent,
// message windows) and updates the program's state through the Context it
// was built with; nothing is returned to the caller.
//
// Busy flag: a route that sets AppState::OrdersBusy for its run clears it at
// the end only when it was the one that set it (it was false on entry), so a
// manual run that holds the flag for its whole walk keeps holding it.

#include "core/SiteValues.h"

#include <QString>

namespace quorvel {

// The web-database order pick-up of one site (ProcessWebOrders). Does nothing
// when the site has no database name.
class WebOrderRoute {
public:
    virtual ~WebOrderRoute() = default;
    virtual void ProcessWebOrders(const SiteValues& site, bool silent) = 0;
};

// The REST order pick-up of one site (ProcessTirovanXOrders). Does nothing
// when the site has no API key. Updates AppState's AuditTrailText, ErrorText,
// OrdersGoodCount and OrdersBadCount.
class RestOrderRoute {
public:
    virtual ~RestOrderRoute() = default;
    virtual void ProcessTirovanXOrders(const SiteValues& site, bool silent) = 0;
};

// The REST heartbeat of one site (ProcessTirovanXHeartBeat); `silent` is the
// heartbeat's logOnly.
class HeartbeatRoute {
public:
    virtual ~HeartbeatRoute() = default;
    virtual void ProcessTirovanXHeartBeat(const QString& restEndpoint, const QString& restApiKey, bool silent) = 0;
};

// The 2-way links that import back-office data into the web shops.
class TwoWayLinks {
public:
    virtual ~TwoWayLinks() = default;
    // The XML file link. `isLastXmlSite` is true for the last site whose 2-way
    // flag is "1"; with site.nextXmlSitePrefix it decides whether a processed
    // file is deleted or left for the next site that shares the folder.
    virtual void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent) = 0;
    // The Progress link: zip archives by FTP (site.ftpAddress/ftpLogin/
    // ftpPassword) into site.documentPath, then customers and contract prices.
    virtual void ProcessProgressTwoWay(const SiteValues& site, bool isLastXmlSite, bool silent) = 0;
    // The Pulse database link; called for site 1 only.
    virtual void ProcessPulseTwoWay(const SiteValues& site, bool silent) = 0;
};

// Everything the clock calls, gathered so one object can be passed around.
// The pointers are not owned and must outlive the clock.
struct ProcessingRoutes {
    WebOrderRoute* webOrders = nullptr;
    RestOrderRoute* restOrders = nullptr;
    HeartbeatRoute* heartbeat = nullptr;
    TwoWayLinks* twoWay = nullptr;
};

} // namespace quorvel
