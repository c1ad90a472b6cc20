#include "orders/RestOrderPickup.h"

#include "core/AppState.h"
#include "platform/OstrelRequest.h"

#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"
#include "webdb/TirovanConnection.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

using testing::readFileBytes;
using testing::RestStandIn;
using testing::StandInReply;
using testing::TestProgram;

// QUORVEL_TEST_DATA must be a string literal, since it is joined to "/rest/" by adjacent-literal
// concatenation inside QStringLiteral.
QByteArray fixture(const char* name)
{
    return readFileBytes(QStringLiteral(QUORVEL_TEST_DATA "/rest/") + QLatin1String(name));
}

// The full sample order under another id.
QByteArray orderWithId(int id)
{
    // QByteArray::replace changes every occurrence of the exact text, so the sample must hold
    // "id": 1001, with this spacing; otherwise the order keeps id 1001 unchanged.
    QByteArray order = fixture("order_full.json");
    order.replace("\"id\": 1001,", "\"id\": " + QByteArray::number(id) + ",");
    return order;
}

// Builds the success envelope the pickup expects, inserting each entry raw: orderList({a, b})
// gives {"status":"success","data":[a,b]}, and an empty vector gives an empty data array.
QByteArray orderList(const std::vector<QByteArray>& orders)
{
    // Entries are not checked, so a bare value such as "7" can be listed to test an entry that is
    // not an order object.
    QByteArray list = "{\"status\":\"success\",\"data\":[";
    for (size_t i = 0; i < orders.size(); ++i)
        list += (i ? "," : "") + orders[i];
    return list + "]}";
}

// One site on the REST stand-in that delivers to the Pulse order folder.
struct Fixture {
    RestStandIn api;
    TestProgram p;
    TirovanConnection connection;
    SiteValues site;
    QString orderFolder;

    // The settings shape the list request: status setting "0" and batch size 2 give the query
    // limit=2&status=1 that scriptOrders replies to. documentPath makes delivered orders land as
    // <id>.csv in orderFolder.
    Fixture()
    {
        p.settings.cmbSystem = QStringLiteral("Pulse");
        p.settings.optStatusToProcess = QStringLiteral("0");
        p.settings.txtDefaultTaxRate = 20;
        p.settings.chkTiroXPaymentStatus = QStringLiteral("1|1|1");
        p.settings.chkFormatPostcode = QStringLiteral("1");
        p.settings.chkForceUserName = QStringLiteral("0");
        orderFolder = p.folder() + QStringLiteral("/orders");
        QDir().mkpath(orderFolder);
        site.sitePrefix = QStringLiteral("A");
        site.restEndpoint = api.baseUrl();
        site.restApiKey = QStringLiteral("KEY");
        site.restBatchSize = 2;
        site.documentPath = orderFolder;
    }

    // Scripts exactly one reply for the list GET of this pass; a second run needs a second call to
    // script a new list.
    void scriptOrders(const std::vector<QByteArray>& orders)
    {
        api.script("GET", QStringLiteral("/orders/unprocessed?limit=2&status=1"), {{200, orderList(orders), {}}});
    }
    // silent defaults to true, the unattended pass; deliver can be swapped for a wrapper that
    // captures the delivery and records and then calls SendOrderToBackOffice.
    void run(bool silent = true, const OrderDeliveryFn& deliver = SendOrderToBackOffice)
    {
        ProcessTirovanXOrders(p.ctx, connection, site, silent, deliver);
    }
    // Only checks that <orderFolder>/<id>.csv exists, not what it holds.
    bool delivered(const char* id) const { return QFile::exists(orderFolder + "/" + id + ".csv"); }
    QString log() const { return QString::fromLatin1(p.logBytes()); }
};

std::vector<std::pair<QByteArray, QString>> calls(const RestStandIn& api)
{
    std::vector<std::pair<QByteArray, QString>> out;
    for (const auto& r : api.requests())
        out.emplace_back(r.method, r.path);
    return out;
}

using Calls = std::vector<std::pair<QByteArray, QString>>;

