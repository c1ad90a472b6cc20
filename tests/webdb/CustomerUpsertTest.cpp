/*
 * Tests the customer writer and its value helpers. splitContactName, webCountryCode,
 * webSecondAddressLine and webAddressLines are checked directly. InsertTirovanCustomer is then run
 * through upsert against a fixture database to create, update, adopt, complete or refuse a
 * customer with its address, users and settings. upsert gathers the id, the message and the list
 * of new users that the writer fills, and row flattens one result row to column=value texts so a
 * whole row compares in one assertion. The tests use the fixture's failWhen hook to stop the
 * writer at chosen statements, and its log, statement list, clock and settings to watch and steer
 * it.
 */
#include "webdb/CustomerUpsert.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/WebWriteFailure.h"
#include "support/QtPrinters.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbFixture.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::TestWebDatabase;
using testing::WebDbFixture;

CustomerRecord janeSmith(const QString& account)
{
    // Builds the common back-office record: the name has a title and extra words, the company and
    // postcode carry apostrophes, the address has five lines and the email field holds two
    // addresses separated by ';', each of which becomes a web user.
    CustomerRecord c;
    c.AccountCode = account;
    c.Name = QStringLiteral("Mrs Jane Mary Ann Smith Extra");
    c.CompanyName = QStringLiteral("O'Hara & Co");
    // Five lines, as the Progress link gives them: the third joins the second.
    c.Address = QStringLiteral("1 High St\r\nHolbeck\r\nCanal Wharf\r\nLeeds\r\nW Yorks");
    c.Postcode = QStringLiteral("LS1 'A");
    c.Telephone = QStringLiteral("0113 496 0000");
    c.Fax = QStringLiteral("0113 496 0001");
    c.Mobile = QStringLiteral("07700 900001");
    c.Email = QStringLiteral("Jane@Example.com;bob@example.com");
    c.DefaultPaymentMethod = QStringLiteral("account");
    c.Gender = QStringLiteral("F");
    c.ReceiveNewsletter = 1;
    c.EnforcePONumber = 1;
    c.CountryCode = QStringLiteral("uk");
    // A single empty delivery reference means no delivery address to copy; the creation test adds
    // a real reference after it.
    c.DeliveryAddressRefs = QStringList{QString()};
    return c;
}

// Holds the writer's three outputs; users starts with one empty entry, the shape the writer leaves
// when it adds no user.
struct Upsert {
    QString id;
    QString message;
    NewWebUserList users{NewWebUserEntry{}};
};

// Calls the writer with true and no outcome pointer, so a refusal reaches the caller only through
// message and the log.
Upsert upsert(WebDbFixture& f, CustomerRecord& c, const CustomerUpdateFlags& flags = {})
{
    Upsert u;
    u.id = InsertTirovanCustomer(f.p.ctx, f.connection, c, true, u.message, flags, u.users);
    return u;
}

// One row of `sql` as "column=value" texts, in column order ("NULL" for null).
QStringList row(TestWebDatabase& web, const QString& sql, const QVariantList& params = {})
{
    const SqlRows rows = web.rows(sql, params);
    QStringList out;
    // Any count other than one is returned as "rows=N", so a mismatch shows in the assertion
    // output instead of reading a row that does not exist.
    if (rows.size() != 1) {
        out << QStringLiteral("rows=%1").arg(rows.size());
        return out;
    }
    for (const QString& column : rows.columns())
        out << column + QLatin1Char('=')
                   + (rows.isNull(0, column) ? QStringLiteral("NULL") : rows.value(0, column).toString());
    return out;
}

// Counts customers by account, which shows whether a run created, reused or refused one.
int customersOf(WebDbFixture& f, const QString& account)
{
    return f.count(QStringLiteral("SELECT COUNT(*) FROM customers WHERE visionAccount = ?"), {account});
}

TEST(WebCustomerValues, ContactNamesAndCountryCodes)
{
    // Each case gives a full name and the expected first and last parts; Prince alone leaves the
    // last part empty, and an empty name gives two empty parts.
    const struct {
        const char* name;
        const char* first;
        const char* last;
    } names[] = {
        {"Mrs Jane Mary Ann Smith Extra", "Jane", "Mary Ann Smith"},
        {"Dr. John Watson", "John", "Watson"},
        {"Anne Miss Ms Bloggs", "Anne", "Bloggs"}, // a title in the middle goes too
        {"mr lower case", "mr", "lower case"},     // titles are matched with their case
        {"Prince", "Prince", ""},
        {"", "", ""},
        {"Two  Blanks", "Two", " Blanks"}, // single blanks split: an empty word stays
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        // Titles are dropped and the first word left becomes the first name; the first case shows
        // that Extra does not reach the last name either.
        const ContactName split = splitContactName(QString::fromUtf8(n.name));
        EXPECT_EQ(split.first, QString::fromUtf8(n.first));
        EXPECT_EQ(split.last, QString::fromUtf8(n.last));
    }
    // Any case of uk becomes GB, an empty or all-space code takes the default passed second, and
    // other codes pass through unchanged, case included.
    const struct {
        const char* code;
        const char* stored;
    } countries[] = {{"uk", "GB"}, {"Uk", "GB"}, {"UK", "GB"}, {"", "IE"}, {"   ", "IE"}, {"fr", "fr"}, {"GB", "GB"}};
    for (const auto& c : countries) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(webCountryCode(QString::fromLatin1(c.code), QStringLiteral("IE")), QString::fromLatin1(c.stored));
    }
    // The default is mapped too: an empty code with default uk gives GB.
    EXPECT_EQ(webCountryCode(QString(), QStringLiteral("uk")), QStringLiteral("GB"));
}

