#pragma once
// Delivers one web order to the back office: reads it with the reader of its
// route, completes the address slots, calls the writer that cmbSystem names,
// writes the SpicerLink file when that link is on, and records the outcome
// (an audit-trail block on success; an error-text block and log lines on
// failure). Returns true when the order may be marked as taken. An order
// left for the next pass because its server failed earlier in this pass
// gets no block of its own: the pass's end counts such orders in one line.

#include "core/SiteValues.h"
#include "orders/OrderRecords.h"
#include "orders/OrderWriterTable.h"

#include <QString>
#include <functional>

namespace quorvel {

struct Context;
class FtpClient;
class TirovanConnection;
struct SqlServerAccess;

// Fills the records of one order. Reports failure through a non-empty
// `errorText` (and `success` false).
using OrderReader = std::function<void(OrderRecords& order, OrderTotals& totals, bool& success, QString& errorText)>;

struct OrderDelivery {
    QString orderId;
    // The site's values. On the database route the REST, switch-list,
    // additional-order and Horizon FTP values are empty.
    SiteValues site;
    bool silent = true;
    bool useAddressLine3 = false; // chkUseAddLine_3 = "1"
    // The database route's connection, open on the site's web database, for
    // writers that read more of the order; null on the REST route.
    TirovanConnection* webDatabase = nullptr;
    // The writers to choose from; null means the program's own table.
    const OrderWriterTable* writers = nullptr;
    // The FTP client and the SQL Server access the writers use; null for the
    // real ones.
    FtpClient* ftp = nullptr;
    const SqlServerAccess* sqlServer = nullptr;
};

bool SendOrderToBackOffice(Context& ctx, const OrderDelivery& delivery, OrderRecords& order,
                           const OrderReader& readOrder);

// The audit-trail block of a delivered order and the error-text block of a
// failed one, as they are appended (each starts with CR LF CR LF). A long
// order id shows cut short (LoggedOrderId.h), also inside the failure text.
QString deliveredOrderBlock(const Context& ctx, const QString& sitePrefix, const QString& orderId);
QString failedOrderBlock(const Context& ctx, const QString& sitePart, const QString& orderId,
                         const QString& failureText);

} // namespace quorvel