// Counters add up across passes on the same program state: Good goes 1 then 3 while Bad stays at
// the 1 from the first pass.
TEST(RestOrderPickup, TwoBatchesWithAFailedDeliveryRetriedOnTheNextPass)
{
    Fixture f;
    // Pass 1: order 3002 cannot be written (its file name is taken by a folder).
    f.scriptOrders({orderWithId(3001), orderWithId(3002)});
    // A directory named 3002.csv makes writing that order's file fail, while 3001 beside it is
    // written.
    ASSERT_TRUE(QDir().mkpath(f.orderFolder + QStringLiteral("/3002.csv")));
    f.run();
    EXPECT_TRUE(f.delivered("3001"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    // The started line is tagged (tiroX) while the outcome lines carry the site prefix A.
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (tiroX) Web ref: 3002 started")));
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3001 processed OK")));
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3002 DID NOT process")));
    EXPECT_TRUE(f.p.state.ErrorText.contains(
        QStringLiteral("Web Order Ref:  (A) 3002\r\n\r\nCouldn't send to Pulse. Check that the path exists\r\n"
                       "Cannot replace ")
        + f.orderFolder
        + QStringLiteral("/3002.csv: Is a directory\r\n"
                         "File not processed")))
        << f.p.state.ErrorText.toStdString();

    // Pass 2: the platform still lists 3002, now with 3003; both go through.
    ASSERT_TRUE(QDir(f.orderFolder + QStringLiteral("/3002.csv")).removeRecursively());
    f.scriptOrders({orderWithId(3002), orderWithId(3003)});
    f.run();
    EXPECT_TRUE(f.delivered("3002"));
    EXPECT_TRUE(f.delivered("3003"));
    // 3 good = 3001 from pass one plus 3002 and 3003 now; the one bad from pass one is not undone.
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 3);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_EQ(f.p.person.lastCounters.OrdersGoodCount, 3);

    const QString list = QStringLiteral("/orders/unprocessed?limit=2&status=1");
    // The expected sequence shows one list GET per pass and one PUT per delivered order, each
    // carrying a single ids[0]; the failed 3002 got no PUT in pass one.
    EXPECT_EQ(calls(f.api), (Calls{{"GET", list},
                                   {"PUT", QStringLiteral("/orders/unprocessed?ids[0]=3001")},
                                   {"GET", list},
                                   {"PUT", QStringLiteral("/orders/unprocessed?ids[0]=3002")},
                                   {"PUT", QStringLiteral("/orders/unprocessed?ids[0]=3003")}}));
    const auto requests = f.api.requests();
    // Index 1 is the first PUT, the mark of 3001.
    const auto& put = requests[1];
    // The mark carries an empty body; the id is in the query and the key goes as a Bearer token
    // with the vendor Accept type.
    EXPECT_EQ(put.body, QByteArray());
    ASSERT_NE(put.header("Authorization"), nullptr);
    EXPECT_EQ(*put.header("Authorization"), QByteArray("Bearer KEY"));
    EXPECT_EQ(*put.header("Accept"), QByteArray("application/vnd.tirovanx.v1+json"));
}

// An HTTP 200 whose JSON status is "error" is not a mark: the file stays written, yet the order
// counts bad and not good.
TEST(RestOrderPickup, AMarkThatFailsCountsTheOrderBad)
{
    Fixture f;
    f.scriptOrders({orderWithId(3101)});
    f.api.script("PUT", QStringLiteral("/orders/unprocessed?ids[0]=3101"),
                 {{200, R"({"status":"error","message":"locked"})", {}}});
    f.run();
    EXPECT_TRUE(f.delivered("3101"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 0);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3101 processed but did not update status")));
}

TEST(RestOrderPickup, AListThatIsNoSuccessDeliversNothingAndIsAskedForAgain)
{
    // Each case is a list reply that is not a success envelope; platformDown says whether the pass
    // should record the platform's server as down.
    const struct {
        const char* name;
        StandInReply reply;
        bool platformDown;
    } cases[] = {
        {"HtmlPage", {200, "<html><body>Maintenance</body></html>", {}}, false},
        {"Redirected", {302, orderList({orderWithId(3701)}), {{"Location", "https://shop.example/login"}}}, false},
        {"RateLimited", {429, R"({"status":"error","message":"Too Many Attempts."})", {}}, false},
        {"ServerError", {503, "", {}}, false},
        {"KeyRefused", {401, R"({"status":"error","message":"Unauthenticated."})", {}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Fixture per case, so counters, dead servers and the request log start empty.
        Fixture f;
        f.api.script("GET", QStringLiteral("/orders/unprocessed?limit=2&status=1"), {c.reply});
        f.run();
        EXPECT_TRUE(QDir(f.orderFolder).entryList(QDir::Files).isEmpty());
        // Exactly one request: the failed list is not retried in the same pass and nothing is
        // marked.
        EXPECT_EQ(f.api.requests().size(), 1u);
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount + f.p.state.counters.OrdersBadCount, 0);
        // One line says which call failed and how.
        EXPECT_EQ(f.log().count(QStringLiteral("v 4.127.0 - ")), 1) << f.log().toStdString();
        EXPECT_TRUE(f.log().contains(QStringLiteral("10:30:00 Error to tirovanX api call \"GET\" "
                                                    "\"/orders/unprocessed?limit=2&status=1\" - HTTP status ")))
            << f.log().toStdString();
        const QString server = platformServerName(f.api.baseUrl());
        // Only the refused key (401) marks the server down; an HTML page, a redirect, a 429 and a
        // 503 do not.
        EXPECT_EQ(f.p.state.deadServers.isDown(server), c.platformDown);
        // With the server down, a second run sends no request and counts one item waiting under
        // "REST order lists".
        if (c.platformDown) {
            // Another site on the same platform is not asked in this pass.
            f.run();
            EXPECT_EQ(f.api.requests().size(), 1u);
            EXPECT_EQ(f.p.state.deadServers.waiting(server, QStringLiteral("REST order lists")), 1);
        }

        // The next pass asks again and delivers.
        f.p.state.deadServers.clear();
        f.scriptOrders({orderWithId(3701)});
        f.run();
        EXPECT_TRUE(f.delivered("3701"));
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    }
}

TEST(RestOrderPickup, AMarkThePlatformDidNotAnswerStopsTheRunAndTheOtherOrdersWait)
{
    // Cases for the reply to the first order's PUT; platformDown is expected for a lost reply and
    // a 403.
    const struct {
        const char* name;
        StandInReply reply;
        bool platformDown;
    } cases[] = {
        {"ReplyLost", testing::lostReply(true), true},
        {"KeyRefused", {403, "<html>Forbidden</html>", {}}, true},
        // Answered, but not taken: the platform is still there for the next order.
        {"Redirected", {302, R"({"status":"success"})", {{"Location", "/login"}}}, false},
        {"HtmlPage", {200, "<html>Sign in</html>", {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.scriptOrders({orderWithId(3801), orderWithId(3802)});
        f.api.script("PUT", QStringLiteral("/orders/unprocessed?ids[0]=3801"), {c.reply});
        f.run();
        // The file of 3801 is written before its mark is tried, so it stays in the folder
        // whichever reply the mark gets.
        EXPECT_TRUE(f.delivered("3801"));
        EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3801 processed but did not update status")));
        // A platform taken as down stops the run, so 3802 is neither delivered nor marked; an
        // answered refusal lets it go through.
        EXPECT_EQ(f.delivered("3802"), !c.platformDown);
        const QString server = platformServerName(f.api.baseUrl());
        EXPECT_EQ(f.p.state.deadServers.waiting(server, QStringLiteral("orders")), c.platformDown ? 1 : 0);
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, c.platformDown ? 0 : 1);
        EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
        // 2 requests = list plus the failed mark; 3 adds the mark of 3802.
        EXPECT_EQ(f.api.requests().size(), c.platformDown ? 2u : 3u);
    }
}

TEST(RestOrderPickup, NothingToDo)
{
    {
        // Without an API key the pass does nothing, not even the list GET.
        Fixture f; // no key: no request at all
        f.site.restApiKey.clear();
        f.run();
        EXPECT_TRUE(f.api.requests().empty());
    }
    const char* replies[] = {R"({"status":"success","data":[]})", R"({"status":"success","data":null})",
                             R"({"status":"success"})", R"({"status":"error","data":[{"id":1}]})",
                             R"({"status": "success","data":[{"id":1}]})"};
    // Each reply in this set must end the pass after its single request, with no order counted, no
    // error text and no Web ref log line.
    for (const char* reply : replies) {
        Fixture f;
        f.api.script("GET", QStringLiteral("/orders/unprocessed"), {{200, reply, {}}});
        f.run();
        EXPECT_EQ(f.api.requests().size(), 1u) << reply;
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount + f.p.state.counters.OrdersBadCount, 0) << reply;
        EXPECT_EQ(f.p.state.ErrorText, QString()) << reply;
        EXPECT_FALSE(f.log().contains(QStringLiteral("Web ref"))) << reply;
    }
    // Status setting "1" becomes status=2 in the list query, where "0" gives status=1.
    Fixture inProgress; // status setting "1" asks for the orders in progress
    inProgress.p.settings.optStatusToProcess = QStringLiteral("1");
    inProgress.run();
    EXPECT_EQ(calls(inProgress.api), (Calls{{"GET", QStringLiteral("/orders/unprocessed?limit=2&status=2")}}));
}

TEST(RestOrderPickup, AnOrderIdThatIsNotASafeNameIsNeverUsed)
{
    // Each id is pasted raw into the JSON, so quoted ones stay strings while null and 1.5 become
    // other JSON types; all must be refused.
    for (const char* id : {R"("../../x")", R"("3201 OR 1=1")", R"("")", "null", "1.5", R"("32\r\n01")", R"(".")",
                           R"("..")", R"("a/b")", R"("W%2F1")", R"("Caf\u00e9")"}) {
        Fixture f;
        QByteArray bad = orderWithId(0);
        bad.replace("\"id\": 0,", QByteArray("\"id\": ") + id + ",");
        // The unsafe order comes first, so the test also shows that the following good order in
        // the same list is still delivered and marked.
        f.scriptOrders({bad, orderWithId(3202)});
        f.run();
        EXPECT_EQ(calls(f.api).size(), 2u) << id << ": only the list and the good order's mark";
        EXPECT_EQ(f.api.requests().back().path, QStringLiteral("/orders/unprocessed?ids[0]=3202")) << id;
        // Only the good order's file is written, so no unsafe id reached a file name.
        EXPECT_EQ(QDir(f.orderFolder).entryList(QDir::Files), QStringList{QStringLiteral("3202.csv")}) << id;
        EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1) << id;
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1) << id;
        EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("not a safe name"))) << id;
        EXPECT_TRUE(f.log().contains(QStringLiteral("DID NOT process: The platform sent an order id"))) << id;
        // An id holding CR LF must not split a log line.
        EXPECT_FALSE(f.log().contains(QStringLiteral("\r\n01"))) << id << ": no line break from the id in the log";
    }
    // Leading zeros are accepted; the id is kept as text, not turned into a number.
    EXPECT_TRUE(isPlatformOrderId(QStringLiteral("0012345")));
    EXPECT_FALSE(isPlatformOrderId(QString::fromUtf8("١٢٣"))); // digits, but not 0-9
}

