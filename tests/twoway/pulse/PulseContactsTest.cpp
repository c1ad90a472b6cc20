/*
 * Checks how ImportPulseContacts turns the contacts of one Pulse customer into web users. The
 * owner supplies the Pulse CustID, the web customer, the address ids, the company name and the
 * code used as password. A contact whose e-mail already belongs to a web user updates that user in
 * place. A new contact is inserted together with one customers_settings row. chkCheckWebContacts
 * limits the import to contacts flagged for the web. A contact without a name, or a failing web
 * statement, makes the call return false and writes a report with a "PEPC" tracking reference.
 */
#include "twoway/pulse/PulseContacts.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PulseFixture;
using testing::lines;
using testing::tableRows;

const QString kUsers = QStringLiteral(
    "SELECT name, lastName, userCompanyName, email, password, userPhone, userFax, idCustomerType,"
    " idAddressDelivery, idAddressInvoice, active, idCustomer FROM customers_users ORDER BY email");

// Field by field, the expected rows show: "7" is the Pulse CustID matched against ConCustID; "500"
// is the web idCustomer; "2" is idCustomerType; delivery is idAddressDelivery; "30" is
// idAddressInvoice and also the delivery address when delivery is empty; then the company name,
// and "ONE 1", which is both the password and the Pulse code in reports.
PulseContactsOwner owner(const QString& delivery = QStringLiteral("31"))
{
    return PulseContactsOwner{QStringLiteral("7"),  QStringLiteral("500"),        QStringLiteral("2"),    delivery,
                              QStringLiteral("30"), QStringLiteral("O'Neil Ltd"), QStringLiteral("ONE 1")};
}

// Defaults make a web contact (-1) of the owner's CustID 7. Passing another CustID puts the
// contact outside the import.
void addContact(PulseFixture& f, const QVariant& name, const QVariant& email, const QVariant& phone, int web = -1,
                int custId = 7)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact)"
                                " VALUES (?, ?, ?, ?, ?)"),
                 {custId, name, email, phone, web});
}

TEST(PulseContacts, NewContactsBecomeUsersAndKnownOnesAreUpdated)
{
    PulseFixture f(QStringLiteral("pulse_contacts"));
    ASSERT_TRUE(f.ready());
    // A web user with this e-mail exists already (stored upper-case here, and
    // with the shop's form of "'").
    f.web.exec(QStringLiteral("INSERT INTO customers_users (name, lastName, email, userPhone, userFax, idCustomer)"
                              " VALUES ('Old', 'Name', 'PAT.O&#39;HARE@EXAMPLE.COM', '1', '99', 400)"));
    // Expected as name John and lastName "Adam Smith Junior": the "Mr" and the final "Extra" are
    // gone. The apostrophe in the phone is stored as &#39;.
    addContact(f, QStringLiteral("Mr John Adam Smith Junior Extra"), QStringLiteral("john@example.com"),
               QStringLiteral("0113 'A"));
    // The NULL phone empties userPhone, and the old fax '99' is emptied too. Password, type,
    // address ids, active and idCustomer 400 are left as they were, because an update does not set
    // them.
    addContact(f, QStringLiteral("Dr. Pat O'Hare"), QStringLiteral("pat.o'hare@example.com"), QVariant());
    // An e-mail of spaces only makes no user.
    addContact(f, QStringLiteral("Nobody Mailed"), QStringLiteral("   "), QStringLiteral("1"));
    // Belongs to CustID 8, not the owner's 7, so it is skipped.
    addContact(f, QStringLiteral("Other Customer"), QStringLiteral("other@example.com"), QVariant(), -1, 8);
    PulseRun run = f.run();

    ASSERT_TRUE(ImportPulseContacts(run, owner(), QString()));

    EXPECT_EQ(tableRows(f.web.db(), kUsers),
              lines(QStringList{
                  QStringLiteral("name=John|lastName=Adam Smith Junior|userCompanyName=O&#39;Neil Ltd|"
                                 "email=john@example.com|password=ONE 1|userPhone=0113 &#39;A|userFax=|"
                                 "idCustomerType=2|idAddressDelivery=31|idAddressInvoice=30|active=-1|idCustomer=500"),
                  // Updated in place: name, company and telephone; the fax emptied.
                  QStringLiteral("name=Pat|lastName=O&#39;Hare|userCompanyName=O&#39;Neil Ltd|"
                                 "email=PAT.O&#39;HARE@EXAMPLE.COM|password=NULL|userPhone=|userFax=|"
                                 "idCustomerType=NULL|idAddressDelivery=NULL|idAddressInvoice=NULL|active=NULL|"
                                 "idCustomer=400"),
              }));
    // John's new idUser, needed to check the settings row that was made for him.
    const QString john = f.web
                             .scalar(QStringLiteral("SELECT idUser FROM customers_users WHERE email = ?"),
                                     {QStringLiteral("john@example.com")})
                             .toString();
    // Only John, the new user, gets a settings row. The updated Pat does not.
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT maximumProductOrderValue, maximumLineOrderValue,"
                                                   " maximumTotalOrderValue, maximumSpendTimeFrame,"
                                                   " maximumSpendTimeFrameDate, administrator, allowOrders,"
                                                   " allowDepartmentSelection, allowCostCentreSelection,"
                                                   " allowAddressSelection, authoriseAllOrders, costCentre, department,"
                                                   " idCustomer, idUser FROM customers_settings")),
              lines(
                  QStringList{QStringLiteral("maximumProductOrderValue=0|maximumLineOrderValue=0|"
                                             "maximumTotalOrderValue=0|maximumSpendTimeFrame=0|"
                                             "maximumSpendTimeFrameDate=0|administrator=0|allowOrders=-1|"
                                             "allowDepartmentSelection=0|allowCostCentreSelection=0|"
                                             "allowAddressSelection=-1|authoriseAllOrders=-1|costCentre=0|department=0|"
                                             "idCustomer=500|idUser=")
                              + john}));

    // A second run updates, and makes no second user.
    PulseRun again = f.run();
    // Running again must update the same rows, leaving 2 users and 1 settings row.
    ASSERT_TRUE(ImportPulseContacts(again, owner(), QString()));
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 2);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_settings")), 1);
}

