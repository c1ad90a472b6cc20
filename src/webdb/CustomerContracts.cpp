/*
 * Writes a customer's price-band discount matrix under a named contract. priceBandDiscounts first
 * turns every discount into a bound row and refuses the data if a type or catalogue is not
 * numeric, so nothing is written for a bad matrix. UpdatePriceBandContract then finds, extends or
 * creates the contract and replaces its discountsmatrix rows for the customer. Refused inserts are
 * collected in RefusedRows, and any other WebDbFailure ends the run with its status.
 */
#include "webdb/CustomerContracts.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "webdb/RefusedRows.h"
#include "webdb/WebDbStatements.h"
#include "webdb/WebWriteFailure.h"

#include <QList>

namespace quorvel {

namespace {

// The shop keeps discount types and catalogues as numbers: whole ones go in
// as whole numbers. Nothing when the text is no number.
std::optional<QVariant> numberParameter(const QString& text)
{
    // "3" becomes the int 3 and "2.5" stays the double 2.5. "3e10" does not fit int32, so toInt32
    // gives nothing and it stays a double; "x" gives nullopt.
    const std::optional<double> n = parseNumber(text);
    if (!n)
        return std::nullopt;
    const std::optional<int32_t> whole = toInt32(*n);
    if (whole && double(*whole) == *n)
        return QVariant(*whole);
    return QVariant(*n);
}

Status notANumber(const char* element, const QString& text)
{
    return webDataRefusal(QLatin1String(element) + QStringLiteral(" \"") + text + QStringLiteral("\" is not a number"));
}

} // namespace

Status priceBandDiscounts(const DiscountMatrixList& discounts, QList<PriceBandDiscount>& rows)
{
    for (const DiscountMatrixEntry& d : discounts) {
        // A blank catalogue becomes "5". That always parses, so the catalogue error below only
        // ever reports a non-blank text.
        const QString catalogue = isBlankText(d.DiscountCatalogue) ? QStringLiteral("5") : d.DiscountCatalogue;
        const std::optional<QVariant> type = numberParameter(d.DiscountType);
        if (!type)
            return notANumber("DiscountType", d.DiscountType);
        const std::optional<QVariant> catalogueNumber = numberParameter(catalogue);
        if (!catalogueNumber)
            return notANumber("DiscountCatalogue", d.DiscountCatalogue);
        // Rows are appended to the caller's list, so after a failure it still holds the entries
        // converted before the bad one.
        rows.append({d.DiscountLetter, d.DiscountPercentage, *type, *catalogueNumber});
    }
    return Status::success();
}

QString priceBandContractName(const QString& account)
{
    return QStringLiteral("Dravolt Price Bands (") + account + QLatin1Char(')');
}

Status UpdatePriceBandContract(Context& ctx, TirovanConnection& connection, const QString& webCustomerId,
                               const DiscountMatrixList& discounts, const QString& account)
{
    QList<PriceBandDiscount> rows;
    // All conversion happens before the first statement, so a non-numeric discount leaves the
    // database untouched.
    if (Status s = priceBandDiscounts(discounts, rows); !s)
        return s;
    const QDate today = ctx.clock.now().date();
    const QString start = FormatDateDMY(today);
    const QString end = FormatDateDMY(today.addDays(366));
    const QString priority = ctx.settings.txtXMLMatrixPriority;
    const QVariant customer = webIdParameter(webCustomerId);
    const QString name = priceBandContractName(account);
    WebDbStatements db(connection);
    try {
        QString idContract = db.firstText(
            QStringLiteral("SELECT idContract FROM customers_contracts WHERE idCustomer = ? AND contractName = ?"),
            {customer, name}, QStringLiteral("idContract"));
        // An existing contract is always extended, even when the matrix is now empty; its rows are
        // then deleted and none are inserted.
        if (!idContract.isEmpty()) {
            db.execute(QStringLiteral("UPDATE customers_contracts SET contractEnd = ?, contractPriority = ?"
                                      " WHERE idContract = ?"),
                       {end, priority, webIdParameter(idContract)});
        } else if (!rows.isEmpty()) {
            db.execute(QStringLiteral("INSERT INTO customers_contracts (contractName, contractStart, contractEnd,"
                                      " contractPriority, idCustomer, active) VALUES (?, ?, ?, ?, ?, -1)"),
                       {name, start, end, priority, customer});
            idContract = db.lastInsertId(QStringLiteral("idContract"));
        }
        // No contract and no discounts: nothing to write.
        if (idContract.isEmpty())
            return Status::success();
        const QVariant contract = webIdParameter(idContract);
        // Only this contract's rows for the customer are replaced; rows under other contracts
        // stay.
        db.execute(QStringLiteral("DELETE FROM discountsmatrix WHERE idCustomer = ? AND idContract = ?"),
                   {customer, contract});
        RefusedRows refused(connection);
        for (const PriceBandDiscount& r : rows) {
            // The inner try catches insert failures only, so RefusedRows can skip a refused row.
            // Failures of the earlier statements reach the outer catch instead.
            try {
                db.execute(QStringLiteral("INSERT INTO discountsmatrix (idCustomer, discountLetter,"
                                          " discountPercentage, discountType, idContract, date, catalogue)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {customer, r.letter, r.percentage, r.type, contract, start, r.catalogue});
            } catch (const WebDbFailure& f) {
                // A failure that is not taken as a data refusal stops the loop, and the rows
                // inserted before it remain.
                if (!refused.take(QStringLiteral("discount letter \"") + r.letter + QLatin1Char('"'), f.status))
                    return refused.outcome(f.status);
            }
        }
        return refused.outcome();
    } catch (const WebDbFailure& f) {
        return f.status;
    }
}

} // namespace quorvel
