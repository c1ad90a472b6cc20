#pragma once
// A customer's own special prices in the web shop
// (`ImportContractSpecialPrices`): kept under a contract of the customer's,
// "Dravolt (" account ")", which runs for a year from each import, with one
// customer_specialprices row per product and, for products the back office
// marks so, a wish-list row. Nothing in the program calls it yet.

#include "core/Status.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quorvel {

struct Context;
class TirovanConnection;

// The lists hold one entry per product at indices 1 to their end (index 0
// is the empty element, as the links hand lists on): `prices[i]` is the
// price of product code `productCodes[i]`, and `wishListFlags[i]` 1 puts it
// on the customer's wish list. A product code is looked for as getidProduct
// finds it (active or not); one the site's catalogues do not list is passed
// over.
//
// Over the open web database, for the web customer of back-office account
// `account` (found as the customer writer finds it):
//  1. finds its contract by name; found: its end becomes today + 366 days
//     and its priority the setting txtXMLContractPriority; not found and
//     there are prices: it is created, from today to today + 366 days, with
//     that priority, active;
//  2. when there is a contract, its customer_specialprices rows of this
//     customer are deleted; then for each product: a row (the price, the
//     sku, contractLogo -1, the contract, dated today) when the customer has
//     none for that product, else the price of the customer's rows for it
//     when it differs; a wishlistgroup row when flagged and the customer has
//     none for that product yet.
// Every value is bound; the sku is stored as the shop stores text ("'" as
// "&#39;"). Every statement runs at once, without a transaction. Fails
// when the account is blank or has no web customer (nothing is written),
// when the lists differ in length, and when a statement fails, with what ran
// before it kept.
Status ImportContractSpecialPrices(Context& ctx, TirovanConnection& connection, const QList<double>& prices,
                                   const QStringList& productCodes, const QList<uint8_t>& wishListFlags,
                                   const QString& account);

// The contract's name.
QString specialPricesContractName(const QString& account);

} // namespace quorvel
