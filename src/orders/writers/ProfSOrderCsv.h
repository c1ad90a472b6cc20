#pragma once
// The ProfS fulfilment feed of the "Vision" back office: every order also
// goes to ProfS as a CSV file, split into sub-orders whose value stays below
// 18.00, uploaded into "/OrderImport" on the site's ProfS server. The LEO
// writer calls it with the values it wrote into its own file, so the CSV
// never depends on reading the LEO text back.

#include "orders/OrderRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quorvel {

struct Context;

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

// Writes "ProfS_<order id>.csv" into `orderFolder` and uploads it to the
// site's ProfS server. True when sent, or when the site has no ProfS feed
// (server, login or password empty). An upload failure is shown by the
// upload itself; a product code the file cannot carry, or a file that cannot
// be written, is put into `failure`.
bool WriteProfSOrderCsv(Context& ctx, const QList<ProfSProductLine>& lines, const QString& orderId,
                        const QString& server, const QString& login, const QString& password,
                        const OrderHeader& header, const ProfSDelivery& delivery, const QString& carriageCode,
                        const QString& orderFolder, QString* failure = nullptr);

} // namespace quorvel
