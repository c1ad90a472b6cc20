#include "platform/TirovanXAddresses.h"

#include "platform/TirovanXCall.h"

#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::StandInReply;
using testing::StandInRequest;
using testing::TestProgram;

// The call as most tests make it, what became of it left unread.
template <typename... Args>
QString processAddress(Args&&... args)
{
    // The call fills in the outcome, which is then dropped.
    PlatformOutcome outcome;
    return ProcessTirovanXAddress(std::forward<Args>(args)..., outcome);
}

// The address the tests push.
TirovanXAddress pushed()
{
    TirovanXAddress a;
    a.title = "Warehouse";
    a.name = "Ann Lee";
    a.company = "Lee & Co";
    // 22 characters; the body sent keeps only the first 20, "01234 567890 ext 123".
    a.phone = "01234 567890 ext 12345";
    a.line1 = "1 High St";
    a.line2 = "Unit 4";
    // An empty third line, which the all-lines rule treats as equal to a platform null.
    a.line3 = "";
    a.city = "Leeds";
    a.state = "West Yorks";
    a.zip = "LS1 1AA";
    a.country = "GB";
    a.code = "D100";
    return a;
}

// One platform address of customer 7 as the model holds it; `fields` (JSON
// members) replace the defaults, which match nothing of pushed().
QByteArray platformAddress(int id, const QByteArray& fields = "")
{
    // Every default but country differs from pushed() on the members the rules compare, and
    // seller_reference is empty.
    QByteArray out = "{\"id\":" + QByteArray::number(id)
                     + R"(,"customer_id":7,"title":"Other","line_1":"9 Low Rd","line_2":"","line_3":"",)"
                       R"("city":"York","state":"","zip":"YO1 1AA","country":"GB","code":"X","seller_reference":"")";
    return out + (fields.isEmpty() ? "" : "," + fields) + "}";
}

QByteArray seedWithAddresses(const QByteArrayList& addresses)
{
    // Seeds one customer, id 7, so every address request goes under /customers/7.
    return R"({"customers":[{"id":7,"account_number":"ACC7"}],"addresses":[)" + addresses.join(',') + "]}";
}

// The body opens with "{\r\n" and lists every member in a fixed order, the phone cut to 20
// characters.
const QByteArray kPushedBody = "{\r\n\"title\":\"Warehouse\",\"name\":\"Ann Lee\",\"company\":\"Lee & Co\","
                               "\"phone\":\"01234 567890 ext 123\",\"line_1\":\"1 High St\",\"line_2\":\"Unit 4\","
                               "\"line_3\":\"\",\"city\":\"Leeds\",\"state\":\"West Yorks\",\"zip\":\"LS1 1AA\","
                               "\"country\":\"GB\",\"code\":\"D100\"}";

TEST(TirovanXAddress, BodyHasTheMembersInOrderWithThePhoneCut)
{
    EXPECT_EQ(tirovanXAddressBody(pushed()).toUtf8(), kPushedBody);
}

TEST(TirovanXAddress, ThreePagesWithoutAMatchThenCreates)
{
    RestStandIn api;
    TestProgram p;
    QByteArrayList addresses;
    // 250 addresses, none matching: pages of 100 give three GETs.
    for (int id = 1; id <= 250; ++id)
        addresses << platformAddress(id);
    api.seedModel(seedWithAddresses(addresses));

    const QString id = processAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false);

    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Worked: each next from_id is the page's last id plus one, so 0, then 101 after ids 1 to 100,
    // then 201; the third page holds 50 and ends the search.
    EXPECT_EQ(requests[0].path, QStringLiteral("/customers/7/addresses?limit=100&from_id=0"));
    EXPECT_EQ(requests[1].path, QStringLiteral("/customers/7/addresses?limit=100&from_id=101"));
    EXPECT_EQ(requests[2].path, QStringLiteral("/customers/7/addresses?limit=100&from_id=201"));
    EXPECT_EQ(requests[3].method, "POST");
    // The create is a POST to the customer's address list with the ?asd query, its body exactly as
    // tirovanXAddressBody builds it.
    EXPECT_EQ(requests[3].path, QStringLiteral("/customers/7/addresses?asd"));
    EXPECT_EQ(requests[3].body, kPushedBody);
    EXPECT_EQ(id, QStringLiteral("1000")); // the model's next free id
    const JsonValue created = api.model()["addresses"].at(251);
    EXPECT_EQ(created["code"].text(), QStringLiteral("D100"));
    EXPECT_EQ(created["customer_id"].text(), QStringLiteral("7"));
    // A search with no match and a successful create write nothing to the log.
    EXPECT_TRUE(p.logBytes().isEmpty());
}

