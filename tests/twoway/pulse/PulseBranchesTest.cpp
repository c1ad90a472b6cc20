/*
 * Checks that Pulse head-office branches and delivery addresses become web address rows, and that
 * branches with an e-mail address, and their contacts, become web users. The fixture seeds the
 * Pulse tables. importAll runs the delivery-address import and then the branch import on one
 * PulseRun. Each test then reads the web tables back as sorted text rows, or counts their rows. A
 * second import must update the existing rows in place. The failure test drops a web column so
 * that the address insert fails and a report is written.
 */
#include "twoway/pulse/PulseAddresses.h"
#include "twoway/pulse/PulseBranches.h"

#include "core/AppState.h"
#include "core/Settings.h"
#include "platform/CustomerRecord.h"
#include "support/QtPrinters.h"
#include "twoway/pulse/PulseFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::PulseFixture;
using testing::lines;
using testing::tableRows;

// Sorting by idOP gives a fixed order. A delivery address has the form "custId_addId" (10_1, 11_1)
// and a branch has its bare CustID (11, 12), so the expected rows come out as 10_1, 11, 11_1, 12.
const QString kAddresses = QStringLiteral(
    "SELECT idCustomer, description, address, address1, city, zip, state, countryCode, active, idOP,"
    " BackOfficeAccount FROM addresses ORDER BY idOP");

// Binds the 17 values in the column order of the INSERT. CustBranchSW decides whether a row is a
// branch: rows with -1 and 1 are imported and the row with 0 is not. CustHOAcc holds the
// head-office code that the branch import is asked for.
void addCustomer(PulseFixture& f, const QVariantList& values)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Customers (CustID, CustCode, CustName, CustEmail, CustContact1,"
                                " CustContact2, CustPhone1, CustPhone2, CustMainPhone, CustFax, CustStreet1,"
                                " CustStreet2, CustTown, CustCounty, CustPostCode, CustBranchSW, CustHOAcc)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 values);
}

// DelStreet2 is always NULL, and the town and county are fixed. The first street line is built
// from addId, so an addId of 1 gives "1 Dock's Rd", whose apostrophe shows up as &#39; in the web
// rows.
void addDelivery(PulseFixture& f, int custId, int addId, const QVariant& name, const QString& postcode)
{
    f.pulse.exec(QStringLiteral("INSERT INTO Delivery_Addresses (DelCustID, DelAddID, DelName, DelStreet1,"
                                " DelStreet2, DelTown, DelCounty, DelPostCode) VALUES (?, ?, ?, ?, NULL, ?, ?, ?)"),
                 {custId, addId, name, QStringLiteral("%1 Dock's Rd").arg(addId), QStringLiteral("Hull"),
                  QStringLiteral("E Yorks"), postcode});
}

// Head office HO 1 with two branches (one with an e-mail address, one
// without) and a row that names it but is no branch.
void headOfficeWithBranches(PulseFixture& f)
{
    // A default QVariant binds as SQL NULL for each empty Pulse column.
    const QVariant null;
    addCustomer(f, {10, QStringLiteral("HO 1"), QStringLiteral("Head"), QStringLiteral("ho@example.com"), null, null,
                    null, null, null, null, null, null, null, null, null, 0, null});
    addCustomer(f, {11, QStringLiteral("BR1"), QStringLiteral("Branch O'One"), QStringLiteral("br1@example.com"),
                    QStringLiteral("Mrs Ann Lee"), null, QStringLiteral("0100"), null, QStringLiteral("0200"),
                    QStringLiteral("0300"), QStringLiteral("1 Road"), null, QStringLiteral("Leeds"),
                    QStringLiteral("W Yorks LS1"), QStringLiteral("LS1"), -1, QStringLiteral("HO 1")});
    // BR2 has no name, an e-mail made only of spaces and CustBranchSW 1. It still gets an address,
    // named by its postcode, but no web user.
    addCustomer(f, {12, QStringLiteral("BR2"), null, QStringLiteral("  "), null, QStringLiteral("Bob Ray"), null,
                    QStringLiteral("0400"), null, null, QStringLiteral("2 Lane"), QStringLiteral("Holbeck"),
                    QStringLiteral("Leeds"), QStringLiteral("LS2"), QStringLiteral("LS2"), 1, QStringLiteral("HO 1")});
    // Names HO 1 but has CustBranchSW 0, so no address or user may come from it.
    addCustomer(f, {13, QStringLiteral("NOTBR"), QStringLiteral("Not a branch"), null, null, null, null, null, null,
                    null, null, null, null, null, null, 0, QStringLiteral("HO 1")});
    // The head office's own delivery address, which becomes idOP 10_1 under web customer 500.
    addDelivery(f, 10, 1, QStringLiteral("Depot"), QStringLiteral("HU1"));
    // A branch delivery address with a NULL DelName, so the import has to name it by its postcode,
    // HU2.
    addDelivery(f, 11, 1, QVariant(), QStringLiteral("HU2"));
    // A web contact (WebContact -1) of branch 11 becomes a second user of that branch, with the
    // branch code as password.
    f.pulse.exec(QStringLiteral("INSERT INTO Contacts (ConCustID, ConName, ConEmail, ConPhone, WebContact)"
                                " VALUES (11, 'Tom Hill', 'tom@example.com', '0500', -1)"));
}

// The address id 77 comes back as idAddressInvoice of the branch user Ann Lee, while the contact
// Tom Hill is left with NULL.
CustomerRecord headOfficeRecord()
{
    CustomerRecord r = gBlankCustomerRecord;
    r.WebAddressId = QStringLiteral("77");
    return r;
}

