#pragma once
// The back office "Progress": one BASDA purchase-order XML document per web
// order (schema 3.05), written into the site's order folder, optionally
// copied into its "backup" folder, and uploaded to the site's FTP server
// when it has one. A customer without an account first gets one through
// the Progress customer file.
//
// The document has no encoding declaration and is written as Windows-1252
// with CR LF; values go in through XmlValues, so "&", "<" and ">" are
// entities and every non-ASCII character a numeric reference: any XML
// parser reads the values back exactly.

#include "core/SiteValues.h"
#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;
class TirovanConnection;
class XmlValues;

// The document's text. Joins each run of two blanks in the header's
// DespatchNotes into one (the caller's records keep the change). The
// ordering customer's AccountCode is written as it stands.
QString buildBasdaOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, const QString& carriageCode,
                            OrderRecords& order, XmlValues& xml);

// "<site prefix>_<order id>.xml", or "<order id>.xml" without a prefix.
QString basdaFileName(const QString& sitePrefix, const QString& orderId);

// Delivers the order to Progress. Sets the ordering customer's AccountCode
// (the surfer account, or a new account number) and joins double blanks in
// DespatchNotes; both stay for whatever runs later. The backup copy is
// written before the order file, so an order whose backup fails is never
// handed over (without an FTP server the order folder is where Progress
// collects it). False when the customer file failed (reported there), the
// document could not be backed up or written (reported: logged when
// `silent`, else shown), the upload failed (reported by the upload) or the
// site's FTP server failed earlier in the pass (the order waits); the order
// is then left for the next pass, and a local file left behind is
// overwritten by the next attempt. A local file that cannot be deleted after
// a good upload is logged and the order counts delivered. `failureDetail`,
// when given, gets a line on what failed for the order's failure block.
// `webDatabase`: the site's own connection on the database route, null on
// the REST route (see WriteProgressCustomerCsv). `ftp`: the FTP client, null
// for the real one.
bool WriteBasdaOrderXml(Context& ctx, const QString& orderId, int32_t lineCount, const SiteValues& site, bool silent,
                        OrderRecords& order, TirovanConnection* webDatabase, QString* failureDetail = nullptr,
                        FtpClient* ftp = nullptr);

} // namespace quorvel