TEST(TirovanXAddress, EachMatchRuleFindsItsAddress)
{
    struct Case {
        const char* name;
        QByteArray fields; // of platform address 2 (address 1 never matches)
        QString knownAddressId;
        bool matchByTitle;
        bool found;
    };
    // Two requests: the one GET page, then a PUT to address 2 when found or a POST. The known id
    // matches alone, a code must match in case, seller_reference counts only as a number equal to
    // the code, title only with matchByTitle, and the line rule needs every line, city, state, zip
    // and country, a null matching an empty value.
    const Case cases[] = {
        {"KnownId", "", "2", false, true},
        {"Code", R"("code":"D100")", "", false, true},
        {"CodeDiffersInCase", R"("code":"d100")", "", false, false},
        {"NumericSellerReference", R"("code":"X","seller_reference":"42")", "", false, true},
        {"SellerReferenceNotNumeric", R"("seller_reference":"D100")", "", false, false},
        {"TitleWhenAsked", R"("title":"Warehouse")", "", true, true},
        {"TitleNotAsked", R"("title":"Warehouse")", "", false, false},
        {"AllLines",
         R"("line_1":"1 High St","line_2":"Unit 4","line_3":null,"city":"Leeds","state":"West Yorks",)"
         R"("zip":"LS1 1AA","country":"GB")",
         "", false, true},
        {"AllLinesButCountry",
         R"("line_1":"1 High St","line_2":"Unit 4","line_3":"","city":"Leeds",)"
         R"("state":"West Yorks","zip":"LS1 1AA","country":"IE")",
         "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        api.seedModel(seedWithAddresses({platformAddress(1), platformAddress(2, c.fields)}));
        TirovanXAddress a = pushed();
        // Only this case pushes code "42", so the seller reference matches and the code does not.
        if (QByteArray(c.name) == "NumericSellerReference")
            a.code = "42";
        const QString result = processAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, a, c.knownAddressId, true,
                                              c.matchByTitle);

        const auto requests = api.requests();
        ASSERT_EQ(requests.size(), 2u);
        // A found address is updated and the result is empty; a create returns the model's next
        // free id.
        if (c.found) {
            EXPECT_EQ(requests[1].method, "PUT");
            EXPECT_EQ(requests[1].path, QStringLiteral("/customers/7/addresses/2?asd"));
            EXPECT_EQ(api.model()["addresses"].at(2)["line_1"].text(), QStringLiteral("1 High St"));
            EXPECT_EQ(result, QString());
        } else {
            EXPECT_EQ(requests[1].method, "POST");
            EXPECT_EQ(result, QStringLiteral("1000"));
        }
    }
}

TEST(TirovanXAddress, AFoundAddressIsLeftAloneWhenOnlyCreating)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(seedWithAddresses({platformAddress(2, R"("code":"D100")")}));
    // With 1 as the fifth argument a found address gets no PUT: only the search GET is made and
    // the result is empty.
    EXPECT_EQ(processAddress(p.ctx, api.baseUrl(), "KEY", 7, 1, pushed(), "", true, false), QString());
    EXPECT_EQ(api.requests().size(), 1u);
}

TEST(TirovanXAddress, AFoundIdIsPercentEncodedInThePath)
{
    RestStandIn api;
    TestProgram p;
    api.script("GET", "/customers/7/addresses",
               {{200, R"({"status":"success","has_more":false,"data":[{"id":"a/b c","code":"D100"}]})", {}}});
    processAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false);
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, QStringLiteral("/customers/7/addresses/a%2Fb%20c?asd"));
}

