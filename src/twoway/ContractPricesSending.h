#pragma once
// Handing one finished ContractPrices document to the web platform
// (SendContractPricesFile): it is written into a local folder under the
// name the platform reads the account and kind from, handed over
// (twoway/PriceFileHandOver.h: the REST bulk-pricing upload when the site
// has a key, else FTP to the price-file server of platform.ini, ten tries
// seven seconds apart), and deleted once the platform took it.

#include "core/Status.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

struct Context;
class ContractPricesDocument;
enum class ContractPricesKind;

struct ContractPricesDestination {
    QString folder;          // where the file is written; must exist
    QString databaseName;    // the site's web database (names files on the FTP route)
    QString apiEndpoint;
    QString apiKey;          // empty: the FTP route
    bool silent = true;      // upload failures logged (true) or shown
    // The site prefix that log lines name after the time, or none.
    std::optional<QString> siteInLog;
};

// Writes and hands over `document`. `taken` tells whether the platform took
// it; then the local file is deleted and the log says so: date, time, the
// site, ` Back Office Account: "<account>" replace contract ftp sent (<try>)`
// ("amend" for amend files). When it was not taken after every try, or its
// name would not be a plain file name (an account holding a control
// character or a double quote), the log and the error text say so and a
// file that was written stays in the folder. Fails, with the cause, only
// when the file cannot be written (the folder is missing, the disk full).
// Writes the file's bytes in one piece, replacing a file of that name. The
// file lives only until its hand-over, and its price file stays until every
// document was taken, so it is not forced to disk first.
Status writeContractPricesFile(const QString& path, const QByteArray& bytes);

Status SendContractPricesFile(Context& ctx, const ContractPricesDocument& document, ContractPricesKind kind,
                              const ContractPricesDestination& destination, bool& taken);

} // namespace quorvel
