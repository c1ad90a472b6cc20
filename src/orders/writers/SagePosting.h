#pragma once
// The "Sage" back office: each web order is posted through the accounting
// engine's workspace as a sales order ("SOPPost") or an invoice
// ("InvoicePost"), with one item per line and, when the order has a delivery
// charge, the carriage either in the header or as an item of its own. The
// engine's Update decides success; nothing is written or uploaded.

#include "orders/OrderRecords.h"

#include <QString>
#include <cstdint>

namespace quorvel {

struct Context;

// Posts one order through ctx.state's workspace. `lineCount` rises by one
// when a carriage item is added. A missing account, a refused Update or any
// other failure is logged when `silent`, else shown, and its text goes to
// `failureDetail` when given. Returns true only when Update returned true.
bool PostSageOrder(Context& ctx, const QString& orderId, int32_t& lineCount, const QString& surferCode,
                   const QString& carriageCode, bool silent, const OrderRecords& order, const QString& sitePrefix,
                   QString* failureDetail = nullptr);

} // namespace quorvel