// The shop's addresses have four line columns: a line that has no column
// of its own is joined to the second, never dropped.
TEST(WebCustomerValues, NoAddressLineIsLostInTheFourColumns)
{
    // Address2 and Address3 share the shop's second column with ", " between them; a part that is
    // empty or only blanks is left out together with its separator.
    const struct {
        const char* address2;
        const char* address3;
        const char* second;
    } seconds[] = {{"Holbeck", "Canal Wharf", "Holbeck, Canal Wharf"},
                   {"", "Canal Wharf", "Canal Wharf"},
                   {"  ", "Canal Wharf", "Canal Wharf"},
                   {"Holbeck", "", "Holbeck"},
                   {"Holbeck", "   ", "Holbeck"},
                   {"", "", ""}};
    for (const auto& c : seconds) {
        SCOPED_TRACE(std::string(c.address2) + "/" + c.address3);
        EXPECT_EQ(webSecondAddressLine(QString::fromLatin1(c.address2), QString::fromLatin1(c.address3)),
                  QString::fromLatin1(c.second));
    }
    // Up to four CR LF lines fill the four columns in order; with more, the first line stays
    // address, the last two become city and state, and every line between joins address1 with ",
    // ".
    const struct {
        const char* address;
        QStringList columns; // address, address1, city, state
    } wholes[] = {
        {"1 Mill Lane\r\nLeeds", {"1 Mill Lane", "Leeds", "", ""}},
        {"1 Mill Lane\r\nHolbeck\r\nLeeds\r\nW Yorks", {"1 Mill Lane", "Holbeck", "Leeds", "W Yorks"}},
        {"1 Mill Lane\r\nHolbeck\r\nCanal Wharf\r\nLeeds\r\nW Yorks",
         {"1 Mill Lane", "Holbeck, Canal Wharf", "Leeds", "W Yorks"}},
        {"Unit 1\r\nMill Lane\r\nHolbeck\r\nCanal Wharf\r\nLeeds\r\nW Yorks",
         {"Unit 1", "Mill Lane, Holbeck, Canal Wharf", "Leeds", "W Yorks"}},
    };
    for (const auto& c : wholes) {
        SCOPED_TRACE(c.address);
        const WebAddressLines lines = webAddressLines(QString::fromLatin1(c.address));
        EXPECT_EQ((QStringList{lines.lines[0], lines.lines[1], lines.lines[2], lines.lines[3]}), c.columns);
    }
}

