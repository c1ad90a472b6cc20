/*
 * Writes the steps of a customer control file into the web database in batches, each batch in one
 * transaction. A batch that fails is rolled back and split in halves, down to single steps written
 * without a transaction. add gathers steps into m_batch and calls finish once the batch is full.
 * finish hands the whole batch to writeBatch, which runs writeTogether inside writeCustomerBatch
 * and reports each outcome, in order, only after the batch succeeds. A lost connection calls the
 * stop callback and makes add and finish return false.
 */
#include "twoway/progress/ProgressCustomerBatches.h"

#include "webdb/BatchRows.h"
#include "webdb/NewProgressCustomers.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <algorithm>

namespace quorvel {

namespace {

using Kind = ProgressCustomerOutcome::Kind;

// The first entry of a step's addresses is left out: the gatherer puts a blank record there, ahead
// of the delivery addresses.
NewWebCustomer newWebCustomer(const ProgressControlStep& step)
{
    return NewWebCustomer{step.customer, false, step.addresses.mid(1)};
}

} // namespace

// A batch size of zero or less is raised to 1, so every step then goes through writeAlone.
ProgressCustomerBatches::ProgressCustomerBatches(Context& ctx, TirovanConnection& connection, int stepsPerBatch,
                                                 WriteStep write, Report report, Stop stop)
    : m_ctx(ctx), m_connection(connection), m_perBatch(std::max(1, stepsPerBatch)), m_write(std::move(write)),
      m_report(std::move(report)), m_stop(std::move(stop))
{
}

bool ProgressCustomerBatches::add(QList<ProgressControlStep> steps)
{
    for (ProgressControlStep& step : steps) {
        m_batch.push_back(std::move(step));
        // With batches of 3 and a line of 4 steps, the first three are written here and the fourth
        // waits. Steps after a stop are never added.
        if (int(m_batch.size()) >= m_perBatch && !finish())
            return false;
    }
    return true;
}

bool ProgressCustomerBatches::finish()
{
    if (m_batch.empty())
        return true;
    const bool written = writeBatch(0, m_batch.size());
    // The batch is cleared whether or not it was written, so a stopped file keeps nothing.
    m_batch.clear();
    return written;
}

bool ProgressCustomerBatches::writeBatch(size_t from, size_t to)
{
    if (to - from == 1)
        return writeAlone(m_batch[from]);
    std::vector<ProgressCustomerOutcome> outcomes(to - from);
    ProgressCustomerOutcome failed = ProgressCustomerOutcome::written();
    bool clash = false;
    const Status outcome = writeCustomerBatch(
        m_connection,
        [&] {
        failed = writeTogether(from, to, outcomes);
        return failed.kind == Kind::Written ? Status::success() : Status::failure(failed.reason);
        },
        clash);
    if (outcome) {
        for (size_t i = from; i < to; ++i)
            m_report(m_batch[i], outcomes[i - from]);
        return true;
    }
    m_connection.rollback();
    // A clash makes the failure a target failure, so the batch is split instead of stopped, even
    // if the connection test below would have matched.
    if (clash)
        failed = ProgressCustomerOutcome::targetFailed(outcome.errorText());
    // Still "written" when the transaction, a statement or the commit failed.
    if (failed.kind == Kind::Written && kindOfWebWriteFailure(outcome, m_connection) == WebWriteFailure::Connection)
        failed = ProgressCustomerOutcome::connectionLost(QStringLiteral("the web database connection failed: ")
                                                         + outcome.errorText());
    if (failed.kind == Kind::ConnectionLost) {
        m_stop(m_batch[from], failed.reason);
        return false;
    }
    // Steps 0 to 5 split into 0–2 and 2–5; then 0–1 and 1–2 each go alone. The second half runs
    // only if the first did not stop.
    const size_t middle = from + (to - from) / 2;
    return writeBatch(from, middle) && writeBatch(middle, to);
}

// The steps of a batch inside its transaction: written, or the outcome of
// the step (a failure of the server or of the connection) that stops the
// batch.
ProgressCustomerOutcome ProgressCustomerBatches::writeTogether(size_t from, size_t to,
                                                               std::vector<ProgressCustomerOutcome>& outcomes)
{
    NewProgressCustomers rows(m_ctx, m_connection);
    QList<NewWebCustomer> candidates;
    QList<size_t> positions;
    for (size_t i = from; i < to; ++i) {
        if (m_batch[i].kind == ProgressControlStep::Kind::WriteCustomer) {
            candidates << newWebCustomer(m_batch[i]);
            positions << i;
        }
    }
    std::vector<bool> isNew(size_t(candidates.size()), false);
    if (!candidates.isEmpty() && rows.available())
        isNew = rows.findNew(candidates);
    QList<NewWebCustomer> group;
    qsizetype next = 0; // the next candidate
    for (size_t i = from; i < to; ++i) {
        // positions holds the candidates' batch indexes in rising order, so next keeps pace with
        // i.
        if (next < candidates.size() && positions[next] == i) {
            if (isNew[size_t(next)]) {
                group << candidates[next++];
                continue;
            }
            ++next;
        }
        // The new customers gathered so far are written before any other step, which keeps file
        // order.
        rows.write(group);
        group.clear();
        // The writers change what they are given; a batch written again
        // starts from the step as the file gave it.
        ProgressControlStep step = m_batch[i];
        ProgressCustomerOutcome& outcome = outcomes[i - from];
        outcome = m_write(step);
        // Returning here leaves the group unwritten; writeBatch then rolls the whole batch back.
        if (outcome.kind == Kind::TargetFailed || outcome.kind == Kind::ConnectionLost)
            return outcome;
    }
    rows.write(group);
    return ProgressCustomerOutcome::written();
}

// One step on its own, without a transaction, reported at once.
bool ProgressCustomerBatches::writeAlone(const ProgressControlStep& original)
{
    ProgressControlStep step = original;
    const ProgressCustomerOutcome outcome = m_write(step);
    if (outcome.kind == Kind::ConnectionLost) {
        // The stop and the report get the step as the file gave it, not the copy the writer
        // changed.
        m_stop(original, outcome.reason);
        return false;
    }
    m_report(original, outcome);
    return true;
}

} // namespace quorvel
