#pragma once
// Back-office delivery addresses that the REST customer push would copy onto
// the platform. Their rows live in a back-office customer database that this
// program has no connection to, so the copy cannot be made: each call is
// reported and sends nothing.

#include <QString>

namespace quorvel {

struct Context;

// Would read back-office customer row `deliveryAddressRef` and push it as a
// delivery address of platform customer `webCustomerId` (`onlyCreateAddresses`
// "1": existing addresses left as they are; `webSite` is the site of the
// cross-reference). With no back-office customer database to read it from,
// it logs that the address was not sent and reports through the common
// reporter with `silent` as given (so a run by hand shows it). Nothing is
// sent and the caller relies on no result.
void populateTirovanXDeliveryAddreses(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                      const QString& deliveryAddressRef, const QString& webCustomerId,
                                      const QString& onlyCreateAddresses, const QString& webSite, bool silent);

} // namespace quorvel
