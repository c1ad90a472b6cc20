/*
 * Turns one platform JSON object into a CustomerRecord through a single reader, readRecord, whose
 * ReaderOptions choose between the address-list shape and the order or customer shape. Both public
 * entry points wrap that reader in a try block. A JsonReadFailure from a non-object or from
 * memberText is caught there, passed to failedRead for ErrorHandlerControl and the log, and
 * replaced by gBlankCustomerRecord. formatPostcode is used by the reader and is also exported.
 */
#include "platform/JsonAddressReaders.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/JsonMembers.h"
#include "platform/JsonValue.h"

#include <string_view>

namespace quorvel {

namespace {

// Adds one part to a CR LF joined text: blank parts only when they are kept.
void appendPart(QString& text, const QString& part, bool keepBlankParts)
{
    // A blank part is skipped unless kept, and even a kept blank first part adds nothing, because
    // the separator is written only once text is non-empty. Example: "1 High St", "", "Leeds"
    // gives "1 High St" CR LF "Leeds", or with keepBlankParts "1 High St" CR LF CR LF "Leeds".
    if (isBlankText(part) && !keepBlankParts)
        return;
    if (!text.isEmpty())
        text += kCrLf;
    text += part;
}

enum class Reader { Address, Customer };

struct ReaderOptions {
    Reader reader;
    bool keepBlankParts;
    // Consulted only for the Customer reader; the Address reader always appends line_3 to
    // Address2.
    bool separateLine3; // customer reader only
};

// Starts from gBlankCustomerRecord, so members this reader never sets keep their blank values; any
// memberText call may throw JsonReadFailure for the callers to catch.
CustomerRecord readRecord(const Context& ctx, const JsonValue& object, const ReaderOptions& opt)
{
    if (!object.isObject())
        throw JsonReadFailure{QStringLiteral("The address is not a JSON object")};
    // Compared with the text "1", so any other value, empty included, leaves postcodes as they
    // came.
    const bool formatting = ctx.settings.chkFormatPostcode == QLatin1String("1");

    CustomerRecord r = gBlankCustomerRecord;
    r.WebAddressId = memberText(object, "id");
    r.CompanyName = memberText(object, "company");

    r.Address1 = memberText(object, "line_1");
    appendPart(r.Address, r.Address1, opt.keepBlankParts);
    r.Address2 = memberText(object, "line_2");
    appendPart(r.Address, r.Address2, opt.keepBlankParts);
    const QString line3 = memberText(object, "line_3");
    appendPart(r.Address, line3, opt.keepBlankParts);
    if (opt.reader == Reader::Customer)
        r.Address3 = line3;
    // Address2 becomes line_2 plus line_3 on a new line, e.g. "Flat 2" and "Rose Court" give "Flat
    // 2" CR LF "Rose Court"; a customer read with separateLine3 keeps line_3 only in Address3.
    if (opt.reader == Reader::Address || !opt.separateLine3)
        appendPart(r.Address2, line3, opt.keepBlankParts);
    r.City = memberText(object, "city");
    appendPart(r.Address, r.City, opt.keepBlankParts);
    r.County = memberText(object, "state");
    appendPart(r.Address, r.County, opt.keepBlankParts);

    r.Postcode = memberText(object, "zip");
    if (opt.reader == Reader::Customer && formatting)
        r.Postcode = formatPostcode(r.Postcode);

    r.CountryCode = NormaliseCountryCode(memberText(object, "country"));
    if (r.CountryCode == QLatin1String("GB"))
        r.CountryName = QStringLiteral("Great Britain");
    else if (r.CountryCode == QLatin1String("IE"))
        r.CountryName = QStringLiteral("Ireland");
    // The country code is settled before this step because the address reader formats only GB, JE
    // and GG postcodes; the customer reader already formatted above, whatever the country.
    if (opt.reader == Reader::Address && formatting
        && (r.CountryCode == QLatin1String("GB") || r.CountryCode == QLatin1String("JE")
            || r.CountryCode == QLatin1String("GG")))
        r.Postcode = formatPostcode(r.Postcode);

    r.Name = memberText(object, "name");
    r.Telephone = memberText(object, "phone");
    if (opt.reader == Reader::Customer) {
        r.Fax = memberText(object, "fax");
        r.Mobile = memberText(object, "cell");
    }
    r.AddressTitle = memberText(object, "title");
    r.DeliveryBranchCode = memberText(object, "code");

    // Comes after formatting, so "NA" is never passed through formatPostcode.
    if (isBlankText(r.Postcode))
        r.Postcode = QStringLiteral("NA");
    r.CustomerStatus = QStringLiteral("Prospect");
    return r;
}

// A failed read: logged (the platform's data is at fault and the caller goes
// on with an empty record), and handed to the caller when it asks.
CustomerRecord failedRead(Context& ctx, const QString& source, const QString& description, QString* failure)
{
    QString message;
    ErrorHandlerControl(ctx, description, 0, source, true, message);
    logStamped(ctx,
               QStringLiteral(" Error reading the platform's address (") + source + QStringLiteral("): ") + message);
    if (failure)
        *failure = message;
    // This blank record lacks the "NA" postcode and "Prospect" status that every successful read
    // sets.
    return gBlankCustomerRecord;
}

} // namespace

QString formatPostcode(const QString& postcode)
{
    // Made in one string: every address of every order passes here.
    QString compact;
    compact.reserve(postcode.size() + 1);
    for (const QChar c : postcode) {
        if (c != QLatin1Char(' '))
            compact += c;
    }
    // The rvalue form of toUpper lets Qt convert the buffer it already owns.
    compact = std::move(compact).toUpper();
    // Under five characters there is no inward part, so a trailing blank is added: "JE24" becomes
    // "JE24 " and an empty postcode a single blank. Otherwise the blank goes before the last
    // three: "SW1A1AA" (7) gets it at index 4, giving "SW1A 1AA".
    if (compact.size() < 5)
        compact += QLatin1Char(' ');
    else
        compact.insert(compact.size() - 3, QLatin1Char(' '));
    return compact;
}

CustomerRecord GetJsonAddressInfo(Context& ctx, const JsonValue& address, bool keepBlankParts, QString* failure)
{
    try {
        return readRecord(ctx, address, {Reader::Address, keepBlankParts, false});
    } catch (const JsonReadFailure& f) {
        return failedRead(ctx, QStringLiteral("modOstrel_GetJsonAddressInfo"), f.description, failure);
    }
}

CustomerRecord GetJsonCustomerInfo(Context& ctx, const JsonValue& customer, QString& billingAddressId,
                                   bool wantBillingId, bool keepBlankParts, bool separateLine3, QString* failure)
{
    try {
        CustomerRecord r = readRecord(ctx, customer, {Reader::Customer, keepBlankParts, separateLine3});
        // Runs only after readRecord succeeded, yet a billing "id" that holds an array or object
        // still throws here and turns the whole call into a failed read, discarding r.
        if (wantBillingId) {
            const JsonValue& billing = customer["default_billing_address"];
            if (billing.isObject() && !billing["id"].isNull())
                billingAddressId = memberText(billing, "id");
        }
        return r;
    } catch (const JsonReadFailure& f) {
        return failedRead(ctx, QStringLiteral("modOstrel_GetJsonCustomerInfo"), f.description, failure);
    }
}

} // namespace quorvel
