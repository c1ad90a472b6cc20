/*
 * Screens a Progress batch for the customers that can be inserted in bulk, then writes them
 * through insertNewCustomers and ends with the reference-keyed clash check. findNew first rules
 * customers out on their own data. It then asks the shop, through CandidateValues, which of their
 * account or e-mail values already exist, and clears isNew for those customers. write expects only
 * the customers findNew left marked new.
 */
#include "webdb/NewProgressCustomers.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/BatchRows.h"
#include "webdb/EmailLookups.h"
#include "webdb/WebCustomerValues.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

NewProgressCustomers::NewProgressCustomers(Context& ctx, TirovanConnection& connection)
    : m_ctx(ctx), m_connection(connection)
{
}

bool NewProgressCustomers::available()
{
    return givesConsecutiveKeys(m_connection);
}

std::vector<bool> NewProgressCustomers::findNew(const QList<NewWebCustomer>& customers)
{
    std::vector<bool> isNew(customers.size(), false);
    // The address writer of this road finds delivery addresses by reference;
    // keyed otherwise, every customer with delivery addresses is left to it.
    const bool byReference = keyDeliveryAddressByReference(m_ctx.settings, true);
    CandidateValues accounts, emails;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const CustomerRecord& c = customers[i].record;
        const QStringList all = customerEmails(c);
        QStringList references;
        bool ownAccount = true;
        for (const CustomerRecord& a : customers[i].deliveryAddresses) {
            references << a.DeliveryBranchCode;
            // Every delivery address must carry the customer's own account, or the customer is
            // left to the one-customer writers.
            ownAccount = ownAccount && a.AccountCode == c.AccountCode;
        }
        // A customer with more than one entry in DeliveryAddressRefs is also left out here.
        if (isBlankText(c.AccountCode) || all.isEmpty() || isBlankText(all.first()) || c.DeliveryAddressRefs.size() > 1
            || !allDifferent(all) || !ownAccount || !allDifferent(references)
            || (!byReference && !customers[i].deliveryAddresses.isEmpty()))
            continue;
        isNew[size_t(i)] = true;
        accounts.add(i, webCode(c.AccountCode));
        for (const QString& email : all)
            emails.add(i, emailParameter(email));
    }
    // The account is checked against addresses.idOP too, because insertNewCustomers stores the
    // account in the default address's idOP.
    accounts.passOverFound(m_connection, {QStringLiteral("customers"), QStringLiteral("VisionAccount")}, isNew);
    accounts.passOverFound(m_connection, {QStringLiteral("addresses"), QStringLiteral("idOP")}, isNew);
    emails.passOverFound(m_connection, emailLookup(m_connection, EmailColumn::Customers), isNew);
    emails.passOverFound(m_connection, emailLookup(m_connection, EmailColumn::Users), isNew);
    return isNew;
}

void NewProgressCustomers::write(const QList<NewWebCustomer>& customers)
{
    if (customers.isEmpty())
        return;
    const NewCustomerKeys keys = insertNewCustomers(m_ctx.settings, m_connection, customers);
    // The key matches the way this path's address writer finds delivery addresses.
    checkNoClashingRows(m_connection, keys, DeliveryAddressKey::Reference);
}

} // namespace quorvel
