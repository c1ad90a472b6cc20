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
class SentPriceDocuments;
enum class ContractPricesKind;

struct ContractPricesDestination {
    QString folder;       // where the file is written; must exist
    QString databaseName; // the site's web database (names files on the FTP route)
    QString apiEndpoint;
    QString apiKey;     // empty: the FTP route
    bool silent = true; // upload failures logged (true) or shown
    // The site prefix that log lines name after the time, or none.
    std::optional<QString> siteInLog;
    // The record of the documents of this price file that were taken
    // already, or none (the Pulse link has no price file).
    SentPriceDocuments* sent = nullptr;
    // How records written by earlier versions name this shop (the
    // platform's address alone), when no other shop whose documents go
    // into the same record can be meant by it; empty otherwise.
    QString earlierRecordName = QString();
};

// Writes and hands over `document`. `taken` tells whether the platform took
// it; then the local file is deleted and the log says so: date, time, the
// site, ` Back Office Account: "<account>" replace contract ftp sent (<try>)`
// ("amend" for amend files). When it was not taken, or its name would not
// be a plain file name (an account holding a control character or a double
// quote), the log and the error text say so and a file that was written
// stays in the folder. Fails, with the cause, only when the file cannot be
// written (the folder is missing, the disk full), or when the record of the
// documents taken (`destination.sent`) cannot be written: a document is
// handed over only once its line is on the disk, so a full disk stops it
// before it is sent (and the file it left goes). The caller ends its price
// file there and keeps it.
//
// No account has two documents of a kind waiting in the folder: the one
// left by an earlier cycle (not taken, or taken just before the program was
// killed) is removed before the new one is written. With a record of the
// documents taken (`destination.sent`), a document the platform already
// took is not sent again: it counts as taken ("... contract already sent"
// in the log); one that was on its way when the program stopped is sent
// again, and the log says it may arrive twice. See SentPriceDocuments.h.
// Once the pass has given up the price-file server
// (twoway/PriceFileHandOver.h), nothing is written or sent: the document
// counts as waiting for the next pass.
Status writeContractPricesFile(const QString& path, const QByteArray& bytes);

Status SendContractPricesFile(Context& ctx, const ContractPricesDocument& document, ContractPricesKind kind,
                              const ContractPricesDestination& destination, bool& taken);

} // namespace quorvel
