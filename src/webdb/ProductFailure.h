#pragma once
// How the product writers report a failure: one log line naming the writer
// and the product ("modTirovan_<procedure>: Product <code>: <reason>"), and
// the same text returned, so that the product import can tell its caller
// which step failed. The returned status keeps the driver's error number.

#include "core/Status.h"

namespace quorvel {

struct Context;
struct ProductImportRecord;

Status reportProductFailure(Context& ctx, const char* procedure, const ProductImportRecord& product,
                            const Status& failure);

// True when a failed statement says that the web database itself is gone
// for now, not that it refused the statement: the connection was lost or
// killed (see isLostConnection), the server did not answer within the
// connection's time-out, or no connection is open. Nothing more should be
// sent to it in this pass.
bool isConnectionLevelFailure(const Status& failure);

} // namespace quorvel
