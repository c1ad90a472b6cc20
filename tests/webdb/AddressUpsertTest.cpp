/*
 * Exercises UpsertTirovanAddress, which writes a customer's delivery addresses into the web
 * database. It runs against a fixture database holding one web customer (id 40) and its default
 * address (id 90). Each test builds a list of CustomerRecord whose first entry is an empty record,
 * runs the upsert once or twice, and reads back every address except 90 as a pipe-joined row. The
 * tests pin how an address is found again (by description, by reference, or by first line and
 * postcode), when it is created or updated, and how refusals and failures end or continue the list
 * and reach the log.
 */
#include "webdb/AddressUpsert.h"

#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbFixture.h"
#include "webdb/WebWriteFailure.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::WebDbFixture;

// A web customer of account `account` with id 40, as the customer writer
// leaves it: its default address carries the account in idOP, "0" as its
// reference.
void addWebCustomer(WebDbFixture& f, const QString& account)
{
    // Unlike the half-written row in LooksUpTheCustomerTheCustomerWriterUses, this customer has
    // idUser and idAddress set. The account is bound to the placeholder, so the quote in ACC'9
    // needs no escaping.
    f.web.exec(QStringLiteral(
                   "INSERT INTO customers (idCustomer, visionAccount, idUser, idAddress) VALUES (40, ?, 400, 90)"),
               {account});
    // This is the invoice address that every test expects to stay unchanged; deliveryRows leaves
    // it out.
    f.web.exec(QStringLiteral(
                   "INSERT INTO addresses (idAddress, idCustomer, description, address, idOP, BackOfficeAccount)"
                   " VALUES (90, 40, 'Invoice', '1 Main St', ?, '0')"),
               {account});
}

// Every field other than account, reference, description and first line is fixed, so entries
// differ only in those. The company name carries a quote and the country is lower-case "uk", so
// escaping and country mapping show in the rows.
CustomerRecord delivery(const QString& account, const QString& reference, const QString& description,
                        const QString& line1)
{
    CustomerRecord a;
    a.AccountCode = account;
    a.DeliveryBranchCode = reference;
    a.AddressDescription = description;
    a.CompanyName = QStringLiteral("Acme's Depot");
    a.Name = QStringLiteral("Goods In");
    a.Address1 = line1;
    a.Address2 = QStringLiteral("Canal Wharf");
    a.Address3 = QStringLiteral("Calder Park");
    a.City = QStringLiteral("Wakefield");
    a.County = QStringLiteral("West Yorkshire");
    a.Postcode = QStringLiteral("WF1 2XX");
    a.CountryCode = QStringLiteral("uk");
    return a;
}

