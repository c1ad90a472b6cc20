#pragma once
// The first customer pass of the Pulse link on the web-database route, in
// batches of up to `perBatch` customers in the order of the Pulse rows: what
// the batch's customers bring along is read a hundred customers a statement
// (PulseCustomerParts.h); those new to the shop go many to a statement, one
// transaction of the web database for each run of them (NewPulseCustomers.h);
// every other customer goes on its own through ProcessPulseCustomer in its
// place. Each customer is logged ("Starting customer: ") and reported as on
// its own, with the same results, counts, audit lines and texts; the flags of
// a run of new customers are cleared once its transaction is committed, many
// a statement in one transaction of the Pulse database (PulseFlags.h).
//
// A run that fails otherwise than for a lost connection is rolled back and
// written again in halves, down to a customer written on its own through
// ProcessPulseCustomer, so a customer refused for its data, or met by a
// failure of the server, fails alone with its usual text and keeps or loses
// its flags as it always did. A lost connection stops the pass at the run's
// first customer (when the batch's look-ups lose it, at the batch's first
// customer that would write), reported as the customer writer reports it;
// run.webFailure says why, and the customers after it keep their flags.

namespace quorvel {

struct PulseRun;
class SqlRows;

// Most customers of a batch.
inline constexpr int kPulseCustomersPerBatch = 200;

// The flagged `customers` (the columns of kPulseCustomerColumns) into the
// web database, which the caller has opened. Gives the number of customers
// after the one in hand when the web database went away (they wait, flagged,
// for the next pass); else 0.
int ProcessPulseCustomerBatches(PulseRun& run, const SqlRows& customers, int perBatch = kPulseCustomersPerBatch);

} // namespace quorvel
