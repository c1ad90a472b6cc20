/*
 * Pushes one back-office customer to the platform over REST. InsertTirovanXCustomer looks the
 * customer up by account number, then by e-mail, and stops on an unanswered look-up or an e-mail
 * conflict. It then either updates the found customer (updateBody, then its address and, when
 * found by account, its first user through ensureFirstUser) or creates it (createBody) and adds
 * its first user. Every call's result gathers in the one PlatformOutcome passed down, and its
 * platformDown() holds back the address and first-user steps on the update road. Failures of the
 * push's own steps throw PushFailure, caught once at the end and reported with the last tracking
 * marker.
 */
#include "platform/TirovanXCustomerPush.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/JsonAddressReaders.h"
#include "platform/JsonMembers.h"
#include "platform/JsonText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXAddresses.h"
#include "platform/TirovanXCustomerLookups.h"
#include "platform/TirovanXDeliveryAddresses.h"
#include "platform/TirovanXReporting.h"
#include "platform/TirovanXUsers.h"

#include <QStringList>

namespace quorvel {

namespace {

// A failure inside the push's own steps; reported at its border.
struct PushFailure {
    // Becomes the description handed to reportTirovanXCustomerFailure, which builds the user's
    // message around it.
    QString description;
};

// Only the space character is removed, so a text holding a tab or a line break is not blank.
QString withoutBlanks(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

bool isBlank(const QString& text)
{
    return withoutBlanks(text).isEmpty();
}

QString quoted(const char* name, const QString& value)
{
    // Builds one JSON member with its value quoted (false as last argument); the bodies below join
    // such members into objects by hand.
    return JSONifyString(QLatin1String(name), value, false);
}

// The platform's customer id as the address and user calls take it.
int32_t customerIdNumber(const QString& webCustomerId)
{
    bool ok = false;
    // toInt fails on empty text, on any non-digit and on a number beyond the 32-bit range: "4711"
    // gives 4711, while "" or "47a" throws and ends the whole push at its catch.
    const int32_t id = webCustomerId.toInt(&ok);
    if (!ok)
        throw PushFailure{QStringLiteral("The web customer id \"%1\" is not a whole number").arg(webCustomerId)};
    return id;
}

// "tax": {...}: the customer's VAT override, on when it is tax exempt.
QString taxObject(const CustomerRecord& c)
{
    // Only TaxExempt equal to 1 turns the override on; 0 or any other value gives "false". The
    // same text drives both the goods and the shipping override, and both amounts stay "0".
    const QString override = c.TaxExempt == 1 ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("\"tax\": {") + quoted("override", override) + QLatin1Char(',')
           + quoted("override_amount", QStringLiteral("0")) + QLatin1Char(',') + quoted("override_shipping", override)
           + QLatin1Char(',') + quoted("override_shipping_amount", QStringLiteral("0")) + QLatin1Char('}');
}

QString updateBody(const CustomerRecord& c, const QString& creditAccount, bool withCreditAccount)
{
    // Phone and fax are cut to their first 20 characters; the update body carries no account
    // number and no address.
    QString body = QStringLiteral("{") + kCrLf + quoted("company", c.CompanyName) + QLatin1Char(',')
                   + quoted("phone", c.Telephone.left(20)) + QLatin1Char(',') + quoted("fax", c.Fax.left(20))
                   + QLatin1Char(',');
    // False when dontUpdatePaymethod is anything but "0", and credit_account is then left out of
    // the body.
    if (withCreditAccount)
        body += quoted("credit_account", creditAccount) + QLatin1Char(',');
    return body + taxObject(c) + kCrLf + QLatin1Char('}');
}

QString createBody(const CustomerRecord& c, const QString& creditAccount, const TirovanXAddressPieces& a)
{
    QString company = c.CompanyName;
    // A customer with no company name is created under its person's name: FirstName "Ann" and
    // LastName "Lee" give "Ann Lee", an empty LastName gives just "Ann". The address's own company
    // below still takes CompanyName as it is.
    if (isBlank(company)) {
        company = c.FirstName;
        if (!c.LastName.isEmpty())
            company += QLatin1Char(' ') + c.LastName;
    }
    const QStringList customer = {
        quoted("company", company),    quoted("account_number", c.AccountCode), quoted("phone", c.Telephone.left(20)),
        quoted("fax", c.Fax.left(20)), quoted("credit_account", creditAccount),
    };
    const QStringList address = {
        quoted("title", a.title),
        quoted("code", QStringLiteral("0")),
        quoted("company", c.CompanyName),
        quoted("phone", c.Telephone.left(20)),
        quoted("line_1", a.line1),
        quoted("line_2", a.line2),
        quoted("city", a.city),
        quoted("state", a.state),
        quoted("zip", c.Postcode),
        quoted("country", c.CountryCode),
        JSONifyString(QStringLiteral("billing_default"), QStringLiteral("true"), true),
    };
    // One top-level object: the customer members, then the tax object, then a nested "address"
    // object.
    return QStringLiteral("{") + kCrLf + customer.join(QLatin1Char(',')) + QLatin1Char(',') + taxObject(c)
           + QStringLiteral(",\"address\": {") + address.join(QLatin1Char(',')) + QLatin1Char('}') + kCrLf
           + QLatin1Char('}');
}

QString conflictMessage(const QString& email, const QString& account)
{
    // Used when the first e-mail already belongs to a platform customer that has an account
    // number, or to a user tagged to no customer.
    return QStringLiteral("The email address: ") + email + QStringLiteral(" already exists for back office account: ")
           + account + kCrLf + kCrLf
           + QStringLiteral("If you want to set up this account with this email address and not use it against the "
                            "existing Tirovan customer, you need to go into your \"Tirovan\" admin page and:")
           + kCrLf + QStringLiteral("Find the customer in the \"Customer Manager\" screen") + kCrLf
           + QStringLiteral("Go to the user in the \"Users\" tab") + kCrLf
           + QStringLiteral("And click the \"+ Edit User Information\" option") + kCrLf
           + QStringLiteral("You can then change the \"Email:\" to a nonsense email address so that you can then save "
                            "this customer again.");
}

// A blank country takes the configured default; every code is held in the
// program's one form ("UK" as "GB").
void settleCountryCode(const Context& ctx, CustomerRecord& c)
{
    if (isBlank(c.CountryCode))
        c.CountryCode = ctx.settings.txtPulseDefaultCountryCode;
    // The configured default goes through NormaliseCountryCode as well, so a default of "UK" is
    // sent as "GB".
    c.CountryCode = NormaliseCountryCode(c.CountryCode);
}

// Makes the customer's first user when the platform knows no user with its
// e-mail address, under any customer: a user that exists elsewhere is left
// where it is, as on the create road the e-mail look-up would have refused
// the customer.
void ensureFirstUser(Context& ctx, const QString& baseUrl, const QString& apiKey, int32_t webCustomerId,
                     const QString& billingAddressId, const TirovanXUser& user, QString& message,
                     PlatformOutcome& outcome)
{
    // The query covers all users, not /customers/<id>/users as ProcessTirovanXUser asks, so an
    // e-mail held under any customer stops the creation here.
    const QString path = QStringLiteral("/users?email=") + encodeUrlValue(user.email);
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl, path, apiKey);
    if (!reply.ok()) {
        outcome.add(reply.outcome);
        // An unanswered check makes no user; the failure stays in outcome.
        return;
    }
    try {
        const JsonValue parsed = readWholeReply(reply.text);
        const JsonValue* data = memberList(parsed, "data");
        // A reply with no "data" list counts like an empty one and falls through to the create.
        if (data && data->count() > 0)
            return;
    } catch (const JsonReadFailure& f) {
        outcome.add(unreadableReply(QStringLiteral("GET"), path, f.description));
        return;
    }
    bool userExisted = false;
    // ProcessTirovanXUser checks again under this customer before posting; whether the user
    // existed is not needed here.
    ProcessTirovanXUser(ctx, baseUrl, apiKey, webCustomerId, billingAddressId, user, message, userExisted, outcome);
}

} // namespace

TirovanXAddressPieces tirovanXAddressPieces(const CustomerRecord& c, bool useAddressFields)
{
    TirovanXAddressPieces a;
    // AddressDescription " " with Postcode "LS1 4AB" gives title "LS1 4AB"; both blank give
    // "Default".
    a.title = !isBlank(c.AddressDescription) ? c.AddressDescription
              : !isBlank(c.Postcode)         ? c.Postcode
                                             : QStringLiteral("Default");
    if (useAddressFields) {
        a.line1 = c.Address1;
        a.line2 = c.Address2;
        a.city = c.City;
        a.state = c.County;
        return a;
    }
    // Address holds its lines separated by CR LF; field() gives "" past the last line, so a
    // one-line Address leaves city and state empty.
    const QStringList f = c.Address.split(kCrLf);
    const auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    a.line1 = field(0);
    if (!isBlank(field(1)) && !isBlank(field(2))) {
        a.line2 = field(1);
        a.city = field(2);
    } else {
        a.city = !isBlank(field(1)) ? field(1) : field(2);
    }
    a.state = field(3);
    return a;
}

QString CreateTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& body,
                               QString& billingAddressId, bool silent, PlatformOutcome& outcome)
{
    const QString path = QStringLiteral("/customers?asd");
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("POST"), baseUrl, path, apiKey, body);
    if (!reply.ok()) {
        outcome.add(reply.outcome);
        // The message window shows the reply text, or the outcome's reason when the reply is
        // empty.
        if (!silent)
            ctx.person.ShowFendrelMsgBox(QStringLiteral("Error returned creating tiroX customer") + kCrLf + kCrLf
                                             + (reply.text.isEmpty() ? reply.outcome.reason : reply.text),
                                         QLatin1String(kProgramTitle), false, false);
        return QString();
    }
    try {
        const JsonValue parsed = readWholeReply(reply.text);
        const JsonValue& customer = parsed["customer"];
        // A missing or non-object customer is turned into a read failure, so it reaches outcome
        // and the log like an unreadable reply.
        if (!customer.hasValue())
            throw JsonReadFailure{QStringLiteral("The reply has no \"customer\"")};
        if (!customer.isObject())
            throw JsonReadFailure{QStringLiteral("The reply's \"customer\" is not an object")};
        QString failure;
        // This fills billingAddressId from the customer object; a non-empty failure text from it
        // is turned into a read failure as well.
        GetJsonCustomerInfo(ctx, customer, billingAddressId, true, false, false, &failure);
        if (!failure.isEmpty())
            throw JsonReadFailure{failure};
        // The id comes back as text; InsertTirovanXCustomer converts it with customerIdNumber
        // before the user and address calls.
        return memberText(customer, "id");
    } catch (const JsonReadFailure& f) {
        // The customer may have been made: the next push finds it by its account.
        outcome.add(unreadableReply(QStringLiteral("POST"), path, f.description));
        // The report names the call by "/customers" without its query, carries the whole body and
        // always runs in silent mode, whatever silent says.
        reportTirovanXError(ctx, QStringLiteral("modOstrel_CreateTirovanXCustomer"),
                            tirovanXCallText(QStringLiteral("POST"), QStringLiteral("/customers")) + QLatin1Char(' ')
                                + body,
                            f.description);
        return QString();
    }
}

