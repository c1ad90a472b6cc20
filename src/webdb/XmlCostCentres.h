#pragma once
// The cost centres of a customer from the XML link, added to the web shop
// (`InsertXmlCostCentres`). The shop's own changes to them are kept: an
// existing cost centre is never updated or deleted.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

class TirovanConnection;

// For each cost centre, in order, whose code web customer `webCustomerId`
// does not have yet (as the shop stores text, "'" as "&#39;"): a
// customers_costcentres row with the code, the description, active -1 and
// the XML link's user mark 3654 (the Progress link writes 3653). The
// entry's Active flag is not consulted. Fails when a statement fails, with
// the rows added before it kept.
Status InsertXmlCostCentres(TirovanConnection& connection, const QString& webCustomerId,
                            const CostCentreList& costCentres);

} // namespace quorvel
