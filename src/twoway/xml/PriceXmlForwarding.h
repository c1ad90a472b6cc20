#pragma once
// Price files of the XML link ("PRC..." files in a 2-way folder) are not read
// here: each is renamed so the platform knows whether it amends or replaces
// contract prices and for which account, handed to the platform
// (twoway/PriceFileHandOver.h), and then handed on to the next site that
// shares the folder (xmlFolderShare), kept in the folder's "backup"
// subfolder, or deleted.

#include <QDateTime>
#include <QString>

namespace quorvel {

struct Context;
struct Settings;
struct SiteValues;

inline const QString kAmendPricesKind = QStringLiteral("amend_prices.xml");
inline const QString kReplacePricesKind = QStringLiteral("replace_prices.xml");

// The kind the file's name asks for ("...amend_prices.xml" or
// "...replace_prices.xml" in any case); a name that says neither amends
// only for back office "Horizon" set to amend, and replaces otherwise.
QString priceFileKind(const Settings& settings, const QString& name);

// The account a price file is for: the name's second "_"-separated field,
// or its third when the second is empty, less ".xml" in any case and every
// "/" and "\"; empty when the name has none.
QString priceFileAccount(const QString& name);

// The name the platform receives: [databaseName "_" on the FTP route]
// [account "-"] yyyyMMddHHmmss "_" kind.
QString forwardedPriceFileName(const Settings& settings, const QString& name, const QString& databaseName,
                               bool restRoute, const QDateTime& now);

// ForwardPriceXmlFile: forwards folder/name (the site's 2-way folder; `size`
// as listed) for `site` (REST route when it has an API key, else FTP).
// True when the file was sent and then handed on, kept or deleted.
//
// A name with a control character is refused before anything is done
// ("problem processing xml file", step "1"). When the file is to be handed
// on and the next site's earlier file of the same name is still waiting,
// the file is not sent: it waits under its name (logged) until that site
// has taken the earlier one, so every site gets both, in order.
//
// The file takes its stamped name while it is sent. When all ten tries fail
// it gets its incoming name back, so a later pass sends it again; so does a
// sent file that cannot be handed on (this site then gets it once more).
// When a new file of that name came during the tries, the file is never
// left under its stamped name, which no pass takes: with the same bytes it
// is the same file come again and this copy is dropped; with other bytes it
// takes the first free name with a number after the type code
// ("PRC-1_ACC1.xml"), which the pass lists, and sends, before the newcomer.
// Each case has its log line.
// When the stamped name is taken, or a sent file cannot be moved or
// deleted, the log says so ("problem processing xml file") and the result
// is false. The "backup" subfolder is created when it is missing.
bool ForwardPriceXmlFile(Context& ctx, const SiteValues& site, const QString& name, double size, bool silent);

// A price file is renamed to its stamped name only while it is sent; a run
// that stopped then (killed, the machine down) left it under that name,
// which no pass takes. Each such file of `site` in its 2-way folder gets a
// name its price pass takes again, listed before the files that came since:
// "PRC-<n>_<account>_<kind>", or "PRC-<n>-<stamp>.xml" without an account
// (the kind then follows the settings, as it did), with the site's own
// prefix in front for a later site of a shared folder; one log line each.
// A stamped name of the FTP route starts with the site's database name; one
// of the REST route names no site, and the first site of the folder takes it
// (and hands it on). Sending it again is harmless: the platform replaces or
// amends with the same prices.
void recoverStrandedPriceFiles(Context& ctx, const SiteValues& site);

} // namespace quorvel
