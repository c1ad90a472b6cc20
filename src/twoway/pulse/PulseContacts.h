#pragma once
// The contacts of a Pulse customer or branch as web users of its web
// customer (ImportPulseContacts). A contact with an e-mail address that a
// web user already has updates that user's name, company and telephone
// (and empties its fax); any other becomes a new user with its settings.
// Contacts without an e-mail address are passed over; with the setting
// chkCheckWebContacts "1" only contacts marked for the web are taken. On
// the REST route each becomes a platform user unless one has its e-mail.

#include <QString>

namespace quorvel {

struct PulseRun;

// Whose contacts, and what their new users get.
struct PulseContactsOwner {
    QString custId; // the Pulse key of the customer or branch
    QString webCustomerId;
    QString customerType;      // idCustomerType of new users
    QString deliveryAddressId; // "" takes the invoice address
    QString invoiceAddressId;
    QString companyName;
    QString custCode; // the new users' password
};

// True when every contact went through. A failure (a statement, or a
// contact without a name) ends the contacts: the customer is counted bad
// and the reason logged and added to the error text.
bool ImportPulseContacts(PulseRun& run, const PulseContactsOwner& owner, const QString& billingAddressId);

} // namespace quorvel
