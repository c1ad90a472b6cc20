// Progress control files on the platform's REST road when the platform
// fails part way: the file stays until every customer landed, a refusal
// counts bad and the file goes on, a dead platform stops the file.

#include "twoway/progress/ProgressCustomers.h"

#include "core/AppState.h"
#include "core/SettingsTable.h"
#include "core/SiteValues.h"
#include "core/SiteWalk.h"
#include "platform/OstrelRequest.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "webdb/TirovanConnection.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// Two customers with their invoice addresses; the first with a delivery
// address and a cost centre. Made on an empty platform, the first is
// customer 1000.
const QByteArray kControlFile =
    "addAccountFromProgress'AB1','Smith Jones','','','','','','','','','','GBP','Jane','Smith','jane@example.com'\r\n"
    "addAddress'LS1 1AA','1 High St'+CHAR(13)+CHAR(10)+'Leeds','AB1','0','','','','','','UK'\r\n"
    "addAddress'HU1 1AA','Depot'+CHAR(13)+CHAR(10)+'2 Dock Rd'+CHAR(13)+CHAR(10)+'Hull','AB1','D1','','','','','',"
    "'GB'\r\n"
    "addNewReferenceElementOption 'CC1','Stores','AB1'\r\n"
    "addAccountFromProgress'CD2','Other Ltd','','','','','','','','','','GBP','Cy','Day','cy@example.com'\r\n"
    "addAddress'YO1 1AA','9 Low Rd'+CHAR(13)+CHAR(10)+'York','CD2','0','','','','','','GB'\r\n";

struct RestControlFile {
    TestProgram p;
    RestStandIn api;
    TirovanConnection connection;
    ProgressCustomers customers{p.ctx, connection};
    QString path;

    RestControlFile()
    {
        applySettingDefaults(p.settings, p.folder(), p.platform);
        p.settings.txtTirovanX0 = api.baseUrl();
        p.settings.txtTirovanX1 = QStringLiteral("KEY");
        p.platform.PlatformTimeoutSeconds = QString::fromLatin1(testing::kRoomyPlatformTimeout);
        api.seedModel("{}");
        path = p.folder() + QStringLiteral("/SITE_control.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kControlFile);
    }

    // One cycle: a pass of its own, starting with no dead servers.
    bool run()
    {
        // Clearing first means a server that an earlier cycle marked dead cannot stop this pass.
        // Calling processProgressCustomers directly skips this step.
        p.state.deadServers.clear();
        return customers.processProgressCustomers(path, readSiteValues(p.settings, 1, 1), true);
    }

    // What the platform holds, one text per item, its customer named by account.
    QStringList items() const { return api.modelItems("zip"); }
};

// Eight items: three addresses, one cost centre, two customers and one user per account, taken
// from the e-mail on its account line. They are listed in alphabetical order, and the comparisons
// are exact, so each item must appear exactly once.
const QStringList kEverything = {"address AB1 HU1 1AA",       "address AB1 LS1 1AA",    "address CD2 YO1 1AA",
                                 "cost centre AB1 CC1",       "customer AB1",           "customer CD2",
                                 "user AB1 jane@example.com", "user CD2 cy@example.com"};

// The second run checks that a file whose customers all landed adds nothing twice.
TEST(ProgressCustomersRest, AHealthyPlatformTakesEverythingOnce)
{
    RestControlFile f;
    EXPECT_TRUE(f.run()) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.items(), kEverything);
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.items(), kEverything);
}