TEST(CustomerUpsert, CreatesCustomerAddressUsersAndSettings)
{
    WebDbFixture f(QStringLiteral("customer_create"));
    ASSERT_TRUE(f.ready());
    const QString account = QStringLiteral("ACC'01\\X"); // a key: stored exactly as it stands
    CustomerRecord c = janeSmith(account);
    // A second delivery reference is given, so the log line for a reference that is not copied can
    // be checked.
    c.DeliveryAddressRefs = QStringList{QString(), QStringLiteral("BR-7")};
    const Upsert u = upsert(f, c);
    ASSERT_FALSE(u.id.isEmpty()) << u.message.toStdString();
    EXPECT_TRUE(u.message.isEmpty());

    // Only one address exists, so the scalar reads its id; MIN(idUser) is the first user, the one
    // the customer row points to.
    const QString idAddress = f.web.scalar(QStringLiteral("SELECT idAddress FROM addresses")).toString();
    const QString idUser = f.web.scalar(QStringLiteral("SELECT MIN(idUser) FROM customers_users")).toString();
    // The title and the trailing word go from the name; company and postcode are entity-escaped;
    // only the first email is the customer's; type 2, active -1; gender F is stored as 2; the
    // account stands unescaped both in visionAccount and as the password.
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT idCustomer, name, lastName, customerCompany, email, phone, fax, "
                                        "mobileNumber, idCustomerType, active, visionAccount, password, gender, "
                                        "receiveNewsletter, registrationDate = CURDATE() AS today, EnforcePONumber, "
                                        "idUser, idAddress FROM customers")),
              (QStringList{QStringLiteral("idCustomer=") + u.id, QStringLiteral("name=Jane"),
                           QStringLiteral("lastName=Mary Ann Smith"), QStringLiteral("customerCompany=O&#39;Hara & Co"),
                           QStringLiteral("email=Jane@Example.com"), QStringLiteral("phone=0113 496 0000"),
                           QStringLiteral("fax=0113 496 0001"), QStringLiteral("mobileNumber=07700 900001"),
                           QStringLiteral("idCustomerType=2"), QStringLiteral("active=-1"),
                           QStringLiteral("visionAccount=") + account, QStringLiteral("password=") + account,
                           QStringLiteral("gender=2"), QStringLiteral("receiveNewsletter=-1"),
                           QStringLiteral("today=1"), QStringLiteral("EnforcePONumber=-1"),
                           QStringLiteral("idUser=") + idUser, QStringLiteral("idAddress=") + idAddress}));
    // The five lines are mapped as webAddressLines does, uk becomes GB, idOP holds the account,
    // and BackOfficeAccount is 0.
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT idCustomer, description, address, address1, city, zip, state, "
                                        "countryCode, active, idOP, BackOfficeAccount FROM addresses")),
              (QStringList{QStringLiteral("idCustomer=") + u.id, QStringLiteral("description=O&#39;Hara & Co"),
                           QStringLiteral("address=1 High St"), QStringLiteral("address1=Holbeck, Canal Wharf"),
                           QStringLiteral("city=Leeds"), QStringLiteral("zip=LS1 &#39;A"),
                           QStringLiteral("state=W Yorks"), QStringLiteral("countryCode=GB"),
                           QStringLiteral("active=-1"), QStringLiteral("idOP=") + account,
                           QStringLiteral("BackOfficeAccount=0")}));
    // In customers_users the same password is stored with the apostrophe entity-escaped, unlike
    // customers.password; the backslash is kept.
    const QString storedPassword = QStringLiteral("ACC&#39;01\\X");
    // Each address in the email field becomes its own user with the same split name and the one
    // address as both delivery and invoice address.
    for (const char* email : {"Jane@Example.com", "bob@example.com"}) {
        SCOPED_TRACE(email);
        EXPECT_EQ(row(f.web,
                      QStringLiteral("SELECT name, lastName, userCompanyName, password, userPhone, userFax, "
                                     "userMobile, idCustomerType, idAddressDelivery, idAddressInvoice, active, "
                                     "idCostCentre, idDepartment, idCustomer, gender, newsletter "
                                     "FROM customers_users WHERE email = ?"),
                      {QString::fromLatin1(email)}),
                  (QStringList{QStringLiteral("name=Jane"), QStringLiteral("lastName=Mary Ann Smith"),
                               QStringLiteral("userCompanyName=O&#39;Hara & Co"),
                               QStringLiteral("password=") + storedPassword, QStringLiteral("userPhone=0113 496 0000"),
                               QStringLiteral("userFax=0113 496 0001"), QStringLiteral("userMobile=07700 900001"),
                               QStringLiteral("idCustomerType=2"), QStringLiteral("idAddressDelivery=") + idAddress,
                               QStringLiteral("idAddressInvoice=") + idAddress, QStringLiteral("active=-1"),
                               QStringLiteral("idCostCentre=0"), QStringLiteral("idDepartment=0"),
                               QStringLiteral("idCustomer=") + u.id, QStringLiteral("gender=2"),
                               QStringLiteral("newsletter=-1")}));
    }
    // Every spending limit is zero, so their sum is zero; the first user is administrator and may
    // order and pick addresses, but not cost centres or departments.
    EXPECT_EQ(
        row(f.web, QStringLiteral("SELECT maximumProductOrderValue + maximumLineOrderValue + maximumTotalOrderValue "
                                  "+ maximumSpendTimeFrame + maximumSpendTimeFrameDate AS zeros, administrator, "
                                  "allowOrders, allowDepartmentSelection, allowCostCentreSelection, "
                                  "allowAddressSelection, authoriseAllOrders, costCentre, department, idCustomer, "
                                  "idUser FROM customers_settings")),
        (QStringList{QStringLiteral("zeros=0"), QStringLiteral("administrator=-1"), QStringLiteral("allowOrders=-1"),
                     QStringLiteral("allowDepartmentSelection=0"), QStringLiteral("allowCostCentreSelection=0"),
                     QStringLiteral("allowAddressSelection=-1"), QStringLiteral("authoriseAllOrders=-1"),
                     QStringLiteral("costCentre=0"), QStringLiteral("department=0"),
                     QStringLiteral("idCustomer=") + u.id, QStringLiteral("idUser=") + idUser}));

    const QString name = QStringLiteral("Mrs Jane Mary Ann Smith Extra");
    // The writer appends one entry per new user after the initial empty one, with the full unsplit
    // name and the account as password.
    EXPECT_EQ(u.users, (NewWebUserList{{},
                                       {name, QStringLiteral("Jane@Example.com"), account},
                                       {name, QStringLiteral("bob@example.com"), account}}));
    // The writer also writes back into the record: the mapped country code, the address id and the
    // escaped postcode.
    EXPECT_EQ(c.CountryCode, QStringLiteral("GB"));
    EXPECT_EQ(c.WebAddressId, idAddress);
    EXPECT_EQ(c.Postcode, QStringLiteral("LS1 &#39;A"));
    // BR-7 is only logged; no delivery address is written for it.
    EXPECT_TRUE(f.log().contains(QStringLiteral("delivery address reference BR-7 not copied")))
        << f.log().toStdString();
}

