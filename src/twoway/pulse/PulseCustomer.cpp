/*
 * Writes one Pulse customer to the web shop. It builds a CustomerRecord from the Pulse row and
 * inserts it by REST or into the web database. Delivery addresses, branches, contract prices and
 * contacts follow in that order, and the customer's Pulse flags are cleared only when all of them
 * went through. A marker string moves ahead with each step and goes into failure texts. A customer
 * written in part keeps its flags so the next pass redoes it, while data the platform refused
 * clears them. run.platform is reset per customer and gathers that customer's REST outcome.
 */
#include "twoway/pulse/PulseCustomer.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderXmlText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCustomerPush.h"
#include "twoway/pulse/PulseAddresses.h"
#include "twoway/pulse/PulseBranches.h"
#include "twoway/pulse/PulseContacts.h"
#include "twoway/pulse/PulseContractPrices.h"
#include "twoway/pulse/PulseCustomerFlags.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

const QString& kCodeLabel = kPulseCustomerCodeLabel;

QString column(const SqlRows& rows, int row, const char* name)
{
    return pulseText(rows, row, QString::fromLatin1(name));
}

// The customer is counted bad yet its flags are cleared, so it is not retried until its Pulse row
// is flagged again.
void refuseForEmail(PulseRun& run, const SqlRows& customers, int row, const QString& custCode, const SqlRows& contracts)
{
    Context& ctx = run.ctx;
    const QString reason = kCodeLabel + custCode + QStringLiteral(" must have a valid email address");
    countCustomerBad(ctx);
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + reason;
    logStamped(ctx, QLatin1Char(' ') + reason);
    reportPulseCustomerNotComparable(run, custCode,
                                     clearPulseCustomerFlags(run, customers, row, custCode, contracts, nullptr), true);
}

// A customer written only in part (its delivery addresses, or a branch's
// contacts, did not all go through) keeps its flags, so the next pass
// writes it again. `counted`: a branch's contacts counted it bad already.
void reportWrittenInPart(PulseRun& run, const QString& custCode, const QString& what, bool counted)
{
    Context& ctx = run.ctx;
    // counted prevents a second bad count when the branch contacts already counted one.
    if (!counted)
        countCustomerBad(ctx);
    const QString text = kCodeLabel + custCode + QStringLiteral(" was not written whole (") + what
                         + QStringLiteral("); it stays flagged for the next pass");
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + text;
    logStamped(ctx, QLatin1Char(' ') + text);
}

void reportPlatformFailure(PulseRun& run, const QString& custCode, const QString& marker)
{
    // targetFailed separates a call that failed, where the flags stay, from data the platform
    // refused.
    const QString what = run.platform.targetFailed()
                             ? QStringLiteral("The web site did not take all of the customer; it stays flagged")
                             : QStringLiteral("The web site refused part of the customer");
    reportPulseFailure(run.ctx, pulseFailureText(marker, kCodeLabel, custCode, what + kCrLf + run.platform.reason),
                       PulseCount::CustomerBad);
}

} // namespace

void reportPulseCustomerNotWritten(PulseRun& run, const QString& custCode, const QString& message,
                                   const QString& marker)
{
    Context& ctx = run.ctx;
    const QString text = QStringLiteral("Call to Insert TirovanCustomer") + kCrLf + kCodeLabel + custCode + kCrLf
                         + message + kCrLf + QStringLiteral("tracking ref: ") + marker;
    countCustomerBad(ctx);
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + text;
    logStamped(ctx, QLatin1Char(' ') + text);
}

QString pulseUsableEmail(const QString& email)
{
    if (withoutBlanks(email).size() < 5 || email.indexOf(QLatin1Char('.'), 2) < 0
        || email.indexOf(QLatin1Char('@'), 1) < 0)
        return QString();
    return email;
}

CustomerRecord pulseCustomerRecord(const Settings& settings, const SqlRows& rows, int row)
{
    CustomerRecord r = gBlankCustomerRecord;
    r.DeliveryAddressRefs = QStringList{QString()};
    r.AccountCode = withoutBlanks(column(rows, row, "CustCode"));
    // The password is the account code with its blanks removed.
    r.Password = r.AccountCode;
    r.Name = column(rows, row, "CustContact2");
    r.Telephone = column(rows, row, "CustPhone2");
    // Contact 2 is preferred. A blank name falls back to contact 1 and phone 1. A still-blank
    // phone takes the main phone, even when contact 2's name was kept.
    if (isBlankText(r.Name)) {
        r.Name = column(rows, row, "CustContact1");
        r.Telephone = column(rows, row, "CustPhone1");
    }
    if (isBlankText(r.Telephone))
        r.Telephone = column(rows, row, "CustMainPhone");
    r.DefaultPaymentMethod = QStringLiteral("Account");
    r.CompanyName = column(rows, row, "CustName");
    r.Email = column(rows, row, "CustEmail");
    r.Fax = column(rows, row, "CustFax");
    r.Address = pulseCustomerAddress(rows, row);
    r.Postcode = column(rows, row, "CustPostCode");
    r.CountryCode = settings.txtPulseDefaultCountryCode;
    return r;
}

