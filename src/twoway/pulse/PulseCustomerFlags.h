#pragma once
// Clearing a Pulse customer's waiting flags once it landed whole, and what
// the customer passes report of it: a row Pulse changed while it was sent
// keeps its flag (the log says so), a value that does not read the same
// twice refuses the customer (PulseFlags.h). Shared by the customer written
// on its own and the customers written in batches.

#include "twoway/pulse/PulseFlags.h"

#include <QString>
#include <QStringList>

namespace quorvel {

struct PulseRun;
class SqlRows;

inline const QString kPulseCustomerCodeLabel = QStringLiteral("Pulse customer code: ");

// The customer's contract rows as they stand before anything is sent: the
// ones whose flags the customer clears when it went through.
SqlRows pulseContractRows(PulseRun& run, const QString& custId);

// The customer's own row (`customers` row `row`) as its flag is cleared,
// with `alias`, when given, noted in CustAlias. Where the alias is the
// code as the row holds it, many such rows can be cleared at a time
// (PulseFlaggedRow::fromRow).
PulseFlaggedRow pulseCustomerFlag(const SqlRows& customers, int row, const QString* alias);

// Clears the customer's waiting flags, each only where its row still holds
// what was read: its own (with `alias`, see above), then those of its
// contract rows (`contracts`, read before it was sent; a row twice over is
// cleared with the first). Gives the values for which the customer is
// refused, as they do not read the same twice (their flags are cleared all
// the same); none when there are none.
QStringList clearPulseCustomerFlags(PulseRun& run, const SqlRows& customers, int row, const QString& custCode,
                                    const SqlRows& contracts, const QString* alias);

// What clearing the customer's own flag found, as clearPulseCustomerFlags
// says it for a customer without contract rows: the log's line when Pulse
// changed the row, and the values for which it is refused.
QStringList settlePulseCustomerFlag(PulseRun& run, const QString& custCode, const PulseFlagClearing& own);

// A customer refused for values that do not read the same twice: reported,
// and counted bad unless it was already (`counted`). Nothing for none.
void reportPulseCustomerNotComparable(PulseRun& run, const QString& custCode, const QStringList& columns, bool counted);

} // namespace quorvel
