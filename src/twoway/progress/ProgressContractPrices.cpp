#include "twoway/progress/ProgressContractPrices.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/Numbers.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/ContractPricesSending.h"
#include "twoway/SentPriceDocuments.h"
#include "twoway/progress/ProgressPriceFile.h"
#include "twoway/progress/ProgressPriceFileByAccount.h"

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
    return ContractPricesDocument(ctx.settings.txtFailuresEmailAddress, ctx.settings.txtXMLContractPriority, account);
}

// The documents of one file go out one by one, until one is not taken: the
// platform that took none of its tries, or that does not answer, would
// take the next no better, and each would hold the cycle again. The file
// then stays, and the next cycle sends what is missing.
class Sender {
public:
    Sender(const ContractPricesOutlet& outlet, ContractPricesKind kind) : m_outlet(outlet), m_kind(kind) {}

    Status send(ContractPricesDocument& document)
    {
        document.finish();
        bool taken = false;
        const Status status = m_outlet(document, m_kind, taken);
        m_stopped = m_stopped || !taken;
        return status;
    }
    bool allTaken() const { return !m_stopped; }
    // A document was not taken: the walk ends there.
    bool stopped() const { return m_stopped; }

private:
    const ContractPricesOutlet& m_outlet;
    ContractPricesKind m_kind;
    bool m_stopped = false;
};

// How each converter reports the error that ends it: the error text gets
// CR LF, date, time, " -" and the message; the log the file name, the site
// prefix where the converter names it, date, time, " - " and the message.
bool reportFailure(Context& ctx, const ProgressPriceJob& job, bool withSitePrefix, const QString& message)
{
    const QString stamp = ctx.log.stamp();
    ctx.state.ErrorText += kCrLf + stamp + QStringLiteral(" -") + message;
    ctx.log.write(controlsShown(job.fileName) + QLatin1Char(' ')
                  + (withSitePrefix ? job.sitePrefix + QLatin1Char(' ') : QString()) + stamp + QStringLiteral(" - ")
                  + message);
    return false;
}

// Whether an account's document can be named. One that cannot is refused
// by name, once: counted bad, logged and added to the error text; its rows
// are passed over and the rest of the file goes on, so it does not keep the
// price file (and every other account's document) for ever.
bool accountCanBeNamed(Context& ctx, const ProgressPriceJob& job, ContractPricesKind kind, const QString& account)
{
    const QString name = contractPricesFileName(kind, account, job.database, !job.apiKey.isEmpty(), ctx.clock.now());
    if (contractPricesFileNameUsable(name))
        return true;
    const QString text = QLatin1Char(' ') + job.sitePrefix + QStringLiteral(" Back Office Account: \"")
                         + controlsShown(account) + QStringLiteral("\" ") + contractPricesKindWord(kind)
                         + QStringLiteral(" contract not sent: the account cannot be part of a file name");
    logStamped(ctx, text);
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
    ++ctx.state.counters.CustomersBadCount;
    ctx.person.showCounters(ctx.state.counters);
    return false;
}

// A row the converter takes: its price and whether it is on contract.
struct TakenRow {
    double price = 0;
    bool onContract = false;
};

// The replace rule, the same for both methods: a row needs an account, a
// product and a price that is a number; NA6 "1" puts it on contract, any
// other value, or none, not.
std::optional<TakenRow> replaceRow(const ProgressPriceRow& row)
{
    if (row.accountCode.isEmpty() || row.productCode.isEmpty())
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
    // How the site's account prefix is compared.
    PrefixMatch prefixMatch;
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
                        prefixSettingOn(ctx) ? std::optional<QString>(job.newCustomerPrefix) : std::nullopt,
                        walk.prefixMatch);
    if (!status)
        return fail(status.errorText(), QStringLiteral("rs.Open"));

    Sender sender(outlet, walk.kind);
    std::optional<ContractPricesDocument> document;
    std::optional<QString> refused;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const ProgressPriceRow row = table.row(i);
        const auto taken = walk.take(row);
        if (!taken || row.accountCode == refused)
            continue;
        if (!document || row.accountCode != document->account()) {
            if (document && !(status = sender.send(*document)))
                return fail(status.errorText(), QStringLiteral("Do While Not rs.EOF"));
            if (sender.stopped())
                return false;
            document.reset();
            if (!accountCanBeNamed(ctx, job, walk.kind, row.accountCode)) {
                refused = row.accountCode;
                continue;
            }
            logStamped(ctx, QLatin1Char(' ') + job.sitePrefix + QStringLiteral(" Back Office Account: \"")
                                + row.accountCode + QStringLiteral("\" ") + contractPricesKindWord(walk.kind)
                                + QStringLiteral(" contract started"));
            document.emplace(startDocument(ctx, row.accountCode));
        }
        document->addDetails(row.productCode, progressSellNet(taken->price), taken->onContract);
    }
    if (document && !(status = sender.send(*document)))
        return fail(status.errorText(), QStringLiteral("Do While Not rs.EOF"));
    return sender.allTaken();
}

QString tempFolder(const ProgressPriceJob& job)
{
    return normalizeSeparators(job.folder) + QStringLiteral("/temp");
}