TEST(TirovanXAddress, PagingStopsWhenThePlatformDoesNotMoveOn)
{
    RestStandIn api;
    TestProgram p;
    // last_id stays 5 on every page, so the next from_id would be 6 again.
    const QByteArray stuck = R"({"status":"success","has_more":true,"last_id":5,"data":[{"id":5}]})";
    api.script("GET", "/customers/7/addresses?limit=100&from_id=0", {{200, stuck, {}}});
    // Two replies are scripted for from_id=6 but only one is taken: that page shows no progress
    // and paging ends.
    api.script("GET", "/customers/7/addresses?limit=100&from_id=6", {{200, stuck, {}}, {200, stuck, {}}});

    PlatformOutcome outcome;
    ProcessTirovanXAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false, outcome);

    // The search could not be finished: a create could make the address twice.
    const auto requests = api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, QStringLiteral("/customers/7/addresses?limit=100&from_id=6"));
    // Failed rather than a create, and the reason names the page where paging stalled.
    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    EXPECT_TRUE(outcome.reason.contains("/customers/7/addresses?limit=100&from_id=6")) << outcome.reason.toStdString();
    EXPECT_TRUE(p.logBytes().contains("\"last_id\" does not move on")) << p.logBytes().toStdString();
}

TEST(TirovanXAddress, PagingStopsAtItsBoundWhenThePlatformAlwaysHasMore)
{
    RestStandIn api;
    TestProgram p;
    // Every page moves on and says there is more.
    std::vector<StandInReply> pages;
    // One page more than the bound, each with last_id page*100 and has_more true, so only the
    // bound can end paging.
    for (int page = 1; page <= kMaxAddressPages + 1; ++page)
        pages.push_back({200,
                         R"({"status":"success","has_more":true,"last_id":)" + QByteArray::number(page * 100)
                             + R"(,"data":[)" + platformAddress(page * 100) + "]}",
                         {}});
    api.script("GET", "/customers/7/addresses", pages);

    PlatformOutcome outcome;
    ProcessTirovanXAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false, outcome);

    const auto requests = api.requests();
    ASSERT_EQ(int(requests.size()), kMaxAddressPages);
    // Worked: page k of 2 or more asks from (k-1)*100+1, so the last page asked starts at
    // (kMaxAddressPages-1)*100+1.
    EXPECT_EQ(requests.back().path,
              QStringLiteral("/customers/7/addresses?limit=100&from_id=%1").arg((kMaxAddressPages - 1) * 100 + 1));
    EXPECT_EQ(outcome.fault, PlatformFault::Failed); // nothing created
    const QByteArray log = p.logBytes();
    // The bound is logged once, not once per page, and nothing is created.
    EXPECT_EQ(log.count("v 4.127.0 - "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("/customers/7/addresses it says it has more addresses after 500 pages of them: searched "
                             "no further"))
        << log.toStdString();
}

TEST(TirovanXAddress, AFailedSearchCreatesNothing)
{
    struct Case {
        const char* name;
        StandInReply reply;
        PlatformFault fault;
        QByteArray logged; // what the log says of it
    };
    // Each failure ends the search after the first GET with an empty result: a 500 is Failed, an
    // error status in a 200 is Refused, a success with no data list or a null one is Failed, and a
    // lost connection is Down.
    const Case cases[] = {
        {"ServerError",
         {500, R"({"status":"error"})", {}},
         PlatformFault::Failed,
         " Error to tirovanX api call \"GET\" \"/customers/7/addresses?limit=100&from_id=0\" - HTTP status 500\r\n"},
        {"ErrorReplyWithSuccessStatus",
         {200, R"({"status":"error","message":"busy"})", {}},
         PlatformFault::Refused,
         " - HTTP status 200\r\n{\"status\":\"error\",\"message\":\"busy\"}"},
        {"NoDataList",
         {200, R"({"status":"success","has_more":false})", {}},
         PlatformFault::Failed,
         "Error in the address search of web customer 7"},
        {"DataNull",
         {200, R"({"status":"success","has_more":false,"data":null})", {}},
         PlatformFault::Failed,
         "Error in the address search of web customer 7"},
        {"ConnectionLost", testing::lostReply(), PlatformFault::Down,
         " Error to tirovanX api call \"GET\" \"/customers/7/addresses?limit=100&from_id=0\" - no reply: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        api.script("GET", "/customers/7/addresses", {c.reply});
        PlatformOutcome outcome;
        EXPECT_EQ(ProcessTirovanXAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false, outcome),
                  QString());
        // calls() gives method and path of each request: just the first page, and no create.
        EXPECT_EQ(api.calls(), QStringList{"GET /customers/7/addresses?limit=100&from_id=0"});
        EXPECT_EQ(outcome.fault, c.fault);
        EXPECT_TRUE(p.logBytes().contains(c.logged)) << p.logBytes().toStdString();
    }
}