// Columns come out in the SELECT's order: idCustomer, description, address, address1, city, zip,
// state, countryCode, active, BackOfficeAccount, idOP. Ordering by idAddress puts rows in insert
// order.
QStringList deliveryRows(WebDbFixture& f)
{
    const SqlRows rows = f.web.rows(
        QStringLiteral("SELECT idCustomer, description, address, address1, city, zip, state, "
                       "countryCode, active, BackOfficeAccount, idOP"
                       " FROM addresses WHERE idAddress <> 90 ORDER BY idAddress"));
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList values;
        for (const QString& column : rows.columns())
            values << rows.value(i, column).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

TEST(AddressUpsert, XmlRoadKeysByDescriptionWithinTheCustomer)
{
    WebDbFixture f(QStringLiteral("address_description"));
    ASSERT_TRUE(f.ready());
    addWebCustomer(f, QStringLiteral("ACC'9"));
    f.p.settings.cmbSystem = QStringLiteral("Pulse");
    // D1 and D2 share the description Warehouse, so on this road they land in one row and the
    // later entry, Unit 8, wins; D3 has no description.
    QList<CustomerRecord> list{
        CustomerRecord{},
        delivery(QStringLiteral("ACC'9"), QStringLiteral("D1"), QStringLiteral("Warehouse"), QStringLiteral("Unit 7")),
        delivery(QStringLiteral("ACC'9"), QStringLiteral("D2"), QStringLiteral("Warehouse"), QStringLiteral("Unit 8")),
        delivery(QStringLiteral("ACC'9"), QStringLiteral("D3"), QString(), QStringLiteral("Dock 1"))};
    // A blank country code falls back to the Pulse default set on the next line.
    list[3].CountryCode = QStringLiteral("  ");
    f.p.settings.txtPulseDefaultCountryCode = QStringLiteral("IE");
    QString webId;
    // webId starts empty and is filled with the id of the web customer found for the account.
    UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_EQ(webId, QStringLiteral("40"));
    // Tracing the first row: the description stays Warehouse, and Address2 and Address3 join into
    // address1 with a comma. County goes to state, "uk" becomes GB and active is -1. The reference
    // goes to BackOfficeAccount and the account to idOP. The untitled D3 takes the company name,
    // with its quote written as &#39;.
    EXPECT_EQ(
        deliveryRows(f),
        (QStringList{
            QStringLiteral(
                "40|Warehouse|Unit 8|Canal Wharf, Calder Park|Wakefield|WF1 2XX|West Yorkshire|GB|-1|D2|ACC'9"),
            QStringLiteral(
                "40|Acme&#39;s Depot|Dock 1|Canal Wharf, Calder Park|Wakefield|WF1 2XX|West Yorkshire|IE|-1|D3|ACC'9")}));
    // The upsert writes the country it used back into the list entries.
    EXPECT_EQ(list[1].CountryCode, QStringLiteral("GB"));
    EXPECT_EQ(list[3].CountryCode, QStringLiteral("IE"));

    // Only create: the existing one stays, a new description is still added.
    QList<CustomerRecord> later{CustomerRecord{},
                                delivery(QStringLiteral("ACC'9"), QStringLiteral("D1"), QStringLiteral("Warehouse"),
                                         QStringLiteral("Moved")),
                                delivery(QStringLiteral("ACC'9"), QStringLiteral("D4"), QStringLiteral("Shop"),
                                         QStringLiteral("High St"))};
    // With "1", the matched Warehouse row keeps Unit 8 rather than taking Moved, while the new
    // Shop description still gets its own row.
    UpsertTirovanAddress(f.p.ctx, f.connection, webId, later, QStringLiteral("1"), false);
    const QStringList rows = deliveryRows(f);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("|Unit 8|")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("40|Shop|High St|")));
    // The customer's own default address is never touched.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT address FROM addresses WHERE idAddress = 90")).toString(),
              QStringLiteral("1 Main St"));
}

// On the Progress road (last argument true) and for the Horizon system, the reference rather than
// the description identifies an address, so equal descriptions do not merge.
TEST(AddressUpsert, ProgressRoadAndHorizonKeyByReference)
{
    const struct {
        const char* name;
        bool progressRoad;
        const char* system;
    } roads[] = {{"progress", true, "Progress"}, {"horizon_xml", false, "Horizon"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        WebDbFixture f(QStringLiteral("address_reference"));
        ASSERT_TRUE(f.ready());
        addWebCustomer(f, QStringLiteral("PR1"));
        f.p.settings.cmbSystem = QString::fromLatin1(road.system);
        QList<CustomerRecord> list{CustomerRecord{},
                                   delivery(QStringLiteral("PR1"), QStringLiteral("BR 1"), QStringLiteral("Old name"),
                                            QStringLiteral("Unit 7")),
                                   delivery(QStringLiteral("PR1"), QStringLiteral("BR 2"), QStringLiteral("Old name"),
                                            QStringLiteral("Unit 9"))};
        QString webId = QStringLiteral("40");
        // Here webId arrives already set to 40.
        UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), road.progressRoad);
        // Same description, two references: two addresses.
        EXPECT_EQ(deliveryRows(f).size(), 2);

        // BR 1 is still the reference, so its existing row is renamed and changed in place rather
        // than a third row being added.
        list[1].AddressDescription = QStringLiteral("New name");
        list[1].Address1 = QStringLiteral("Unit 7a");
        UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), road.progressRoad);
        EXPECT_EQ(
            deliveryRows(f),
            (QStringList{
                QStringLiteral(
                    "40|New name|Unit 7a|Canal Wharf, Calder Park|Wakefield|WF1 2XX|West Yorkshire|GB|-1|BR 1|PR1"),
                QStringLiteral(
                    "40|Old name|Unit 9|Canal Wharf, Calder Park|Wakefield|WF1 2XX|West Yorkshire|GB|-1|BR 2|PR1")}));

        // A record with no address values leaves the address as it is.
        CustomerRecord empty = list[2];
        // With all three lines, City and Postcode cleared, the record counts as having no address
        // values, and then even its new description is not written.
        empty.Address1.clear();
        empty.Address2.clear();
        empty.Address3.clear(); // a third line is a line of the address too
        empty.City.clear();
        empty.Postcode.clear();
        empty.AddressDescription = QStringLiteral("Renamed");
        QList<CustomerRecord> blank{CustomerRecord{}, empty};
        UpsertTirovanAddress(f.p.ctx, f.connection, webId, blank, QStringLiteral("0"), road.progressRoad);
        EXPECT_TRUE(deliveryRows(f)[1].startsWith(QStringLiteral("40|Old name|Unit 9|")));
    }
}

