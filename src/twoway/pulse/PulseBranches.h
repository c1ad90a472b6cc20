#pragma once
// The branches of a Pulse head-office customer (ImportPulseBranches): other
// Customers rows marked as branches that name it as their head office.
// Each becomes a delivery address of the head office's web customer (keyed
// by the branch's CustID), plus, when it has an e-mail address no web user
// has, a web user with its settings; then the branch's own delivery
// addresses and contacts follow. On the REST route only the branch
// addresses are sent, as the head office's delivery addresses.

#include <QString>

namespace quorvel {

struct CustomerRecord;
struct PulseRun;

// `headOfficeCode` is the head office's CustCode as Pulse holds it,
// `headOffice` its record as written (its WebAddressId is the branch users'
// invoice address). Throws on failure, ending the head office's customer.
// False when a branch's contacts did not all go through (reported and
// counted by ImportPulseContacts): the other branches still go, and the
// head office keeps its flags.
bool ImportPulseBranches(PulseRun& run, const QString& headOfficeCode, const QString& webCustomerId,
                         const CustomerRecord& headOffice, const QString& billingAddressId);

} // namespace quorvel
