#pragma once
// Brings a customer's delivery addresses into the web database of the site
// being processed, over the shared connection, after the customer itself
// was written. Called by the customer imports of the 2-way links.
//
// An address already there is found
//  - by reference (its BackOfficeAccount is the record's DeliveryBranchCode
//    and its idOP the record's account) on the Progress road and whenever
//    the back office is "Horizon";
//  - otherwise by description within the web customer (two addresses of one
//    list with the same description are one address: the second updates it).
// A new one is inserted (active, its reference in BackOfficeAccount and the
// account in idOP, as the customer writer's default address has them). One
// already there is updated only when `onlyCreateAddresses` is "0" and the
// record has at least one of Address1, Address2, City and Postcode (by
// description: also only when the description is not empty). Address3 is
// not kept by the web database.
//
// Every value is bound: free texts with "'" as "&#39;", references, the
// account and the country code as they stand.

#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// `webCustomerId`: the web idCustomer; when "" it is looked up by the account
// of address 1, as the customer writer finds it (a complete customer before
// one left half written), and written back ("" again when the account has no
// web customer: then nothing is written). `addresses`: the list as the links hand
// it on, element 0 unused, the addresses from index 1; each record's
// CountryCode is written back (the default country setting when blank, "UK"
// as "GB"). `progressRoad`: true from the Progress customer import.
//
// A failure (or a web customer id that is not digits only) skips the rest of
// the list and logs "Error encountered in 2-way", the description and
// "idCustomer: " with the id on three lines; what was written stays. The
// caller is not told.
void UpsertTirovanAddress(Context& ctx, TirovanConnection& connection, QString& webCustomerId,
                          QList<CustomerRecord>& addresses, const QString& onlyCreateAddresses,
                          bool progressRoad);

} // namespace quorvel
