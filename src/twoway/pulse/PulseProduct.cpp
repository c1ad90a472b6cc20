#include "twoway/pulse/PulseProduct.h"

#include "adapters/Database.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "twoway/pulse/PulseFlags.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/ProductFileImport.h"
#include "webdb/ProductImport.h"
#include "webdb/ProductRules.h"

#include <cmath>
#include <deque>
#include <optional>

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

// The item's row as its flag is cleared: where it still holds what was read.
PulseFlaggedRow flaggedItem(const SqlRows& items, int row)
{
    static const QStringList columns = QString::fromLatin1(kPulseItemColumns).split(QStringLiteral(", "));
    return {QStringLiteral("Items"),
            QStringLiteral("WebUpdate = 0"),
            {},
            QStringLiteral("ItemID"),
            items.value(row, QStringLiteral("ItemID")),
            columns,
            items,
            row};
}

// Says what clearing the item's flag found. False when the item is refused
// for a value that does not read the same twice (reported here; the caller
// counts it bad).
bool reportClearing(PulseRun& run, const PulseFlagClearing& clearing, const QString& code)
{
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

namespace {

// One item the import reported, and what becomes of its flag.
struct ImportedItem {
    int row;
    ProductImportRecord product;
    ProductOutcome outcome;
    bool written = false;
    bool refused = false; // by rule or for its data: the flag goes too
    PulseFlagClearing clearing;
    std::optional<QString> failure; // clearing the flag failed
};

// The item as the import left it: written, refused (by rule or for its
// data: the shop will not take it as it stands, and the flag goes with the
// reason reported), or failed on a statement of the web database, when the
// product did not land and the flag stays.
ImportedItem imported(int row, const ProductImportRecord& product, const ProductOutcome& outcome)
{
    ImportedItem item{row, product, outcome};
    const QString& result = outcome.result;
    item.written = result == kProductInserted || result == kProductUpdated;
    item.refused = result == kStandardCatalogue
                   || (!item.written && (!checkProductRecord(product) || outcome.dataRefused));
    return item;
}

// Counts and reports one item, its flag dealt with.
void reportImported(PulseRun& run, const SqlRows& items, ImportedItem& item)
{
    Context& ctx = run.ctx;
    const QString code = pulseText(items, item.row, QStringLiteral("ItemCode"));
    if (item.failure) {
        reportPulseFailure(ctx,
                           pulseFailureText(QStringLiteral("2.22"), QStringLiteral("Pulse product code: "), code,
                                            *item.failure),
                           PulseCount::ProductBad);
        return;
    }
    const QString& result = item.outcome.result;
    const bool letGo = item.written || item.refused;
    // An item refused for a value that cannot be compared counts bad, once.
    const bool comparable = !letGo || reportClearing(run, item.clearing, code);
    if (item.written && comparable) {
        countProductGood(ctx);
        ctx.state.AuditTrailText += kCrLf + QStringLiteral("Product: ") + code + QLatin1Char(' ') + result;
    } else if (item.written) {
        countProductBad(ctx);
    } else {
        // The import logged its reason; the error text gets it too, so the
        // person sees why without the log.
        countProductBad(ctx);
        ctx.state.ErrorText += kCrLf + QStringLiteral("Product: ") + code + QLatin1Char(' ')
                               + (result.isEmpty() ? item.outcome.failure : result);
        if (!item.refused) {
            const QString kept = QStringLiteral(" Pulse product code: ") + code
                                 + QStringLiteral(" was not written; it stays flagged for the next pass");
            ctx.state.ErrorText += kCrLf + kept.trimmed();
            logStamped(ctx, kept);
        }
    }
}

// The items the import reported together (a batch): their flags cleared,
// then each reported in order. Many flags go a statement inside one
// transaction of the Pulse database: a file database makes each
// transaction durable on its own and prepares each statement afresh, which
// one item at a time cost more than writing the items to the shop. When a
// statement or the commit fails, or the driver takes no transaction, what
// was done is rolled back and each flag is cleared on its own, so that a
// failure is told by its item and a flag is only ever cleared where its row
// was found as read.
void settle(PulseRun& run, const SqlRows& items, std::vector<ImportedItem>& batch, PulseRowsByKey& asRead)
{
    if (batch.empty())
        return;
    std::vector<size_t> letGo;
    std::vector<PulseFlaggedRow> flagged;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].written || batch[i].refused) {
            letGo.push_back(i);
            flagged.push_back(flaggedItem(items, batch[i].row));
        }
    }
    PulseStatements pulse = run.pulse();
    bool cleared = false;
    if (flagged.size() > 1 && run.pulseDb.beginTransaction().ok()) {
        std::vector<PulseFlagClearing> outcomes;
        if (!failureOf([&] { outcomes = clearPulseFlags(pulse, flagged, asRead); }) && run.pulseDb.commit().ok()) {
            for (size_t k = 0; k < letGo.size(); ++k)
                batch[letGo[k]].clearing = outcomes[k];
            cleared = true;
        } else {
            run.pulseDb.rollback();
        }
    }
    if (!cleared) {
        for (size_t k = 0; k < letGo.size(); ++k) {
            ImportedItem& item = batch[letGo[k]];
            item.failure = failureOf([&] { item.clearing = clearPulseFlag(pulse, flagged[k]); });
        }
    }
    for (ImportedItem& item : batch)
        reportImported(run, items, item);
    batch.clear();
}