TEST(RestOrderPickup, AnOrderIdOfLettersDigitsDashAndUnderscoreIsDelivered)
{
    // Includes "-5", showing that a leading dash is accepted as part of the name.
    for (const char* id : {"W-1001", "ab_C9", "-5"}) {
        Fixture f;
        QByteArray order = orderWithId(0);
        order.replace("\"id\": 0,", QByteArray("\"id\": \"") + id + "\",");
        f.scriptOrders({order});
        f.run();
        EXPECT_TRUE(f.delivered(id)) << id;
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1) << id << f.p.state.ErrorText.toStdString();
        // The id goes unchanged into the file name, the mark's query and the log.
        EXPECT_EQ(f.api.requests().back().path, QStringLiteral("/orders/unprocessed?ids[0]=") + QLatin1String(id));
        EXPECT_TRUE(
            f.log().contains(QStringLiteral(" (A) Web ref: ") + QLatin1String(id) + QStringLiteral(" processed OK")));
    }
}

TEST(RestOrderPickup, ALongOrderIdIsCutShortInEveryLogLineAndErrorText)
{
    // A 200-character id makes a file name and is delivered; a 300-character
    // one does not (the name is too long for the file system) and fails.
    const QByteArray delivered = "D" + QByteArray(199, '7');
    const QByteArray failed = "F" + QByteArray(299, '8');
    Fixture f;
    QByteArray first = orderWithId(0), second = orderWithId(0);
    first.replace("\"id\": 0,", "\"id\": \"" + delivered + "\",");
    second.replace("\"id\": 0,", "\"id\": \"" + failed + "\",");
    f.scriptOrders({first, second});
    f.run();
    EXPECT_TRUE(f.delivered(delivered.constData()));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);

    const QString log = f.log();
    for (const QByteArray& id : {delivered, failed}) {
        // No 41-character prefix of either id appears, so at most 40 characters of an id reach the
        // log or the error text.
        EXPECT_FALSE(log.contains(QLatin1String(id.left(41)))) << "the whole id is in the log";
        EXPECT_FALSE(f.p.state.ErrorText.contains(QLatin1String(id.left(41))));
    }
    // The expected short form is the first 40 characters plus "...".
    const QString shortDelivered = QLatin1String(delivered.left(40)) + QStringLiteral("...");
    const QString shortFailed = QLatin1String(failed.left(40)) + QStringLiteral("...");
    EXPECT_TRUE(log.contains(QStringLiteral(" (tiroX) Web ref: ") + shortDelivered + QStringLiteral(" started")));
    EXPECT_TRUE(log.contains(QStringLiteral(" (A) Web ref: ") + shortDelivered + QStringLiteral(" processed OK")));
    EXPECT_TRUE(log.contains(QStringLiteral("Web Order Ref:  (A) ") + shortFailed + QStringLiteral("\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("/") + shortFailed + QStringLiteral(".csv: File name too long")));
    EXPECT_TRUE(log.contains(QStringLiteral(" (A) Web ref: ") + shortFailed + QStringLiteral(" DID NOT process")));
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Web Order Ref:  (A) ") + shortFailed));
    // The name passed to the person carries the short id and the (tiroX) tag.
    EXPECT_EQ(f.p.person.webReferences.last(), shortFailed + QStringLiteral(" (tiroX)"));
}

TEST(RestOrderPickup, AProductCodeThatWouldAddRecordsFailsTheOrderAndLeavesItOnThePlatform)
{
    Fixture f;
    QByteArray hostile = orderWithId(3501);
    // The replaced SKU holds CR LF and commas that would add a record to the CSV file.
    hostile.replace(R"("sku": "PAD")", R"("sku": "PEN\r\n9,FREE,0.00,999,X")");
    f.scriptOrders({hostile});
    f.run();
    // Hidden files are listed too, so a half-written temporary file left behind would also fail
    // the check.
    EXPECT_EQ(QDir(f.orderFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(calls(f.api).size(), 1u) << "no processed mark";
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    const QString why = QStringLiteral("Couldn't send to Pulse. Check that the path exists\r\nThe product code of "
                                       "line 2 \"PEN<CR><LF>9,FREE,0.00,999,X\" holds a line break (CR)");
    EXPECT_TRUE(f.p.state.ErrorText.contains(why)) << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.log().contains(why)) << f.log().toStdString();
}

TEST(RestOrderPickup, AnOrderWaitsWhileSpicerLinkHasNotTakenTheFileItWouldOverwrite)
{
    Fixture f;
    f.p.settings.chkUsingSpicerLink = QStringLiteral("1");
    f.p.settings.txtSpicersURL = f.p.folder() + QStringLiteral("/spicer/import");
    // Both orders are expected to write this one file in the import folder.
    const QString shared = f.p.settings.txtSpicersURL + QStringLiteral("/ORIMPORT.045");

    // Both ids end in 45: the first order's file is still in the import folder
    // when the second comes, so the second waits, untouched.
    f.scriptOrders({orderWithId(3145), orderWithId(3245)});
    f.run();
    EXPECT_TRUE(f.delivered("3145"));
    EXPECT_FALSE(f.delivered("3245"));
    // The file still starts with the first order's id, so the waiting second order did not
    // overwrite it.
    EXPECT_TRUE(readFileBytes(shared).startsWith("FV=02\\OT=T\\OR=3145\\"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 1);
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    // The last request is the mark of 3145, so 3245 was not marked and the platform lists it
    // again.
    EXPECT_EQ(f.api.requests().back().path, QStringLiteral("/orders/unprocessed?ids[0]=3145"));
    const QString why = QStringLiteral("SpicerLink has not yet taken ORIMPORT.045 from ") + f.p.settings.txtSpicersURL
                        + QStringLiteral("; the order waits for the next pass");
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("(A) 3245\r\n\r\n") + why))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3245 DID NOT process")));

    // SpicerLink takes the file; the next pass delivers the waiting order.
    ASSERT_TRUE(QFile::remove(shared));
    f.scriptOrders({orderWithId(3245)});
    f.run();
    EXPECT_TRUE(f.delivered("3245"));
    EXPECT_TRUE(readFileBytes(shared).startsWith("FV=02\\OT=T\\OR=3245\\"));
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2);
    EXPECT_EQ(f.api.requests().back().path, QStringLiteral("/orders/unprocessed?ids[0]=3245"));
}

TEST(RestOrderPickup, TheSecondOrderTakesNothingFromTheFirst)
{
    Fixture f;
    // The second order of this sample lacks fields that the first has, testing that none of them
    // are carried over.
    f.api.script("GET", QStringLiteral("/orders/unprocessed?limit=2&status=1"),
                 {{200, fixture("orders_second_lacks_fields.json"), {}}});
    std::vector<OrderRecords> seen;
    f.run(true, [&](Context& ctx, const OrderDelivery& d, OrderRecords& records, const OrderReader& reader) {
        const bool ok = SendOrderToBackOffice(ctx, d, records, reader);
        // push_back copies the records after each delivery, so each entry is that order's state
        // when it was sent.
        seen.push_back(records);
        return ok;
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(f.p.state.counters.OrdersGoodCount, 2) << f.p.state.ErrorText.toStdString();

    const OrderHeader& first = seen[0].header;
    EXPECT_EQ(first.PayMethod, QStringLiteral("Card"));
    EXPECT_EQ(first.DeliveryMethod, QStringLiteral("Next day"));

    const OrderRecords& second = seen[1];
    const OrderHeader& h = second.header;
    EXPECT_EQ(h.WebOrderReference, QStringLiteral("4002"));
    EXPECT_EQ(h.PayMethod, QString());
    EXPECT_EQ(h.CreditCardAuthCode, QString());
    EXPECT_EQ(h.PaymentStatus, 0);
    EXPECT_EQ(h.DeliveryMethod, QString());
    EXPECT_EQ(h.DepartmentCode, QString());
    EXPECT_EQ(h.DespatchNotes, QString());
    EXPECT_EQ(h.PORef, QString());
    EXPECT_EQ(second.lines[1].ProductCode, QStringLiteral("CLIP"));
    EXPECT_EQ(second.lines[2].ProductCode, QString()) << "no line of the first order behind the count";
    EXPECT_EQ(second.ordCustomer.AccountCode, QString());
    EXPECT_EQ(second.ordCustomer.CompanyName, QString());
    // NA is the expected postcode here, not the first order's.
    EXPECT_EQ(second.ordCustomer.Postcode, QStringLiteral("NA"));

    const QByteArray file = readFileBytes(f.orderFolder + QStringLiteral("/4002.csv"));
    // Neither the first order's company nor its product code reaches the second order's file.
    EXPECT_FALSE(file.contains("Acme")) << file.toStdString();
    EXPECT_FALSE(file.contains("PEN1")) << file.toStdString();
    EXPECT_TRUE(file.contains("Cy Doe")) << file.toStdString();
}

TEST(RestOrderPickup, HandsTheSiteAndTheAdditionalOrderValuesToTheDispatcher)
{
    for (const bool line3 : {false, true}) {
        Fixture f;
        f.p.settings.chkUseAddLine_3 = line3 ? QStringLiteral("1") : QStringLiteral("0");
        f.site.switchProductCodes = QStringLiteral("PEN1|PEN9|1.50");
        f.site.additionalOrderPrefix = QStringLiteral("ADD");
        f.site.additionalOrderAccount = QStringLiteral("ACC9");
        f.site.horizonFtp.server = QStringLiteral("ftp.example.com");
        f.scriptOrders({orderWithId(3401)});
        std::vector<OrderDelivery> deliveries;
        std::vector<OrderRecords> seen;
        // The delivery is captured before sending, so it is recorded even if the send fails.
        f.run(false, [&](Context& ctx, const OrderDelivery& d, OrderRecords& records, const OrderReader& reader) {
            deliveries.push_back(d);
            const bool ok = SendOrderToBackOffice(ctx, d, records, reader);
            seen.push_back(records);
            return ok;
        });
        ASSERT_EQ(deliveries.size(), 1u);
        const OrderDelivery& d = deliveries[0];
        EXPECT_EQ(d.orderId, QStringLiteral("3401"));
        // run(false) gives a delivery whose silent flag is false.
        EXPECT_FALSE(d.silent);
        EXPECT_EQ(d.useAddressLine3, line3);
        EXPECT_EQ(d.site.switchProductCodes, QStringLiteral("PEN1|PEN9|1.50"));
        EXPECT_EQ(d.site.additionalOrderPrefix, QStringLiteral("ADD"));
        EXPECT_EQ(d.site.additionalOrderAccount, QStringLiteral("ACC9"));
        EXPECT_EQ(d.site.horizonFtp.server, QStringLiteral("ftp.example.com"));
        // The whole site reaches the dispatcher, including its REST endpoint.
        EXPECT_EQ(d.site.restEndpoint, f.api.baseUrl());
        // The flag reaches the address reader: line 3 stays out of Address2.
        EXPECT_EQ(seen[0].ordCustomer.Address2, line3 ? QString() : QStringLiteral("Floor 2"));
        EXPECT_EQ(seen[0].ordCustomer.Address3, QStringLiteral("Floor 2"));
    }
}

TEST(RestOrderPickup, AListCutShortOrNestedTooDeepFailsTheRunAndDeliversNothing)
{
    // The order's body ends after the first of its lines, as a reply broken
    // off on its way does.
    QByteArray threeLines = orderWithId(3501);
    // Adds an item ahead of the sample's items, so the order has three lines.
    threeLines.replace("\"items\": {\"data\": [", "\"items\": {\"data\": [{\"id\": 3, \"sku\": \"X\"},");
    const QByteArray whole = orderList({threeLines});
    // Ends the reply just before the item whose id is 2, inside the items array, so the JSON is
    // incomplete.
    const QByteArray cut = whole.left(whole.indexOf("\"id\": 2, \"sku\""));
    // A note nested deeper than the parser reads, in the second order.
    QByteArray deep = orderWithId(3502);
    // 2100 levels of brackets, beyond the 2000-level limit named in the expected error.
    deep.replace("\"note\": \"Ring the bell\"", "\"note\": " + QByteArray(2100, '[') + QByteArray(2100, ']'));
    const struct {
        const char* name;
        QByteArray reply;
        const char* why;
    } cases[] = {
        {"cut short", cut, "The reply is cut short: its JSON value is not complete: "},
        {"nested too deep", orderList({orderWithId(3503), deep}),
         "The reply is nested too deep to be read: Nesting deeper than 2000 levels at position "},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.api.script("GET", QStringLiteral("/orders/unprocessed?limit=2&status=1"), {{200, c.reply, {}}});
        f.run();
        EXPECT_TRUE(QDir(f.orderFolder).entryList(QDir::Files).isEmpty()) << c.name;
        // A list that cannot be read fails the whole pass before any order, so the one request is
        // the GET.
        EXPECT_EQ(f.api.requests().size(), 1u) << c.name << ": nothing is marked";
        EXPECT_EQ(f.p.state.counters.OrdersGoodCount + f.p.state.counters.OrdersBadCount, 0) << c.name;
        const QString why = QStringLiteral("The platform's list of unprocessed orders cannot be read. ")
                            + QLatin1String(c.why);
        EXPECT_TRUE(f.log().contains(QStringLiteral(" - Web ref:  - ") + why)) << c.name << f.log().toStdString();
        EXPECT_TRUE(f.p.state.ErrorText.contains(why)) << c.name;
        ASSERT_FALSE(f.p.person.statuses.isEmpty()) << c.name;
        // The status shown last says the run stopped on an error.
        EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)")) << c.name;
    }

    // A mark whose reply is cut short is not taken for done.
    Fixture f;
    f.scriptOrders({orderWithId(3504)});
    // A success reply broken off mid-JSON must not be taken for a mark.
    f.api.script("PUT", QStringLiteral("/orders/unprocessed?ids[0]=3504"), {{200, R"({"status":"success","da)", {}}});
    f.run();
    EXPECT_TRUE(f.delivered("3504"));
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 1);
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3504 processed but did not update status. The reply is "
                                                "cut short")));
}

