#pragma once
// The REST twin of the delivery-address upsert: a customer's delivery
// addresses sent to the platform for a site that is reached through its API
// key. Called by the customer imports of the 2-way links.

#include "platform/CustomerRecord.h"
#include "platform/TirovanXCall.h"

#include <QList>
#include <QString>

namespace quorvel {

struct Context;

// `webCustomerId`: the platform's customer id; when "" it is looked up on the
// platform by the account of address 1 and written back (nothing is sent when
// there is none). `addresses`: element 0 unused, the addresses from index 1;
// each record's CountryCode is written back (the default country setting when
// blank, "UK" as "GB").
//
// Each address goes to ProcessTirovanXAddress under its description (as the
// database road's, but the Postcode when the company name is blank too):
// matched on the platform by its back-office reference (DeliveryBranchCode)
// on the Progress road and whenever the back office is "Horizon", otherwise
// by its title; created when not found, updated when found and
// `onlyCreateAddresses` is "0".
//
// A customer id that is not a whole number, or a flag that is not 0 to 255,
// stops the list and logs "Error encountered in tiroX 2-way", the
// description and "idCustomer: " with the id on three lines.
//
// Returns what became of the calls (TirovanXCall.h): each address's
// failure, with the addresses after it still sent unless the platform is
// down. A customer that could not be looked up is a failure; one the
// platform does not know is not (there is nothing to send the addresses to),
// nor is a bad customer id or flag (logged as above).
[[nodiscard]] PlatformOutcome ProcessTiroXAddress2Way(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                                      QString& webCustomerId, QList<CustomerRecord>& addresses,
                                                      const QString& onlyCreateAddresses, bool progressRoad,
                                                      bool silent);

} // namespace quorvel
