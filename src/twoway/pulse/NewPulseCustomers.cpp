/*
 * Finds which Pulse customers are new to the web shop and writes them all in one batch. findNew
 * screens each customer against its own data, then collects its account, e-mail and
 * delivery-reference values under its index. passOverFound then queries the shop tables for those
 * values and clears the flag of a customer whose values are already there. write turns the
 * customers it is given into NewWebCustomer rows plus a flat parameter list per customer for its
 * contact users. It hands these to insertNewCustomers and checks the outcome with
 * checkNoClashingRows. available tests whether the connection gives consecutive keys and NULL
 * defaults, which the batch's rows depend on.
 */
#include "twoway/pulse/NewPulseCustomers.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/BatchRows.h"
#include "webdb/EmailLookups.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

// A delivery address as the shared rows take it.
CustomerRecord deliveryRecord(const PulseWebAddress& a, const QString& country)
{
    // Starting from the blank record, every field not set here keeps its blank value.
    CustomerRecord r = gBlankCustomerRecord;
    r.AddressDescription = a.description;
    r.Address1 = a.line1;
    r.Address2 = a.line2;
    r.City = a.city;
    r.Postcode = a.zip;
    r.County = a.state;
    r.CountryCode = country;
    // The address's idOP key goes into AccountCode, and the default country is used for every
    // delivery address.
    r.AccountCode = a.idOP;
    return r;
}

// The contacts that become web users: those with an e-mail address.
QList<const PulseContactRow*> contactUsers(const PulseCustomerInHand& c)
{
    QList<const PulseContactRow*> out;
    for (const PulseContactRow& contact : c.contacts)
        if (!isBlankText(contact.email))
            out << &contact;
    return out;
}

} // namespace

NewPulseCustomers::NewPulseCustomers(PulseRun& run) : m_run(run)
{
}

bool NewPulseCustomers::available()
{
    TirovanConnection& web = m_run.web;
    // All three must hold; the check stops at the first one that fails.
    return givesConsecutiveKeys(web)
           && columnDefaultsToNull(web, QStringLiteral("addresses"), QStringLiteral("BackOfficeAccount"))
           && columnDefaultsToNull(web, QStringLiteral("customers_users"), QStringLiteral("newsletter"));
}

std::vector<bool> NewPulseCustomers::findNew(const QList<const PulseCustomerInHand*>& customers)
{
    const Settings& settings = m_run.ctx.settings;
    const QString country = settings.txtPulseDefaultCountryCode;
    // The address writer writes the default country as it stands, the
    // shared rows as the shop keeps a country.
    const bool countryKept = webCountryCode(country, country) == country;
    // Every flag starts false. Only a customer that passes every check below is set true, and the
    // lookups after the loop may clear it again.
    std::vector<bool> isNew(customers.size(), false);
    CandidateValues accounts, emails, references;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const PulseCustomerInHand& c = *customers[i];
        const CustomerRecord& r = c.record;
        const QStringList main = customerEmails(r);
        // Any one of these sends the customer to the one-customer road: not read whole, contracts,
        // possible branches, no account, no usable e-mail, no first main e-mail, or more than one
        // delivery reference.
        if (!c.readWhole || c.hasContracts || c.mayHaveBranches || isBlankText(r.AccountCode)
            || isBlankText(pulseUsableEmail(r.Email)) || main.isEmpty() || isBlankText(main.first())
            || r.DeliveryAddressRefs.size() > 1 || (!c.deliveries.isEmpty() && !countryKept))
            continue;
        QStringList all = main;
        bool named = true;
        // named covers every contact, including those without an e-mail, and stays true when there
        // are no contacts.
        for (const PulseContactRow& contact : c.contacts)
            named = named && contact.named;
        for (const PulseContactRow* contact : contactUsers(c))
            all << contact->email;
        // The default address is keyed by the account: a delivery address of
        // that key would be found instead of written.
        QStringList keys{r.AccountCode};
        bool described = true;
        for (const PulseWebAddress& a : c.deliveries) {
            keys << a.idOP;
            // The description the writer would build for this address must equal the one Pulse
            // gave, or the written row would differ.
            described = described
                        && deliveryAddressDescription(deliveryRecord(a, country), settings, false) == a.description;
        }
        // For example, a contact whose e-mail repeats the main address, or a delivery key equal to
        // the account code, fails allDifferent.
        if (!named || !described || !allDifferent(all) || !allDifferent(keys))
            continue;
        isNew[size_t(i)] = true;
        // Each value is filed under index i, so a match found in the shop can be traced back to
        // this customer's flag.
        accounts.add(i, webCode(r.AccountCode));
        for (const QString& email : all)
            emails.add(i, emailParameter(email));
        for (const PulseWebAddress& a : c.deliveries)
            references.add(i, webCode(a.idOP));
    }
    TirovanConnection& web = m_run.web;
    // The account is checked against customers.VisionAccount, the e-mails against both customers'
    // and users' e-mail columns, and the references against addresses.idOP.
    accounts.passOverFound(web, {QStringLiteral("customers"), QStringLiteral("VisionAccount")}, isNew);
    emails.passOverFound(web, emailLookup(web, EmailColumn::Customers), isNew);
    emails.passOverFound(web, emailLookup(web, EmailColumn::Users), isNew);
    references.passOverFound(web, {QStringLiteral("addresses"), QStringLiteral("idOP")}, isNew);
    return isNew;
}

void NewPulseCustomers::write(const QList<const PulseCustomerInHand*>& customers)
{
    // For an empty list nothing is written and no check runs.
    if (customers.isEmpty())
        return;
    const QString country = m_run.ctx.settings.txtPulseDefaultCountryCode;
    QList<NewWebCustomer> rows;
    for (const PulseCustomerInHand* c : customers) {
        NewWebCustomer x{c->record, false, {}, false};
        // Delivery addresses keep the customer's order, so their new keys follow the Pulse rows.
        for (const PulseWebAddress& a : c->deliveries)
            x.deliveryAddresses << deliveryRecord(a, country);
        rows << x;
    }
    // The contacts as ImportPulseContacts makes them users: no mobile, no
    // invoice address, gender 0, the newsletter left to the column.
    const auto contacts = [&customers](qsizetype i, qlonglong idCustomer, qlonglong defaultAddress) {
        const PulseCustomerInHand& c = *customers[i];
        QVariantList params;
        for (const PulseContactRow* contact : contactUsers(c)) {
            const ContactName name = splitContactName(contact->name);
            // Each contact adds fourteen values to one flat list: names, company, e-mail, code,
            // phone, two blank texts, customer type 2, the default address, a null, the customer
            // id, 0 and a null. The lambda's index i is a position in customers, which is the
            // order of rows.
            params << webText(name.first) << webText(name.last) << webText(c.record.CompanyName)
                   << webText(contact->email) << webCode(c.custCode) << webText(contact->phone) << webText(QString())
                   << QVariant(QString(QLatin1String(""))) << webIdParameter(QStringLiteral("2")) << defaultAddress
                   << QVariant() << idCustomer << 0 << QVariant();
        }
        return params;
    };
    const NewCustomerKeys keys = insertNewCustomers(m_run.ctx.settings, m_run.web, rows, contacts);
    // The check runs after every insert, against the keys the batch produced.
    checkNoClashingRows(m_run.web, keys, DeliveryAddressKey::ReferenceAlone);
}

} // namespace quorvel
