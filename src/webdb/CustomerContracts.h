#pragma once
// A customer's discount matrix in the web shop (`UpdatePriceBandContract`):
// the shop applies a customer's discounts through a contract of its own,
// "Dravolt Price Bands (" account ")", which is kept running for a year from
// each import and whose discount rows are replaced by the matrix the back
// office sends now.

#include "core/Status.h"
#include "platform/CustomerRecord.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quorvel {

struct Context;
class TirovanConnection;

// Over the open web database, for web customer `webCustomerId`:
//  1. finds the customer's contract by its name;
//  2. found: its end becomes today + 366 days and its priority the setting
//     txtXMLMatrixPriority; not found and `discounts` not empty: it is
//     created, from today to today + 366 days, with that priority, active;
//  3. when there is a contract, its discountsmatrix rows of this customer
//     are deleted and one row per discount is inserted, dated today, with
//     catalogue 5 where the discount's is blank.
// A customer without discounts and without a contract gets nothing. Every
// statement runs at once, without a transaction. A discount row the shop's
// database refuses for its data is passed over and the rows after it are
// still inserted; the result then names each (RefusedRows). Fails when any
// other statement fails, with what ran before it kept; and, before any
// statement, when a discount's type or catalogue is not a number (a refusal
// of the data, isWebDataRefusal).
Status UpdatePriceBandContract(Context& ctx, TirovanConnection& connection, const QString& webCustomerId,
                               const DiscountMatrixList& discounts, const QString& account);

// The contract's name.
QString priceBandContractName(const QString& account);

// One discount as its discountsmatrix row holds it: type and catalogue as
// numbers, whole ones as whole numbers, catalogue 5 where it is blank.
struct PriceBandDiscount {
    QString letter;
    double percentage;
    QVariant type;
    QVariant catalogue;
};

// Every discount as it is stored; fails, as a refusal of the data, on the
// first whose type or catalogue is not a number.
Status priceBandDiscounts(const DiscountMatrixList& discounts, QList<PriceBandDiscount>& rows);

} // namespace quorvel
