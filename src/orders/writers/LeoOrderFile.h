#pragma once
// The "Vision" back office: the LEO order file, one record per line, each a
// tag and fields separated by "|" (ACCOUNT, ORDER, ADDRESS, a LINE per order
// line and one for carriage, EXTRA, NOTES). The same order first goes to the
// ProfS fulfilment service; the LEO file is written only when that worked.

#include "core/Status.h"
#include "orders/OrderRecords.h"
#include "orders/writers/ProfSOrderCsv.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace quorvel {

struct Context;
class FtpClient;

struct LeoOrder {
    QString text;                         // the file's text, CR LF between records
    QString fileName;                     // "LEO" + the id's last three digits (or the whole id) + ".ORDER"
    QList<ProfSProductLine> productLines; // what the LINE records carry, for ProfS
    ProfSDelivery delivery;               // the ADDRESS record's texts, for ProfS
    QStringList costCentreFailures;       // one message per cost centre over 20 characters
    Status fieldsFit = Status::success(); // fails naming the first value that would break its record
};

// Builds the LEO file of one order. Changes the caller's records as the back
// office expects: an empty AccountCode of ordCustomer becomes the surfer
// account, the customer's own delivery address gets the customer's Name and
// CompanyName when it has none, and `lineCount` rises by one for the carriage
// record.
LeoOrder buildLeoOrder(const Context& ctx, const QString& orderId, int32_t& lineCount, const QString& sitePrefix,
                       const QString& surferAccount, const QString& carriageCode, OrderRecords& order);

// Delivers one order to "Vision". The LEO file is written whole under a
// name the back office never takes, then the ProfS file goes to the site's
// ProfS feed (when it has one), then the LEO file gets its name in
// `orderFolder`: a LEO file that cannot be written never leaves a ProfS file
// behind it that the next pass would send again. Nothing is written or sent
// when a cost centre is too long, a value would break a record, a ProfS line
// would give too many rows, or the back office has not yet taken an earlier
// file of the same name; then `failure` gets the reason (for the
// dispatcher's failure text). Cost-centre messages go to the error text and
// the log. A file that cannot be written is also reported in the log when
// `silent`, else in a message window; so is a failed ProfS upload. `ftp`:
// the FTP client, null for the real one.
bool WriteLeoOrderFile(Context& ctx, const QString& orderId, int32_t& lineCount, const QString& sitePrefix,
                       const QString& surferAccount, const QString& carriageCode, const QString& profsServer,
                       const QString& profsLogin, const QString& profsPassword, const QString& orderFolder, bool silent,
                       OrderRecords& order, QString* failure = nullptr, FtpClient* ftp = nullptr);

} // namespace quorvel
