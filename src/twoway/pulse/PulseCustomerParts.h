#pragma once
// What a Pulse customer brings along besides its own row, read for many
// customers a statement: one statement per customer and table cost more
// than writing the customers to the shop (a file database prepares each
// statement afresh, and Contacts and the branches' Customers rows have no
// key the link could find one customer's rows by).

#include "platform/CustomerRecord.h"
#include "twoway/pulse/PulseAddresses.h"

#include <QList>
#include <QString>
#include <vector>

namespace quorvel {

struct PulseRun;
class SqlRows;

// A Contacts row as ImportPulseContacts reads it.
struct PulseContactRow {
    bool named = false; // ConName is not null
    QString name, email, phone;
};

// One flagged customer of a batch and what it brings along.
struct PulseCustomerInHand {
    int row = 0; // in the pass's customer rows
    QString custId, custCode;
    CustomerRecord record;             // pulseCustomerRecord
    bool readWhole = false;            // the reads below found its rows
    bool hasContracts = false;         // any Contract_Prices row, current or not
    bool mayHaveBranches = false;      // a branch row names it, or may, as head office
    QList<PulseWebAddress> deliveries; // in the order Pulse gives them
    QList<PulseContactRow> contacts;   // likewise, those the link takes
};

// Customers `from` to `to` (not included) of `customers` (the columns of
// kPulseCustomerColumns) with what they bring along, a hundred customers a
// statement. Throws PulseFailure when a statement fails.
std::vector<PulseCustomerInHand> readPulseCustomers(PulseRun& run, const SqlRows& customers, int from, int to);

} // namespace quorvel
