/*
 * Clears the WebUpdate flags of a Pulse customer and of its contract rows through clearPulseFlag,
 * and reports what that finds. Each row is keyed by its own id and carries the columns to compare
 * with the row as read. clearPulseCustomerFlags serves a customer written on its own: first its
 * own row, then each distinct contract row read by pulseContractRows. settlePulseCustomerFlag
 * gives the same result for a customer whose own flag a batch has already cleared. Both write one
 * log line when any row changed and return the values that did not compare, which
 * reportPulseCustomerNotComparable reports and counts.
 */
#include "twoway/pulse/PulseCustomerFlags.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"

#include <QSet>

namespace quorvel {

namespace {

// The columns of the customer's row as the passes read them.
const QStringList& customerColumns()
{
    // Built on first use: the shared column text is split at its commas, and each name is trimmed
    // and stripped of its "Customers." prefix, so " Customers.CustID" becomes "CustID", the name
    // SqlRows reads it by.
    static const QStringList columns = [] {
        QStringList out = QString::fromLatin1(kPulseCustomerColumns).split(QLatin1Char(','));
        for (QString& c : out)
            c = c.trimmed().remove(QStringLiteral("Customers."));
        return out;
    }();
    return columns;
}

// The contract values compared before a contract row's flag is cleared. They are also the columns
// pulseContractRows selects after the key.
const QStringList kContractColumns{QStringLiteral("ContractTypeID"),       QStringLiteral("ContractFormatID"),
                                   QStringLiteral("ContractFormatDescID"), QStringLiteral("ContractPrice1"),
                                   QStringLiteral("ContractCost1"),        QStringLiteral("ContractStart"),
                                   QStringLiteral("ContractEnd")};
const QString kContractKey = QStringLiteral("ContractCustID");

void logChanged(PulseRun& run, const QString& custCode)
{
    logStamped(run.ctx, QLatin1Char(' ') + kPulseCustomerCodeLabel + custCode
                            + QStringLiteral(" changed in Pulse while it was sent; what changed stays flagged for"
                                             " the next pass"));
}

} // namespace

SqlRows pulseContractRows(PulseRun& run, const QString& custId)
{
    return run.pulse().query(QStringLiteral("SELECT ") + kContractKey + QStringLiteral(", ")
                                 + kContractColumns.join(QStringLiteral(", "))
                                 + QStringLiteral(" FROM Contract_Prices WHERE ContractCustID = ?"),
                             {pulseKey(custId)});
}

PulseFlaggedRow pulseCustomerFlag(const SqlRows& customers, int row, const QString* alias)
{
    const QString custCode = QStringLiteral("CustCode");
    // The alias is the code as read: a row found as read holds it as text.
    const bool aliasInRow = alias && customers.value(row, custCode).typeId() == QMetaType::QString
                            && customers.value(row, custCode).toString() == *alias;
    // The last member is filled only when the given alias equals the code the row holds as text. A
    // code read as a number, or no alias, leaves it empty.
    return {QStringLiteral("Customers"),
            alias ? QStringLiteral("WebUpdate = 0, CustAlias = ?") : QStringLiteral("WebUpdate = 0"),
            alias ? QVariantList{*alias} : QVariantList{},
            QStringLiteral("CustID"),
            customers.value(row, QStringLiteral("CustID")),
            customerColumns(),
            customers,
            row,
            aliasInRow ? QStringLiteral("CustAlias = CustCode") : QString()};
}

QStringList clearPulseCustomerFlags(PulseRun& run, const SqlRows& customers, int row, const QString& custCode,
                                    const SqlRows& contracts, const QString* alias)
{
    PulseStatements pulse = run.pulse();
    const PulseFlagClearing own = clearPulseFlag(pulse, pulseCustomerFlag(customers, row, alias));
    bool changed = own.outcome == PulseFlagOutcome::Changed;
    QStringList notComparable = own.notComparable;
    // Two rows count as the same when every compared value has the same type name and text, e.g.
    // two rows with equal type, format, prices and dates. Only the first of them is sent to
    // clearPulseFlag.
    QSet<QString> cleared; // a row twice over is cleared with the first
    for (int i = 0; i < contracts.size(); ++i) {
        QString values;
        for (const QString& c : kContractColumns) {
            const QVariant v = contracts.value(i, c);
            // The type name keeps text "1" apart from the number 1, and "NULL" stands for a null
            // value; the 0x1f separator sits before each value.
            values += QLatin1Char('\x1f') + QString::fromLatin1(v.typeName()) + QLatin1Char(':')
                      + (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        if (cleared.contains(values))
            continue;
        cleared.insert(values);
        const PulseFlagClearing contract = clearPulseFlag(pulse, {QStringLiteral("Contract_Prices"),
                                                                  QStringLiteral("WebUpdate = 0"),
                                                                  {},
                                                                  kContractKey,
                                                                  contracts.value(i, kContractKey),
                                                                  kContractColumns,
                                                                  contracts,
                                                                  i});
        // Any changed row, the customer's or a contract's, is enough for the single log line
        // written below.
        changed = changed || contract.outcome == PulseFlagOutcome::Changed;
        for (const QString& c : contract.notComparable)
            notComparable << QStringLiteral("contract ") + c;
    }
    if (changed)
        logChanged(run, custCode);
    // Several contract rows can fail on the same column, so it is reported once.
    notComparable.removeDuplicates();
    return notComparable;
}

QStringList settlePulseCustomerFlag(PulseRun& run, const QString& custCode, const PulseFlagClearing& own)
{
    // Same outcome as clearPulseCustomerFlags for a customer with no contract rows, because the
    // batch cleared the own flag elsewhere.
    if (own.outcome == PulseFlagOutcome::Changed)
        logChanged(run, custCode);
    QStringList notComparable = own.notComparable;
    notComparable.removeDuplicates();
    return notComparable;
}

void reportPulseCustomerNotComparable(PulseRun& run, const QString& custCode, const QStringList& columns, bool counted)
{
    if (columns.isEmpty())
        return;
    Context& ctx = run.ctx;
    // A caller that already counted the customer bad passes true, so one customer is never counted
    // bad twice.
    if (!counted)
        countCustomerBad(ctx);
    const QString text = kPulseCustomerCodeLabel + custCode + QLatin1Char(' ') + pulseNotComparableText(columns);
    // The text goes under the error heading of ErrorText and, stamped, into the log.
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + text;
    logStamped(ctx, QLatin1Char(' ') + text);
}

} // namespace quorvel