TEST(AddressUpsert, NoWebCustomerNoAddress)
{
    // No customer row carries the account NOWEB, so webId stays empty and only the look-up runs.
    WebDbFixture f(QStringLiteral("address_no_customer"));
    ASSERT_TRUE(f.ready());
    QList<CustomerRecord> list{CustomerRecord{}, delivery(QStringLiteral("NOWEB"), QStringLiteral("D1"),
                                                          QStringLiteral("Depot"), QStringLiteral("Unit 1"))};
    QString webId;
    const qsizetype before = f.statements().size();
    UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_EQ(webId, QString());
    EXPECT_EQ(f.statements().size(), before + 1); // the look-up only
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM addresses")), 0);
}

TEST(AddressUpsert, LooksUpTheCustomerTheCustomerWriterUses)
{
    WebDbFixture f(QStringLiteral("address_half_written"));
    ASSERT_TRUE(f.ready());
    // An older run stopped half way (no user, no address yet) and left this
    // row beside the complete customer 40: the addresses belong to 40.
    f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, visionAccount) VALUES (30, 'HW1')"));
    // Two customers now share HW1; the addresses must attach to 40, the one with a user and an
    // address.
    addWebCustomer(f, QStringLiteral("HW1"));
    QList<CustomerRecord> list{CustomerRecord{}, delivery(QStringLiteral("HW1"), QStringLiteral("D1"),
                                                          QStringLiteral("Depot"), QStringLiteral("Unit 1"))};
    QString webId;
    UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_EQ(webId, QStringLiteral("40"));
    const QStringList rows = deliveryRows(f);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("40|Depot|Unit 1|"))) << rows[0].toStdString();
}

TEST(AddressUpsert, FailureSkipsTheRestAndIsLogged)
{
    WebDbFixture f(QStringLiteral("address_failure"));
    ASSERT_TRUE(f.ready());
    addWebCustomer(f, QStringLiteral("F1"));
    QList<CustomerRecord> list{CustomerRecord{}};
    // Three entries with no reference and different descriptions, so each needs its own insert.
    for (const char* description : {"One", "Two", "Three"})
        list << delivery(QStringLiteral("F1"), QString(), QString::fromLatin1(description), QStringLiteral("Unit"));
    int inserts = 0;
    // Fails only the second address insert; the final count of 2 shows the third entry is never
    // tried.
    f.script->failWhen = [&](const QString& sql) {
        return sql.startsWith(QLatin1String("INSERT INTO addresses")) && ++inserts == 2;
    };
    QString webId = QStringLiteral("40");
    const Status failed = UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_EQ(failed.errorText(), QStringLiteral("Injected failure"));
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(deliveryRows(f).size(), 1);
    // The default log entry carries the error text and the web customer id.
    EXPECT_TRUE(f.log().contains(QStringLiteral("v 4.127.0 - Error encountered in 2-way\r\nInjected failure\r\n"
                                                "idCustomer: 40")))
        << f.log().toStdString();

    // A caller that reports the failure itself gets it without a log line.
    inserts = 0;
    const QString logBefore = f.log();
    // The extra false argument drops the log entry, while the status still carries the error.
    const Status quiet = UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false, false);
    EXPECT_EQ(quiet.errorText(), QStringLiteral("Injected failure"));
    EXPECT_EQ(f.log(), logBefore);

    // A web customer id that is not a whole number never reaches a statement.
    f.script->failWhen = nullptr;
    const qsizetype before = f.statements().size();
    // The id is checked before any SQL is built, so no statement is counted and the call returns a
    // failing status.
    QString badId = QStringLiteral("40 OR 1=1");
    EXPECT_FALSE(UpsertTirovanAddress(f.p.ctx, f.connection, badId, list, QStringLiteral("0"), false));
    EXPECT_EQ(f.statements().size(), before);
    EXPECT_TRUE(f.log().contains(QStringLiteral("The web customer id is not a whole number")));
}