// An item of the pass, in the order of the rows: handed to the import, or
// failed before (its report waits for the items before it).
struct PendingItem {
    int row;
    std::optional<QString> failure; // the record could not be made
};

} // namespace

int ProcessPulseProducts(PulseRun& run, const SqlRows& items)
{
    Context& ctx = run.ctx;
    std::deque<PendingItem> pending;
    std::vector<ImportedItem> batch;
    // The pass's items by their key, indexed once for every batch's clearing.
    PulseRowsByKey asRead;
    // The reports of items that failed before the import wait for those
    // before them, so every item is reported in its row's order.
    const auto reportFailedBefore = [&] {
        while (!pending.empty() && pending.front().failure) {
            const int row = pending.front().row;
            reportPulseFailure(ctx,
                               pulseFailureText(QStringLiteral("2.14"), QStringLiteral("Pulse product code: "),
                                                pulseText(items, row, QStringLiteral("ItemCode")),
                                                *pending.front().failure),
                               PulseCount::ProductBad);
            pending.pop_front();
        }
    };
    ProductFileImport import(ctx, run.web, [&](const ProductImportRecord& product, const ProductOutcome& outcome) {
        if (!pending.empty() && pending.front().failure) {
            settle(run, items, batch, asRead);
            reportFailedBefore();
        }
        batch.push_back(imported(pending.front().row, product, outcome));
        pending.pop_front();
    });
    int row = 0;
    for (; row < items.size(); ++row) {
        std::optional<ProductImportRecord> product;
        const std::optional<QString> failure = failureOf(
            [&] { product = pulseProductRecord(ctx.settings, items, row); });
        pending.push_back({row, failure});
        const bool added = !product || import.add(*product);
        settle(run, items, batch, asRead);
        if (!added)
            break;
    }
    if (row == items.size())
        import.finish();
    settle(run, items, batch, asRead);
    reportFailedBefore();
    if (import.stopped().ok())
        return 0;

    // The web database went away: the item in hand keeps its flag and counts
    // bad; those after it wait, flagged, for the next pass.
    run.webFailure = import.stopped();
    int waiting = int(items.size()) - (row < items.size() ? row + 1 : row);
    if (!pending.empty()) {
        const QString code = pulseText(items, pending.front().row, QStringLiteral("ItemCode"));
        countProductBad(ctx);
        ctx.state.ErrorText += kCrLf + QStringLiteral("Product: ") + code + QLatin1Char(' ')
                               + import.stopped().errorText();
        const QString kept = QStringLiteral(" Pulse product code: ") + code
                             + QStringLiteral(" was not written; it stays flagged for the next pass");
        ctx.state.ErrorText += kCrLf + kept.trimmed();
        logStamped(ctx, kept);
        pending.pop_front();
    }
    return waiting + int(pending.size());
}

} // namespace quorvel