TEST(RestOrderPickup, AnAmountBeyondADoubleOrNotANumberFailsTheOrderAndLeavesIt)
{
    QByteArray huge = orderWithId(3601);
    // 1e999 is beyond the range of a double.
    huge.replace("\"quantity\": 2,", "\"quantity\": 1e999,");
    QByteArray nan = orderWithId(3602);
    // A string "NaN" is not read as a number.
    nan.replace("\"item_price\": 10,", "\"item_price\": \"NaN\",");
    Fixture f;
    f.scriptOrders({huge, nan});
    f.run();
    EXPECT_TRUE(QDir(f.orderFolder).entryList(QDir::Files).isEmpty());
    // Both orders fail while being read, before any file is written, so only the list was
    // requested.
    EXPECT_EQ(f.api.requests().size(), 1u) << "neither order is marked";
    EXPECT_EQ(f.p.state.counters.OrdersBadCount, 2);
    // The error text names the record field and the JSON key that failed.
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Web Order Ref: 3601\r\n\r\nError tracking (QtyOrdered "
                                                            "quantity) \r\nOverflow: \"quantity\" is out of range")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Web Order Ref: 3602\r\n\r\nError tracking (UnitNet "
                                                            "item_price) \r\nType mismatch: \"item_price\" is not "
                                                            "a number")));
    EXPECT_TRUE(f.log().contains(QStringLiteral(" (A) Web ref: 3601 DID NOT process")));
}

