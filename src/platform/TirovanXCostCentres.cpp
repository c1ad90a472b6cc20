/*
 * For each back-office cost centre with a code, looks that code up on the platform, then deletes
 * it, creates it or leaves it alone, depending on the entry's Active flag and whether the look-up
 * found it. findCostCentre returns a refused or unanswered call in its outcome but throws
 * JsonReadFailure for a reply without a "data" list. UpdateTirovanXCostCentres catches that once,
 * around the whole loop, so the remaining entries are skipped. The outcomes of all calls are
 * merged into one for the caller.
 */
#include "platform/TirovanXCostCentres.h"

#include "core/TextHelpers.h"
#include "platform/JsonMembers.h"
#include "platform/JsonText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXCall.h"
#include "platform/TirovanXReporting.h"

#include <optional>

namespace quorvel {

namespace {

// What the look-up of one code found.
struct CostCentreSearch {
    PlatformOutcome outcome;   // not ok: the platform could not be asked
    std::optional<QString> id; // the platform's cost centre, when it has one
};

// Only an exact "code" match counts, even though the query already filters by code. The first
// match wins.
CostCentreSearch findCostCentre(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                const QString& costCentresPath, const QString& code)
{
    CostCentreSearch search;
    const QString path = costCentresPath + QStringLiteral("?code=") + encodeUrlValue(code);
    const TirovanXReply reply = callTirovanX(ctx, QStringLiteral("GET"), baseUrl, path, apiKey);
    if (!reply.ok()) {
        search.outcome = reply.outcome;
        return search;
    }
    const JsonValue parsed = readWholeReply(reply.text);
    const JsonValue* data = memberList(parsed, "data");
    if (!data)
        throw JsonReadFailure{QStringLiteral("The reply to %1 has no \"data\" list").arg(path)};
    for (int i = 1; i <= data->count(); ++i) {
        const JsonValue& costCentre = objectAt(*data, i);
        if (memberText(costCentre, "code") == code) {
            search.id = memberText(costCentre, "id");
            break;
        }
    }
    return search;
}

} // namespace

PlatformOutcome UpdateTirovanXCostCentres(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                          const CostCentreList& costCentres, const QString& webCustomerId)
{
    const QString costCentresPath = QStringLiteral("/customers/") + encodeUrlValue(webCustomerId)
                                    + QStringLiteral("/cost-centers");
    PlatformOutcome outcome;
    try {
        for (const CostCentreEntry& entry : costCentres) {
            // Entries without a code are skipped silently.
            if (entry.Code.isEmpty())
                continue;
            // Checked before each entry, so once any call has come back Down the remaining entries
            // are skipped.
            if (outcome.platformDown())
                break;
            const CostCentreSearch found = findCostCentre(ctx, baseUrl, apiKey, costCentresPath, entry.Code);
            // A failed look-up sends nothing for its entry.
            if (!found.outcome.ok()) {
                outcome.add(found.outcome);
                continue;
            }
            // Active is compared with 0 and 1 exactly, so any other value sends nothing. A found
            // centre with Active 1 keeps its platform description; no update is sent.
            if (found.id && entry.Active == 0) {
                outcome.add(callTirovanX(ctx, QStringLiteral("DELETE"), baseUrl,
                                         costCentresPath + QLatin1Char('/') + encodeUrlValue(*found.id), apiKey)
                                .outcome);
            } else if (!found.id && entry.Active == 1) {
                const QString body = QStringLiteral("{") + kCrLf
                                     + JSONifyString(QStringLiteral("code"), entry.Code, false) + QLatin1Char(',')
                                     + JSONifyString(QStringLiteral("description"), entry.Description, false)
                                     + QStringLiteral("}");
                outcome.add(callTirovanX(ctx, QStringLiteral("POST"), baseUrl, costCentresPath, apiKey, body).outcome);
            }
        }
    } catch (const JsonReadFailure& f) {
        // The reply that could not be read is reported and recorded as Failed.
        const QString context = QStringLiteral("Error updating the cost centres of web customer ") + webCustomerId;
        reportTirovanXError(ctx, QStringLiteral("modOstrel_UpdateTirovanXCostCentres"), context, f.description);
        outcome.add(PlatformOutcome::failure(PlatformFault::Failed, context + QStringLiteral(": ") + f.description));
    }
    return outcome;
}

} // namespace quorvel