// With the setting at "1", WebContact -1 and 1 are both taken as yes and 0 is skipped. With an
// empty delivery id, the invoice address 30 fills both address columns.
TEST(PulseContacts, OnlyWebContactsWhenAskedAndTheInvoiceAddressStandsInForDelivery)
{
    PulseFixture f(QStringLiteral("pulse_contacts_web"));
    ASSERT_TRUE(f.ready());
    f.p.settings.chkCheckWebContacts = QStringLiteral("1");
    addContact(f, QStringLiteral("Web Yes"), QStringLiteral("yes@example.com"), QVariant(), -1);
    addContact(f, QStringLiteral("Web One"), QStringLiteral("one@example.com"), QVariant(), 1); // SQLite's Yes
    addContact(f, QStringLiteral("Web No"), QStringLiteral("no@example.com"), QVariant(), 0);
    PulseRun run = f.run();
    ASSERT_TRUE(ImportPulseContacts(run, owner(QString()), QString()));
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT email, idAddressDelivery, idAddressInvoice"
                                                   " FROM customers_users ORDER BY email")),
              lines(QStringList{QStringLiteral("email=one@example.com|idAddressDelivery=30|idAddressInvoice=30"),
                                QStringLiteral("email=yes@example.com|idAddressDelivery=30|idAddressInvoice=30")}));

    // With the setting at "0", the WebContact flag is ignored, so "Web No" is added as a third
    // user.
    f.p.settings.chkCheckWebContacts = QStringLiteral("0");
    PulseRun again = f.run();
    ASSERT_TRUE(ImportPulseContacts(again, owner(), QString()));
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 3);
}

// The NULL ConName stops the contacts: the call returns false, the customer is counted bad once,
// and the report names "PEPC 1" and the owner's code "ONE 1". The header also reaches the log.
TEST(PulseContacts, ContactWithoutANameEndsTheContactsWithAReport)
{
    PulseFixture f(QStringLiteral("pulse_contacts_noname"));
    ASSERT_TRUE(f.ready());
    addContact(f, QStringLiteral("First Fine"), QStringLiteral("first@example.com"), QVariant());
    addContact(f, QVariant(), QStringLiteral("noname@example.com"), QVariant());
    PulseRun run = f.run();
    EXPECT_FALSE(ImportPulseContacts(run, owner(), QString()));
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 1);
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("\r\n\r\nError encountered in Pulse 2-way\r\n"
                                                            "Tracking Ref: PEPC 1\r\nPulse customer code: ONE 1\r\n")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_TRUE(f.log().contains(QStringLiteral("Error encountered in Pulse 2-way"))) << f.log().toStdString();
}

// With customers_settings dropped, the statement that adds the settings row fails, and the report
// names "PEPC 6".
TEST(PulseContacts, FailedWebStatementEndsTheContacts)
{
    PulseFixture f(QStringLiteral("pulse_contacts_fail"));
    ASSERT_TRUE(f.ready());
    addContact(f, QStringLiteral("Ann Bee"), QStringLiteral("ann@example.com"), QVariant());
    f.web.exec(QStringLiteral("DROP TABLE customers_settings"));
    PulseRun run = f.run();
    EXPECT_FALSE(ImportPulseContacts(run, owner(), QString()));
    EXPECT_TRUE(f.p.state.ErrorText.contains(QStringLiteral("Tracking Ref: PEPC 6")))
        << f.p.state.ErrorText.toStdString();
}

} // namespace
} // namespace quorvel
