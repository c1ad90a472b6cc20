/*
 * Exports one Pulse customer's current contract prices. It reads the contracts that are valid
 * today and sorts each one by format: item and price-list contracts add priced items to a
 * ContractPricesDocument, while group, band and colour contracts add discount rows. It then writes
 * the discount matrix (web-database route only) and sends the document when it holds any details.
 * ContractExport holds the document, the discount rows and a tracking marker; the entry point
 * moves the marker on before each step, so every failure text names the step it came from. A
 * single bad contract or item is reported and skipped, but a thrown or statement failure ends the
 * customer as bad.
 */
#include "twoway/pulse/PulseContractPrices.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/ContractPricesSending.h"
#include "twoway/PriceFileHandOver.h"
#include "twoway/pulse/PulseContractPricing.h"
#include "twoway/pulse/PulseDiscountMatrix.h"
#include "twoway/pulse/PulseReports.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/WebDbStatements.h"

#include <QDir>

namespace quorvel {

namespace {

const QString kCustomerLabel = QStringLiteral("Pulse customer ID: ");

// Fields of one Contract_Prices row. type, format and descId are empty when the column is null or
// not a whole number. price is empty when null. contractCost is 0 when null, which makes
// pulseSellNet use the item's own cost.
struct ContractRow {
    std::optional<int> type;
    std::optional<int> format;
    std::optional<int> descId;
    std::optional<double> price;
    double contractCost = 0.0;
};

ContractRow readContract(const SqlRows& rows, int i)
{
    ContractRow c;
    c.type = pulseContractCode(pulseNumber(rows, i, QStringLiteral("ContractTypeID")));
    c.format = pulseContractCode(pulseNumber(rows, i, QStringLiteral("ContractFormatID")));
    c.descId = pulseContractCode(pulseNumber(rows, i, QStringLiteral("ContractFormatDescID")));
    c.price = pulseNumber(rows, i, QStringLiteral("ContractPrice1"));
    c.contractCost = pulseNumber(rows, i, QStringLiteral("ContractCost1")).value_or(0.0);
    return c;
}

class ContractExport {
public:
    ContractExport(PulseRun& run, const QString& account)
        : m_run(run), m_account(account),
          m_document(run.ctx.settings.txtFailuresEmailAddress, run.ctx.settings.txtPulseContractPriority, account)
    {
    }

    // Tracking reference placed in every failure text. Its starting value is the one reported if
    // the contracts query itself fails.
    QString marker = QStringLiteral("56.7");

    void addContract(const ContractRow& contract);
    const QList<PulseDiscountRow>& discounts() const { return m_discounts; }
    ContractPricesDocument& document() { return m_document; }

private:
    void addItems(const ContractRow& contract, const SqlRows& items);
    void addDiscounts(const ContractRow& contract, const QString& table, const QString& column);
    void leaveOut(const QString& what, const QString& reason);