// An address refused for its data refuses only itself; a failure of the
// server after it still ends the list, and the result keeps that failure's
// kind, after the refused address.
TEST(AddressUpsert, ARefusedAddressRefusesOnlyItselfAndAFailureAfterItStillEndsTheList)
{
    WebDbFixture f(QStringLiteral("address_refused"));
    ASSERT_TRUE(f.ready());
    addWebCustomer(f, QStringLiteral("R1"));
    QList<CustomerRecord> list{CustomerRecord{}};
    for (const char* description : {"One", "Two", "Three", "Four"})
        list << delivery(QStringLiteral("R1"), QString(), QString::fromLatin1(description), QStringLiteral("Unit"));
    // A 300-character postcode makes the server refuse One and Three for their data.
    list[1].Postcode = QString(300, QLatin1Char('x'));
    list[3].Postcode = QString(300, QLatin1Char('y'));
    QString webId = QStringLiteral("40");

    // Refusals do not stop the list: Two and Four are written. The status holds one CRLF-separated
    // line for each refused address, each starting with its description.
    const Status refused = UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_TRUE(isWebDataRefusal(refused));
    const QStringList named = refused.errorText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(named.size(), 2) << refused.errorText().toStdString();
    EXPECT_TRUE(named[0].startsWith(QStringLiteral("address \"One\": "))) << named[0].toStdString();
    EXPECT_TRUE(named[1].startsWith(QStringLiteral("address \"Three\": "))) << named[1].toStdString();
    EXPECT_EQ(deliveryRows(f).size(), 2); // Two and Four

    f.web.exec(QStringLiteral("DELETE FROM addresses WHERE idAddress <> 90"));
    list[3].Postcode = QStringLiteral("WF1 3XX");
    int inserts = 0;
    // One is still sent and refused, so the inserts count One 1, Two 2, Three 3. The failure hits
    // Three, is not a data refusal, and ends the list before Four.
    f.script->failWhen = [&](const QString& sql) {
        return sql.startsWith(QLatin1String("INSERT INTO addresses")) && ++inserts == 3;
    };
    const Status failed = UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false);
    EXPECT_FALSE(isWebDataRefusal(failed));
    // The failure's kind comes from the connection, and the earlier refusal of One stays at the
    // front of the error text.
    EXPECT_EQ(kindOfWebWriteFailure(failed, f.connection), WebWriteFailure::Target);
    EXPECT_TRUE(failed.errorText().startsWith(QStringLiteral("address \"One\": ")));
    EXPECT_TRUE(failed.errorText().endsWith(QStringLiteral("\r\nInjected failure")));
    EXPECT_EQ(deliveryRows(f).size(), 1); // Two; Four waits for the next cycle
}

// The delivery's key matches the default address: description Invoice on the XML road, reference 0
// on Progress. The delivery must still neither overwrite address 90 nor be merged into it.
TEST(AddressUpsert, NoKeyMatchesTheInvoiceAddress)
{
    const struct {
        const char* name;
        bool progressRoad;
        const char* reference;
        const char* description;
    } roads[] = {{"xml, titled like the invoice address", false, "D1", "Invoice"},
                 {"progress, the invoice address's reference", true, "0", "Depot"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        WebDbFixture f(QStringLiteral("address_not_invoice"));
        ASSERT_TRUE(f.ready());
        addWebCustomer(f, QStringLiteral("INV1"));
        // The invoice row as first written, to compare with after each run.
        const QString invoiceRow = f.web
                                       .rows(QStringLiteral("SELECT CONCAT_WS('|', description, address, idOP,"
                                                            " BackOfficeAccount) AS r FROM addresses"))
                                       .value(0, "r")
                                       .toString();
        QList<CustomerRecord> list{CustomerRecord{},
                                   delivery(QStringLiteral("INV1"), QString::fromLatin1(road.reference),
                                            QString::fromLatin1(road.description), QStringLiteral("Unit 7"))};
        // The second run must find the row made by the first and update it, so only one delivery
        // row ever exists.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            QString webId = QStringLiteral("40");
            ASSERT_TRUE(
                UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), road.progressRoad));
            EXPECT_EQ(f.web
                          .scalar(QStringLiteral("SELECT CONCAT_WS('|', description, address, idOP,"
                                                 " BackOfficeAccount) FROM addresses WHERE idAddress = 90"))
                          .toString(),
                      invoiceRow);
            ASSERT_EQ(deliveryRows(f).size(), 1);
            EXPECT_TRUE(deliveryRows(f)[0].contains(QStringLiteral("|Unit 7|"))) << deliveryRows(f)[0].toStdString();
        }
    }
}

