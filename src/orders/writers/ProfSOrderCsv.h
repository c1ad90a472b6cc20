#pragma once
// The ProfS fulfilment feed of the "Vision" back office: every order also
// goes to ProfS as a CSV file, split into sub-orders whose value stays below
// 18.00, uploaded into "/OrderImport" on the site's ProfS server. The LEO
// writer calls it with the values it wrote into its own file, so the CSV
// never depends on reading the LEO text back.

#include "core/Status.h"
#include "orders/OrderRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quorvel {

struct Context;
class FtpClient;

// One product line as the LEO file carries it: the decoded, upper-case code,
// the quantity and the unit price rounded to two decimals.
struct ProfSProductLine {
    QString code;
    int32_t quantity = 0;
    double unitPrice = 0;
};

// The delivery texts of the LEO ADDRESS record: the contact name and address
// lines 1 to 5 (six parts), the postcode and the country code.
struct ProfSDelivery {
    QStringList parts;
    QString postcode;
    QString countryCode;
};

// One CSV row: a run of units of one product inside one sub-order.
struct ProfSRow {
    QString code;
    int32_t quantity = 0;
    double unitPrice = 0;
    int32_t subOrder = 0;
    int32_t lineItemId = 0;
};

inline constexpr double kProfSSubOrderLimit = 18.0;
// The most rows one product line may give: a mistyped quantity of millions
// would otherwise take memory without bound, on every pass.
inline constexpr qint64 kProfSRowLimit = 10000;

// Splits the product lines into rows: units join the current sub-order while
// its value stays below the limit, otherwise they open the next one. The
// first sub-order is 1 when the whole order reaches the limit, else 0.
// `subOrderValues` gets each sub-order's final value, indexed by its number.
// A line with the carriage code, or with no units, gives no row.
QList<ProfSRow> splitProfSOrder(const QList<ProfSProductLine>& lines, const QString& carriageCode,
                                QList<double>& subOrderValues);

// The file's text: the header row and one row per ProfSRow, CR LF between
// rows and none after the last.
QString buildProfSOrderCsv(const QString& orderId, const QList<ProfSProductLine>& lines, const OrderHeader& header,
                           const ProfSDelivery& delivery, const QString& carriageCode);

// Whether the site has a ProfS feed: server, login and password all set.
bool hasProfSFeed(const QString& server, const QString& login, const QString& password);

// What stops the file before anything is built, written or sent: a product
// code the file cannot carry (a comma or a line break would shift or split
// its row), or a line whose quantity would give more than kProfSRowLimit
// rows; the failure names the line.
Status checkProfSOrder(const QList<ProfSProductLine>& lines, const QString& carriageCode);

// Writes "ProfS_<order id>.csv" into `orderFolder` and uploads it into
// "/OrderImport" on the site's ProfS server. True when sent, or when the
// site has no ProfS feed. False, with the reason in `failure`, when
// checkProfSOrder refuses the order, the server failed earlier in the pass
// (the order waits), ProfS has not yet taken another file of the same name
// (sites may share a ProfS server: the order waits rather than overwrite it;
// a file there that holds exactly this order's text is this order's, sent
// by an attempt whose answer was lost: true, nothing sent again), the
// file cannot be written or the upload fails. A failed upload is logged and,
// unless `silent`, shown. `ftp`: the FTP client, null for the real one.
bool WriteProfSOrderCsv(Context& ctx, const QList<ProfSProductLine>& lines, const QString& orderId,
                        const QString& server, const QString& login, const QString& password, const OrderHeader& header,
                        const ProfSDelivery& delivery, const QString& carriageCode, const QString& orderFolder,
                        QString* failure = nullptr, bool silent = true, FtpClient* ftp = nullptr);

} // namespace quorvel
