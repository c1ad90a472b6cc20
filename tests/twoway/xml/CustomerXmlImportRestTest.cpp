// The XML link's customer files on the platform's REST road when the
// platform fails part way: what landed, what counts bad, whether the file
// stays, and that the next cycle makes every item exactly once.

#include "twoway/xml/CustomerXmlImport.h"

#include "core/AppState.h"
#include "platform/OstrelRequest.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "webdb/TirovanConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// Two customers: the first with two delivery addresses, two cost centres
// and two further users; the second plain. Made on an empty platform, the
// first is customer 1000 (billing address 1001), the second comes after it.
const char kTwoCustomers[] = R"(<Customers>
 <Customer>
  <BackOfficeAccount>ACC1</BackOfficeAccount><FirstName>Sean</FirstName><LastName>Brien</LastName>
  <CompanyName>Brien and Sons</CompanyName><Email>sean@brien.example</Email><Password>secret99</Password>
  <InvoiceAddress><Description>Head office</Description><Address1>1 High St</Address1><City>Leeds</City>
   <POSTCODE>LS1 1AA</POSTCODE><CountryCode>GB</CountryCode></InvoiceAddress>
  <CostCentre><Code>CC1</Code><Description>Stores</Description></CostCentre>
  <CostCentre><Code>CC2</Code><Description>Office</Description></CostCentre>
  <DeliveryAddress><Description>Depot</Description><Address1>2 Mill Lane</Address1><City>York</City>
   <POSTCODE>YO1 1AA</POSTCODE><CountryCode>GB</CountryCode></DeliveryAddress>
  <DeliveryAddress><Description>Yard</Description><Address1>3 Dock Rd</Address1><City>Hull</City>
   <POSTCODE>HU1 1AA</POSTCODE><CountryCode>GB</CountryCode></DeliveryAddress>
  <OtherUser><FirstName>Ann</FirstName><LastName>Lee</LastName><Email>ann@brien.example</Email>
   <Password>annpass1</Password></OtherUser>
  <OtherUser><FirstName>Bob</FirstName><LastName>Ray</LastName><Email>bob@brien.example</Email>
   <Password>bobpass1</Password></OtherUser>
 </Customer>
 <Customer>
  <BackOfficeAccount>ACC2</BackOfficeAccount><FirstName>Dee</FirstName><Email>dee@second.example</Email>
  <InvoiceAddress><Address1>9 Low Rd</Address1><City>Bath</City><POSTCODE>BA1 1AA</POSTCODE></InvoiceAddress>
 </Customer>
</Customers>
)";

struct RestImport {
    TestProgram p;
    RestStandIn api;
    TirovanConnection connection;
    QString path;