    PulseRun& m_run;
    QString m_account;
    ContractPricesDocument m_document;
    // Rows collect in contract order with duplicates kept, and are handed to
    // WritePulseDiscountMatrix as they stand.
    QList<PulseDiscountRow> m_discounts;
};

void ContractExport::addContract(const ContractRow& contract)
{
    // A format that is null or not whole drops the contract without any report.
    if (!contract.format)
        return;
    const auto format = PulseContractFormat(*contract.format);
    const bool onItems = format == PulseContractFormat::Item || format == PulseContractFormat::PriceList;
    const bool onDiscounts = format == PulseContractFormat::ItemGroup1 || format == PulseContractFormat::ItemGroup2
                             || format == PulseContractFormat::PriceBand || format == PulseContractFormat::ColourCode;
    // Item and price-list contracts go on both routes. Group, band and colour contracts go only on
    // the web-database route, because the matrix is written only there. Any other format, such as
    // 5, returns here silently; so does format 6 on the REST route.
    if (!onItems && !(onDiscounts && !m_run.restRoute()))
        return;
    if (!contract.descId) {
        leaveOut(QStringLiteral("A contract of format %1").arg(*contract.format),
                 QStringLiteral("it names nothing (ContractFormatDescID is empty)"));
        return;
    }
    // Only the six handled formats get past the filter above, so the switch needs no default.
    PulseStatements pulse = m_run.pulse();
    switch (format) {
    case PulseContractFormat::Item:
        // An item contract looks up its one ItemID. A price-list contract takes every item of the
        // list that is marked WebItem.
        addItems(contract, pulse.query(QStringLiteral("SELECT ItemCode, ItemRRP, ItemCost FROM Items WHERE ItemID = ?"),
                                       {*contract.descId}));
        break;
    case PulseContractFormat::PriceList:
        addItems(contract, pulse.query(QStringLiteral("SELECT ItemCode, ItemRRP, ItemCost FROM Items"
                                                      " WHERE PriceListID = ? AND WebItem <> 0"),
                                       {*contract.descId}));
        break;
    case PulseContractFormat::ItemGroup1:
        addDiscounts(contract, QStringLiteral("Item_Group_1"), QStringLiteral("ItemGroupCode"));
        break;
    case PulseContractFormat::ItemGroup2:
        addDiscounts(contract, QStringLiteral("Item_Group_2"), QStringLiteral("ItemGroupCode"));
        break;
    case PulseContractFormat::PriceBand:
        addDiscounts(contract, QStringLiteral("Price_Bands"), QStringLiteral("PriceBand"));
        break;
    case PulseContractFormat::ColourCode:
        addDiscounts(contract, QStringLiteral("Colour_Codes"), QStringLiteral("ColourCode"));
        break;
    }
}

void ContractExport::addItems(const ContractRow& contract, const SqlRows& items)
{
    // Each item is priced on its own, so a failure leaves out only that item. Items with a blank
    // code are skipped unreported.
    for (int i = 0; i < items.size(); ++i) {
        const QString code = pulseText(items, i, QStringLiteral("ItemCode"));
        if (isBlankText(code))
            continue;
        QString sellNet;
        const Status priced = pulseSellNet(contract.type, contract.price,
                                           pulseNumber(items, i, QStringLiteral("ItemRRP")),
                                           pulseNumber(items, i, QStringLiteral("ItemCost")), contract.contractCost,
                                           sellNet);
        if (priced)
            m_document.addDetails(code, sellNet, true);
        else
            leaveOut(QStringLiteral("The contract price of item ") + code, priced.errorText());
    }
}

void ContractExport::addDiscounts(const ContractRow& contract, const QString& table, const QString& column)
{
    // Only the first row of the lookup is read. An empty code ends the contract without a report.
    const SqlRows rows = m_run.pulse().query(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table),
                                             {*contract.descId});
    const QString code = pulseText(rows, 0, column);
    if (code.isEmpty())
        return;
    const auto format = PulseContractFormat(*contract.format);
    const Settings& settings = m_run.ctx.settings;
    QStringList letters;
    // Group 1 code "AB12" gives "1AB". Group 2 uses its code unchanged. A band gives its matrix
    // letter and possibly a colour letter. A colour gives one letter or none.
    if (format == PulseContractFormat::ItemGroup1)
        letters << pulseItemGroup1Letter(code);
    else if (format == PulseContractFormat::ItemGroup2)
        letters << code;
    else if (format == PulseContractFormat::PriceBand)
        letters = pulseBandLetters(settings, code);
    else
        letters = pulseColourLetters(settings, code);
    // A band or colour with no letter writes nothing and reports nothing.
    if (letters.isEmpty())
        return;
    // The price is checked only after a letter is found, so a priceless contract on an unmatched
    // colour goes unreported.
    if (!contract.price) {
        leaveOut(QStringLiteral("The discount of %1 %2").arg(column, code),
                 QStringLiteral("the contract has no price (ContractPrice1 is empty)"));
        return;
    }
    const bool group = format == PulseContractFormat::ItemGroup1 || format == PulseContractFormat::ItemGroup2;
    std::optional<PulseDiscountRow> rule = pulseDiscountRule(group, contract.type, *contract.price);
    if (!rule) {
        leaveOut(QStringLiteral("The discount of %1 %2").arg(column, code),
                 QStringLiteral("a margin of %1 percent is given by no markup").arg(*contract.price));
        return;
    }
    // The same rule is copied once per letter. A band that is both a matrix band and a colour name
    // yields two rows with the same percentage and type.
    for (const QString& letter : letters) {
        rule->letter = letter;
        m_discounts << *rule;
    }
}

// PulseCount::None keeps the customer from being counted bad for one left-out price; its other
// prices still go.
void ContractExport::leaveOut(const QString& what, const QString& reason)
{
    reportPulseFailure(m_run.ctx,
                       pulseFailureText(marker, kCustomerLabel, m_account,
                                        what + QStringLiteral(" was left out: ") + reason),
                       PulseCount::None);
}

// Writes the finished document into the site's contractPrices/temp folder
// (made when missing) and hands it over; true when the platform took it.
// `waits` is set when the pass had given up the price-file server before:
// nothing was sent, and the customer waits for the next pass. Throws
// PulseFailure when the file cannot be written.
bool sendDocument(PulseRun& run, ContractPricesDocument& document, bool& waits)
{
    // This is read before sending: true means the price-file server was already given up earlier
    // in the pass.
    waits = priceFileServerGivenUp(run.ctx, run.site.restEndpoint, run.site.restApiKey);
    document.finish();
    ContractPricesDestination destination;
    destination.folder = normalizeSeparators(run.site.documentPath) + QStringLiteral("/contractPrices/temp");
    destination.databaseName = run.site.databaseName;
    destination.apiEndpoint = run.site.restEndpoint;
    destination.apiKey = run.site.restApiKey;
    // The FTP upload only ever logs; the REST upload follows the run.
    destination.silent = run.restRoute() ? run.silent : true;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(destination.folder))
        throw PulseFailure{QStringLiteral("Cannot create the folder ") + destination.folder};
    // Both customer passes may meet this customer: its prices wait once.
    const QString key = QStringLiteral("prices ") + document.account();
    // The first time a given-up pass meets this customer it still tries to send. Only when the key
    // was recorded by that earlier try does it return false at once without sending.
    if (waits && run.waiting.contains(key))
        return false;
    bool taken = false;
    // A failing status throws, and the caller's failureOf reports it under marker 56.30. A refusal
    // that comes back with taken false does not throw.
    if (Status s = SendContractPricesFile(run.ctx, document, ContractPricesKind::Replace, destination, taken); !s)
        throw PulseFailure{s.errorText()};
    // The key is recorded only when the server was given up by this send, so a plain refusal never
    // turns into waiting.
    if (!taken && priceFileServerGivenUp(run.ctx, run.site.restEndpoint, run.site.restApiKey))
        run.waiting.insert(key);
    return taken;
}

} // namespace

