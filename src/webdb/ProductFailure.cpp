/*
 * Turns a product writer's failure into a logged and returned status, and tells a lost or
 * unreachable web database from a refused statement.
 */
#include "webdb/ProductFailure.h"

#include "webdb/LostConnection.h"
#include "webdb/ProductImportRecord.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

Status reportProductFailure(Context& ctx, const char* procedure, const ProductImportRecord& product,
                            const Status& failure)
{
    // Procedure "AmendTirovanProduct", product "AB1" and reason "x" log "Product AB1: x" and
    // return "modTirovan_AmendTirovanProduct: Product AB1: x", both with the driver's error
    // number.
    const Status named = Status::failure(QStringLiteral("Product ") + product.ProductCode + QStringLiteral(": ")
                                             + failure.errorText(),
                                         failure.nativeCode());
    logWebDbFailure(ctx, procedure, named);
    return Status::failure(QStringLiteral("modTirovan_") + QLatin1String(procedure) + QStringLiteral(": ")
                               + named.errorText(),
                           failure.nativeCode());
}

bool isConnectionLevelFailure(const Status& failure)
{
    // A successful status is never a connection-level failure.
    if (failure.ok())
        return false;
    // The texts TirovanConnection gives a statement that timed out or found
    // no connection open.
    const QString& text = failure.errorText();
    return isLostConnection(failure) || text.contains(QLatin1String("The web database did not answer within"))
           || text.contains(QLatin1String("There is no open connection to the web database"));
}

} // namespace quorvel
