#include "twoway/pulse/PulseCustomerBatches.h"

#include "adapters/Database.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/NewPulseCustomers.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseCustomerFlags.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/BatchRows.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/LostConnection.h"
#include "webdb/TirovanConnection.h"
#include "webdb/WebWriteFailure.h"

#include <algorithm>
#include <optional>

namespace quorvel {

namespace {

class CustomerBatches {
public:
    CustomerBatches(PulseRun& run, const SqlRows& customers) : m_run(run), m_customers(customers), m_rows(run) {}

    // False when the web database went away; m_stoppedAt is then the row of
    // the customer in hand.
    bool batch(int from, int to)
    {
        std::vector<PulseCustomerInHand> batch;
        std::vector<bool> isNew;
        // What cannot be read or looked up for the batch is left to each
        // customer on its own, which reads and reports it as it always did;
        // but a lost connection stops the pass at once.
        Status lookups = Status::success();
        const bool found = !failureOf(
            [&] {
            batch = readPulseCustomers(m_run, m_customers, from, to);
            QList<const PulseCustomerInHand*> all;
            for (const PulseCustomerInHand& c : batch)
                all << &c;
            isNew = m_rows.available() ? m_rows.findNew(all) : std::vector<bool>(all.size(), false);
            },
            &lookups);
        if (!found && isLostConnection(lookups))
            return stopAtFirstWriter(batch, lookups);
        if (!found) {
            for (int row = from; row < to; ++row)
                if (!alone(row))
                    return false;
            return true;
        }
        QList<const PulseCustomerInHand*> group;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (isNew[i]) {
                group << &batch[i];
                continue;
            }
            if (!together(group, 0, group.size()) || !alone(batch[i].row))
                return false;
            group.clear();
        }
        return together(group, 0, group.size());
    }

    int stoppedAt() const { return m_stoppedAt; }

private:
    // The connection was lost before the batch wrote anything: the
    // customers that on their own send the web database nothing (refused
    // for their e-mail address or a blank account) go as they always did;
    // the first that would write stops the pass, as a run of new customers
    // stops it.
    bool stopAtFirstWriter(const std::vector<PulseCustomerInHand>& batch, const Status& lost)
    {
        for (const PulseCustomerInHand& c : batch) {
            if (isBlankText(pulseUsableEmail(c.record.Email)) || isBlankText(c.record.AccountCode)) {
                if (!alone(c.row))
                    return false;
                continue;
            }
            stopLost(c, lost);
            return false;
        }
        return true;
    }

    // Reported as the customer writer reports the customer it lost the
    // connection on: nothing more is sent to that server.
    void stopLost(const PulseCustomerInHand& c, const Status& lost)
    {
        start(c.row);
        m_run.webFailure = lost;
        reportPulseCustomerNotWritten(m_run, c.custCode, customerConnectionLostMessage(c.record.AccountCode),
                                      QStringLiteral("22"));
        m_stoppedAt = c.row;
    }

    // One customer on its own, as it always went.
    bool alone(int row)
    {
        start(row);
        m_run.webFailure = Status::success();
        ProcessPulseCustomer(m_run, m_customers, row);
        if (!m_run.webGone())
            return true;
        m_stoppedAt = row;
        return false;
    }

    void start(int row)
    {
        logStamped(m_run.ctx,
                   QStringLiteral(" Starting customer: ") + pulseText(m_customers, row, QStringLiteral("CustCode")));
    }

    // Customers [from, to) of `group`, each found new, as one transaction;
    // see the header for what a failure does.
    bool together(const QList<const PulseCustomerInHand*>& group, qsizetype from, qsizetype to)
    {
        if (to - from == 0)
            return true;
        if (to - from == 1)
            return alone(group[from]->row);
        TirovanConnection& web = m_run.web;
        const QList<const PulseCustomerInHand*> part = group.mid(from, to - from);
        bool clash = false;
        const Status outcome = writeCustomerBatch(
            web,
            [&] {
            m_rows.write(part);
            return Status::success();
            },
            clash);
        if (outcome) {
            settle(part);
            return true;
        }
        web.rollback();
        if (!clash && isLostConnection(outcome)) {
            stopLost(*group[from], outcome);
            return false;
        }
        const qsizetype middle = from + (to - from) / 2;
        return together(group, from, middle) && together(group, middle, to);
    }

    // The customers of a committed run: their flags cleared, each reported
    // in its place. Many flags go a statement in one transaction of the
    // Pulse database; when that fails, each flag is cleared on its own, so
    // that a failure is told by its customer.
    void settle(const QList<const PulseCustomerInHand*>& landed)
    {
        std::vector<PulseFlaggedRow> flagged;
        for (const PulseCustomerInHand* c : landed)
            flagged.push_back(pulseCustomerFlag(m_customers, c->row, &c->custCode));
        std::vector<std::optional<PulseFlagClearing>> outcomes(landed.size());
        Database& pulseDb = m_run.pulseDb;
        PulseStatements pulse = m_run.pulse();
        if (pulseDb.beginTransaction().ok()) {
            std::vector<PulseFlagClearing> cleared;
            if (!failureOf([&] { cleared = clearPulseFlags(pulse, flagged, m_asRead); }) && pulseDb.commit().ok()) {
                for (size_t k = 0; k < cleared.size(); ++k)
                    outcomes[k] = cleared[k];
            } else {
                pulseDb.rollback();
            }
        }
        for (qsizetype k = 0; k < landed.size(); ++k)
            report(*landed[k], outcomes[size_t(k)]);
    }

    // One landed customer as ProcessPulseCustomer reports it once written:
    // its flags cleared (here, unless `cleared` is given), then counted.
    void report(const PulseCustomerInHand& c, const std::optional<PulseFlagClearing>& cleared)
    {
        Context& ctx = m_run.ctx;
        start(c.row);
        QStringList notComparable;
        const std::optional<QString> failure = failureOf([&] {
            notComparable = cleared ? settlePulseCustomerFlag(m_run, c.custCode, *cleared)
                                    : clearPulseCustomerFlags(m_run, m_customers, c.row, c.custCode, SqlRows(),
                                                              &c.custCode);
        });
        if (failure) {
            reportPulseFailure(ctx,
                               pulseFailureText(QStringLiteral("27.11"), kPulseCustomerCodeLabel, c.custCode, *failure),
                               PulseCount::CustomerBad);
            return;
        }
        if (!notComparable.isEmpty()) {
            reportPulseCustomerNotComparable(m_run, c.custCode, notComparable, false);
            return;
        }
        countCustomerGood(ctx);
        ctx.state.AuditTrailText += kCrLf + QStringLiteral("Customer: ") + c.custCode + QStringLiteral(" updated");
    }

    PulseRun& m_run;
    const SqlRows& m_customers;
    // The pass's customers by their key, indexed once for every batch's
    // clearing.
    PulseRowsByKey m_asRead;
    NewPulseCustomers m_rows;
    int m_stoppedAt = -1;
};

} // namespace

int ProcessPulseCustomerBatches(PulseRun& run, const SqlRows& customers, int perBatch)
{
    CustomerBatches batches(run, customers);
    const int step = std::max(1, perBatch);
    for (int from = 0; from < customers.size(); from += step) {
        if (!batches.batch(from, std::min<int>(customers.size(), from + step)))
            return int(customers.size()) - batches.stoppedAt() - 1;
    }
    return 0;
}

} // namespace quorvel