TEST(CustomerUpsert, SecondRunUpdatesAndDuplicatesNothing)
{
    WebDbFixture f(QStringLiteral("customer_update"));
    ASSERT_TRUE(f.ready());
    CustomerRecord first = janeSmith(QStringLiteral("ACC02"));
    const QString id = upsert(f, first).id;
    ASSERT_FALSE(id.isEmpty());

    CustomerRecord c = janeSmith(QStringLiteral("ACC02"));
    // The second record changes name, phone and address (with an empty middle line), adds a
    // description, a third email address and a password, and switches the payment method to card.
    c.Name = QStringLiteral("Ms Janet Smith");
    c.Telephone = QStringLiteral("0200");
    c.Address = QStringLiteral("9 New Road\r\n\r\nYork");
    c.AddressDescription = QStringLiteral("Head Office");
    c.Email = QStringLiteral("JANE@example.COM;bob@example.com;carol@example.com");
    c.Password = QStringLiteral("s3cret'");
    c.DefaultPaymentMethod = QStringLiteral("card");
    c.ReceiveNewsletter = 0;
    c.EnforcePONumber = 0;
    // With the record's country empty, the default country setting below fills countryCode.
    c.CountryCode = QString();
    f.p.settings.txtPulseDefaultCountryCode = QStringLiteral("IE");
    CustomerUpdateFlags flags;
    // A flag of "0" leaves the PO flag open to update, so EnforcePONumber follows the record to 0.
    flags.dontUpdateEnforcePO = QStringLiteral("0");
    const Upsert u = upsert(f, c, flags);
    ASSERT_EQ(u.id, id) << u.message.toStdString();

    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM addresses")), 1);
    // The first two addresses match the stored users ignoring case, so only the third becomes a
    // new user.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 3);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_settings")), 1);
    // Only the new user is reported, with the record's password rather than the account.
    EXPECT_EQ(u.users, (NewWebUserList{{},
                                       {QStringLiteral("Ms Janet Smith"), QStringLiteral("carol@example.com"),
                                        QStringLiteral("s3cret'")}}));
    // The password is stored entity-escaped; type 1 follows the card payment method, where the
    // first run's account method gave 2.
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT password, idCustomerType FROM customers_users WHERE email = ?"),
                  {QStringLiteral("carol@example.com")}),
              (QStringList{QStringLiteral("password=s3cret&#39;"), QStringLiteral("idCustomerType=1")}));
    // The customer's email keeps the stored spelling of the first address rather than the record's
    // upper-case one.
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT name, lastName, phone, email, idCustomerType, receiveNewsletter, "
                                        "EnforcePONumber FROM customers")),
              (QStringList{QStringLiteral("name=Janet"), QStringLiteral("lastName=Smith"), QStringLiteral("phone=0200"),
                           QStringLiteral("email=Jane@Example.com"), QStringLiteral("idCustomerType=1"),
                           QStringLiteral("receiveNewsletter=0"), QStringLiteral("EnforcePONumber=0")}));
    // All three users, old ones included, follow the customer's new type.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users WHERE idCustomerType = 1")), 3);
    // Three lines with an empty middle one fill address, address1 and city in order, so address1
    // is empty, York is the city and state is empty.
    EXPECT_EQ(row(f.web,
                  QStringLiteral("SELECT description, address, address1, city, state, countryCode FROM addresses")),
              (QStringList{QStringLiteral("description=Head Office"), QStringLiteral("address=9 New Road"),
                           QStringLiteral("address1="), QStringLiteral("city=York"), QStringLiteral("state="),
                           QStringLiteral("countryCode=IE")}));

    // Every "don't update" flag set: type, newsletter, PO flag and address stay.
    CustomerRecord again = janeSmith(QStringLiteral("ACC02"));
    // A changed address that onlyCreateAddresses must leave unwritten.
    again.Address = QStringLiteral("Elsewhere");
    CustomerUpdateFlags keep;
    keep.onlyCreateAddresses = QStringLiteral("1");
    keep.dontUpdatePayMethod = QStringLiteral("1");
    keep.dontUpdateNewsletter = QStringLiteral("1");
    ASSERT_EQ(upsert(f, again, keep).id, id);
    // The name still updates, back to the original; type, newsletter and PO flag keep the previous
    // run's values.
    EXPECT_EQ(row(f.web,
                  QStringLiteral("SELECT name, idCustomerType, receiveNewsletter, EnforcePONumber FROM customers")),
              (QStringList{QStringLiteral("name=Jane"), QStringLiteral("idCustomerType=1"),
                           QStringLiteral("receiveNewsletter=0"), QStringLiteral("EnforcePONumber=0")}));
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT address FROM addresses")).toString(), QStringLiteral("9 New Road"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 3);
}