void ProcessPulseCustomer(PulseRun& run, const SqlRows& rows, int row)
{
    Context& ctx = run.ctx;
    const Settings& settings = ctx.settings;
    const QString custId = column(rows, row, "CustID");
    const QString custCode = column(rows, row, "CustCode");
    // Reset so one customer's platform failure does not carry over to the next.
    run.platform = PlatformOutcome();
    // With the REST server down, the customer is counted once as waiting, keyed by its CustID, and
    // returns with its flags kept.
    if (run.restRoute() && ctx.state.deadServers.isDown(platformServerName(run.site.restEndpoint))) {
        // Counted in the pass's report; the customer keeps its flags.
        if (!run.waiting.contains(QStringLiteral("customer ") + custId)) {
            run.waiting.insert(QStringLiteral("customer ") + custId);
            ctx.state.deadServers.countWaiting(platformServerName(run.site.restEndpoint),
                                               QStringLiteral("Pulse customers"));
        }
        return;
    }
    QString marker = QStringLiteral("10");
    const std::optional<QString> failure = failureOf(
        [&] {
        // Read before the email check because clearing the flags in refuseForEmail needs the
        // contract rows.
        const SqlRows contracts = pulseContractRows(run, custId);
        if (isBlankText(pulseUsableEmail(column(rows, row, "CustEmail")))) {
            refuseForEmail(run, rows, row, custCode, contracts);
            return;
        }
        marker = QStringLiteral("11");
        CustomerRecord customer = pulseCustomerRecord(settings, rows, row);
        marker = QStringLiteral("22");
        QString message;
        NewWebUserList newUsers;
        QString billingAddressId;
        // The writer's outcome tells a lost web database from a refusal.
        Status outcome = Status::success();
        const QString webId = run.restRoute()
                                  ? InsertTirovanXCustomer(ctx, run.site.restEndpoint, run.site.restApiKey, customer,
                                                           run.silent, message, settings.chkXMLOnlyCreateAddresses,
                                                           settings.chkDontUpdateDefaultPaymethod,
                                                           settings.chkDontUpdateNewsLetter, newUsers, billingAddressId,
                                                           QString(), false, run.platform)
                                  : InsertTirovanCustomer(ctx, run.web, customer, run.silent, message,
                                                          CustomerUpdateFlags::fromSettings(settings), newUsers,
                                                          &outcome);
        // The failure is kept so that run.webGone() after the addresses can stop the customer.
        if (!outcome.ok())
            run.webFailure = outcome;
        if (webId.isEmpty()) {
            // An empty message falls back to the platform's reason.
            if (message.isEmpty())
                message = run.platform.reason;
            reportPulseCustomerNotWritten(run, custCode, message, marker);
            return;
        }
        marker = QStringLiteral("23");
        // The result is kept and judged at the end; the later steps still run unless the web
        // database is gone.
        const bool addressesLanded = ImportPulseDeliveryAddresses(run, custId, webId);
        if (run.webGone()) {
            // Nothing more goes to a web database that is gone.
            reportWrittenInPart(run, custCode, QStringLiteral("its delivery addresses"), false);
            return;
        }
        marker = QStringLiteral("23.2");
        const bool branchesLanded = ImportPulseBranches(run, custCode, webId, customer, billingAddressId);
        marker = QStringLiteral("26");
        // ExportPulseContractPrices already counted and reported the failure, or left the customer
        // waiting. Contacts are skipped and the flags stay.
        if (!ExportPulseContractPrices(run, custId, webId, customer.AccountCode))
            return;
        marker = QStringLiteral("27");
        // A contacts failure was already counted and reported by ImportPulseContacts.
        if (!ImportPulseContacts(run,
                                 PulseContactsOwner{custId, webId, QStringLiteral("2"), customer.WebAddressId,
                                                    QString(), customer.CompanyName, custCode},
                                 billingAddressId))
            return;
        if (!addressesLanded || !branchesLanded) {
            QStringList what;
            if (!addressesLanded)
                what << QStringLiteral("its delivery addresses");
            if (!branchesLanded)
                what << QStringLiteral("a branch's contacts");
            // Passing !branchesLanded as counted avoids a second bad count for a branch whose
            // contacts already counted one.
            reportWrittenInPart(run, custCode, what.join(QStringLiteral(", ")), !branchesLanded);
            return;
        }
        if (!run.platform.ok()) {
            // The platform failed a call (its addresses, users): the flags stay
            // for the next pass. It refused some of the data: that will not
            // change by trying again, so the flags go, the customer counting bad.
            reportPlatformFailure(run, custCode, marker);
            if (!run.platform.targetFailed())
                reportPulseCustomerNotComparable(
                    run, custCode, clearPulseCustomerFlags(run, rows, row, custCode, contracts, &custCode), true);
            return;
        }
        marker = QStringLiteral("27.11");
        // A non-empty list from clearing the flags is reported instead of counting the customer
        // good.
        const QStringList notComparable = clearPulseCustomerFlags(run, rows, row, custCode, contracts, &custCode);
        if (!notComparable.isEmpty()) {
            reportPulseCustomerNotComparable(run, custCode, notComparable, false);
            return;
        }
        countCustomerGood(ctx);
        ctx.state.AuditTrailText += kCrLf + QStringLiteral("Customer: ") + custCode + QStringLiteral(" updated");
        marker = QStringLiteral("28");
        },
        &run.webFailure);
    // A thrown or statement failure anywhere above is reported with the marker of the step it
    // reached and counts the customer bad.
    if (failure)
        reportPulseFailure(ctx, pulseFailureText(marker, kCodeLabel, custCode, *failure), PulseCount::CustomerBad);
}

} // namespace quorvel
