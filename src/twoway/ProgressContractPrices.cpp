#include "twoway/ProgressContractPrices.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/ContractPricesSending.h"
#include "twoway/ProgressPriceFile.h"

#include <QFile>
#include <QSet>

#include <optional>

namespace quorvel {

namespace {

bool prefixSettingOn(const Context& ctx)
{
    return ctx.settings.chkProgressProcessDifferentWebSitesBasedOnAccountPrefix == QLatin1String("1");
}

QString pricePath(const ProgressPriceJob& job)
{
    return normalizeSeparators(job.folder) + QLatin1Char('/') + job.fileName;
}

ContractPricesDocument startDocument(const Context& ctx, const QString& account)
{
    return ContractPricesDocument(ctx.settings.txtFailuresEmailAddress, ctx.settings.txtXMLContractPriority,
                                  account);
}

// The documents of one file go out one by one; `allTaken` remembers whether
// the platform took every one.
class Sender {
public:
    Sender(const ContractPricesOutlet& outlet, ContractPricesKind kind) : m_outlet(outlet), m_kind(kind) {}

    Status send(ContractPricesDocument& document)
    {
        document.finish();
        bool taken = false;
        const Status status = m_outlet(document, m_kind, taken);
        m_allTaken = m_allTaken && taken;
        return status;
    }
    bool allTaken() const { return m_allTaken; }

private:
    const ContractPricesOutlet& m_outlet;
    ContractPricesKind m_kind;
    bool m_allTaken = true;
};

// How each converter reports the error that ends it: the error text gets
// CR LF, date, time, " -" and the message; the log the file name, the site
// prefix where the converter names it, date, time, " - " and the message.
bool reportFailure(Context& ctx, const ProgressPriceJob& job, bool withSitePrefix, const QString& message)
{
    const QString stamp = ctx.log.stamp();
    ctx.state.ErrorText += kCrLf + stamp + QStringLiteral(" -") + message;
    ctx.log.write(job.fileName + QLatin1Char(' ') + (withSitePrefix ? job.sitePrefix + QLatin1Char(' ') : QString())
                  + stamp + QStringLiteral(" - ") + message);
    return false;
}

// A row the converter takes: its price and whether it is on contract.
struct TakenRow {
    double price = 0;
    bool onContract = false;
};

// The replace rule: a row with a null column, a price that is no number or
// no product or account is left out.
std::optional<TakenRow> replaceRow(const ProgressPriceRow& row)
{
    if (row.accountCode.isEmpty() || row.productCode.isEmpty() || row.contractPrice.isNull()
        || row.onContract.isNull())
        return std::nullopt;
    const auto price = parseNumber(row.contractPrice);
    if (!price)
        return std::nullopt;
    return TakenRow{*price, row.onContract == QLatin1String("1")};
}

// The amend rule: only the account and the product must be there; a row
// without a price is left out, one without NA6 is not on contract.
std::optional<TakenRow> amendRow(const ProgressPriceRow& row)
{
    if (row.accountCode.isNull() || row.productCode.isEmpty())
        return std::nullopt;
    const auto price = parseNumber(row.contractPrice);
    if (!price)
        return std::nullopt;
    return TakenRow{*price, row.onContract == QLatin1String("1")};
}

// The fast and the amend converter: the file as a table sorted by account,
// one document per account.
struct TableWalk {
    ContractPricesKind kind;
    std::optional<TakenRow> (*take)(const ProgressPriceRow& row);
    // How a failure at `step` reads in the report, and whether the log
    // names the site.
    QString (*message)(const QString& description, const QString& step);
    bool logWithSitePrefix;
};

bool walkPriceTable(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet,
                    const TableWalk& walk)
{
    const auto fail = [&](const QString& description, const QString& step) {
        return reportFailure(ctx, job, walk.logWithSitePrefix, walk.message(description, step));
    };
    Status status = CheckForProgressSchema(job.folder, job.fileName);
    if (!status)
        return fail(status.errorText(), QStringLiteral("CheckForProgressSchema"));

    ProgressPriceTable table;
    status = table.read(pricePath(job),
                        prefixSettingOn(ctx) ? std::optional<QString>(job.newCustomerPrefix) : std::nullopt);
    if (!status)
        return fail(status.errorText(), QStringLiteral("rs.Open"));

    Sender sender(outlet, walk.kind);
    std::optional<ContractPricesDocument> document;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const ProgressPriceRow row = table.row(i);
        const auto taken = walk.take(row);
        if (!taken)
            continue;
        if (!document || row.accountCode != document->account()) {
            logStamped(ctx, QLatin1Char(' ') + job.sitePrefix + QStringLiteral(" Back Office Account: \"")
                                + row.accountCode + QStringLiteral("\" ") + contractPricesKindWord(walk.kind)
                                + QStringLiteral(" contract started"));
            if (document && !(status = sender.send(*document)))
                return fail(status.errorText(), QStringLiteral("Do While Not rs.EOF"));
            document.emplace(startDocument(ctx, row.accountCode));
        }
        document->addDetails(row.productCode, progressSellNet(taken->price), taken->onContract);
    }
    if (document && !(status = sender.send(*document)))
        return fail(status.errorText(), QStringLiteral("Do While Not rs.EOF"));
    return sender.allTaken();
}

ContractPricesOutlet sendingOutlet(Context& ctx, const ProgressPriceJob& job)
{
    const ContractPricesDestination destination{normalizeSeparators(job.folder) + QStringLiteral("/temp"),
                                                job.database, job.apiEndpoint, job.apiKey, job.silent,
                                                job.sitePrefix};
    return [&ctx, destination](const ContractPricesDocument& document, ContractPricesKind kind, bool& taken) {
        return SendContractPricesFile(ctx, document, kind, destination, taken);
    };
}

} // namespace

bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job)
{
    return ProcessProgressContractPrices(ctx, job, sendingOutlet(ctx, job));
}

bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job)
{
    return ProcessProgressContractPricesSlow(ctx, job, sendingOutlet(ctx, job));
}

bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job)
{
    return ConvertProgressAmendPrices(ctx, job, sendingOutlet(ctx, job));
}

QString progressSellNet(double contractPrice)
{
    return numberToText(contractPrice / 100);
}

bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet)
{
    const TableWalk walk{ContractPricesKind::Replace, replaceRow,
                         [](const QString& description, const QString& step) {
                             return description + QLatin1Char('(') + step + QLatin1Char(')');
                         },
                         true};
    return walkPriceTable(ctx, job, outlet, walk);
}

bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet)
{
    const TableWalk walk{ContractPricesKind::Amend, amendRow,
                         [](const QString& description, const QString& step) {
                             return description + QStringLiteral(" err: ") + step;
                         },
                         false};
    return walkPriceTable(ctx, job, outlet, walk);
}

// One pass per account: the first line of an account not yet done takes
// that account for the pass; its lines are gathered and every other line is
// passed over. The next pass starts at the first line of an account still
// to do, since every line before it belongs to one that is done.
bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job,
                                       const ContractPricesOutlet& outlet)
{
    const auto fail = [&](const QString& description) { return reportFailure(ctx, job, false, description); };
    const std::optional<QByteArray> prefix =
        prefixSettingOn(ctx) ? std::optional<QByteArray>(encodeWindows1252(job.newCustomerPrefix)) : std::nullopt;
    Sender sender(outlet, ContractPricesKind::Replace);
    QSet<QByteArray> done;
    qint64 passStart = 0;
    for (;;) {
        QFile file(pricePath(job));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(passStart))
            return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
        QByteArray current;
        std::optional<ContractPricesDocument> document;
        qint64 nextStart = -1;
        const Status read = forEachPriceLine(file, [&](QByteArrayView line, qint64 start) {
            const PriceLineFields fields = splitPriceLine(line);
            QByteArrayView account = fields[kAccountCodeField - 1];
            const QByteArrayView product = fields[kProductCodeField - 1];
            if (prefix && !account.startsWith(*prefix))
                account = QByteArrayView();
            if (product.isEmpty() || account.isEmpty())
                return;
            const QByteArray key = QByteArray::fromRawData(account.data(), account.size());
            if (current.isEmpty()) {
                if (done.contains(key))
                    return;
                current = account.toByteArray();
                done.insert(current);
            } else if (account != current) {
                if (nextStart < 0 && !done.contains(key))
                    nextStart = start;
                return;
            }
            const auto price = parseNumber(priceFieldText(fields[kContractPriceField - 1]));
            if (!price)
                return;
            if (!document)
                document.emplace(startDocument(ctx, priceFieldText(account)));
            document->addDetails(priceFieldText(product), progressSellNet(*price),
                                 fields[kOnContractField - 1] == "1");
        });
        if (!read)
            return fail(file.fileName() + QStringLiteral(": ") + read.errorText());
        if (document) {
            const Status sent = sender.send(*document);
            if (!sent)
                return fail(sent.errorText());
        }
        if (nextStart < 0)
            break;
        passStart = nextStart;
    }
    return sender.allTaken();
}

} // namespace quorvel
