#pragma once
// A customer's group contracts (`LinkCustomerGroupContracts`): named price
// contracts of the web shop that apply to every customer linked to them.
// The back office names the ones a customer belongs to; the contracts
// themselves are kept in the shop.

#include "core/Status.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class TirovanConnection;

// For each name, in order: the group contract of that name (as the shop
// stores text, "'" as "&#39;") gets one link to web customer
// `webCustomerId`, replacing any it had. A name the shop has no contract for
// is passed over. Links to contracts the list does not name stay. Fails when
// a statement fails, with the links made before it kept.
Status LinkCustomerGroupContracts(TirovanConnection& connection, const QString& webCustomerId,
                                  const QStringList& contractNames);

} // namespace quorvel
