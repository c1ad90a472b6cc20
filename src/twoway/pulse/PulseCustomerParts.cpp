/*
 * Reads a batch of the pass's customer rows, from `from` up to `to`, with their records. It also
 * reads whether they have contract rows, their delivery addresses and contacts, and whether a
 * branch may name them as head office. Ids and codes are gathered first and then queried in chunks
 * of 100 IN parameters. Each result row is matched back to its customer through byId for
 * whole-number ids, or through byCode for folded codes. Only customers marked readWhole receive
 * contracts, deliveries and contacts from these reads, while every customer takes part in the
 * branch check.
 */
#include "twoway/pulse/PulseCustomerParts.h"

#include "core/Context.h"
#include "core/Settings.h"
#include "twoway/pulse/PulseCustomer.h"
#include "twoway/pulse/PulseRun.h"
#include "webdb/BatchRows.h"
#include "webdb/BatchStatementText.h"

#include <QHash>
#include <algorithm>

namespace quorvel {

namespace {

// Keys a statement names.
constexpr int kKeysPerStatement = 100;

} // namespace

std::vector<PulseCustomerInHand> readPulseCustomers(PulseRun& run, const SqlRows& customers, int from, int to)
{
    std::vector<PulseCustomerInHand> out;
    QHash<QString, size_t> byId;          // CustID as read -> position
    QHash<QString, QList<size_t>> byCode; // CustCode folded as Pulse might compare it
    for (int row = from; row < to; ++row) {
        PulseCustomerInHand c;
        c.row = row;
        c.custId = pulseText(customers, row, QStringLiteral("CustID"));
        c.custCode = pulseText(customers, row, QStringLiteral("CustCode"));
        c.record = pulseCustomerRecord(run.ctx.settings, customers, row);
        // Only a whole-number key is read for many customers at once: the
        // one-customer reads bind any other as text, which finds nothing.
        c.readWhole = pulseKey(c.custId).typeId() == QMetaType::Int && !byId.contains(c.custId);
        if (c.readWhole)
            byId.insert(c.custId, out.size());
        // Every position is kept, repeats included, as several codes may fold to one key.
        byCode[collationKey(c.custCode)] << out.size();
        out.push_back(c);
    }
    QVariantList ids;
    QVariantList codes;
    for (const PulseCustomerInHand& c : out) {
        if (c.readWhole)
            ids << pulseKey(c.custId);
        codes << c.custCode;
    }
    PulseStatements pulse = run.pulse();
    // Setting "1" limits the contacts of every chunk to rows with WebContact set.
    const QString webContacts = run.ctx.settings.chkCheckWebContacts == QStringLiteral("1")
                                    ? QStringLiteral(" AND WebContact <> 0")
                                    : QString();
    // Looks a result row's id up as text; a row whose id names no readWhole customer yields null
    // and is dropped.
    const auto owner = [&](const SqlRows& rows, int i, const QString& column) -> PulseCustomerInHand* {
        const auto at = byId.constFind(pulseText(rows, i, column));
        return at == byId.cend() ? nullptr : &out[*at];
    };
    // E.g. 250 whole-number ids give chunks of 100, 100 and 50, each running the same three
    // queries with matching placeholders.
    for (qsizetype first = 0; first < ids.size(); first += kKeysPerStatement) {
        const QVariantList part = ids.mid(first, kKeysPerStatement);
        const QString in = valueList(part.size());
        const SqlRows contracts = pulse.query(
            QStringLiteral("SELECT ContractCustID FROM Contract_Prices WHERE ContractCustID IN ") + in, part);
        // Any row sets the flag; several rows for one customer simply set it again.
        for (int i = 0; i < contracts.size(); ++i)
            if (PulseCustomerInHand* c = owner(contracts, i, QStringLiteral("ContractCustID")))
                c->hasContracts = true;
        const SqlRows deliveries = pulse.query(QStringLiteral("SELECT DelCustID, ")
                                                   + QLatin1String(kPulseDeliveryColumns)
                                                   + QStringLiteral(" FROM Delivery_Addresses WHERE DelCustID IN ")
                                                   + in,
                                               part);
        for (int i = 0; i < deliveries.size(); ++i)
            if (PulseCustomerInHand* c = owner(deliveries, i, QStringLiteral("DelCustID")))
                c->deliveries << pulseDeliveryAddress(deliveries, i, c->custId);
        const SqlRows contacts = pulse.query(
            QStringLiteral("SELECT ConCustID, ConName, ConEmail, ConPhone FROM Contacts WHERE ConCustID IN ") + in
                + webContacts,
            part);
        for (int i = 0; i < contacts.size(); ++i)
            if (PulseCustomerInHand* c = owner(contacts, i, QStringLiteral("ConCustID")))
                c->contacts << PulseContactRow{!contacts.isNull(i, QStringLiteral("ConName")),
                                               pulseText(contacts, i, QStringLiteral("ConName")),
                                               pulseText(contacts, i, QStringLiteral("ConEmail")),
                                               pulseText(contacts, i, QStringLiteral("ConPhone"))};
    }
    // Branches name their head office by its code, which Pulse may compare
    // without case: a branch row that names no customer of the batch as
    // folded names them all, as far as the batch can tell.
    for (qsizetype first = 0; first < codes.size(); first += kKeysPerStatement) {
        // Codes cover every customer of the batch, so their positions match those of `out`.
        const QVariantList part = codes.mid(first, kKeysPerStatement);
        const SqlRows branches =
            pulse.query(QStringLiteral("SELECT CustHOAcc FROM Customers WHERE CustBranchSW <> 0 AND CustHOAcc IN ")
                            + valueList(part.size()),
                        part);
        for (int i = 0; i < branches.size(); ++i) {
            const QList<size_t> named = byCode.value(collationKey(pulseText(branches, i, QStringLiteral("CustHOAcc"))));
            // The folded head-office code matches no batch customer, so every customer in this
            // chunk is marked; e.g. the second chunk marks out[100] to out[199].
            if (named.isEmpty()) {
                for (qsizetype k = first; k < first + part.size(); ++k)
                    out[size_t(k)].mayHaveBranches = true;
            }
            for (size_t k : named)
                out[k].mayHaveBranches = true;
        }
    }
    // Customers come back in the order of their rows.
    return out;
}

} // namespace quorvel
