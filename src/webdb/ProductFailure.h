#pragma once
// How the product writers report a failure: one log line naming the writer
// and the product ("modTirovan_<procedure>: Product <code>: <reason>"), and
// the same text returned, so that the product import can tell its caller
// which step failed.

#include "core/Status.h"

namespace quorvel {

struct Context;
struct ProductImportRecord;

Status reportProductFailure(Context& ctx, const char* procedure, const ProductImportRecord& product,
                            const Status& failure);

} // namespace quorvel
