#pragma once
// How the Pulse link counts and reports what it did with each customer and
// product: the main window's counters (shown at once), the audit trail for
// what went through, and one shape of error report for what did not.

#include <QString>

namespace quorvel {

struct Context;

// The heading every error report of the link starts with.
inline const QString kPulseErrorHeading = QStringLiteral("Error encountered in Pulse 2-way");

enum class PulseCount { None, CustomerBad, ProductBad };

// Reports one failed record: the log gets date, time and `text`; the error
// text gets CR LF, CR LF and `text`. `count` names the counter that rises.
void reportPulseFailure(Context& ctx, const QString& text, PulseCount count);

// The usual text of such a report: the heading, "Tracking Ref: " and the
// step marker, the record's label and value ("Pulse customer code: " and the
// code), and what went wrong, one per line.
QString pulseFailureText(const QString& marker, const QString& label, const QString& value, const QString& description);

void countCustomerGood(Context& ctx);
void countProductGood(Context& ctx);
void countCustomerBad(Context& ctx);
void countProductBad(Context& ctx);

} // namespace quorvel
