#include "webdb/TiroXAddress2Way.h"

#include "core/Settings.h"
#include "platform/JsonValue.h"
#include "support/QtPrinters.h"
#include "support/RestStandIn.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::RestStandIn;
using testing::TestProgram;

// Builds an address of account ACC7 with the given branch code, description and first line; every
// other field is fixed, so LS9 9ZZ is the title a record with no description or company ends up
// with, and the lower-case country "uk" is what the first test expects back as "GB".
CustomerRecord delivery(const QString& reference, const QString& description, const QString& line1)
{
    CustomerRecord a;
    a.AccountCode = QStringLiteral("ACC7");
    a.DeliveryBranchCode = reference;
    a.AddressDescription = description;
    a.Name = QStringLiteral("Goods In");
    a.CompanyName = QStringLiteral("Lee & Co");
    a.Telephone = QStringLiteral("0113 496 0000");
    a.Address1 = line1;
    a.Address2 = QStringLiteral("Canal Wharf");
    a.Address3 = QStringLiteral("Holbeck");
    a.City = QStringLiteral("Leeds");
    a.County = QStringLiteral("West Yorkshire");
    a.Postcode = QStringLiteral("LS9 9ZZ");
    a.CountryCode = QStringLiteral("uk");
    return a;
}

// Customer 7 with account ACC7 and one address, titled "Warehouse", code "D1".
const QByteArray kSeed =
    R"({"customers":[{"id":7,"account_number":"ACC7"}],"addresses":[{"id":70,"customer_id":7,"title":"Warehouse",)"
    R"("line_1":"Old","line_2":"","line_3":"","city":"York","state":"","zip":"YO1 1AA","country":"GB","code":"D1",)"
    R"("seller_reference":""}]})";

// The addresses of customer 7 on the platform as "title|line_1|code".
QStringList platformAddresses(const RestStandIn& api)
{
    QStringList out;
    const JsonValue addresses = api.model()["addresses"];
    // Indexes run from 1 through count() inclusive, and the result keeps the model's order, so
    // expectations list the seeded address first.
    for (int i = 1; i <= addresses.count(); ++i)
        out << addresses.at(i)["title"].text() + QLatin1Char('|') + addresses.at(i)["line_1"].text() + QLatin1Char('|')
                   + addresses.at(i)["code"].text();
    return out;
}

TEST(TiroXAddress2Way, XmlRoadMatchesByTitleAndLooksTheCustomerUp)
{
    RestStandIn api;
    ASSERT_TRUE(api.available());
    api.seedModel(kSeed);
    TestProgram p;
    // On this system, with the progress-road flag false, the address matched is the one with the
    // same title: list[1] carries reference OTHER but description Warehouse, so it overwrites the
    // seeded address instead of adding one.
    p.settings.cmbSystem = QStringLiteral("Pulse");
    QList<CustomerRecord> list{CustomerRecord{}, delivery(QStringLiteral("OTHER"), QStringLiteral("Warehouse"),
                                                          QStringLiteral("New line"))};
    CustomerRecord untitled = delivery(QStringLiteral("D9"), QString(), QStringLiteral("Dock 2"));
    // A company name of one space counts as none, so this record falls back to its postcode for a
    // title.
    untitled.CompanyName = QStringLiteral(" ");
    list << untitled;
    QString webId;
    EXPECT_TRUE(ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list, QStringLiteral("0"),
                                        false, true)
                    .ok());
    // webId came in empty, so the customer was looked up by account number and its id written
    // back.
    EXPECT_EQ(webId, QStringLiteral("7"));
    // The first by its title, whatever its code; the second, with no
    // description or company, titled by its postcode and sent without a code.
    EXPECT_EQ(platformAddresses(api),
              (QStringList{QStringLiteral("Warehouse|New line|"), QStringLiteral("LS9 9ZZ|Dock 2|")}));
    // The country code is normalised in the caller's own list, not only in what is sent.
    EXPECT_EQ(list[1].CountryCode, QStringLiteral("GB"));
    EXPECT_EQ(api.requests().front().path, QStringLiteral("/customers?account_number=ACC7"));
}

TEST(TiroXAddress2Way, ProgressRoadAndHorizonMatchByReference)
{
    const struct {
        const char* name;
        bool progressRoad;
        const char* system;
    } roads[] = {{"progress", true, "Progress"}, {"horizon_xml", false, "Horizon"}};
    // Both systems match by branch code against the platform address code: D1 renames the seeded
    // address, and D2 is added even though its description equals the seeded title.
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        RestStandIn api;
        ASSERT_TRUE(api.available());
        api.seedModel(kSeed);
        TestProgram p;
        p.settings.cmbSystem = QString::fromLatin1(road.system);
        QList<CustomerRecord> list{CustomerRecord{},
                                   delivery(QStringLiteral("D1"), QStringLiteral("Renamed"), QStringLiteral("Unit 1")),
                                   delivery(QStringLiteral("D2"), QStringLiteral("Warehouse"),
                                            QStringLiteral("Unit 2"))};
        QString webId = QStringLiteral("7");
        EXPECT_TRUE(ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list,
                                            QStringLiteral("0"), road.progressRoad, true)
                        .ok());
        EXPECT_EQ(platformAddresses(api),
                  (QStringList{QStringLiteral("Renamed|Unit 1|D1"), QStringLiteral("Warehouse|Unit 2|D2")}));

        // Only create: the found one stays.
        list[1].Address1 = QStringLiteral("Moved");
        // With only-create set to "1", an address that matches is left as it was, so the Moved
        // line never reaches the platform.
        EXPECT_TRUE(ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list,
                                            QStringLiteral("1"), road.progressRoad, true)
                        .ok());
        EXPECT_EQ(platformAddresses(api).first(), QStringLiteral("Renamed|Unit 1|D1"));
    }
}

