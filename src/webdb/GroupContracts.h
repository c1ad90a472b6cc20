#pragma once
// A customer's group contracts (`LinkCustomerGroupContracts`): named price
// contracts of the web shop that apply to every customer linked to them.
// The back office names the ones a customer belongs to; the contracts
// themselves are kept in the shop.

#include "core/Status.h"

#include <QString>
#include <QStringList>

namespace quorvel {

struct Context;
class TirovanConnection;

// For each name, in order: the group contract of that name (as the shop
// stores text, "'" as "&#39;") gets one link to web customer
// `webCustomerId`, replacing any it had. A name the shop has no contract for
// is passed over. Links to contracts the list does not name stay. Fails when
// a statement fails, with the links made before it kept.
Status LinkCustomerGroupContracts(TirovanConnection& connection, const QString& webCustomerId,
                                  const QStringList& contractNames);

// The group contracts themselves and their prices, as a group-contract file
// brings them (see GroupContractXmlImport.h); nothing else in the program
// calls these.

// `GetGroupContractId`: the id of the group contract named `contractName`
// (as the shop stores text), kept running: found, its end becomes today +
// 366 days and its priority GroupContractPriority; not found, it is created
// from today to today + 366 days with that priority, active. "" when a
// statement failed; `failure`, when given, then says why.
QString GetGroupContractId(Context& ctx, TirovanConnection& connection, const QString& contractName,
                           Status* failure = nullptr);

// `InsertGroupSpecialPrice`: a group_specialprices row of contract
// `idContract` for the product `productCode` of the site's catalogues (as
// getidProduct finds it, active or not), with `price` to two decimals, dated
// today. A code the catalogues do not list is passed over. Fails when
// `price` is no number (a refusal of the data) or a statement fails.
Status InsertGroupSpecialPrice(Context& ctx, TirovanConnection& connection, const QString& idContract,
                               const QString& productCode, const QString& price);

} // namespace quorvel
