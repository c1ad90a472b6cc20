#pragma once
// Addresses of Pulse customers in the web shop: the postal address of a
// Customers row as the link writes it, and the delivery addresses of a
// customer or branch (Delivery_Addresses rows), each kept in the web
// database's addresses table under the key "<CustID>_<DelAddID>" (idOP), or
// sent to the platform on the REST route.

#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>

namespace quorvel {

struct PulseRun;
class SqlRows;
class WebDbStatements;

// CustStreet1, CustStreet2 and CustTown, each on a line of its own (CR LF
// between) when the column is not null, then the county when it is not
// blank. Lines keep their position: a null first street leaves an empty
// first line.
QString pulseCustomerAddress(const SqlRows& customers, int row);

// CustCounty with every occurrence of the postcode taken out, then blanks
// trimmed (a county that repeats the postcode adds nothing).
QString pulseCounty(const QString& county, const QString& postcode);

// One web address keyed by idOP, as the link keeps branch and delivery
// addresses: the lines of an existing one are updated (description,
// address, address1, city, zip, state), else it is inserted for the web
// customer with the default country code, active, and `backOfficeAccount`
// when one is given. Returns the address's idAddress. Throws WebDbFailure.
struct PulseWebAddress {
    QString idOP;
    QString description;
    QString line1, line2, city, zip, state;
    bool withBackOfficeAccount = false;
    QString backOfficeAccount;
};
QString keepPulseWebAddress(PulseRun& run, WebDbStatements& web, const QString& webCustomerId,
                            const PulseWebAddress& address);

// The delivery addresses of a customer or branch as the link reads them,
// with the columns it reads them by ("DelAddID" ... "DelPostCode").
inline constexpr char kPulseDeliveryColumns[] = "DelAddID, DelName, DelStreet1, DelStreet2, DelTown, DelCounty,"
                                                " DelPostCode";

// Row `i` of such rows as a web address of Pulse customer `custId`: named by
// its postcode when it has no name, keyed "<custId>_<DelAddID>".
PulseWebAddress pulseDeliveryAddress(const SqlRows& rows, int i, const QString& custId);

// ImportPulseDeliveryAddresses: the customer's delivery addresses. True when
// they all went through. A failure ends the addresses only: it is added to
// the error text and the customer goes on, but keeps its flags (false).
bool ImportPulseDeliveryAddresses(PulseRun& run, const QString& custId, const QString& webCustomerId);

// ImportPulseBranchDeliveryAddresses: a branch's delivery addresses, with
// the branch code as their back-office account (web-database route only).
// Throws on failure, ending the customer.
void ImportPulseBranchDeliveryAddresses(PulseRun& run, const QString& branchId, const QString& branchCode,
                                        const QString& webCustomerId);

// Sends `addresses` (customer records holding delivery addresses, the first
// at index 0) to the platform as delivery addresses of platform customer
// `webCustomerId`; nothing when the list is empty. What the platform made
// of them goes into the run's platform outcome.
void sendPulsePlatformAddresses(PulseRun& run, const QString& webCustomerId, const QList<CustomerRecord>& addresses);

} // namespace quorvel
