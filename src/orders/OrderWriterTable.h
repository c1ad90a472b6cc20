#pragma once
// The back-office order writers the dispatcher chooses from, by the exact,
// case-sensitive value of cmbSystem, in this order. A writer that is not
// built yet has no function: choosing it fails the order with its row's text.

#include "core/SiteValues.h"
#include "orders/OrderRecords.h"

#include <QString>
#include <vector>

namespace quorvel {

struct Context;
class FtpClient;
class TirovanConnection;
struct SqlServerAccess;

// What a writer gets. Writers may change the records and the totals (the
// Pulse writer recomputes TotalLineNet, others add lines); everything that
// runs later for the order sees the changes.
struct WriterCall {
    Context& ctx;
    QString orderId;
    const SiteValues& site;
    bool silent;
    bool useAddressLine3;
    OrderRecords& order;
    OrderTotals& totals;
    // The web database the order was read from; null on the REST route.
    TirovanConnection* webDatabase = nullptr;
    // Set by a writer that returns false, when it knows why (a value the
    // format cannot hold, a file that cannot be written); the dispatcher adds
    // it under the row's failure text.
    QString failureDetail = {};
    // The FTP client the order's files go through; null for the real one.
    FtpClient* ftp = nullptr;
    // How the "SM" writer reaches its SQL Server; null for the real way.
    const SqlServerAccess* sqlServer = nullptr;
};

using OrderWriterFn = bool (*)(WriterCall& call);

// The Horizon switch-list look-up: finds `productCode` in `switchList` and
// gives its new code and new price (empty when the entry has none).
using SwitchLookupFn = bool (*)(const QString& switchList, const QString& productCode, QString& newCode,
                                QString& newPrice);

struct OrderWriterEntry {
    const char* system;      // cmbSystem value
    OrderWriterFn write;     // null while the writer is not built
    const char* failureText; // the dispatcher's failure text when it returns false
    const char* tracking;    // tracking reference on failure
    // Horizon only: splits switched product codes into an additional order.
    // Null: no line is switched.
    SwitchLookupFn switchLookup = nullptr;
};

using OrderWriterTable = std::vector<OrderWriterEntry>;

// The program's writers.
const OrderWriterTable& orderWriterTable();

} // namespace quorvel
