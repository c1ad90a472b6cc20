/*
 * Finds a platform customer in one of three ways: by account number, by customer id, or by a
 * user's email. lookupData does the GET and handles the empty result, and reportLookupError
 * handles replies that cannot be read. Each Lookup pairs a query path with its error source. Each
 * public function first clears billingAddressId, so every failure or not-found path returns it
 * empty. The email look-up then goes on with the id look-up through the user's customer_id. A null
 * `outcome` leaves failures to the log and error report only.
 */
#include "platform/TirovanXCustomerLookups.h"

#include "core/Context.h"
#include "core/Person.h"
#include "core/TextHelpers.h"
#include "platform/JsonMembers.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCall.h"
#include "platform/TirovanXReporting.h"

namespace quorvel {

namespace {

// One look-up call: its path before the value, and its error source.
struct Lookup {
    // Prefix to which the percent-encoded value is appended.
    const char* path;
    const char* source;
};

const Lookup kByAccount{"/customers?account_number=", "modOstrel_TiroXidCustomerFromAccountNumber"};
const Lookup kById{"/customers?ids=", "modOstrel_TiroXAccountNumberFromidCustomer"};
const Lookup kByEmail{"/users?email=", "modOstrel_TiroXAccountNumberFromEmail"};

// The reply's "data" list when the look-up got a readable success reply,
// nullptr when the platform found nothing. A failed call is shown (unless
// silent) and goes into `outcome`.
const JsonValue* lookupData(Context& ctx, const QString& baseUrl, const QString& apiKey, const Lookup& lookup,
                            const QString& value, bool silent, JsonValue& parsed, PlatformOutcome* outcome)
{
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl,
                                             QLatin1String(lookup.path) + encodeUrlValue(value), apiKey);
    // When not silent, shows the reply text, or the outcome's reason when no text came.
    if (!reply.ok()) {
        if (outcome)
            outcome->add(reply.outcome);
        if (!silent)
            ctx.person.ShowFendrelMsgBox(QStringLiteral("Error returned identifying tiroX customer") + kCrLf + kCrLf
                                             + (reply.text.isEmpty() ? reply.outcome.reason : reply.text),
                                         QLatin1String(kProgramTitle), false, false);
        return nullptr;
    }
    // `parsed` belongs to the caller, so the returned pointer into it stays valid after this
    // returns.
    parsed = readWholeReply(reply.text);
    const JsonValue* data = memberList(parsed, "data");
    // A missing or empty "data" list returns nullptr, meaning not found, with nothing added to
    // `outcome`.
    return data && data->count() > 0 ? data : nullptr;
}

void reportLookupError(Context& ctx, const Lookup& lookup, const QString& description, const QString& extra,
                       PlatformOutcome* outcome)
{
    // The recorded outcome carries the path prefix without the looked-up value.
    if (outcome)
        outcome->add(unreadableReply(QStringLiteral("GET"), QLatin1String(lookup.path), description));
    reportTirovanXError(ctx, QLatin1String(lookup.source),
                        tirovanXCallText(QStringLiteral("GET"), QLatin1String(lookup.path)) + extra, description);
}

// The id of the customer's "default_billing_address" object when it has one
// with an id that is not null, else "".
QString defaultBillingAddressId(const JsonValue& customer)
{
    const JsonValue& billing = customer["default_billing_address"];
    // A missing or null member gives "". Any value other than an object throws.
    if (!billing.hasValue())
        return QString();
    if (!billing.isObject())
        throw JsonReadFailure{QStringLiteral("The member \"default_billing_address\" is not an object")};
    return memberText(billing, "id");
}

} // namespace

QString TiroXidCustomerFromAccountNumber(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& accountNumber, QString& billingAddressId, bool silent,
                                         PlatformOutcome* outcome)
{
    billingAddressId.clear();
    try {
        JsonValue parsed;
        const JsonValue* data = lookupData(ctx, baseUrl, apiKey, kByAccount, accountNumber, silent, parsed, outcome);
        if (!data)
            return QString();
        // Only the first customer in "data" is used.
        const JsonValue& customer = objectAt(*data, 1);
        const QString id = memberText(customer, "id");
        // If this throws, the catch returns "" even though the id was already read.
        billingAddressId = defaultBillingAddressId(customer);
        return id;
    } catch (const JsonReadFailure& f) {
        reportLookupError(ctx, kByAccount, f.description, QString(), outcome);
        return QString();
    }
}

QString TiroXAccountNumberFromidCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                         const QString& webCustomerId, QString& billingAddressId, bool silent,
                                         PlatformOutcome* outcome)
{
    billingAddressId.clear();
    try {
        JsonValue parsed;
        const JsonValue* data = lookupData(ctx, baseUrl, apiKey, kById, webCustomerId, silent, parsed, outcome);
        if (!data)
            return QString();
        // The first customer with an "account_number" wins. If none has one, the result is "".
        for (int i = 1; i <= data->count(); ++i) {
            const JsonValue& customer = objectAt(*data, i);
            if (!customer["account_number"].hasValue())
                continue;
            const QString account = memberText(customer, "account_number");
            if (!customer["default_billing_address"].hasValue()) {
                // Reported, but the account stays known: without it the
                // caller would take this customer for one it may update.
                reportTirovanXError(ctx, QLatin1String(kById.source),
                                    tirovanXCallText(QStringLiteral("GET"), QLatin1String(kById.path)),
                                    QStringLiteral("Customer %1 has no default billing address").arg(webCustomerId));
                return account;
            }
            // May throw when "default_billing_address" is not an object. The account is then lost
            // to the catch, which returns "".
            billingAddressId = defaultBillingAddressId(customer);
            return account;
        }
        return QString();
    } catch (const JsonReadFailure& f) {
        reportLookupError(ctx, kById, f.description, QString(), outcome);
        return QString();
    }
}

QString TiroXAccountNumberFromEmail(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& email,
                                    QString& billingAddressId, QString& webCustomerId, bool silent,
                                    PlatformOutcome* outcome)
{
    billingAddressId.clear();
    try {
        JsonValue parsed;
        const JsonValue* data = lookupData(ctx, baseUrl, apiKey, kByEmail, email, silent, parsed, outcome);
        if (!data)
            return QString();
        const JsonValue& user = objectAt(*data, 1);
        // A user without a "customer_id" gets the kUserNotTaggedToCustomer marker, both stored and
        // returned.
        if (!user["customer_id"].hasValue()) {
            webCustomerId = QLatin1String(kUserNotTaggedToCustomer);
            return webCustomerId;
        }
        webCustomerId = memberText(user, "customer_id");
        // A second call. Its errors are reported under the id look-up's source.
        return TiroXAccountNumberFromidCustomer(ctx, baseUrl, apiKey, webCustomerId, billingAddressId, silent, outcome);
    } catch (const JsonReadFailure& f) {
        // The email is added to the report's call text.
        reportLookupError(ctx, kByEmail, f.description, QStringLiteral("(email: %1\")").arg(email), outcome);
        return QString();
    }
}

} // namespace quorvel
