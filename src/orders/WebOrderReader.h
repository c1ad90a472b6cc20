#pragma once
// Reads one web order from the site's web database into the order records:
// the header with its shipment and payment method, the lines from the cart
// with the product catalogue, the customer, invoice and delivery addresses,
// and, when the settings ask for it, the ordering user's contact details.
// Every statement runs on the shared connection with the order id bound.

#include "core/Status.h"
#include "orders/OrderRecords.h"

#include <QString>
#include <QVariantList>

namespace quorvel {

struct Settings;
class TirovanConnection;

// Fills `order` and `totals` for web order `orderId`. On failure
// `errorText` is set ("Error tracking (<marker>) " CR LF description, or the
// texts for a missing order or an order without lines) and `success` is set
// false; the reader never sets it true. The records then hold what was read
// so far and must not be delivered.
void ReadWebOrder(TirovanConnection& connection, const Settings& settings, const QString& orderId, OrderTotals& totals,
                  bool& success, QString& errorText, const QString& prefixToStrip, const QString& itStoreFlag,
                  OrderRecords& order);

// One address row (the columns the reader's address statements select) as a
// customer record; a blank record with CustomerStatus "Prospect" when the
// statement finds no row. A failed statement gives a non-ok status.
Status ReadOrderAddressRecord(TirovanConnection& connection, const Settings& settings, const QString& sql,
                              const QVariantList& params, bool leaveBlankLines, CustomerRecord& record);

// The department code of the user who placed the order, or the empty text.
Status GetOrderDepartmentCode(TirovanConnection& connection, const QString& orderId, QString& code);

} // namespace quorvel
