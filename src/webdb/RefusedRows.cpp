/*
 * Collects the rows of a list whose writes the database refused for their data. take() is called
 * for each failed row, then outcome() once at the end to turn the collected refusals into one
 * Status.
 */
#include "webdb/RefusedRows.h"

#include "core/TextHelpers.h"
#include "webdb/WebWriteFailure.h"

namespace quorvel {

bool RefusedRows::take(const QString& row, const Status& failure)
{
    // A Status tests true on success, so a success and any failure other than a data refusal both
    // return false.
    if (failure || kindOfWebWriteFailure(failure, m_connection) != WebWriteFailure::Refused)
        return false;
    // Only the first refusal's native code is kept, for the combined result.
    if (m_refused.isEmpty())
        m_firstCode = failure.nativeCode();
    m_refused << row + QStringLiteral(": ") + failure.errorText();
    return true;
}

Status RefusedRows::outcome(const Status& stop) const
{
    // A stopping failure is appended after the refused rows and keeps its own native code, so the
    // caller can still tell why the list ended.
    if (!stop)
        return Status::failure((m_refused + QStringList{stop.errorText()}).join(kCrLf), stop.nativeCode());
    if (m_refused.isEmpty())
        return Status::success();
    return Status::failure(m_refused.join(kCrLf), m_firstCode);
}

} // namespace quorvel