TEST(CustomerUpsert, EmailOfAnotherAccountIsRefused)
{
    WebDbFixture f(QStringLiteral("customer_conflict"));
    ASSERT_TRUE(f.ready());
    CustomerRecord other = janeSmith(QStringLiteral("OTHER"));
    ASSERT_FALSE(upsert(f, other).id.isEmpty());
    // The user count before the refused run, to prove the refusal adds no user.
    const int usersBefore = f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users"));

    CustomerRecord c = janeSmith(QStringLiteral("NEW01"));
    // The first address differs from OTHER's stored one only in case, which is enough to refuse
    // it.
    c.Email = QStringLiteral("jane@EXAMPLE.com;someone@example.com");
    const Upsert u = upsert(f, c);
    EXPECT_EQ(u.id, QString());
    // The message quotes the address as the record spells it and names the account that already
    // holds it.
    const QString expected = QStringLiteral(
        "The email address: jane@EXAMPLE.com already exists for back office account: OTHER\r\n\r\n"
        "If you want to set up this account with this email address and not use it against the existing "
        "Tirovan "
        "customer, you need to go into your \"Tirovan\" admin page and:\r\n"
        "Find the customer in the \"Customer Manager\" screen\r\n"
        "Go to the user in the \"Users\" tab\r\n"
        "And click the \"+ Edit User Information\" option\r\n"
        "You can then change the \"Email:\" to a nonsense email address so that you can then save this "
        "customer again.");
    EXPECT_EQ(u.message, expected);
    // The log line puts a prefix and the new account in front of the same message text.
    EXPECT_TRUE(
        f.log().contains(QStringLiteral("v 4.127.0 - NEW01 - The email address: jane@EXAMPLE.com already exists")))
        << f.log().toStdString();
    // A refusal leaves users as upsert set it up.
    EXPECT_EQ(u.users, NewWebUserList{NewWebUserEntry{}});
    EXPECT_EQ(customersOf(f, QStringLiteral("NEW01")), 0);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 1);
    // Nothing was written for the new account: no customer and no further user, though its second
    // address was free.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), usersBefore);
}

TEST(CustomerUpsert, WebCustomerWithBlankAccountIsAdopted)
{
    WebDbFixture f(QStringLiteral("customer_adopt"));
    ASSERT_TRUE(f.ready());
    // Two customers registered on the web shop: one by e-mail, one with no e-mail.
    f.web.exec(QStringLiteral("INSERT INTO addresses (idAddress, idCustomer, description, address) VALUES "
                              "(70, 7, 'Home', 'Old Street'), (80, 8, 'Home', 'Blank Lane')"));
    // Customer 7 has an account of one blank and customer 8 a NULL one; neither counts as a
    // back-office account.
    f.web.exec(
        QStringLiteral("INSERT INTO customers (idCustomer, name, email, visionAccount, idUser, idAddress) VALUES "
                       "(7, 'Web', 'jane@example.com', ' ', 700, 70), (8, 'NoMail', '', NULL, 800, 80)"));
    f.web.exec(QStringLiteral("INSERT INTO customers_users (idUser, idCustomer, email) VALUES "
                              "(700, 7, 'jane@example.com'), (800, 8, '')"));

    CustomerRecord c = janeSmith(QStringLiteral("ADOPT1"));
    const Upsert u = upsert(f, c);
    // The record's first email matches customer 7 ignoring case and 7's account is blank, so the
    // writer takes 7 over instead of creating a customer.
    EXPECT_EQ(u.id, QStringLiteral("7")) << u.message.toStdString();
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT visionAccount, name FROM customers WHERE idCustomer = 7")),
              (QStringList{QStringLiteral("visionAccount=ADOPT1"), QStringLiteral("name=Jane")}));
    // Customer 7's existing address 70 is overwritten; no second address is made.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT address FROM addresses WHERE idAddress = 70")).toString(),
              QStringLiteral("1 High St"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users WHERE idCustomer = 7")),
              2); // bob added
    // The record receives the adopted customer's address id.
    EXPECT_EQ(c.WebAddressId, QStringLiteral("70"));

    // A back-office customer without an e-mail address is new: it does not
    // take over the web customer whose e-mail is blank.
    CustomerRecord noMail = janeSmith(QStringLiteral("NOMAIL1"));
    noMail.Email.clear();
    const Upsert n = upsert(f, noMail);
    ASSERT_FALSE(n.id.isEmpty()) << n.message.toStdString();
    EXPECT_NE(n.id, QStringLiteral("8"));
    // Customer 8's account is still NULL.
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT visionAccount FROM customers WHERE idCustomer = 8")), QVariant());
    // Linked to its address though it has no user, and found again next time.
    EXPECT_EQ(row(f.web,
                  QStringLiteral("SELECT idUser, idAddress IS NOT NULL AS linked FROM customers WHERE idCustomer = ?"),
                  {n.id.toInt()}),
              (QStringList{QStringLiteral("idUser=NULL"), QStringLiteral("linked=1")}));
    // A second run finds the customer again by account, not by email, and makes no second customer
    // or address.
    EXPECT_EQ(upsert(f, noMail).id, n.id);
    EXPECT_EQ(customersOf(f, QStringLiteral("NOMAIL1")), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM addresses WHERE idCustomer = ?"), {n.id.toInt()}), 1);
}

