#pragma once
// Back office "Horizon": the order as an order XML document, written into
// the site's order folder as "ord_<reference>.upl", given its final name
// "ord_<reference>.xml" and, when an FTP server is known for the site, sent
// there and removed locally. With it the two routines the dispatcher's
// additional order uses: the switch list's blank test and its look-up.

#include "core/SiteValues.h"
#include "orders/OrderRecords.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;
struct Settings;
class XmlValues;

// True unless `text` is empty; a text of blanks is not blank here.
bool IsNotBlank(const QString& text);

// The switch list holds "|"-separated entries of "¬"-separated fields: old
// code, new code, new price. Finds the first entry whose old code equals
// `key` in any case and gives its new code and new price (each empty when the
// entry lacks it). Both out-values are emptied first.
bool LookupMappingPair(const QString& list, const QString& key, QString& newCode, QString& newPrice);

// The site's values the document uses.
struct HorizonSite {
    QString sitePrefix;
    QString surferAccount;
    QString carriageCode;
};

// "<prefix>_<order id>", or the order id when the site has no prefix.
QString horizonOrderReference(const QString& sitePrefix, const QString& orderId);

// A customer without an account gets the surfer account, or, when blank
// account references are not to be sent, the new-customer prefix and its web
// customer id. The caller's record keeps the change.
void settleHorizonAccount(const Settings& settings, const QString& surferAccount, CustomerRecord& ordCustomer);

// The document for `order`, whose ordering customer's account is settled.
// Every value goes in through `xml` (ISO-8859-1), so an "&" comes out as
// "&amp;" as the format asks, and a "<", a character the declared encoding
// lacks or a control character cannot break the document.
QString buildHorizonOrderText(const Context& ctx, const QString& orderId, int32_t lineCount, const HorizonSite& site,
                              double totalLineNet, double totalLineVat, const OrderRecords& order, XmlValues& xml);

// Settles the account, writes the document into `orderFolder` and, when the
// site has a Horizon FTP server (else its order FTP server), uploads it as
// "upl_<reference>.xml" renamed to "ord_<reference>.xml" and removes the
// local file. True when the file was written and, where due, uploaded; a
// failed upload leaves the file in the folder and gives false, and so does
// a server that failed earlier in the pass (nothing is written; the order
// waits). A failure's cause goes to `failureDetail` when given. `ftp`: the
// FTP client, null for the real one.
bool WriteHorizonOrderXml(Context& ctx, const QString& orderId, int32_t lineCount, const HorizonSite& site,
                          double totalLineNet, double totalLineVat, const QString& orderFolder,
                          const FtpAccount& orderFtp, bool silent, OrderRecords& order, const FtpAccount& horizonFtp,
                          QString* failureDetail = nullptr, FtpClient* ftp = nullptr);

} // namespace quorvel
