#pragma once
// One flagged Pulse customer into the web shop of site 1
// (ProcessPulseCustomer): refused without a usable e-mail address (its flags
// are cleared, nothing is written), otherwise created or updated on the web
// database or the platform, followed by its delivery addresses, branches,
// contract prices and contacts, in that order. Only when all of that went
// through are its flags cleared and its account noted in CustAlias; a
// customer that failed, or was written only in part (a delivery address or a
// branch's contact not written), keeps its flags and is taken again at the
// next pass. A flag is cleared only where its row (the customer's, or one of
// its contract rows as read before anything was sent) still holds what was
// read, so a change Pulse makes during the pass goes at the next one.

#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

struct PulseRun;
struct Settings;
class SqlRows;

// The columns of a Customers row that the customer passes read.
inline constexpr char kPulseCustomerColumns[] =
    "Customers.CustID, Customers.CustCode, Customers.CustEmail, Customers.CustName, Customers.CustContact1,"
    " Customers.CustContact2, Customers.CustPhone1, Customers.CustPhone2, Customers.CustMainPhone,"
    " Customers.CustFax, Customers.CustStreet1, Customers.CustStreet2, Customers.CustTown,"
    " Customers.CustCounty, Customers.CustPostCode";

// `email` when the link can use it; "" when, blanks removed, it has fewer
// than 5 characters, or it has no "." from its third character on or no
// "@" from its second.
QString pulseUsableEmail(const QString& email);

// The customer record of row `row` of `customers` (the columns above):
// account and password the code without blanks, contact 2 (else contact 1)
// with its telephone (else the main telephone), company, e-mail, fax,
// "Account" payment, the postal address, the default country code.
CustomerRecord pulseCustomerRecord(const Settings& settings, const SqlRows& customers, int row);

void ProcessPulseCustomer(PulseRun& run, const SqlRows& customers, int row);

// Reports a customer the customer writer did not write (`message` its
// reason) at step `marker`, counted bad.
void reportPulseCustomerNotWritten(PulseRun& run, const QString& custCode, const QString& message,
                                   const QString& marker);

} // namespace quorvel
