#pragma once
// Routes and links that record each call as one line, in order, and can run
// a scripted action inside a call (to open a "modal window", set a flag or
// fail).

#include "core/ProcessingRoutes.h"

#include <QStringList>
#include <functional>

namespace quorvel::testing {

class FakeRoutes : public WebOrderRoute, public RestOrderRoute, public HeartbeatRoute, public TwoWayLinks {
public:
    void ProcessWebOrders(const SiteValues& site, bool silent) override
    {
        record(QStringLiteral("web %1 %2").arg(site.siteNumber).arg(site.databaseName), silent, site);
    }
    void ProcessTirovanXOrders(const SiteValues& site, bool silent) override
    {
        record(QStringLiteral("rest %1 %2").arg(site.siteNumber).arg(site.restApiKey), silent, site);
    }
    void ProcessTirovanXHeartBeat(const QString& endpoint, const QString& key, bool silent) override
    {
        SiteValues none;
        none.siteNumber = 0;
        record(QStringLiteral("heartbeat %1 %2").arg(endpoint, key), silent, none);
    }
    void ProcessXmlTwoWayFolder(const SiteValues& site, bool isLastXmlSite, bool silent) override
    {
        record(QStringLiteral("xml %1%2 next=%3 file=%4")
                   .arg(site.siteNumber)
                   .arg(isLastXmlSite ? QStringLiteral(" last") : QString())
                   .arg(site.nextXmlSitePrefix, site.filePrefix),
               silent, site);
    }
    void ProcessProgressTwoWay(const SiteValues& site, bool isLastXmlSite, bool silent) override
    {
        record(QStringLiteral("progress %1%2")
                   .arg(site.siteNumber)
                   .arg(isLastXmlSite ? QStringLiteral(" last") : QString()),
               silent, site);
    }
    void ProcessPulseTwoWay(const SiteValues& site, bool silent) override
    {
        record(QStringLiteral("pulse %1").arg(site.siteNumber), silent, site);
    }

    ProcessingRoutes routes() { return ProcessingRoutes{this, this, this, this}; }

    QStringList calls;
    QList<bool> silentFlags;
    QList<SiteValues> sites;
    // Runs inside every call after it is recorded; gets the call's line.
    std::function<void(const QString&)> during;

private:
    void record(const QString& line, bool silent, const SiteValues& site)
    {
        calls << line;
        silentFlags << silent;
        sites << site;
        if (during)
            during(line);
    }
};

} // namespace quorvel::testing