TEST(CustomerUpsert, HalfWrittenCustomerIsCompletedNotCreatedAgain)
{
    // Where an earlier run stopped; the next run completes that customer.
    const char* stops[] = {
        "SELECT LAST_INSERT_ID() AS idCustomer", "INSERT INTO addresses",          "INSERT INTO customers_users",
        "SELECT LAST_INSERT_ID() AS idUser",     "INSERT INTO customers_settings", "UPDATE customers SET idUser",
    };
    for (const char* stop : stops) {
        SCOPED_TRACE(stop);
        WebDbFixture f(QStringLiteral("customer_half"));
        ASSERT_TRUE(f.ready());
        const QString account = QStringLiteral("HALF01");
        bool failed = false;
        // Only the first statement starting with the stop text fails; later statements, including
        // those of the repeat runs, run normally.
        f.script->failWhen = [&](const QString& sql) {
            if (failed || !sql.startsWith(QLatin1String(stop)))
                return false;
            failed = true;
            return true;
        };
        CustomerRecord c = janeSmith(account);
        const Upsert broken = upsert(f, c);
        // Checks that the stop text was reached at all, so an unmatched stop cannot pass
        // unnoticed.
        ASSERT_TRUE(failed);
        EXPECT_EQ(broken.id, QString());
        // The failure message names the account and ends with the database error text.
        EXPECT_TRUE(broken.message.startsWith(QStringLiteral("v 4.127.0 - Error occurred with customer update to "
                                                             "web site.\r\nBack Office Account Ref: HALF01\r\n")))
            << broken.message.toStdString();
        EXPECT_TRUE(broken.message.endsWith(QStringLiteral("\r\nInjected failure")));
        EXPECT_EQ(broken.users, NewWebUserList{NewWebUserEntry{}}); // left as it was
        // Each stop comes after the customer row is written, so exactly one row exists and every
        // later run must reuse its id.
        const QString halfId = f.web.scalar(QStringLiteral("SELECT MIN(idCustomer) FROM customers")).toString();

        // Run 2 completes the customer and run 3 must find it complete, with every count
        // unchanged.
        for (int run = 2; run <= 3; ++run) {
            SCOPED_TRACE(run);
            CustomerRecord again = janeSmith(account);
            const Upsert u = upsert(f, again);
            EXPECT_EQ(u.id, halfId) << u.message.toStdString();
            EXPECT_EQ(customersOf(f, account), 1);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM addresses")), 1);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 2);
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_settings")), 1);
            // The customer, its first user and its address point at one another both ways.
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers c, customers_users u, addresses a "
                                             "WHERE c.idUser = u.idUser AND u.email = 'Jane@Example.com' "
                                             "AND c.idAddress = a.idAddress AND a.idCustomer = c.idCustomer")),
                      1);
            // The settings row points at the same customer and the same user as the customer row.
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_settings s, customers c "
                                             "WHERE s.idUser = c.idUser AND s.idCustomer = c.idCustomer")),
                      1);
        }
    }
}

TEST(CustomerUpsert, MissingIdOpColumnFailsAtTheFirstStep)
{
    WebDbFixture f(QStringLiteral("customer_no_idop"));
    ASSERT_TRUE(f.ready());
    // With idOP gone the writer stops before inserting a customer.
    f.web.exec(QStringLiteral("ALTER TABLE addresses DROP COLUMN idOP"));
    CustomerRecord c = janeSmith(QStringLiteral("ACC03"));
    const Upsert u = upsert(f, c);
    EXPECT_EQ(u.id, QString());
    // The message names the account and the missing column.
    EXPECT_TRUE(u.message.contains(QStringLiteral("\r\nBack Office Account Ref: ACC03\r\naddresses idOP missing\r\n")))
        << u.message.toStdString();
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers")), 0);
}

TEST(CustomerUpsert, LostConnectionReopensTheSameSitesDatabase)
{
    TestWebDatabase siteOne(QStringLiteral("lost_site1"));
    WebDbFixture f(QStringLiteral("lost_site2"));
    ASSERT_TRUE(siteOne.ready());
    ASSERT_TRUE(f.ready());
    // The database setting lists both sites; this pass works on site 2.
    f.p.settings.txtDatabase = siteOne.name() + QLatin1Char(';') + f.web.name();

    CustomerRecord a = janeSmith(QStringLiteral("LOST-A"));
    a.Email = QStringLiteral("a@example.com");
    ASSERT_FALSE(upsert(f, a).id.isEmpty());

    // Asks the writer's own connection for its id, then kills that connection through the
    // fixture's other one, so the writer's next statement finds the connection lost.
    SqlRows rows;
    ASSERT_TRUE(f.connection.query(QStringLiteral("SELECT CONNECTION_ID() AS id"), {}, rows));
    f.web.exec(QStringLiteral("KILL CONNECTION %1").arg(rows.value(0, QStringLiteral("id")).toLongLong()));

    CustomerRecord b = janeSmith(QStringLiteral("LOST-B"));
    b.Email = QStringLiteral("b@example.com");
    const Upsert lost = upsert(f, b);
    EXPECT_EQ(lost.id, QString());
    // A lost connection gets its own message naming the account, instead of the general error
    // message.
    EXPECT_EQ(lost.message, QStringLiteral("v 4.127.0 - Quorvel lost its connection to the Tirovan MySQL server whilst "
                                           "processing Back Office Account Ref: LOST-B"));
    EXPECT_TRUE(f.log().contains(lost.message));
    // The writer reconnects to this pass's database, the second in the list, not the first.
    EXPECT_EQ(f.connection.databaseName(), f.web.name());

    CustomerRecord c = janeSmith(QStringLiteral("LOST-C"));
    c.Email = QStringLiteral("c@example.com");
    const Upsert next = upsert(f, c);
    ASSERT_FALSE(next.id.isEmpty()) << next.message.toStdString();
    ASSERT_TRUE(f.connection.query(QStringLiteral("SELECT DATABASE() AS db"), {}, rows));
    EXPECT_EQ(rows.value(0, QStringLiteral("db")).toString(), f.web.name());
    EXPECT_EQ(customersOf(f, QStringLiteral("LOST-C")), 1);
    EXPECT_EQ(customersOf(f, QStringLiteral("LOST-B")), 0); // not retried
    // Nothing reached the first site's database.
    EXPECT_EQ(siteOne.scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 0);
    // The lost connection was reported only through the message and the log; nothing was raised
    // through f.p.person.
    EXPECT_TRUE(f.p.person.messages.isEmpty());
}

