#include "platform/TirovanXCostCentres.h"

#include "core/TextHelpers.h"
#include "platform/JsonMembers.h"
#include "platform/JsonText.h"
#include "platform/OstrelRequest.h"
#include "platform/TirovanXReporting.h"

#include <optional>

namespace quorvel {

namespace {

// The platform's id of the customer's cost centre `code`, if it has one.
std::optional<QString> findCostCentre(Context& ctx, const QString& baseUrl, const QString& apiKey,
                                      const QString& costCentresPath, const QString& code)
{
    const QString reply = SubmitToOstrel(ctx, QString(), baseUrl + costCentresPath + QStringLiteral("?code=")
                                                             + encodeUrlValue(code),
                                         apiKey, QStringLiteral("GET"), true);
    if (!isSuccessReply(reply))
        return std::nullopt;
    const JsonValue parsed = readWholeReply(reply);
    const JsonValue* data = memberList(parsed, "data");
    for (int i = 1; data && i <= data->count(); ++i) {
        const JsonValue& costCentre = objectAt(*data, i);
        if (memberText(costCentre, "code") == code)
            return memberText(costCentre, "id");
    }
    return std::nullopt;
}

} // namespace

void UpdateTirovanXCostCentres(Context& ctx, const QString& baseUrl, const QString& apiKey,
                               const CostCentreList& costCentres, const QString& webCustomerId)
{
    const QString costCentresPath = QStringLiteral("/customers/") + encodeUrlValue(webCustomerId)
                                    + QStringLiteral("/cost-centers");
    try {
        for (const CostCentreEntry& entry : costCentres) {
            if (entry.Code.isEmpty())
                continue;
            const std::optional<QString> found = findCostCentre(ctx, baseUrl, apiKey, costCentresPath, entry.Code);
            if (found && entry.Active == 0) {
                submitTirovanXChange(ctx, QStringLiteral("DELETE"), baseUrl,
                                     costCentresPath + QLatin1Char('/') + encodeUrlValue(*found), apiKey, QString());
            } else if (!found && entry.Active == 1) {
                const QString body = QStringLiteral("{") + kCrLf + JSONifyString(QStringLiteral("code"), entry.Code, false)
                                     + QLatin1Char(',') + JSONifyString(QStringLiteral("description"), entry.Description, false)
                                     + QStringLiteral("}");
                submitTirovanXChange(ctx, QStringLiteral("POST"), baseUrl, costCentresPath, apiKey, body);
            }
        }
    } catch (const JsonReadFailure& f) {
        reportTirovanXError(ctx, QStringLiteral("modOstrel_UpdateTirovanXCostCentres"),
                            QStringLiteral("Error updating the cost centres of web customer ") + webCustomerId,
                            f.description);
    }
}

} // namespace quorvel
