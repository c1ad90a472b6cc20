#include "twoway/pulse/PulseProduct.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseFlags.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/ProductImport.h"
#include "webdb/ProductRules.h"

#include <cmath>

namespace quorvel {

namespace {

const QString kNoCategory = QStringLiteral("99900");

double priceOrDefault(const SqlRows& items, int row, const QString& column)
{
    const std::optional<double> value = pulseNumber(items, row, column);
    return value ? roundMoney(*value) : 999.0;
}

template <typename Whole, typename Convert>
Whole wholeOrDefault(const SqlRows& items, int row, const QString& column, Whole fallback, Convert convert)
{
    const std::optional<double> value = pulseNumber(items, row, column);
    if (!value)
        return fallback;
    if (const auto whole = convert(*value))
        return *whole;
    throw PulseFailure{
        QStringLiteral("%1 %2 is not a whole number the shop can hold").arg(column, pulseText(items, row, column))};
}

// Clears the item's flag where its row still holds what was read. False
// when the item is refused for a value that does not read the same twice
// (reported here; the caller counts it bad).
bool clearItemFlag(PulseRun& run, const SqlRows& items, int row, const QString& code)
{
    PulseStatements pulse = run.pulse();
    const PulseFlagClearing clearing =
        clearPulseFlag(pulse, {QStringLiteral("Items"),
                               QStringLiteral("WebUpdate = 0"),
                               {},
                               QStringLiteral("ItemID"),
                               items.value(row, QStringLiteral("ItemID")),
                               QString::fromLatin1(kPulseItemColumns).split(QStringLiteral(", ")),
                               items,
                               row});
    if (clearing.outcome == PulseFlagOutcome::Changed)
        logStamped(run.ctx, QStringLiteral(" Pulse product code: ") + code
                                + QStringLiteral(" changed in Pulse while it was imported; it stays flagged for the"
                                                 " next pass"));
    if (clearing.outcome != PulseFlagOutcome::NotComparable)
        return true;
    Context& ctx = run.ctx;
    const QString text = QStringLiteral("Pulse product code: ") + code + QLatin1Char(' ')
                         + pulseNotComparableText(clearing.notComparable);
    ctx.state.ErrorText += kCrLf + kCrLf + kPulseErrorHeading + kCrLf + text;
    logStamped(ctx, QLatin1Char(' ') + text);
    return false;
}

} // namespace

ProductImportRecord pulseProductRecord(const Settings& settings, const SqlRows& items, int row)
{
    ProductImportRecord product;
    product.ProductCode = pulseText(items, row, QStringLiteral("ItemCode"));
    if (isBlankText(product.ProductCode))
        throw PulseFailure{QStringLiteral("The item has no product code (ItemCode)")};
    product.ShortDescription = items.isNull(row, QStringLiteral("ItemShortDesc"))
                                   ? QStringLiteral("N/A")
                                   : pulseText(items, row, QStringLiteral("ItemShortDesc"));
    product.LongDescription = product.ShortDescription;
    product.UnitSell = priceOrDefault(items, row, QStringLiteral("ItemRRP"));
    product.UnitCost = priceOrDefault(items, row, QStringLiteral("ItemCost"));
    product.ManufacturesCode = pulseText(items, row, QStringLiteral("ItemManCode"));
    product.BOSSFCode = items.isNull(row, QStringLiteral("ItemXref10"))
                            ? kNoCategory
                            : pulseText(items, row, QStringLiteral("ItemXref10"));
    if (product.BOSSFCode.isEmpty() || product.BOSSFCode == QStringLiteral("0") || !parseNumber(product.BOSSFCode))
        product.BOSSFCode = kNoCategory;
    product.PackSize = wholeOrDefault<int32_t>(items, row, QStringLiteral("ItemPack"), 1, toInt32);
    product.TaxCode = wholeOrDefault<int16_t>(items, row, QStringLiteral("ItemVat"), 1, toInt16);
    if (settings.chkPulseCreateImageName == QStringLiteral("1"))
        product.ImageName = product.ProductCode + QStringLiteral(".jpg");
    return product;
}

void ProcessPulseProduct(PulseRun& run, const SqlRows& items, int row)
{
    Context& ctx = run.ctx;
    const QString code = pulseText(items, row, QStringLiteral("ItemCode"));
    QString marker = QStringLiteral("2.14");
    const std::optional<QString> failure = failureOf(
        [&] {
        ProductImportRecord product = pulseProductRecord(ctx.settings, items, row);
        marker = QStringLiteral("2.22");
        const ProductOutcome outcome = importProduct(ctx, run.web, product);
        const QString& result = outcome.result;
        const QString& why = outcome.failure;
        if (!outcome.connectionFailure.ok())
            run.webFailure = outcome.connectionFailure;
        const bool written = result == kProductInserted || result == kProductUpdated;
        // Refused by rule or for its data: the shop will not take it as it
        // stands, and the flag goes with the reason reported. Any other
        // failure was the web database's, and the product did not land.
        const bool refused = result == kStandardCatalogue
                             || (!written && (!checkProductRecord(product) || outcome.dataRefused));
        // An item refused for a value that cannot be compared counts bad, once.
        const bool letGo = (written || refused) && !run.webGone();
        const bool comparable = !letGo || clearItemFlag(run, items, row, code);
        if (written && comparable) {
            countProductGood(ctx);
            ctx.state.AuditTrailText += kCrLf + QStringLiteral("Product: ") + code + QLatin1Char(' ') + result;
        } else if (written) {
            countProductBad(ctx);
        } else {
            // The import logged its reason; the error text gets it too, so
            // the person sees why without the log.
            countProductBad(ctx);
            ctx.state.ErrorText += kCrLf + QStringLiteral("Product: ") + code + QLatin1Char(' ')
                                   + (result.isEmpty() ? why : result);
            if (!refused) {
                const QString kept = QStringLiteral(" Pulse product code: ") + code
                                     + QStringLiteral(" was not written; it stays flagged for the next pass");
                ctx.state.ErrorText += kCrLf + kept.trimmed();
                logStamped(ctx, kept);
            }
        }
        marker = QStringLiteral("28");
        },
        &run.webFailure);
    if (failure) {
        reportPulseFailure(ctx, pulseFailureText(marker, QStringLiteral("Pulse product code: "), code, *failure),
                           PulseCount::ProductBad);
    }
}

} // namespace quorvel
