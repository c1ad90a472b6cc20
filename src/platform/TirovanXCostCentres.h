#pragma once
// A platform customer's cost centres brought in step with the back office.

#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

struct Context;

// For each entry with a Code, in list order: GET
// /customers/<id>/cost-centers?code=<Code>; the first element of "data"
// whose "code" equals Code exactly is the platform's. Found and Active 0:
// DELETE /customers/<id>/cost-centers/<its id> (empty body). Not found and
// Active 1: POST /customers/<id>/cost-centers with "{" CR LF, "code",
// "description", "}". Otherwise nothing is sent. A refused look-up counts as
// nothing found; a refused DELETE or POST is logged with its path and HTTP
// status. A reply that cannot be read is logged and ends the walk: the
// remaining entries are not treated. Values are percent-encoded in paths.
void UpdateTirovanXCostCentres(Context& ctx, const QString& baseUrl, const QString& apiKey,
                               const CostCentreList& costCentres, const QString& webCustomerId);

} // namespace quorvel
