#pragma once
// One Pulse customer's current contract prices to the web shop of site 1
// (ExportPulseContractPrices). Contracts on one item or on a price list
// become the customer's ContractPrices file, each item's net price worked
// out by the contract's pricing rule, handed to the platform (REST upload
// or FTP, ten tries). Contracts on item groups, price bands and colour codes
// become the customer's discount rows in the web database
// (PulseDiscountMatrix.h; web-database route only: on the REST route they
// are passed over). A contract row whose price cannot be worked out (no
// price, an unknown pricing rule, an item without the RRP or cost its rule
// needs) is reported on its own and left out; the customer's other prices
// still go.

#include <QString>

namespace quorvel {

struct PulseRun;

// The customer's contracts current today (both ends inclusive).
inline constexpr char kPulseCurrentContracts[] =
    "SELECT ContractTypeID, ContractFormatID, ContractFormatDescID, ContractPrice1, ContractCost1"
    " FROM Contract_Prices WHERE ContractCustID = ? AND ContractEnd >= ? AND ContractStart <= ?";

// True when the prices were handled: written and handed over, or nothing
// to send. False, with the customer counted bad and the reason in the log
// and the error text, when a statement failed, the file could not be
// written, or the platform did not take it (after every try, or at once
// when it did not answer); the customer then keeps its flags and is taken
// again at the next pass. Once the pass has given up the price-file server
// the customers after it are not sent and not counted: they wait, flagged,
// and the pass's last lines say how many price files waited. `custId` is the
// Pulse customer key, `account` its account as the web shop holds it.
bool ExportPulseContractPrices(PulseRun& run, const QString& custId, const QString& webCustomerId,
                               const QString& account);

} // namespace quorvel
