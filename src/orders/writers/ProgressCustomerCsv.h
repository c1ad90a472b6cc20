#pragma once
// The Progress customer file: a web customer that has no back-office account
// gets one (the site's new-customer prefix and the customer's web id) before
// its order goes to Progress. The customer goes to the Progress server as a
// one-row CSV in the back office's customer import layout, and the new number
// is stored in the shop's customer row so that later orders carry it.

#include "core/SiteValues.h"
#include "platform/CustomerRecord.h"

#include <QString>

namespace quorvel {

struct Context;
class FtpClient;
struct Settings;
class TirovanConnection;

// The new-customer prefix followed by the web id put through `pattern`
// (txtProgressFormating): "0" stands for a digit that is always written
// (a run of zeros pads with leading zeros), "#" for one written only when the
// id has it, anything else is written as it stands; digits beyond the
// pattern go in front. An empty pattern, one with no "0" or "#", or an id
// that is not a whole number gives the id unchanged.
QString progressAccountNumber(const QString& newCustomerPrefix, const QString& webCustomerId, const QString& pattern);

// The file's text: the header line, CR LF and the customer's row, with no
// line break after it. Commas in the customer's values become blanks; the
// site's settings fields are written as they stand.
QString buildProgressCustomerCsv(const Settings& settings, int siteNumber, const CustomerRecord& customer);

// For a customer with a web id and no account: sets its AccountCode to the
// new number and, when a Progress server is set (txtFTPAddress2), writes
// "cus_<prefix>_<account>.csv" into the site's order folder, uploads it and
// deletes it, then stores the number in the shop's customer row through
// `webDatabase`, the site's own web-database connection on the database
// road (null on the REST road, where no statement runs). True when there was
// nothing to do, nothing to send, or all of it was done; false when a step
// failed, which is logged when `silent` (an unattended pass never waits on a
// person) and shown otherwise, or when the Progress server failed earlier in
// the pass (the order waits); `failureDetail`, when given, then gets a line
// on what failed. A local file that cannot be deleted after a good upload is
// logged; the customer goes on. `ftp`: the FTP client, null for the real one.
bool WriteProgressCustomerCsv(Context& ctx, const SiteValues& site, bool silent, CustomerRecord& customer,
                              TirovanConnection* webDatabase, QString* failureDetail = nullptr,
                              FtpClient* ftp = nullptr);

} // namespace quorvel