TEST(TiroXAddress2Way, AnAddressTheWebSiteDidNotTakeIsReportedAndTheOthersStillGo)
{
    RestStandIn api;
    ASSERT_TRUE(api.available());
    api.seedModel(kSeed);
    TestProgram p;
    QList<CustomerRecord> list{CustomerRecord{},
                               delivery(QStringLiteral("D1"), QStringLiteral("Depot"), QStringLiteral("1")),
                               delivery(QStringLiteral("D2"), QStringLiteral("Yard"), QStringLiteral("2")),
                               delivery(QStringLiteral("D3"), QStringLiteral("Dock"), QStringLiteral("3"))};
    // The first two POSTs to the addresses path get these scripted failures and the third reaches
    // the model; no description matches the seeded title, so all three are POSTed.
    api.script("POST", QStringLiteral("/customers/7/addresses"), {{500, "", {}}, {422, R"({"status":"error"})", {}}});
    QString webId = QStringLiteral("7");
    const PlatformOutcome outcome = ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list,
                                                            QStringLiteral("0"), false, true);
    EXPECT_EQ(outcome.fault, PlatformFault::Failed);
    // Each failed POST adds its own line to the reason, so the prefix shows up once per failure.
    EXPECT_EQ(outcome.reason.count(QStringLiteral("POST /customers/7/addresses?asd - HTTP status ")), 2);
    EXPECT_EQ(platformAddresses(api).size(), 2); // the seeded one and the third

    // A platform that stopped answering is sent no more of them.
    TestProgram q;
    // A fresh program whose address listing GET gets a lost reply; that GET being the last call
    // shows no POST followed it.
    api.script("GET", QStringLiteral("/customers/7/addresses"), {testing::lostReply()});
    const PlatformOutcome down = ProcessTiroXAddress2Way(q.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list,
                                                         QStringLiteral("0"), false, true);
    EXPECT_TRUE(down.platformDown());
    EXPECT_EQ(api.calls().last(), QStringLiteral("GET /customers/7/addresses?limit=100&from_id=0"));
}

TEST(TiroXAddress2Way, UnknownCustomerOrBadNumbersSendNoAddress)
{
    RestStandIn api;
    ASSERT_TRUE(api.available());
    api.seedModel(kSeed);
    TestProgram p;
    QList<CustomerRecord> list{CustomerRecord{},
                               delivery(QStringLiteral("D1"), QStringLiteral("Depot"), QStringLiteral("1"))};
    // No customer has this account, so the look-up finds nothing; the result is still ok and webId
    // stays empty.
    list[1].AccountCode = QStringLiteral("NOBODY");
    QString webId;
    EXPECT_TRUE(ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), webId, list, QStringLiteral("0"),
                                        false, true)
                    .ok());
    EXPECT_EQ(webId, QString());
    EXPECT_EQ(api.requests().size(), 1u); // the look-up only

    // Each case is a malformed id or only-create flag: an all-digit id too large for a 32-bit int
    // is rejected like one with a trailing space, and a flag must be a number from 0 to 255.
    const struct {
        const char* id;
        const char* flag;
        const char* logged;
    } bad[] = {{"7 ", "0", "The platform customer id is not a whole number"},
               {"99999999999", "0", "The platform customer id is not a whole number"},
               {"7", "yes", "The only-create-addresses setting is not a number from 0 to 255"},
               {"7", "256", "The only-create-addresses setting is not a number from 0 to 255"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.id);
        QString id = QString::fromLatin1(b.id);
        EXPECT_TRUE(ProcessTiroXAddress2Way(p.ctx, api.baseUrl(), QStringLiteral("KEY"), id, list,
                                            QString::fromLatin1(b.flag), false, true)
                        .ok());
        const QString log = QString::fromLatin1(p.logBytes());
        // Each rejection is logged under an error header, with the reason and the id on their own
        // CRLF-ended lines.
        EXPECT_TRUE(log.contains(QStringLiteral("v 4.127.0 - Error encountered in tiroX 2-way\r\n")
                                 + QString::fromLatin1(b.logged) + QStringLiteral("\r\nidCustomer: ") + id))
            << log.toStdString();
    }
    // None of the four rejected calls sent a request.
    EXPECT_EQ(api.requests().size(), 1u);
}

} // namespace
} // namespace quorvel