QString UpdateTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& body,
                               const QString& webCustomerId, bool /*silent*/, PlatformOutcome& outcome)
{
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("PUT"), baseUrl,
                                             QStringLiteral("/customers/") + encodeUrlValue(webCustomerId)
                                                 + QStringLiteral("?asd"),
                                             apiKey, body);
    // The outcome takes the call's result whether or not it succeeded, and the reply text is
    // returned unread; InsertTirovanXCustomer relies on outcome alone.
    outcome.add(reply.outcome);
    return reply.text;
}

void reportTirovanXCustomerFailure(Context& ctx, const QString& accountCode, const QString& tracking,
                                   const QString& description, bool silent, const ReopenWebDatabase& reopenWebDatabase,
                                   QString& message)
{
    // Compared in upper case, so any casing matches, but the whole description must be exactly
    // this text.
    if (description.toUpper() == QLatin1String("MYSQL SERVER HAS GONE AWAY")) {
        message = QStringLiteral("Quorvel lost its connection the to Tirovan MySQL server whilst processing Back "
                                 "Office Account Ref: ")
                  + accountCode;
        // An empty ReopenWebDatabase (the default) skips the reopen.
        if (reopenWebDatabase)
            reopenWebDatabase(silent);
    } else {
        message = QStringLiteral("Error occurred with customer update to web site.") + kCrLf
                  + QStringLiteral("Back Office Account Ref: ") + accountCode + kCrLf + tracking + kCrLf + description;
    }
    // Both forms of the message are masked before the log sees them and before the caller receives
    // them.
    message = maskEncryptionKey(message, ctx.platform.GdprEncryptionKey);
    logStamped(ctx, QLatin1Char(' ') + message);
    QString reported;
    // The common reporter runs in silent mode with the original description; the text it returns
    // in reported goes no further.
    ErrorHandlerControl(ctx, description, 0, QStringLiteral("modOstrel_InsertTirovanXCustomer"), true, reported);
}