    RestImport()
    {
        Settings& s = p.settings;
        s.chkXMLOnlyCreateAddresses = QStringLiteral("0");
        s.chkDontUpdateDefaultPaymethod = QStringLiteral("0");
        s.chkDontUpdateNewsLetter = QStringLiteral("0");
        s.txtPulseDefaultCountryCode = QStringLiteral("GB");
        p.platform.PlatformTimeoutSeconds = QString::fromLatin1(testing::kRoomyPlatformTimeout);
        api.seedModel("{}");
        path = p.folder() + QStringLiteral("/CUS1.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTwoCustomers);
    }

    // One cycle: a pass of its own, starting with no dead servers.
    bool import()
    {
        p.state.deadServers.clear();
        return ImportXmlCustomerFile(p.ctx, connection, path, api.baseUrl(), QStringLiteral("KEY"), true);
    }

    // What the platform holds, one text per item, its customer named by account.
    QStringList items() const { return api.modelItems(); }
};

const QStringList kEverything = {
    "address ACC1 Depot",
    "address ACC1 Head office",
    "address ACC1 Yard",
    "address ACC2 BA1 1AA",
    "cost centre ACC1 CC1",
    "cost centre ACC1 CC2",
    "customer ACC1",
    "customer ACC2",
    "user ACC1 ann@brien.example",
    "user ACC1 bob@brien.example",
    "user ACC1 sean@brien.example",
    "user ACC2 dee@second.example",
};

TEST(CustomerXmlImportRest, AHealthyPlatformTakesEverythingOnce)
{
    RestImport r;
    EXPECT_TRUE(r.import()) << r.p.state.ErrorText.toStdString();
    EXPECT_EQ(r.items(), kEverything);
    EXPECT_EQ(r.p.state.counters.CustomersGoodCount, 2);
    EXPECT_TRUE(r.import());
    EXPECT_EQ(r.items(), kEverything);
}

TEST(CustomerXmlImportRest, ACallThePlatformFailedKeepsTheFileAndTheNextCycleCompletesIt)
{
    struct Case {
        const char* name;
        QByteArray method, path;
        StandInReply reply;
        int good, bad;  // counted by the failing cycle
        QString reason; // in the error text
    };
    const Case cases[] = {
        // The customer's first user.
        {"FirstUserServerError",
         "POST",
         "/customers/1000/users",
         {500, R"({"status":"error"})", {}},
         1,
         1,
         "POST /customers/1000/users - HTTP status 500"},
        {"DeliveryAddressServerError",
         "POST",
         "/customers/1000/addresses",
         {503, "busy", {}},
         1,
         1,
         "POST /customers/1000/addresses?asd - HTTP status 503: busy"},
        {"CostCentreLookUpServerError",
         "GET",
         "/customers/1000/cost-centers",
         {500, "", {}},
         1,
         1,
         "GET /customers/1000/cost-centers?code=CC1 - HTTP status 500"},
        {"FurtherUserLookUpWithoutData",
         "GET",
         "/customers/1000/users?email=ann%40brien.example",
         {200, R"({"status":"success"})", {}},
         1,
         1,
         "The reply has no list \"data\""},
        {"AddressSearchServerError",
         "GET",
         "/customers/1000/addresses",
         {500, "", {}},
         1,
         1,
         "GET /customers/1000/addresses?limit=100&from_id=0 - HTTP status 500"},
        // Answers that are no success and no word of the platform's own: a
        // page, a redirect, a body cut short or empty, a rate limit.
        {"FirstUserHtmlPage",
         "POST",
         "/customers/1000/users",
         {200, "<html><body>Please sign in</body></html>", {}},
         1,
         1,
         "POST /customers/1000/users - HTTP status 200: <html><body>Please sign in</body></html>"},
        {"DeliveryAddressRedirected",
         "POST",
         "/customers/1000/addresses",
         {302, "", {{"Location", "/login"}}},
         1,
         1,
         "POST /customers/1000/addresses?asd - HTTP status 302, a redirect to /login that is not followed"},
        {"CostCentreRedirectedToHttps",
         "POST",
         "/customers/1000/cost-centers",
         {301, "", {{"Location", "https://api.example.com/customers/1000/cost-centers"}}},
         1,
         1,
         "POST /customers/1000/cost-centers - HTTP status 301, a redirect to https://"},
        {"CustomerCreateCutOff",
         "POST",
         "/customers",
         {200, R"({"status":"error","message":"The account)", {}},
         1,
         1,
         "POST /customers?asd - HTTP status 200: {\"status\":\"error\",\"message\":\"The account"},
        {"CustomerLookUpNotFound",
         "GET",
         "/customers?account_number=ACC1",
         {404, R"({"status":"error","message":"Not found"})", {}},
         1,
         1,
         "GET /customers?account_number=ACC1 - HTTP status 404"},
        {"UserLookUpRateLimited",
         "GET",
         "/customers/1000/users?email=ann%40brien.example",
         {429, R"({"status":"error","message":"Too Many Attempts."})", {}},
         1,
         1,
         "GET /customers/1000/users?email=ann%40brien.example - HTTP status 429"},
        {"FurtherUserEmptyReply", "POST", "/customers/1000/users", {200, "", {}}, 1, 1, "HTTP status 200"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestImport r;
        r.api.script(k.method, QString::fromLatin1(k.path), {k.reply});

        EXPECT_FALSE(r.import());
        EXPECT_EQ(r.p.state.counters.CustomersGoodCount, k.good);
        EXPECT_EQ(r.p.state.counters.CustomersBadCount, k.bad);
        EXPECT_TRUE(r.p.state.ErrorText.contains("Customer code: ACC1")) << r.p.state.ErrorText.toStdString();
        EXPECT_TRUE(r.p.state.ErrorText.contains(k.reason)) << r.p.state.ErrorText.toStdString();
        EXPECT_TRUE(r.items().contains("customer ACC2")); // the customers after it still went

        EXPECT_TRUE(r.import()) << r.p.state.ErrorText.toStdString();
        EXPECT_EQ(r.items(), kEverything);
    }
}

TEST(CustomerXmlImportRest, ARefusalOfTheDataCountsBadAndTheFileGoesOn)
{
    RestImport r;
    // The platform will not take Bob; asking again would not change that.
    r.api.script("POST", "/customers/1000/users",
                 {testing::asUsual(),
                  testing::asUsual(),
                  {422, R"({"status":"error","message":"name too long"})", {}}});

    EXPECT_TRUE(r.import());

    EXPECT_EQ(r.p.state.counters.CustomersGoodCount, 1);
    EXPECT_EQ(r.p.state.counters.CustomersBadCount, 1);
    EXPECT_TRUE(r.p.state.ErrorText.contains("POST /customers/1000/users - HTTP status 422: "
                                             "{\"status\":\"error\",\"message\":\"name too long\"}"))
        << r.p.state.ErrorText.toStdString();
    QStringList expected = kEverything;
    expected.removeOne("user ACC1 bob@brien.example");
    EXPECT_EQ(r.items(), expected);
}

TEST(CustomerXmlImportRest, APlatformThatStopsAnsweringStopsTheFileAfterOneTimeOut)
{
    // The stalled look-up waits out a short time-out, and would answer long
    // after it: the pass ends well before then, and sends nothing more.
    constexpr int kTimeout = 3;
    constexpr int kStall = 30;
    struct Case {
        const char* name;
        QByteArray method, path;
        StandInReply reply;
    };
    const Case cases[] = {
        // Made, but the reply never came.
        {"CostCentreReplyLost", "POST", "/customers/1000/cost-centers", testing::lostReply(true)},
        {"AddressReplyLost", "POST", "/customers/1000/addresses", testing::lostReply(true)},
        {"CustomerReplyLost", "POST", "/customers", testing::lostReply(true)},
        {"LookUpStalls", "GET", "/customers?account_number=ACC1", testing::stall(kStall)},
        {"KeyRefused", "GET", "/users", {401, R"({"status":"error","message":"Unauthenticated."})", {}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestImport r;
        r.api.script(k.method, QString::fromLatin1(k.path), {k.reply});
        r.p.platform.PlatformTimeoutSeconds = QString::number(kTimeout);

        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(r.import());
        // Loose, for a loaded machine: the calls below show it was one time-out.
        EXPECT_LT(timer.elapsed(), kStall * 1000 / 2);

        // Nothing was sent after the failed call.
        const QStringList calls = r.api.calls();
        const QString failed = QString::fromLatin1(k.method + ' ' + k.path);
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_TRUE(calls.last().startsWith(failed)) << calls.join("\n").toStdString();
        EXPECT_EQ(calls.filter(failed).size(), 1);
        const QString server = platformServerName(r.api.baseUrl());
        EXPECT_TRUE(r.p.state.ErrorText.contains(server + " did not answer")) << r.p.state.ErrorText.toStdString();
        EXPECT_EQ(r.p.state.deadServers.waiting(server, "customer files"), 1);

        // A second file of the pass is not even begun.
        EXPECT_FALSE(ImportXmlCustomerFile(r.p.ctx, r.connection, r.path, r.api.baseUrl(), "KEY", true));
        EXPECT_EQ(r.api.calls().size(), calls.size());
        EXPECT_EQ(r.p.state.deadServers.waiting(server, "customer files"), 2);

        r.p.platform.PlatformTimeoutSeconds = QString::fromLatin1(testing::kRoomyPlatformTimeout);
        EXPECT_TRUE(r.import()) << r.p.state.ErrorText.toStdString();
        EXPECT_EQ(r.items(), kEverything);
    }
}

} // namespace
} // namespace quorvel
