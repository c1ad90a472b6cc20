#pragma once
// The customers of a Progress control file that are new to the shop, written
// many to a statement: the rows that InsertTirovanCustomer and
// UpsertTirovanAddress write for each of them one at a time (the customer,
// its default address, users and settings row, then its delivery
// addresses), with the same values and each table's rows in the same order
// (NewCustomerRows.h).
//
// A customer is new when nothing the shop holds can meet it: no web
// customer has its account; no web customer's main address and no web user
// has one of its e-mail addresses; no address of the shop carries its
// account (the address writer finds a delivery address by its reference and
// account across the shop); its e-mail addresses and its delivery
// addresses' references are apart from one another as the shop compares
// them; it has an account and a first e-mail address. Every other customer
// is left to the one-customer writers. After a batch's rows are in, a check
// throws ClashingRows when the shop now holds twice what the one-customer
// writers would have found the first of; its caller writes the batch again
// in smaller parts.
//
// Everything runs inside the caller's transaction; a failed statement
// throws WebDbFailure.

#include "webdb/NewCustomerRows.h"

#include <QList>
#include <vector>

namespace quorvel {

struct Context;
class TirovanConnection;

class NewProgressCustomers {
public:
    NewProgressCustomers(Context& ctx, TirovanConnection& connection);

    // Whether the server numbers the rows of one INSERT consecutively
    // (givesConsecutiveKeys): only then are customers written together.
    bool available();

    // For each of `customers`, whether it is new (see above).
    std::vector<bool> findNew(const QList<NewWebCustomer>& customers);

    // Writes every row of `customers`, each found new, in their order.
    void write(const QList<NewWebCustomer>& customers);

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
};

} // namespace quorvel
