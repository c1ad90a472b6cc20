/*
 * Sends a customer's delivery addresses to the platform's REST API. It first looks up the platform
 * customer id when none is given. Both the id and the only-create flag are checked as bounded
 * whole numbers. Each address from index 1 is then built from the record and the settings and
 * passed to ProcessTirovanXAddress, which gathers the results in one shared PlatformOutcome.
 */
#include "webdb/TiroXAddress2Way.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "platform/TirovanXAddresses.h"
#include "platform/TirovanXCustomerLookups.h"
#include "webdb/WebCustomerValues.h"

#include <limits>
#include <optional>

namespace quorvel {

namespace {

// Digits only and within `max`; nothing otherwise.
std::optional<qlonglong> wholeNumber(const QString& text, qlonglong max)
{
    if (!isDigitsOnly(text))
        return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    // A digit string can still overflow toLongLong, which also gives nothing. With max 255, "42"
    // gives 42 while "300" gives nothing.
    return ok && n <= max ? std::optional<qlonglong>(n) : std::nullopt;
}

} // namespace

PlatformOutcome ProcessTiroXAddress2Way(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                        QString& webCustomerId, QList<CustomerRecord>& addresses,
                                        const QString& onlyCreateAddresses, bool progressRoad, bool silent)
{
    PlatformOutcome outcome;
    // The lookup needs address 1's account, so with fewer than two records the id stays empty. The
    // lookup writes what happened into `outcome`.
    if (webCustomerId.isEmpty() && addresses.size() > 1) {
        QString billingAddressId;
        webCustomerId = TiroXidCustomerFromAccountNumber(ctx, baseUrl, apiKey, addresses[1].AccountCode,
                                                         billingAddressId, silent, &outcome);
    }
    // No id means nothing to send to, so the lookup's outcome is returned as it is.
    if (webCustomerId.isEmpty())
        return outcome;
    const std::optional<qlonglong> customerId = wholeNumber(webCustomerId, std::numeric_limits<int32_t>::max());
    const std::optional<qlonglong> onlyCreate = wholeNumber(onlyCreateAddresses, 255);
    if (!customerId || !onlyCreate) {
        // The id is tested first, so the flag is blamed only when the id is valid.
        const QString what = customerId
                                 ? QStringLiteral("The only-create-addresses setting is not a number from 0 to 255")
                                 : QStringLiteral("The platform customer id is not a whole number");
        ctx.log.write(QStringLiteral("Error encountered in tiroX 2-way") + kCrLf + what + kCrLf
                      + QStringLiteral("idCustomer: ") + webCustomerId);
        return outcome;
    }
    const bool byReference = keyDeliveryAddressByReference(ctx.settings, progressRoad);
    // Index 0 is skipped. The loop ends early once a call has found the platform down, leaving the
    // remaining addresses unsent.
    for (qsizetype i = 1; i < addresses.size() && !outcome.platformDown(); ++i) {
        CustomerRecord& a = addresses[i];
        const QString description = deliveryAddressDescription(a, ctx.settings, true);
        // The normalised country code is written back into the caller's record before the address
        // is built from it.
        a.CountryCode = webCountryCode(a.CountryCode, ctx.settings.txtPulseDefaultCountryCode);
        const TirovanXAddress address{description, a.Name,        a.CompanyName,
                                      a.Telephone, a.Address1,    a.Address2,
                                      a.Address3,  a.City,        a.County,
                                      a.Postcode,  a.CountryCode, byReference ? a.DeliveryBranchCode : QString()};
        // Both casts stay in range because wholeNumber capped the id at the int32_t maximum and
        // the flag at 255. Title matching is turned on exactly when reference matching is off.
        ProcessTirovanXAddress(ctx, baseUrl, apiKey, int32_t(*customerId), uint8_t(*onlyCreate), address, QString(),
                               silent, !byReference, outcome);
    }
    return outcome;
}

} // namespace quorvel
