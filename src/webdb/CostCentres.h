#pragma once
// The cost centres of web customers that the 2-way links add to the web shop.
// The shop's own changes to them are kept: an existing cost centre is never
// updated or deleted.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

class TirovanConnection;

// The idUser a link writes into the cost centres it adds, so that the shop
// can tell them from its own.
inline constexpr int kProgressLinkUser = 3653;
inline constexpr int kXmlLinkUser = 3654;

// Cost centre `code` with `description` for web customer `idCustomer`, unless
// that customer has the code already (as the shop stores text, "'" as
// "&#39;"): a customers_costcentres row, active -1, with `ownerUserId` as its
// idUser. Fails when a statement fails.
Status AddCostCentre(TirovanConnection& connection, const QString& idCustomer, const QString& code,
                     const QString& description, int ownerUserId);

// The cost centres of a customer from the XML link (`InsertXmlCostCentres`):
// each, in order, added to web customer `webCustomerId` as AddCostCentre
// does, with the XML link's user mark. The entry's Active flag is not
// consulted. A cost centre the shop's database refuses for its data is
// passed over and the ones after it are still added; the result then names
// each (RefusedRows). Any other failure ends the list, with the rows added
// before it kept.
Status InsertXmlCostCentres(TirovanConnection& connection, const QString& webCustomerId,
                            const CostCentreList& costCentres);

} // namespace quorvel
