#include "webdb/ProductFailure.h"

#include "webdb/ProductImportRecord.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status reportProductFailure(Context& ctx, const char* procedure, const ProductImportRecord& product,
                            const Status& failure)
{
    const Status named = Status::failure(QStringLiteral("Product ") + product.ProductCode + QStringLiteral(": ")
                                         + failure.errorText());
    logWebDbFailure(ctx, procedure, named);
    return Status::failure(QStringLiteral("modTirovan_") + QLatin1String(procedure) + QStringLiteral(": ")
                           + named.errorText());
}

} // namespace quorvel