TEST(TirovanXAddress, ARefusedCreateIsLoggedAndShownWhenNotSilent)
{
    // The same refused create runs silent and not silent; the outcome and log must not depend on
    // it.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent);
        RestStandIn api;
        TestProgram p;
        api.script("POST", "/customers/7/addresses", {{422, R"({"status":"error","message":"zip"})", {}}});
        PlatformOutcome outcome;
        EXPECT_EQ(ProcessTirovanXAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", silent, false, outcome),
                  QString());
        // The data was refused: trying it again would not help.
        EXPECT_EQ(outcome.fault, PlatformFault::Refused);
        // The reason is method, path, status and the reply body.
        EXPECT_EQ(outcome.reason, QStringLiteral("POST /customers/7/addresses?asd - HTTP status 422: "
                                                 "{\"status\":\"error\",\"message\":\"zip\"}"));
        EXPECT_EQ(p.logBytes(), QByteArray("v 4.127.0 - 12/12/2026 10:30:00 Error to tirovanX api call \"POST\" "
                                           "\"/customers/7/addresses?asd\" - HTTP status 422\r\n"
                                           "{\"status\":\"error\",\"message\":\"zip\"}\r\n"));
        if (silent) {
            EXPECT_TRUE(p.person.longMessages.isEmpty());
        } else {
            ASSERT_EQ(p.person.longMessages.size(), 1);
            // The person sees the pushed code and the reply body, with a blank line between them.
            EXPECT_EQ(p.person.longMessages[0],
                      QStringLiteral("Error returned creating tiroX customer delivery "
                                     "address: D100\r\n\r\n{\"status\":\"error\",\"message\":\"zip\"}"));
        }
    }
}

TEST(TirovanXAddress, ARefusedUpdateIsLoggedWithItsPathAndStatus)
{
    RestStandIn api;
    TestProgram p;
    api.seedModel(seedWithAddresses({platformAddress(2, R"("code":"D100")")}));
    api.script("PUT", "/customers/7/addresses/2", {{503, "Service Unavailable", {}}});
    PlatformOutcome outcome;
    // Not silent, yet unlike the refused create above, a failed update shows the person nothing.
    ProcessTirovanXAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", false, false, outcome);
    // The platform failed: the address is worth another try.
    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    EXPECT_TRUE(p.logBytes().contains(" Error to tirovanX api call \"PUT\" \"/customers/7/addresses/2?asd\" - "
                                      "HTTP status 503\r\nService Unavailable\r\n"))
        << p.logBytes().toStdString();
    EXPECT_TRUE(p.person.longMessages.isEmpty());
}

TEST(TirovanXAddress, AnUnreadableReplyIsLoggedAndNothingIsSent)
{
    struct Case {
        const char* name;
        QByteArray reply;
    };
    // Each reply has a success status yet cannot be read: data missing or not a list, an element
    // that is not an object, a last_id that is not a number, or JSON cut off.
    const Case cases[] = {
        {"NoData", R"({"status":"success","has_more":false})"},
        {"DataNotAList", R"({"status":"success","data":"none"})"},
        {"ElementNotAnObject", R"({"status":"success","has_more":false,"data":[3]})"},
        {"LastIdNotANumber", R"({"status":"success","has_more":true,"last_id":"x","data":[]})"},
        // A cut reply could hide the very address searched for.
        {"CutShort", R"({"status":"success","has_more":false,"data":[{"id":1,"code":"D1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestStandIn api;
        TestProgram p;
        api.script("GET", "/customers/7/addresses", {{200, c.reply, {}}});
        // Nothing is created or updated: the one GET is the only request, the result is empty and
        // the log names customer 7.
        EXPECT_EQ(processAddress(p.ctx, api.baseUrl(), "KEY", 7, 0, pushed(), "", true, false), QString());
        EXPECT_EQ(api.requests().size(), 1u);
        EXPECT_TRUE(p.logBytes().contains(" Error in the address search of web customer 7\r\n"))
            << p.logBytes().toStdString();
    }
}

} // namespace
} // namespace quorvel
