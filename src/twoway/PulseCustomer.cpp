/*
 * Writes one flagged Pulse customer row to the web shop. ProcessPulseCustomer checks the e-mail
 * and builds a CustomerRecord with pulseCustomerRecord. It inserts the record through the REST
 * route or into the web database. It then imports the delivery addresses and branches, exports the
 * contract prices and imports the contacts. Last, it clears the Pulse waiting flags and counts the
 * customer good. The marker string records the stage reached, so a thrown failure is reported with
 * the step it happened in. A customer refused for its e-mail also has its flags cleared; one the
 * writer did not take keeps them.
 */
#include "twoway/PulseCustomer.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderXmlText.h"
#include "platform/TirovanXCustomerPush.h"
#include "twoway/PulseAddresses.h"
#include "twoway/PulseBranches.h"
#include "twoway/PulseContacts.h"
#include "twoway/PulseContractPrices.h"
#include "twoway/PulseReports.h"
#include "twoway/PulseRun.h"
#include "webdb/CustomerUpsert.h"
#include "webdb/WebDbStatements.h"

namespace quorvel {

namespace {

const QString kCodeLabel = QStringLiteral("Pulse customer code: ");

QString column(const SqlRows& rows, int row, const char* name)
{
    return pulseText(rows, row, QString::fromLatin1(name));
}

// Clears the customer's waiting flags: the customer's own, then its
// contract prices'. `alias`, when given, is noted in CustAlias.
void clearCustomerFlags(PulseRun& run, const QString& custCode, const QString& custId, const QString* alias)
{
    // Both updates go through the same statement object. Customers rows are matched on the code,
    // Contract_Prices rows on the customer ID passed through pulseKey.
    PulseStatements pulse = run.pulse();
    // Only a customer that was written passes an alias; the e-mail refusal passes null and leaves
    // CustAlias as it was.
    if (alias)
        pulse.execute(QStringLiteral("UPDATE Customers SET WebUpdate = 0, CustAlias = ? WHERE CustCode = ?"),
                      {*alias, custCode});
    else
        pulse.execute(QStringLiteral("UPDATE Customers SET WebUpdate = 0 WHERE CustCode = ?"), {custCode});
    pulse.execute(QStringLiteral("UPDATE Contract_Prices SET WebUpdate = 0 WHERE ContractCustID = ?"),
                  {pulseKey(custId)});
}

void refuseForEmail(PulseRun& run, const QString& custCode, const QString& custId)
{
    Context& ctx = run.ctx;
    const QString reason = kCodeLabel + custCode + QStringLiteral(" must have a valid email address");
    // The customer is counted bad, and the flags are cleared below, so this row is no longer
    // waiting.
    countCustomerBad(ctx);
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + reason;
    logStamped(ctx, QLatin1Char(' ') + reason);
    clearCustomerFlags(run, custCode, custId, nullptr);
}

// Unlike the e-mail refusal, this leaves the customer's waiting flags set.
void reportNotWritten(PulseRun& run, const QString& custCode, const QString& message, const QString& marker)
{
    Context& ctx = run.ctx;
    const QString text = QStringLiteral("Call to Insert TirovanCustomer") + kCrLf + kCodeLabel + custCode + kCrLf
                         + message + kCrLf + QStringLiteral("tracking ref: ") + marker;
    countCustomerBad(ctx);
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + text;
    logStamped(ctx, QLatin1Char(' ') + text);
}

} // namespace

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
    // Contact 2 is preferred. When its name is blank, both name and phone come from contact 1, and
    // a phone that is still blank comes from the main phone.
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
    // The failure report after the lambda reads marker, so each assignment must come before the
    // step it names.
    QString marker = QStringLiteral("10");
    // The early returns inside the lambda are not failures; only a failure that failureOf hands
    // back reaches the report below.
    const std::optional<QString> failure = failureOf([&] {
        if (isBlankText(pulseUsableEmail(column(rows, row, "CustEmail")))) {
            refuseForEmail(run, custCode, custId);
            return;
        }
        marker = QStringLiteral("11");
        CustomerRecord customer = pulseCustomerRecord(settings, rows, row);
        marker = QStringLiteral("22");
        QString message;
        NewWebUserList newUsers;
        QString billingAddressId;
        // The REST route gets the site's endpoint and key, three settings flags, and fills
        // billingAddressId. The web-database route leaves billingAddressId empty. When no ID comes
        // back, either route's reason is in message.
        const QString webId =
            run.restRoute()
                ? InsertTirovanXCustomer(ctx, run.site.restEndpoint, run.site.restApiKey, customer, run.silent, message,
                                         settings.chkXMLOnlyCreateAddresses, settings.chkDontUpdateDefaultPaymethod,
                                         settings.chkDontUpdateNewsLetter, newUsers, billingAddressId, QString(), false)
                : InsertTirovanCustomer(ctx, run.web, customer, run.silent, message,
                                        CustomerUpdateFlags::fromSettings(settings), newUsers);
        if (webId.isEmpty()) {
            reportNotWritten(run, custCode, message, marker);
            return;
        }
        marker = QStringLiteral("23");
        ImportPulseDeliveryAddresses(run, custId, webId);
        marker = QStringLiteral("23.2");
        ImportPulseBranches(run, custCode, webId, customer, billingAddressId);
        marker = QStringLiteral("26");
        // A false result from contract prices or contacts ends this customer without clearing its
        // flags or counting it good.
        if (!ExportPulseContractPrices(run, custId, webId, customer.AccountCode))
            return;
        marker = QStringLiteral("27");
        if (!ImportPulseContacts(run, PulseContactsOwner{custId, webId, QStringLiteral("2"), customer.WebAddressId,
                                                         QString(), customer.CompanyName, custCode},
                                 billingAddressId))
            return;
        marker = QStringLiteral("27.11");
        // The customer's own code is stored as its CustAlias when the flags are cleared.
        clearCustomerFlags(run, custCode, custId, &custCode);
        countCustomerGood(ctx);
        ctx.state.AuditTrailText += kCrLf + QStringLiteral("Customer: ") + custCode + QStringLiteral(" updated");
        marker = QStringLiteral("28");
    });
    // A thrown failure is counted as a bad customer, with the marker of the stage it reached.
    if (failure)
        reportPulseFailure(ctx, pulseFailureText(marker, kCodeLabel, custCode, *failure), PulseCount::CustomerBad);
}

} // namespace quorvel
