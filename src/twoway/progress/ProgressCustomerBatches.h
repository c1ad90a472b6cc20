#pragma once
// The steps of a customer control file written into the site's web database
// in batches of up to `stepsPerBatch`, one transaction each: customers new
// to the shop many to a statement (NewProgressCustomers), every other step
// (an existing customer, a lone delivery address, an address description, a
// cost centre, a customer without an e-mail address) one at a time in its
// place through the step writer, in file order. Each step's outcome is
// reported once its batch is committed, in file order, as one at a time
// would report it.
//
// A step whose data the shop refuses is refused on its own inside the
// transaction, as it is without one. Any other failure (the server failed a
// step, refused a row of the new customers, or the batch met itself in the
// shop's rows) rolls the batch back and writes it again in halves, down to
// one step written on its own without a transaction, as it always was: so a
// failure of the server concerns only its own customer, with its usual text.
// After a failed connection nothing more is sent: the file stops at the
// batch's first step.

#include "twoway/progress/ProgressCustomers.h"
#include "twoway/progress/ProgressCustomerGatherer.h"

#include <QList>
#include <functional>
#include <vector>

namespace quorvel {

struct Context;
class TirovanConnection;

class ProgressCustomerBatches {
public:
    // Writes one step on its own (the one-customer writers).
    using WriteStep = std::function<ProgressCustomerOutcome(ProgressControlStep&)>;
    // A step's outcome, once it stands (never ConnectionLost).
    using Report = std::function<void(const ProgressControlStep&, const ProgressCustomerOutcome&)>;
    // The file stops at a step: the connection failed (`reason`).
    using Stop = std::function<void(const ProgressControlStep&, const QString& reason)>;

    ProgressCustomerBatches(Context& ctx, TirovanConnection& connection, int stepsPerBatch, WriteStep write,
                            Report report, Stop stop);

    // Takes the steps of a line; a full batch is written. False when the
    // file stopped: nothing more may be added.
    bool add(QList<ProgressControlStep> steps);
    // Writes what is left; false when the file stopped.
    bool finish();

private:
    bool writeBatch(size_t from, size_t to);
    ProgressCustomerOutcome writeTogether(size_t from, size_t to, std::vector<ProgressCustomerOutcome>& outcomes);
    bool writeAlone(const ProgressControlStep& step);

    Context& m_ctx;
    TirovanConnection& m_connection;
    const int m_perBatch;
    WriteStep m_write;
    Report m_report;
    Stop m_stop;
    std::vector<ProgressControlStep> m_batch;
};

} // namespace quorvel