TEST(ProgressCustomersRest, ACustomerThePlatformFailedKeepsTheFileAndTheNextCycleCompletesIt)
{
    struct Case {
        const char* name;
        QByteArray method, path;
        std::vector<StandInReply> replies;
        QString reason;
    };
    // The address cases script the path without a query, but the request they report carries one,
    // so reason keeps it. In the last case the first reply answers the first look-up normally and
    // only the second one fails.
    const Case cases[] = {
        {"DeliveryAddressServerError",
         "POST",
         "/customers/1000/addresses",
         {{500, "", {}}},
         "POST /customers/1000/addresses?asd - HTTP status 500"},
        {"FirstUserServerError",
         "POST",
         "/customers/1000/users",
         {{503, "busy", {}}},
         "POST /customers/1000/users - HTTP status 503: busy"},
        {"FirstUserHtmlPage",
         "POST",
         "/customers/1000/users",
         {{200, "<html>Sign in</html>", {}}},
         "POST /customers/1000/users - HTTP status 200: <html>Sign in</html>"},
        {"DeliveryAddressRedirected",
         "POST",
         "/customers/1000/addresses",
         {{302, "", {{"Location", "/login"}}}},
         "POST /customers/1000/addresses?asd - HTTP status 302, a redirect to /login that is not followed"},
        {"CostCentreServerError",
         "POST",
         "/customers/1000/cost-centers",
         {{500, "", {}}},
         "POST /customers/1000/cost-centers - HTTP status 500"},
        // The push finds no customer; the cost-centre line's own look-up fails.
        {"CostCentreCustomerLookUpServerError",
         "GET",
         "/customers?account_number=AB1",
         {testing::asUsual(), {500, "", {}}},
         "GET /customers?account_number=AB1 - HTTP status 500"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestControlFile f;
        f.api.script(k.method, QString::fromLatin1(k.path), k.replies);

        // The failed write keeps the file, so the cycle reports false. Only AB1 counts bad.
        EXPECT_FALSE(f.run());
        EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
        EXPECT_TRUE(f.p.state.ErrorText.contains("Error encountered in Progress 2-way"))
            << f.p.state.ErrorText.toStdString();
        EXPECT_TRUE(f.p.state.ErrorText.contains(k.reason + "\r\nCustomer code: AB1"))
            << f.p.state.ErrorText.toStdString();
        EXPECT_TRUE(f.items().contains("customer CD2")); // the customers after it still went

        // The second cycle must end with exactly kEverything. Anything AB1 already got in the
        // first cycle must not be created again.
        EXPECT_TRUE(f.run()) << f.p.state.ErrorText.toStdString();
        EXPECT_EQ(f.items(), kEverything);
    }
}

// A 422 refusal leaves the file done (true). AB1 counts bad, and the only item missing afterwards
// is the delivery address in Hull; it is not retried.
TEST(ProgressCustomersRest, ARefusalOfTheDataCountsBadAndTheFileGoesOn)
{
    RestControlFile f;
    f.api.script("POST", "/customers/1000/addresses", {{422, R"({"status":"error","message":"zip"})", {}}});
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains("HTTP status 422: {\"status\":\"error\",\"message\":\"zip\"}"))
        << f.p.state.ErrorText.toStdString();
    QStringList expected = kEverything;
    expected.removeOne("address AB1 HU1 1AA");
    EXPECT_EQ(f.items(), expected);
}

// A lost reply on the customer POST stops the file at once. The file is reported on one line, and
// the server is registered as dead for "customer files".
TEST(ProgressCustomersRest, APlatformThatStopsAnsweringStopsTheFileWithOneLine)
{
    RestControlFile f;
    f.api.script("POST", "/customers", {testing::lostReply(true)});
    EXPECT_FALSE(f.run());
    const QStringList calls = f.api.calls();
    // The silent POST is the last recorded call, so nothing more was sent after the platform
    // stopped answering.
    EXPECT_EQ(calls.last(), QStringLiteral("POST /customers?asd"));
    const QString server = platformServerName(f.api.baseUrl());
    EXPECT_EQ(f.p.state.ErrorText.count(server + " did not answer"), 1) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.deadServers.waiting(server, "customer files"), 1);
    // This direct call skips run()'s clearing of deadServers. The server still counts as dead, so
    // no request goes out and the call count stays unchanged.
    EXPECT_FALSE(f.customers.processProgressCustomers(f.path, readSiteValues(f.p.settings, 1, 1), true));
    EXPECT_EQ(f.api.calls().size(), calls.size());

    // run() clears the dead servers, and the kept file then completes with every item once.
    EXPECT_TRUE(f.run()) << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.items(), kEverything);
}

} // namespace
} // namespace quorvel
