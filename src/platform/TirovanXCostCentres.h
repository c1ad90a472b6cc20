#pragma once
// A platform customer's cost centres brought in step with the back office.

#include "platform/CustomerRecord.h"
#include "platform/TirovanXCall.h"

#include <QString>

namespace quorvel {

struct Context;

// For each entry with a Code, in list order: GET
// /customers/<id>/cost-centers?code=<Code>; the first element of "data"
// whose "code" equals Code exactly is the platform's. Found and Active 0:
// DELETE /customers/<id>/cost-centers/<its id> (empty body). Not found and
// Active 1: POST /customers/<id>/cost-centers with "{" CR LF, "code",
// "description", "}". Otherwise nothing is sent. Values are percent-encoded
// in paths.
//
// Returns what became of the calls (TirovanXCall.h). A look-up that failed
// (refused, unanswered, no "data" list) sends nothing for its entry: taking
// it for "not there" would create the cost centre twice. A failed look-up,
// DELETE or POST is logged with its path and status, and the walk goes on
// with the next entry unless the platform is down. A reply that cannot be
// read is logged and ends the walk.
[[nodiscard]] PlatformOutcome UpdateTirovanXCostCentres(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                                        const CostCentreList& costCentres,
                                                        const QString& webCustomerId);

} // namespace quorvel