QString InsertTirovanXCustomer(Context& ctx, const QString& baseUrl, const QString& apiKey, CustomerRecord& customer,
                               bool silent, QString& message, const QString& onlyCreateAddresses,
                               const QString& dontUpdatePaymethod, const QString& /*dontUpdateNewsletter*/,
                               NewWebUserList& newUsers, QString& billingAddressId, const QString& addressCode,
                               bool useAddressFields, PlatformOutcome& outcome,
                               const ReopenWebDatabase& reopenWebDatabase)
{
    // Both outputs are emptied first, so an early return leaves no entries or address id from an
    // earlier push.
    newUsers.clear();
    billingAddressId.clear();
    // tracking names the last step reached, and the catch puts it into the failure message, so
    // each marker is set before its step.
    QString tracking = QStringLiteral("tiroX 1");
    try {
        // Only a default payment method of "ACCOUNT" (any case) makes credit_account "true".
        const QString creditAccount = customer.DefaultPaymentMethod.toUpper() == QLatin1String("ACCOUNT")
                                          ? QStringLiteral("true")
                                          : QStringLiteral("false");
        // One outcome serves both look-ups, so a failure of either stops the push at the check
        // below.
        PlatformOutcome lookup;
        QString webCustomerId;
        if (!isBlank(customer.AccountCode))
            webCustomerId = TiroXidCustomerFromAccountNumber(ctx, baseUrl, apiKey, customer.AccountCode,
                                                             billingAddressId, silent, &lookup);
        const bool foundByAccount = !webCustomerId.isEmpty();
        const QString email1 = GetField(customer.Email, 1, QStringLiteral(";"));
        QString account;
        // The e-mail look-up runs only when the account look-up answered and found nothing.
        // Besides the account, it may set webCustomerId to the customer that user belongs to.
        if (webCustomerId.isEmpty() && lookup.ok() && !isBlank(email1)) {
            tracking = QStringLiteral("tiroX 2");
            account = TiroXAccountNumberFromEmail(ctx, baseUrl, apiKey, email1, billingAddressId, webCustomerId, silent,
                                                  &lookup);
        }
        if (!lookup.ok()) {
            // Taking an unanswered look-up for "not there" would create the
            // customer a second time, or update another account's customer.
            outcome.add(lookup);
            message = QStringLiteral("The customer could not be looked up on the web site, so nothing was sent. "
                                     "Back Office Account Ref: ")
                      + customer.AccountCode;
            if (!lookup.platformDown())
                logStamped(ctx, QLatin1Char(' ') + message);
            return QString();
        }
        // A non-blank account means the e-mail is taken, either by a customer with an account
        // number or, as kUserNotTaggedToCustomer, by a user with no customer.
        if (!withoutBlanks(account).isEmpty()) {
            message = conflictMessage(email1, account);
            outcome.add(PlatformOutcome::failure(PlatformFault::Refused,
                                                 QStringLiteral("The email address: ") + email1
                                                     + QStringLiteral(" already exists for back office account: ")
                                                     + account));
            ctx.log.write(customer.AccountCode + QStringLiteral(" - ") + message);
            return QString();
        }

        // When the e-mail led to a customer without an account number, webCustomerId is set and
        // account is empty. That customer is then updated, not created, while foundByAccount stays
        // false.
        const bool isNew = webCustomerId.isEmpty();
        settleCountryCode(ctx, customer);
        // The first user is built once for both roads; its password is already the compacted form,
        // or empty.
        const TirovanXUser firstUser{customer.Name,      email1,          customer.CompanyName,
                                     customer.Telephone, customer.Mobile, sendablePassword(customer.Password),
                                     QString()};
        if (!isNew) {
            tracking = QStringLiteral("tiroX 3");
            UpdateTirovanXCustomer(ctx, baseUrl, apiKey,
                                   updateBody(customer, creditAccount, dontUpdatePaymethod == QLatin1String("0")),
                                   webCustomerId, silent, outcome);
            // onlyCreateAddresses must be exactly "0" for the address to be sent on this road; a
            // platform already down holds it back.
            if (onlyCreateAddresses == QLatin1String("0") && !outcome.platformDown()) {
                tracking = QStringLiteral("tiroX 4");
                const TirovanXAddressPieces pieces = tirovanXAddressPieces(customer, false);
                const TirovanXAddress address{pieces.title,       customer.Name,        customer.CompanyName,
                                              customer.Telephone, pieces.line1,         pieces.line2,
                                              QString(),          pieces.city,          pieces.state,
                                              customer.Postcode,  customer.CountryCode, addressCode};
                // customerIdNumber throws PushFailure here when the id from the look-up is not a
                // whole number.
                ProcessTirovanXAddress(ctx, baseUrl, apiKey, customerIdNumber(webCustomerId), 0, address, QString(),
                                       silent, addressCode.isEmpty(), outcome);
            }
            // Only a customer found by its account gets this check; one found through the e-mail
            // already has a user with that address.
            if (foundByAccount && !isBlank(email1) && !outcome.platformDown()) {
                tracking = QStringLiteral("tiroX 4.1");
                ensureFirstUser(ctx, baseUrl, apiKey, customerIdNumber(webCustomerId), billingAddressId, firstUser,
                                message, outcome);
            }
        } else {
            tracking = QStringLiteral("tiroX 5");
            // The create honours useAddressFields, while the update road always splits Address
            // (false above).
            webCustomerId = CreateTirovanXCustomer(ctx, baseUrl, apiKey,
                                                   createBody(customer, creditAccount,
                                                              tirovanXAddressPieces(customer, useAddressFields)),
                                                   billingAddressId, silent, outcome);
            // An empty id (refused create or unreadable reply) skips the first user and, below,
            // the delivery addresses.
            if (!webCustomerId.isEmpty()) {
                tracking = QStringLiteral("tiroX 6");
                bool userExisted = false;
                ProcessTirovanXUser(ctx, baseUrl, apiKey, customerIdNumber(webCustomerId), billingAddressId, firstUser,
                                    message, userExisted, outcome);
            }
        }

        tracking = QStringLiteral("21");
        if (!webCustomerId.isEmpty()) {
            // Starts at index 1, so the first entry is passed over, and an empty or single-entry
            // list sends nothing.
            for (qsizetype i = 1; i < customer.DeliveryAddressRefs.size(); ++i)
                populateTirovanXDeliveryAddreses(ctx, baseUrl, apiKey, customer.DeliveryAddressRefs[i], webCustomerId,
                                                 onlyCreateAddresses, QString(), silent);
        }
        // Added on the create road whenever the password qualifies; the entry keeps the whole
        // Email and the Password as held in the record, not the compacted form.
        if (isNew && !sendablePassword(customer.Password).isEmpty())
            newUsers.append({customer.Name, customer.Email, customer.Password});
        tracking = QStringLiteral("22");
        return webCustomerId;
    } catch (const PushFailure& f) {
        reportTirovanXCustomerFailure(ctx, customer.AccountCode, tracking, f.description, silent, reopenWebDatabase,
                                      message);
        // The outcome carries the masked message built by the report, not the bare description.
        outcome.add(PlatformOutcome::failure(PlatformFault::Failed, message));
        return QString();
    }
}

} // namespace quorvel
