#pragma once
// A Pulse customer's discount rows (its contracts on item groups, price
// bands and colour codes) in the web database. The shop applies a
// customer's discount rows through a contract of the customer's, so the
// rows are kept under one contract of their own, "Dravolt Pulse Price Bands
// (<account>)": found or created (from today to today + 366 days, priority
// txtPulseBandPriority, active), its end moved on at each export, and its
// rows replaced as a whole by the customer's current ones, so a contract
// that Pulse ended or changed leaves no row behind and no row is written
// twice.

#include "twoway/pulse/PulseContractPricing.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

struct PulseRun;

QString pulseDiscountContractName(const QString& account);

// Writes `rows` once for each of the run's catalogue ids, for web customer
// `webCustomerId` (its back-office account `account`). Without rows and
// without a contract nothing is written. The old rows go and the new ones
// come in one transaction. Throws WebDbFailure when a statement fails.
void WritePulseDiscountMatrix(PulseRun& run, const QString& webCustomerId, const QString& account,
                              const QList<PulseDiscountRow>& rows);

} // namespace quorvel
