#pragma once
// The flagged Pulse customers that are new to the shop, written many to a
// statement: the rows that the customer writer (InsertTirovanCustomer), the
// delivery addresses and the contacts of ProcessPulseCustomer write for
// each of them one at a time, with the same values, each table's rows in the
// same order (so that the new keys follow the Pulse rows as they would one
// customer at a time). The rows they share with the other links' batches
// are NewCustomerRows'; the contacts are its further users.
//
// A customer is new when what it brings is only what the batch writes and
// nothing the shop holds can meet it: it has an account, an e-mail address
// the link takes, no contract rows and no branches (their prices and users
// go through steps of their own), contacts that all have a name; no web
// customer has its account, no web customer's main address and no web user
// has one of its e-mail addresses or its contacts', no address has the key
// of one of its delivery addresses; and no two of these meet one another.
// Every other customer is left to ProcessPulseCustomer. The database has the
// last word: a batch that leaves anything twice that the one-customer road
// would have found the first of throws ClashingRows (NewCustomerRows.h).
//
// Runs inside the caller's transaction; a failed statement throws
// WebDbFailure.

#include "twoway/pulse/PulseCustomerParts.h"
#include "webdb/NewCustomerRows.h"

#include <QList>
#include <vector>

namespace quorvel {

struct PulseRun;

class NewPulseCustomers {
public:
    explicit NewPulseCustomers(PulseRun& run);

    // Whether the shop lets the batch write rows as the one-customer road
    // writes them: consecutive keys for a statement's rows, and NULL where
    // that road names no value (a delivery address's BackOfficeAccount, a
    // contact's newsletter). Asked once per connection.
    bool available();

    // For each of `customers`, whether it is new (see above).
    std::vector<bool> findNew(const QList<const PulseCustomerInHand*>& customers);

    // Writes every row of `customers`, each found new, in their order, then
    // checks that the shop holds nothing twice.
    void write(const QList<const PulseCustomerInHand*>& customers);

private:
    PulseRun& m_run;
};

} // namespace quorvel
