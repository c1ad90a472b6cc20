/*
 * Keeps the two site-wide contracts alive and writes each product's quantity breaks and net price
 * into them. keepGlobalContractAlive runs first in both writers and supplies the contract id that
 * their rows carry. UpdateQtyBreak replaces a product's break rows. UpdateGlobalContract reads the
 * back-office price row, works out the net price with globalNetPrice, then updates or inserts the
 * special price. A WebDbFailure thrown by a statement becomes a reported failure Status.
 */
#include "webdb/GlobalContracts.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "webdb/ProductFailure.h"
#include "webdb/WebDbStatements.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Dates are bound as yyyy-MM-dd text.
QString isoDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The id of the named global contract, which is created when missing (from
// today, active) and whose end is moved to today + 366 days with its
// priority set again when found.
QString keepGlobalContractAlive(Context& ctx, WebDbStatements& db, const QString& name, int priority)
{
    const QDate today = ctx.clock.now().date();
    // An empty id means no contract has this name yet.
    const QString id = db.firstText(QStringLiteral("SELECT idContract FROM global_contracts WHERE contractName = ?"),
                                    {name}, QStringLiteral("idContract"));
    if (!id.isEmpty()) {
        db.execute(QStringLiteral(
                       "UPDATE global_contracts SET contractEnd = ?, contractPriority = ? WHERE idContract = ?"),
                   {isoDate(today.addDays(366)), priority, webIdParameter(id)});
        return id;
    }
    // A new contract starts today with active stored as -1.
    db.execute(QStringLiteral(
                   "INSERT INTO global_contracts (contractName, contractStart, contractEnd, contractPriority, active)"
                   " VALUES (?, ?, ?, ?, -1)"),
               {name, isoDate(today), isoDate(today.addDays(366)), priority});
    return db.lastInsertId(QStringLiteral("idContract"));
}

Status UpdateQtyBreak(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                      const ProductImportRecord& product, int16_t /*option*/)
{
    try {
        WebDbStatements db(connection);
        const QString contract = keepGlobalContractAlive(ctx, db, kQtyBreakContract, 4);
        const QVariant productId = webIdParameter(idProduct);
        const QVariant contractId = webIdParameter(contract);
        // Deleting first makes the call a replace: a product whose break count falls from 3 to 1
        // is left with one row.
        db.execute(QStringLiteral("DELETE FROM discountproduct_qty WHERE idContract = ? AND idProduct = ?"),
                   {contractId, productId});
        // A count above kMaxQtyBreaks is cut to it, and a count of zero or less inserts nothing.
        // Entries are read from index 1, so slot 0 is never used.
        const int count = std::min<int>(product.QtyBreakCount, kMaxQtyBreaks);
        for (int i = 1; i <= count; ++i) {
            const QtyBreakEntry& entry = product.QtyBreaks[i];
            // With CalcQtyBreakPrices at 0, 0.12345 is stored as 0.1235; any other value stores 0.
            const double discount = product.CalcQtyBreakPrices == 0 ? roundHalfAwayFromZero(entry.UnitDiscount, 4)
                                                                    : 0.0;
            db.execute(QStringLiteral(
                           "INSERT INTO discountproduct_qty (idProduct, quantity, discountperunit, idContract)"
                           " VALUES (?, ?, ?, ?)"),
                       {productId, int(entry.Quantity), discount, contractId});
        }
        return Status::success();
    } catch (const WebDbFailure& failure) {
        // Breaks inserted before the failing statement stay written.
        return reportProductFailure(ctx, "UpdateQtyBreak", product, failure.status);
    }
}

std::optional<double> globalNetPrice(const BackOfficePrice& p)
{
    // SellNet is the result when neither branch below applies.
    double net = p.SellNet;
    if (p.Discount == 1) {
        // For example, unitNet 10 with Percentage 15 gives 8.5. UnitCost 8 with ProtectedMargin 10
        // gives a floor of 8 / 0.9, rounded to 8.89, so the net becomes 8.89.
        net = roundHalfAwayFromZero((100.0 - p.Percentage) * p.unitNet / 100.0, 4);
        const double floor = roundMoney(p.UnitCost / (1.0 - p.ProtectedMargin / 100.0));
        if (net < floor)
            net = floor;
    } else if (p.FixedNet != 1 && p.Margin == 1 && p.UnitCost != 0) {
        net = roundMoney(p.UnitCost / (1.0 - p.Percentage / 100.0));
    }
    // A Percentage or ProtectedMargin of 100 makes a divisor of zero, and the non-finite result is
    // refused here.
    if (!std::isfinite(net))
        return std::nullopt;
    return net;
}

Status UpdateGlobalContract(Context& ctx, TirovanConnection& connection, const QString& idProduct,
                            const ProductImportRecord& product, Database* backOffice, const QString& webSite)
{
    // This is checked before any statement is sent, so the web database is untouched.
    if (!backOffice || !backOffice->isOpen())
        return reportProductFailure(ctx, "UpdateGlobalContract", product,
                                    Status::failure(QStringLiteral(
                                        "There is no back-office price database to read the net price from")));
    SqlRows rows;
    const Status read = backOffice->query(
        QStringLiteral("SELECT wp.ProductCode, wp.Percentage, wp.Margin, wp.FixedNet, wp.Discount, wp.ProtectedMargin,"
                       " p.unitNet, p.UnitCost, wp.SellNet"
                       " FROM webprices wp, products p"
                       " WHERE p.Code = wp.ProductCode AND WebSite = ? AND p.Code = ?"),
        {webSite, EscapeSqlValue(product.ProductCode)}, rows);
    if (!read)
        return reportProductFailure(ctx, "UpdateGlobalContract", product, read);
    // A product without a price row for this site writes nothing and still succeeds.
    if (rows.isEmpty())
        return Status::success();
    // Only the first row returned is read.
    auto number = [&](const char* column) { return rows.value(0, QLatin1String(column)).toDouble(); };
    const std::optional<double> net = globalNetPrice({number("Percentage"), number("Margin"), number("FixedNet"),
                                                      number("Discount"), number("ProtectedMargin"), number("unitNet"),
                                                      number("UnitCost"), number("SellNet")});
    if (!net)
        return reportProductFailure(ctx, "UpdateGlobalContract", product,
                                    Status::failure(QStringLiteral("A margin of 100 per cent leaves no net price")));
    // A net price of zero or less is skipped without touching the contract.
    if (*net <= 0)
        return Status::success();
    try {
        WebDbStatements db(connection);
        const QVariant contract = webIdParameter(keepGlobalContractAlive(ctx, db, kNetPriceContract, 5));
        const QString priceRow = db.firstText(
            QStringLiteral(
                "SELECT idGlobal_SpecialPrice FROM global_specialprices WHERE idProduct = ? AND idContract = ?"),
            {webIdParameter(idProduct), contract}, QStringLiteral("idGlobal_SpecialPrice"));
        // An existing row only has its price changed, while a new row also records the product
        // code as sku and today's date.
        if (!priceRow.isEmpty())
            db.execute(QStringLiteral(
                           "UPDATE global_specialprices SET specialPrice = ? WHERE idGlobal_SpecialPrice = ?"),
                       {*net, webIdParameter(priceRow)});
        else
            db.execute(QStringLiteral(
                           "INSERT INTO global_specialprices (idProduct, specialPrice, sku, idContract, date)"
                           " VALUES (?, ?, ?, ?, ?)"),
                       {webIdParameter(idProduct), *net, EscapeSqlValue(product.ProductCode), contract,
                        isoDate(ctx.clock.now().date())});
        return Status::success();
    } catch (const WebDbFailure& failure) {
        return reportProductFailure(ctx, "UpdateGlobalContract", product, failure.status);
    }
}

} // namespace quorvel
