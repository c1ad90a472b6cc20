#include "webdb/WebWriteFailure.h"

#include "webdb/LostConnection.h"
#include "webdb/TirovanConnection.h"

namespace quorvel {

namespace {

// The native code of a refusal by this program's own rules: no server uses
// it, so it cannot be mistaken for one of theirs.
const QLatin1String kRefusedByProgram("refused");

// MariaDB's error numbers for data that a column, a key or a constraint
// does not take.
constexpr int kWebDataErrorCodes[] = {1048, 1062, 1263, 1264, 1265, 1292, 1366, 1367,
                                      1406, 1411, 1451, 1452, 1586, 1690, 3819, 4025};

} // namespace

Status webDataRefusal(const QString& reason)
{
    return Status::failure(reason, kRefusedByProgram);
}

bool isWebDataRefusal(const Status& failure)
{
    if (failure.ok())
        return false;
    if (failure.nativeCode() == kRefusedByProgram)
        return true;
    bool isNumber = false;
    const int code = failure.nativeCode().toInt(&isNumber);
    if (!isNumber)
        return false;
    for (int dataCode : kWebDataErrorCodes) {
        if (code == dataCode)
            return true;
    }
    return false;
}

WebWriteFailure kindOfWebWriteFailure(const Status& failure, const TirovanConnection& connection)
{
    if (!connection.isOpen() || isLostConnection(failure))
        return WebWriteFailure::Connection;
    return isWebDataRefusal(failure) ? WebWriteFailure::Refused : WebWriteFailure::Target;
}

} // namespace quorvel