TEST(CustomerUpsert, ABlankAccountIsRefusedByNameAndNeverLookedUp)
{
    WebDbFixture f(QStringLiteral("customer_blank_account"));
    ASSERT_TRUE(f.ready());
    // A shopper who registered on the web shop: no back-office account.
    f.web.exec(QStringLiteral("INSERT INTO addresses (idAddress, idCustomer, description, address) VALUES "
                              "(70, 7, 'Home', 'Shopper Street')"));
    f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, name, email, visionAccount, idUser, idAddress)"
                              " VALUES (7, 'Shopper', 'shopper@example.com', '', 700, 70)"));
    f.web.exec(QStringLiteral(
        "INSERT INTO customers_users (idUser, idCustomer, email) VALUES (700, 7, 'shopper@example.com')"));
    // A snapshot of the shopper's row, to prove no refused run touches it.
    const QStringList before = row(f.web, QStringLiteral("SELECT * FROM customers"));

    // An empty account and an all-space account are refused alike.
    for (const char* account : {"", "   "}) {
        SCOPED_TRACE(account);
        f.script->statements.clear();
        CustomerRecord c = janeSmith(QString::fromLatin1(account));
        Status outcome = Status::success();
        Upsert u;
        // With an outcome pointer the refusal also comes back as a data-refusal Status with the
        // same text, and no statement runs at all.
        u.id = InsertTirovanCustomer(f.p.ctx, f.connection, c, true, u.message, {}, u.users, &outcome);
        EXPECT_EQ(u.id, QString());
        EXPECT_EQ(u.message, QStringLiteral("The customer Mrs Jane Mary Ann Smith Extra (Jane@Example.com) has no"
                                            " back office account, so it was not written"));
        EXPECT_TRUE(isWebDataRefusal(outcome));
        EXPECT_EQ(outcome.errorText(), u.message);
        EXPECT_TRUE(f.statements().isEmpty()) << f.statements().join("\n").toStdString();
    }
    // Without a caller to report it, the writer logs the refusal itself.
    CustomerRecord c = janeSmith(QString());
    EXPECT_EQ(upsert(f, c).id, QString());
    EXPECT_TRUE(f.log().contains(QStringLiteral("has no back office account, so it was not written")));
    // The shopper's row, user and address are unchanged after all three refusals.
    EXPECT_EQ(row(f.web, QStringLiteral("SELECT * FROM customers")), before);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM addresses")), 1);
}