// Runs `convert` with the outlet that writes the documents into the prolink
// folder's "temp" subfolder and hands them to the platform. Those the
// platform took are recorded there while the file is not done with, so
// that a file converted again after a cycle that stopped part way (or a
// kill) sends only what is missing; the record goes with the price file
// (forgetSentPriceDocuments).
bool withSendingOutlet(Context& ctx, const ProgressPriceJob& job,
                       const std::function<bool(const ContractPricesOutlet&)>& convert)
{
    const QString temp = tempFolder(job);
    SentPriceDocuments::removeStale(temp, job.folder);
    SentPriceDocuments sent(temp, pricePath(job));
    ContractPricesDestination destination{temp, job.database, job.apiEndpoint, job.apiKey, job.silent, job.sitePrefix};
    destination.sent = &sent;
    destination.earlierRecordName = job.earlierRecordName;
    const ContractPricesOutlet outlet =
        [&ctx, &destination](const ContractPricesDocument& document, ContractPricesKind kind, bool& taken) {
        return SendContractPricesFile(ctx, document, kind, destination, taken);
    };
    return convert(outlet);
}

} // namespace

bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job)
{
    return withSendingOutlet(ctx, job, [&](const ContractPricesOutlet& outlet) {
        return ProcessProgressContractPrices(ctx, job, outlet);
    });
}

bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job)
{
    return withSendingOutlet(ctx, job, [&](const ContractPricesOutlet& outlet) {
        return ProcessProgressContractPricesSlow(ctx, job, outlet);
    });
}

bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job)
{
    return withSendingOutlet(ctx, job, [&](const ContractPricesOutlet& outlet) {
        return ConvertProgressAmendPrices(ctx, job, outlet);
    });
}

void forgetSentPriceDocuments(const ProgressPriceJob& job)
{
    SentPriceDocuments::remove(tempFolder(job), job.fileName);
}

QString progressSellNet(double contractPrice)
{
    return numberToText(contractPrice / 100);
}

bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet)
{
    const TableWalk walk{ContractPricesKind::Replace, replaceRow, PrefixMatch::Exact,
                         [](const QString& description, const QString& step) {
        return description + QLatin1Char('(') + step + QLatin1Char(')');
                         },
                         true};
    return walkPriceTable(ctx, job, outlet, walk);
}

bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet)
{
    const TableWalk walk{ContractPricesKind::Amend, amendRow, PrefixMatch::AnyCase,
                         [](const QString& description, const QString& step) {
        return description + QStringLiteral(" err: ") + step;
                         },
                         false};
    return walkPriceTable(ctx, job, outlet, walk);
}

// The file read once, its lines grouped by account on disk (see
// ProgressPriceFileByAccount.h), accounts in the order of their first line
// with an account and a product: the documents, and their order, that
// reading the file once per account gives, with memory that does not grow
// with the file. An account is taken by its first such line, so a first
// line whose price is no number does not lose the account's other rows.
bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet)
{
    const auto fail = [&](const QString& description) { return reportFailure(ctx, job, false, description); };
    if (Status s = checkPriceFileName(job.fileName); !s)
        return fail(s.errorText());
    const std::optional<QByteArray> prefix = prefixSettingOn(ctx)
                                                 ? std::optional<QByteArray>(encodeWindows1252(job.newCustomerPrefix))
                                                 : std::nullopt;
    Sender sender(outlet, ContractPricesKind::Replace);
    QByteArray current;
    bool refused = false;
    bool notTaken = false; // reported by the outlet already
    std::optional<ContractPricesDocument> document;

    PriceLinesByAccount walk;
    walk.keep = [&](const PriceLineFields& fields) {
        const QByteArrayView account = fields[kAccountCodeField - 1];
        if (prefix && !accountHasPrefix(account, *prefix))
            return false;
        return !account.isEmpty() && !fields[kProductCodeField - 1].isEmpty();
    };
    walk.onLine = [&](const PriceLineOfAccount& line) {
        if (line.account != current) {
            current = line.account.toByteArray();
            refused = false;
            if (document) {
                const Status sent = sender.send(*document);
                document.reset();
                if (!sent)
                    return sent;
                if (sender.stopped()) {
                    notTaken = true;
                    return Status::failure(QStringLiteral("a document was not taken"));
                }
            }
        }
        if (refused)
            return Status::success();
        const auto price = parseNumber(priceFieldText(line.price));
        if (!price)
            return Status::success();
        if (!document) {
            const QString account = priceFieldText(line.account);
            if (!accountCanBeNamed(ctx, job, ContractPricesKind::Replace, account)) {
                refused = true;
                return Status::success();
            }
            document.emplace(startDocument(ctx, account));
        }
        document->addDetails(priceFieldText(line.product), progressSellNet(*price), line.onContract == "1");
        return Status::success();
    };
    if (Status s = forEachPriceLineByAccount(pricePath(job), walk); !s)
        return notTaken ? false : fail(s.errorText());
    if (document) {
        if (Status s = sender.send(*document); !s)
            return fail(s.errorText());
    }
    return sender.allTaken();
}

} // namespace quorvel
