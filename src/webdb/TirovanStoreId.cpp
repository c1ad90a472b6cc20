/*
 * Accepts the store id taken from the database name only when it is all digits. Otherwise it fails
 * with a message naming both the database name and the store id.
 */
#include "webdb/TirovanStoreId.h"

#include "core/TextHelpers.h"

namespace quorvel {

Status checkTirovanStoreId(const QString& storeId, const QString& databaseName)
{
    if (isDigitsOnly(storeId))
        return Status::success();
    return Status::failure(
        QStringLiteral("The web database name \"%1\" gives no store number (the part after its first \"_\" "
                       "must be digits only, it is \"%2\"): none of this site's products are written")
            .arg(databaseName, storeId));
}

} // namespace quorvel