TEST(CustomerUpsert, EveryEmailAddressIsCheckedAgainstEveryWebUserOnBothRoads)
{
    WebDbFixture f(QStringLiteral("customer_every_email"));
    ASSERT_TRUE(f.ready());
    // OTHER's second user is known only as a user; SHOPPER's user belongs to
    // a web customer without an account.
    CustomerRecord other = janeSmith(QStringLiteral("OTHER"));
    other.Email = QStringLiteral("other@example.com;second@example.com");
    ASSERT_FALSE(upsert(f, other).id.isEmpty());
    // A web customer with a NULL account and no address whose only user holds the shopper's
    // address.
    f.web.exec(QStringLiteral("INSERT INTO customers (idCustomer, name, email, visionAccount, idUser, idAddress)"
                              " VALUES (50, 'Shopper', 'shopper@example.com', NULL, 500, NULL)"));
    f.web.exec(QStringLiteral(
        "INSERT INTO customers_users (idUser, idCustomer, email) VALUES (500, 50, 'shopper@example.com')"));
    CustomerRecord mine = janeSmith(QStringLiteral("MINE"));
    mine.Email = QStringLiteral("mine@example.com");
    const QString mineId = upsert(f, mine).id;
    ASSERT_FALSE(mineId.isEmpty());
    const int usersBefore = f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users"));

    // Three ways into the same clash with OTHER's second user: a new customer whose only address
    // it is, a new customer whose later address it is, and an existing customer adding it; the
    // case differs each time.
    const struct {
        const char* road;
        const char* account;
        const char* emails;
    } refused[] = {
        {"create, first address", "NEW1", "SECOND@example.com"},
        {"create, later address", "NEW2", "new2@example.com;Second@Example.com"},
        {"update, later address", "MINE", "mine@example.com;second@example.com"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.road);
        CustomerRecord c = janeSmith(QString::fromLatin1(r.account));
        c.Name = QStringLiteral("Changed Name");
        c.Email = QString::fromLatin1(r.emails);
        Status outcome = Status::success();
        Upsert u;
        u.id = InsertTirovanCustomer(f.p.ctx, f.connection, c, true, u.message, {}, u.users, &outcome);
        EXPECT_EQ(u.id, QString());
        // GetField counts from 1: with two addresses the clashing one is the second field,
        // otherwise the whole field.
        const QString taken = GetField(c.Email, c.Email.contains(';') ? 2 : 1, QStringLiteral(";"));
        EXPECT_TRUE(u.message.startsWith(QStringLiteral("The email address: ") + taken
                                         + QStringLiteral(" already exists for back office account: OTHER\r\n")))
            << u.message.toStdString();
        EXPECT_TRUE(isWebDataRefusal(outcome));
    }
    // Neither new customer was made, MINE's name change was not applied, and no user was added.
    EXPECT_EQ(customersOf(f, QStringLiteral("NEW1")) + customersOf(f, QStringLiteral("NEW2")), 0);
    EXPECT_EQ(f.web.scalar(QStringLiteral("SELECT name FROM customers WHERE idCustomer = ?"), {mineId}).toString(),
              QStringLiteral("Jane"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), usersBefore);

    // An address a customer without an account has as a user stays that
    // user's: no second login is made for it, on either road.
    CustomerRecord created = janeSmith(QStringLiteral("NEW3"));
    created.Email = QStringLiteral("new3@example.com;shopper@example.com");
    ASSERT_FALSE(upsert(f, created).id.isEmpty());
    CustomerRecord updated = janeSmith(QStringLiteral("MINE"));
    updated.Email = QStringLiteral("mine@example.com;SHOPPER@example.com");
    ASSERT_EQ(upsert(f, updated).id, mineId);
    // Still a single user for the shopper's address, matched ignoring case; only NEW3's own first
    // address added a user.
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users WHERE UPPER(email) = ?"),
                      {QStringLiteral("SHOPPER@EXAMPLE.COM")}),
              1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM customers_users")), usersBefore + 1);
}

TEST(CustomerUpsert, TheInvoiceAddressMayComeAsSeparateLines)
{
    WebDbFixture f(QStringLiteral("customer_address_fields"));
    ASSERT_TRUE(f.ready());
    CustomerUpdateFlags flags;
    // The writer now takes the separate address fields instead of splitting Address.
    flags.useAddressFields = true;
    CustomerRecord c = janeSmith(QStringLiteral("LINES1"));
    c.Address1 = QStringLiteral("1 High St");
    c.City = QStringLiteral("Leeds");
    c.County = QStringLiteral("W Yorks");
    c.Address = QStringLiteral("1 High St\r\nLeeds\r\nW Yorks");
    ASSERT_FALSE(upsert(f, c, flags).id.isEmpty());
    const QString lines = QStringLiteral("SELECT address, address1, city, state FROM addresses");
    // Split by lines, Leeds would have gone to address1 and W Yorks to city; the fields put them
    // into city and state.
    EXPECT_EQ(row(f.web, lines), (QStringList{QStringLiteral("address=1 High St"), QStringLiteral("address1="),
                                              QStringLiteral("city=Leeds"), QStringLiteral("state=W Yorks")}));

    CustomerRecord moved = c;
    moved.Address1 = QStringLiteral("2 Mill Lane");
    moved.Address2 = QStringLiteral("Holbeck");
    moved.Address3 = QStringLiteral("Canal Wharf");
    moved.City = QStringLiteral("York");
    moved.County.clear();
    moved.Address = QStringLiteral("2 Mill Lane\r\nHolbeck\r\nCanal Wharf\r\nYork");
    // The same account is written again, so the existing address is updated in place.
    ASSERT_FALSE(upsert(f, moved, flags).id.isEmpty());
    // The shop has no column for a third line: it joins the second.
    EXPECT_EQ(row(f.web, lines),
              (QStringList{QStringLiteral("address=2 Mill Lane"), QStringLiteral("address1=Holbeck, Canal Wharf"),
                           QStringLiteral("city=York"), QStringLiteral("state=")}));

    // A third line alone stands as the second.
    moved.Address2.clear();
    ASSERT_FALSE(upsert(f, moved, flags).id.isEmpty());
    EXPECT_EQ(row(f.web, lines),
              (QStringList{QStringLiteral("address=2 Mill Lane"), QStringLiteral("address1=Canal Wharf"),
                           QStringLiteral("city=York"), QStringLiteral("state=")}));
}

} // namespace
} // namespace quorvel
