#pragma once
// A program folder and a web shop database of their own for one order test,
// with the settings of a Pulse back office and the route that picks up the
// shop's orders.

#include "core/SiteValues.h"
#include "orders/WebOrderPickup.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"
#include "webdb/TirovanConnection.h"

#include <QDir>
#include <QStringList>

namespace quorvel::testing {

struct ShopFixture {
    explicit ShopFixture(const QString& label, bool withSampleShop = true) : ShopFixture(label, withSampleShop, {}) {}
    // The same on `server` instead of the shared test server.
    ShopFixture(const QString& label, bool withSampleShop, const MysqlServer& server)
        : web(server.host.isEmpty() ? TestWebDatabase(label) : TestWebDatabase(label, server))
    {
        if (withSampleShop && web.ready())
            web.runScript(QStringLiteral(QUORVEL_TEST_DATA "/sample_shop.sql"));
        web.configure(p.settings);
        Settings& s = p.settings;
        s.cmbSystem = QStringLiteral("Pulse");
        s.chkUpdateInProgress = QStringLiteral("1");
        s.optStatusToProcess = QStringLiteral("0");
        s.lblOPTranValue = 0;
        s.txtVATCode_17 = QStringLiteral("S");
        s.txtVATCode_0 = QStringLiteral("Z");
        s.chkFormatPostcode = QStringLiteral("1");
        s.chkForceUserName = QStringLiteral("1");
        s.chkExtraProgressDeliveryContactInfo = QStringLiteral("0");
        s.chkLeaveBlankLinesInAddress = QStringLiteral("0");
        s.chkUseOpipsInterface = QStringLiteral("0");
        s.chkUsingSpicerLink = QStringLiteral("0");
        s.chkExcludeWebNoFromBuyersOrderNumber = QStringLiteral("0");
        s.chkForceOrderingCompanyAsDeliveryCompany = QStringLiteral("0");
        s.txtSpicersURL = p.folder() + QStringLiteral("/spicerlink/import");
        s.txtDefaultTaxRate = 17.5; // replaced by the shop's own rate
        site.databaseName = web.name();
        site.sitePrefix = QStringLiteral("S1");
        site.surferCode = QStringLiteral("WEB CASH");
        site.documentPath = orderFolder();
        QDir().mkpath(orderFolder());
    }

    QString orderFolder() const { return p.folder() + QStringLiteral("/orders"); }
    QStringList orderFiles() const { return QDir(orderFolder()).entryList(QDir::Files, QDir::Name); }
    // One pass of the site, begun as the processing clock begins one: no
    // server is yet known to be down.
    void pass(bool silent = true)
    {
        p.state.deadServers.clear();
        route.ProcessWebOrders(site, silent);
    }

    TestProgram p;
    TestWebDatabase web;
    TirovanConnection connection;
    WebDatabaseOrderRoute route{p.ctx, connection};
    SiteValues site;
};

} // namespace quorvel::testing
