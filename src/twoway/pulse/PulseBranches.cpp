/*
 * Imports the branches of a Pulse head office. ImportPulseBranches selects the Customers rows
 * flagged as branches whose CustHOAcc is the head office's code, and reads each into a Branch. On
 * the REST route each branch becomes a CustomerRecord, and all of them are sent together at the
 * end. Otherwise each branch's address is kept, a web user is made when its e-mail is unused, and
 * then its own delivery addresses and contacts are imported. The result is false when any branch's
 * contacts failed.
 */
#include "twoway/pulse/PulseBranches.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/CustomerRecord.h"
#include "twoway/pulse/PulseAddresses.h"
#include "twoway/pulse/PulseContacts.h"
#include "twoway/pulse/PulseRun.h"
#include "twoway/pulse/PulseWebUsers.h"
#include "webdb/EmailLookups.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

struct Branch {
    QString id;
    QString code;
    QString email;
    QString company;
    QString contact;
    QString phone;
    QString fax;
    PulseWebAddress address;
};

Branch readBranch(const SqlRows& rows, int i)
{
    const auto text = [&](const char* name) { return pulseText(rows, i, QString::fromLatin1(name)); };
    Branch b;
    b.id = text("CustID");
    b.code = text("CustCode");
    b.email = text("CustEmail");
    b.company = text("CustName");
    b.contact = text("CustContact2");
    // An empty CustContact2 falls back to CustContact1, while a blank CustPhone2, not only an
    // empty one, falls back to CustMainPhone.
    if (b.contact.isEmpty())
        b.contact = text("CustContact1");
    b.phone = text("CustPhone2");
    if (isBlankText(b.phone))
        b.phone = text("CustMainPhone");
    b.fax = text("CustFax");
    PulseWebAddress& a = b.address;
    // The branch address is keyed by CustID alone, not in the "<id>_<DelAddID>" form of delivery
    // addresses.
    a.idOP = b.id;
    a.description = b.company.isEmpty() ? text("CustPostCode") : b.company;
    const QString address = pulseCustomerAddress(rows, i);
    const QString crLf = kCrLf;
    // This relies on pulseCustomerAddress keeping line positions. For example, CR LF "High St" CR
    // LF "Leeds" CR LF "Kent" gives line1 "", line2 "High St", city "Leeds" and state "Kent".
    a.line1 = GetField(address, 1, crLf);
    a.line2 = GetField(address, 2, crLf);
    a.city = GetField(address, 3, crLf);
    a.state = GetField(address, 4, crLf);
    // The zip comes straight from the column, because the county line has had the postcode taken
    // out.
    a.zip = text("CustPostCode");
    a.withBackOfficeAccount = true;
    a.backOfficeAccount = b.code;
    return b;
}

CustomerRecord platformAddress(const Settings& settings, const QString& webCustomerId, const Branch& b)
{
    CustomerRecord r = gBlankCustomerRecord;
    // Here AccountCode is the web customer id and DeliveryBranchCode the branch code, unlike a
    // customer's delivery addresses, which carry the Pulse custId and idOP.
    r.AccountCode = webCustomerId;
    r.AddressDescription = b.address.description;
    r.Address1 = b.address.line1;
    r.Address2 = b.address.line2;
    r.City = b.address.city;
    r.County = b.address.state;
    r.Postcode = b.address.zip;
    r.CountryCode = settings.txtPulseDefaultCountryCode;
    r.DeliveryBranchCode = b.code;
    return r;
}

// The branch's web user, unless one has its e-mail address already.
void keepBranchUser(WebDbStatements& web, const QString& webCustomerId, const CustomerRecord& headOffice,
                    const Branch& b, const QString& idDeliveryAddress)
{
    // A branch with a blank e-mail gets no web user.
    if (isBlankText(b.email))
        return;
    // Counts the users whose e-mail matches under the shop's own comparison for that column.
    const int users = web.query(QStringLiteral("SELECT COUNT(*) AS Cnt FROM customers_users WHERE ")
                                    + emailIs(web.connection(), EmailColumn::Users, QStringLiteral("email")),
                                {emailParameter(b.email)})
                          .value(0, QStringLiteral("Cnt"))
                          .toInt();
    if (users != 0)
        return;
    PulseWebUser user;
    user.name = splitContactName(b.contact);
    user.company = b.company;
    user.email = b.email;
    // The branch code serves as the password, and the user is given customer type 2.
    user.password = b.code;
    user.phone = b.phone;
    user.fax = b.fax;
    user.customerType = QStringLiteral("2");
    // When no delivery address id came back, the head office's address is used for delivery as
    // well.
    user.deliveryAddressId = idDeliveryAddress.isEmpty() ? headOffice.WebAddressId : idDeliveryAddress;
    user.invoiceAddressId = headOffice.WebAddressId;
    user.webCustomerId = webCustomerId;
    insertPulseWebUser(web, user);
}

} // namespace

bool ImportPulseBranches(PulseRun& run, const QString& headOfficeCode, const QString& webCustomerId,
                         const CustomerRecord& headOffice, const QString& billingAddressId)
{
    bool contactsLanded = true;
    const Settings& settings = run.ctx.settings;
    const SqlRows rows = run.pulse().query(
        QStringLiteral("SELECT CustID, CustCode, CustEmail, CustName, CustContact1, CustContact2, CustPhone2,"
                       " CustMainPhone, CustFax, CustStreet1, CustStreet2, CustTown, CustCounty, CustPostCode"
                       " FROM Customers WHERE CustBranchSW <> 0 AND CustHOAcc = ?"),
        {headOfficeCode});
    WebDbStatements web(run.web);
    QList<CustomerRecord> platformAddresses;
    for (int i = 0; i < rows.size(); ++i) {
        const Branch b = readBranch(rows, i);
        if (run.restRoute()) {
            platformAddresses << platformAddress(settings, webCustomerId, b);
            // On the REST route a branch gets no user, no delivery addresses and no contacts.
            continue;
        }
        const QString idDeliveryAddress = keepPulseWebAddress(run, web, webCustomerId, b.address);
        keepBranchUser(web, webCustomerId, headOffice, b, idDeliveryAddress);
        // A throw here ends the whole head office, whereas a contacts failure only clears
        // contactsLanded and the loop goes on.
        ImportPulseBranchDeliveryAddresses(run, b.id, b.code, webCustomerId);
        // The branch's contacts are owned by the branch's CustID but land under the head office's
        // web customer, with type 2, the branch address for delivery and an empty invoice id.
        if (!ImportPulseContacts(run,
                                 PulseContactsOwner{b.id, webCustomerId, QStringLiteral("2"), idDeliveryAddress,
                                                    QString(), b.company, b.code},
                                 billingAddressId))
            contactsLanded = false;
    }
    // On the web route the list stays empty, so nothing is sent.
    sendPulsePlatformAddresses(run, webCustomerId, platformAddresses);
    return contactsLanded;
}

} // namespace quorvel