TEST(AddressUpsert, UntitledAddressesAreToldApartByReferenceOrElseByLineAndPostcode)
{
    WebDbFixture f(QStringLiteral("address_untitled"));
    ASSERT_TRUE(f.ready());
    addWebCustomer(f, QStringLiteral("UT1"));
    auto untitled = [](const char* reference, const char* line1, const char* postcode) {
        CustomerRecord a = delivery(QStringLiteral("UT1"), QString::fromLatin1(reference), QString(),
                                    QString::fromLatin1(line1));
        // With no description and no company name, the description column stays empty, so only
        // reference, first line and postcode remain to tell addresses apart.
        a.CompanyName.clear();
        a.Postcode = QString::fromLatin1(postcode);
        return a;
    };
    // Two entries have references and two have none; all share one postcode, so the first line
    // tells the unreferenced ones apart.
    QList<CustomerRecord> list{CustomerRecord{}, untitled("U1", "Unit 1", "WF1 1AA"),
                               untitled("U2", "Unit 2", "WF1 1AA"), untitled("", "Dock 3", "WF1 1AA"),
                               untitled("", "Dock 4", "WF1 1AA")};
    QString webId = QStringLiteral("40");
    ASSERT_TRUE(UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false));
    ASSERT_EQ(deliveryRows(f).size(), 4);

    // Next time: the referenced ones are found by reference and updated, the
    // others by line and postcode; nothing is added.
    list[1].Address1 = QStringLiteral("Unit 1a");
    // Dock 4 has no reference, so it is matched by Dock 4 and WF1 1AA and its city changes in
    // place.
    list[4].City = QStringLiteral("Leeds");
    // U1 is found by its reference despite its new first line, so nothing is added.
    ASSERT_TRUE(UpsertTirovanAddress(f.p.ctx, f.connection, webId, list, QStringLiteral("0"), false));
    const QStringList rows = deliveryRows(f);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("40||Unit 1a|"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("40||Unit 2|"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("40||Dock 3|Canal Wharf, Calder Park|Wakefield|")));
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("40||Dock 4|Canal Wharf, Calder Park|Leeds|")))
        << rows[3].toStdString();
}

// deliveryAddressDescription picks the text stored as an address's description from the record and
// the settings; its last argument changes the fallback order.
TEST(WebCustomerValues, DeliveryAddressDescription)
{
    Settings settings;
    CustomerRecord a;
    a.DeliveryBranchCode = QStringLiteral("BR1");
    a.AddressDescription = QStringLiteral(" ");
    a.CompanyName = QStringLiteral("  ");
    a.Postcode = QStringLiteral("LS1 1AA");
    // With false, a blank description falls to the company name even when that is blank as well.
    EXPECT_EQ(deliveryAddressDescription(a, settings, false), QStringLiteral("  "));
    // With true, a blank company name is passed over for the postcode.
    EXPECT_EQ(deliveryAddressDescription(a, settings, true), QStringLiteral("LS1 1AA"));
    a.CompanyName = QStringLiteral("Acme");
    // A company name that is not blank comes before the postcode.
    EXPECT_EQ(deliveryAddressDescription(a, settings, true), QStringLiteral("Acme"));
    a.AddressDescription = QStringLiteral("Depot");
    EXPECT_EQ(deliveryAddressDescription(a, settings, false), QStringLiteral("Depot"));
    settings.chkProgressUseAddressDescription = QStringLiteral("1");
    // With chkProgressUseAddressDescription set to 1, the reference replaces the description.
    EXPECT_EQ(deliveryAddressDescription(a, settings, false), QStringLiteral("BR1"));
    a.DeliveryBranchCode.clear();
    // With that setting on and no reference, the result is empty: there is no fallback to the
    // company name or the postcode.
    EXPECT_EQ(deliveryAddressDescription(a, settings, true), QString());
}

} // namespace
} // namespace quorvel
