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
//    list with the same description are one address: the second updates it);
//    an untitled address (a blank description) by its reference among the
//    customer's untitled addresses, or, when it has no reference either, by
//    its first line (Address1) and postcode, so that untitled addresses are
//    kept apart.
// No key ever finds an address that a web customer has as its default
// (invoice) address: a delivery address titled like it, or carrying its
// reference "0", is an address of its own.
// A new one is inserted (active, its reference in BackOfficeAccount and the
// account in idOP, as the customer writer's default address has them). One
// already there is updated only when `onlyCreateAddresses` is "0" and the
// record has at least one of Address1, Address2, Address3, City and
// Postcode. The shop's table has no column for Address3: a non-blank one is
// joined to the second line (webSecondAddressLine), so that no line is lost.
//
// Every value is bound: free texts with "'" as "&#39;", references, the
// account and the country code as they stand.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;
class TirovanConnection;

// `webCustomerId`: the web idCustomer; when "" it is looked up by the account
// of address 1, as the customer writer finds it (a complete customer before
// one left half written; never for a blank account), and written back (""
// again when the account has no web customer: then nothing is written). `addresses`: the list as the links hand
// it on, element 0 unused, the addresses from index 1; each record's
// CountryCode is written back (the default country setting when blank, "UK"
// as "GB"). `progressRoad`: true from the Progress customer import.
//
// An address the shop's database refuses for its data (isWebDataRefusal) is
// passed over and the addresses after it are still written; the result is
// then a refusal naming each refused address (RefusedRows). Any other
// failure (or a web customer id that is not digits only) skips the rest of
// the list and is returned, after the refused addresses before it; what was
// written stays. Unless `logFailure` is false (a caller that reports it
// itself), a result that is not ok is also logged: "Error encountered in
// 2-way", the description and "idCustomer: " with the id on three lines.
Status UpsertTirovanAddress(Context& ctx, TirovanConnection& connection, QString& webCustomerId,
                            QList<CustomerRecord>& addresses, const QString& onlyCreateAddresses, bool progressRoad,
                            bool logFailure = true);

} // namespace quorvel