// Delivery addresses of Pulse customer "10" are imported first and the branches of "HO 1" second,
// both under web customer "500" and on the same run.
void importAll(PulseFixture& f)
{
    PulseRun run = f.run();
    ImportPulseDeliveryAddresses(run, QStringLiteral("10"), QStringLiteral("500"));
    ImportPulseBranches(run, QStringLiteral("HO 1"), QStringLiteral("500"), headOfficeRecord(), QString());
}

TEST(PulseBranches, BranchesBecomeAddressesUsersAndBringTheirOwnAddressesAndContacts)
{
    PulseFixture f(QStringLiteral("pulse_branches"));
    ASSERT_TRUE(f.ready());
    // Every expected row has countryCode=GB, taken from this setting.
    f.p.settings.txtPulseDefaultCountryCode = QStringLiteral("GB");
    headOfficeWithBranches(f);
    importAll(f);

    // The user rows expect title-free names ("Mrs Ann Lee" gives name Ann, lastName Lee), the
    // branch code as password, and CustMainPhone (0200) rather than CustPhone1 (0100) as
    // userPhone.
    EXPECT_EQ(tableRows(f.web.db(), kAddresses),
              lines(QStringList{
                  QStringLiteral("idCustomer=500|description=Depot|address=1 Dock&#39;s Rd|address1=|city=Hull|"
                                 "zip=HU1|state=E Yorks|countryCode=GB|active=-1|idOP=10_1|BackOfficeAccount=NULL"),
                  // Lines by position: without CustStreet2 the town is the second line and the county
                  // (its postcode taken out) the third.
                  QStringLiteral("idCustomer=500|description=Branch O&#39;One|address=1 Road|address1=Leeds|"
                                 "city=W Yorks|zip=LS1|state=|countryCode=GB|active=-1|idOP=11|BackOfficeAccount=BR1"),
                  // A branch's own delivery address, named by its postcode.
                  QStringLiteral("idCustomer=500|description=HU2|address=1 Dock&#39;s Rd|address1=|city=Hull|"
                                 "zip=HU2|state=E Yorks|countryCode=GB|active=-1|idOP=11_1|BackOfficeAccount=BR1"),
                  // No company: named by its postcode; a county equal to the postcode adds no line.
                  QStringLiteral("idCustomer=500|description=LS2|address=2 Lane|address1=Holbeck|city=Leeds|"
                                 "zip=LS2|state=|countryCode=GB|active=-1|idOP=12|BackOfficeAccount=BR2"),
              }));
    // Both users of branch 11 expect the id of the address row whose idOP is '11' as their
    // delivery address.
    const QString branchAddress =
        f.web.scalar(QStringLiteral("SELECT idAddress FROM addresses WHERE idOP = '11'")).toString();
    // The branch with an e-mail address gets a user; the contact of the branch one too.
    EXPECT_EQ(tableRows(f.web.db(), QStringLiteral("SELECT name, lastName, userCompanyName, email, password,"
                                                   " userPhone, userFax, idAddressDelivery, idAddressInvoice,"
                                                   " idCustomer FROM customers_users ORDER BY email")),
              lines(QStringList{QStringLiteral("name=Ann|lastName=Lee|userCompanyName=Branch O&#39;One|"
                                               "email=br1@example.com|password=BR1|userPhone=0200|userFax=0300|"
                                               "idAddressDelivery=%1|idAddressInvoice=77|idCustomer=500")
                                    .arg(branchAddress),
                                QStringLiteral("name=Tom|lastName=Hill|userCompanyName=Branch O&#39;One|"
                                               "email=tom@example.com|password=BR1|userPhone=0500|userFax=|"
                                               "idAddressDelivery=%1|idAddressInvoice=NULL|idCustomer=500")
                                    .arg(branchAddress)}));
    // One settings row for each of the two new users.
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_settings")), 2);

    // Again: addresses updated in place, no second user.
    f.pulse.exec(QStringLiteral("UPDATE Customers SET CustTown = 'York' WHERE CustID = 12"));
    // After the town change on CustID 12 the second import must keep 4 address rows, rewrite only
    // the city of idOP '12', and add no user or settings row.
    importAll(f);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM addresses")), 4);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE idOP = '12' AND city = 'York'")), 1);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 2);
    EXPECT_EQ(f.webCount(QStringLiteral("SELECT COUNT(*) FROM customers_settings")), 2);
    // Streams the error text so that a failure shows what the import reported.
    EXPECT_TRUE(f.p.state.ErrorText.isEmpty()) << f.p.state.ErrorText.toStdString();
}

// With the state column gone, the address insert on the web side fails. The report header must
// then carry "Tracking Ref: 53.12" and the Pulse code "10" that was passed in. CustomersBadCount
// stays 0, so the failure is not counted against the customer.
TEST(PulseBranches, FailedDeliveryAddressesAreReportedAndTheCustomerGoesOn)
{
    PulseFixture f(QStringLiteral("pulse_addresses_fail"));
    ASSERT_TRUE(f.ready());
    headOfficeWithBranches(f);
    f.web.exec(QStringLiteral("ALTER TABLE addresses DROP COLUMN state"));
    PulseRun run = f.run();
    ImportPulseDeliveryAddresses(run, QStringLiteral("10"), QStringLiteral("500"));
    EXPECT_TRUE(f.p.state.ErrorText.startsWith(QStringLiteral("\r\n\r\nError encountered in Pulse 2-way\r\n"
                                                              "Tracking Ref: 53.12\r\nPulse customer code: 10\r\n")))
        << f.p.state.ErrorText.toStdString();
    EXPECT_EQ(f.p.state.counters.CustomersBadCount, 0);
}

} // namespace
} // namespace quorvel