bool ExportPulseContractPrices(PulseRun& run, const QString& custId, const QString& webCustomerId,
                               const QString& account)
{
    Context& ctx = run.ctx;
    ContractExport contracts(run, account);
    bool handled = false;
    bool waits = false;
    const std::optional<QString> failure = failureOf(
        [&] {
        const QDate today = ctx.clock.now().date();
        // today is passed twice: the contract must end on or after it and start on or before it.
        const SqlRows rows = run.pulse().query(QString::fromLatin1(kPulseCurrentContracts),
                                               {pulseKey(custId), today, today});
        for (int i = 0; i < rows.size(); ++i) {
            // Set inside the loop because leaveOut and thrown item queries report with the current
            // marker.
            contracts.marker = QStringLiteral("56.10");
            contracts.addContract(readContract(rows, i));
        }
        if (!run.restRoute()) {
            contracts.marker = QStringLiteral("56.20");
            WritePulseDiscountMatrix(run, webCustomerId, account, contracts.discounts());
        }
        contracts.marker = QStringLiteral("56.30");
        // With no details, sendDocument is never called: handled is true and waits stays false.
        // The discount matrix above is written either way.
        handled = contracts.document().detailCount() == 0 || sendDocument(run, contracts.document(), waits);
        },
        &run.webFailure);
    // A thrown or statement failure counts the customer bad here, and the function returns false.
    if (failure) {
        reportPulseFailure(ctx, pulseFailureText(contracts.marker, kCustomerLabel, account, *failure),
                           PulseCount::CustomerBad);
        return false;
    }
    // A customer left waiting by a given-up server is neither counted nor sent; it keeps its flags
    // for the next pass.
    if (!handled && !waits) {
        // The hand-over reported it; the customer keeps its flags.
        countCustomerBad(ctx);
    }
    return handled;
}

} // namespace quorvel