TEST(RestOrderPickup, AFaultOfTheRunEndsIt)
{
    // data is an object, not an array, which fails the pass as a whole rather than one order.
    const QByteArray notAList = R"({"status":"success","data":{"id":1}})";
    {
        Fixture f;
        f.api.script("GET", QStringLiteral("/orders/unprocessed"), {{200, notAList, {}}});
        f.run(true);
        // A silent pass shows no message; the fault goes to the error text and the log.
        EXPECT_TRUE(f.p.person.messages.isEmpty());
        EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral(" - The platform's order list holds no array")));
        EXPECT_TRUE(f.log().contains(QStringLiteral(" - Web ref:  - The platform's order list holds no array")));
        EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    }
    {
        Fixture f;
        // Set beforehand so the test can show the fault turns timed processing off.
        f.p.state.ProcessRunning = true;
        // The second entry is a bare number; the order before it is delivered first.
        f.scriptOrders({orderWithId(3301), "7"});
        f.run(false);
        EXPECT_TRUE(f.delivered("3301")) << "orders before the fault are delivered";
        // A pass run by hand shows exactly one message, made of the connection advice and the
        // fault.
        ASSERT_EQ(f.p.person.messages.size(), 1);
        EXPECT_EQ(f.p.person.messages[0],
                  QStringLiteral("There is a problem connecting to the Tirovan server\r\n\r\nCheck that this PC can "
                                 "connect to the internet\r\n\r\nAn entry of the platform's order list is not an "
                                 "order object\r\nerr tracking: "));
        EXPECT_FALSE(f.p.state.ProcessRunning) << "timed processing stops";
        EXPECT_EQ(f.p.person.statuses.last(), QStringLiteral("Error Encountered (sleeping)"));
    }
}

} // namespace
} // namespace quorvel
