#pragma once
// The Progress price files turned into ContractPrices documents, one per
// account, each handed to the platform as soon as it is complete:
//
// - ProcessProgressContractPrices (the fast method) reads a replace file
//   once into a table sorted by account; time and memory grow with the rows.
// - ProcessProgressContractPricesSlow (chosen by chkProgressUseSlowMethod)
//   reads a replace file once and groups its lines by account on disk,
//   accounts in the order they first appear; time grows with the rows,
//   memory only with the accounts, and it holds one document at a time.
//   Both methods give the same documents: a row needs an account, a product
//   and a price that is a number, NA6 "1" puts it on contract (any other
//   value, or none, not), and the site's account prefix is compared exactly.
// - ConvertProgressAmendPrices turns an amend file into amend documents,
//   through the same table as the fast method (the prefix in any case).
//
// Each returns true when the whole file was converted and every document
// was taken by the platform. False leaves the file for the next cycle:
// after an error (reported to the log and the error text; what was sent
// before it stays sent) or when a document was not taken (the platform
// took none of its tries, or does not answer: the converter stops there,
// as the documents after it would fare no better, and the pass sends no
// more price files to that server), or when a document could not be
// recorded as taken (a full disk: the converter stops before it is sent).
// The next cycle converts the file again and sends only the documents the
// platform did not take already (see SentPriceDocuments.h), so no price is
// lost and none sent twice. The record of the documents taken stays after
// a file was converted whole, until the caller lets the file go: it deletes
// the price file first, then calls forgetSentPriceDocuments. A price file
// whose name holds a control character is refused and left; an account
// that cannot be part of a document's file name is refused by name and
// counted bad, and the file goes on without it.

#include "core/Status.h"

#include <QString>

#include <functional>

namespace quorvel {

struct Context;
class ContractPricesDocument;
enum class ContractPricesKind;

// One price file of one site, as the Progress driver hands it over.
struct ProgressPriceJob {
    QString database; // the site's web-database name
    QString folder;   // the site's prolink folder
    QString fileName; // the price file, inside `folder`
    bool silent = true;
    QString newCustomerPrefix; // the site's account prefix
    QString apiEndpoint;
    QString apiKey;     // empty: the FTP route
    QString sitePrefix; // names the site in log lines
    // The platform's address, when no other site of the folder sends to
    // it with a key: records of earlier versions named the shop by it.
    QString earlierRecordName = QString();
};

// Where finished documents go. Sets `taken` when the platform took the
// document; a failure (the file could not be written) ends the converter.
using ContractPricesOutlet =
    std::function<Status(const ContractPricesDocument& document, ContractPricesKind kind, bool& taken)>;

// The converters, each document sent with SendContractPricesFile from the
// prolink folder's "temp" subfolder.
bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job);
bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job);
bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job);

// The same with the outlet given.
bool ProcessProgressContractPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet);
bool ProcessProgressContractPricesSlow(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet);
bool ConvertProgressAmendPrices(Context& ctx, const ProgressPriceJob& job, const ContractPricesOutlet& outlet);

// Removes the record of the documents of `job`'s price file that the
// platform took: the price file was let go (deleted first, so that a
// program killed between the two never leaves the price file without its
// record, every document of which would go again). A file left for the next
// site keeps its record: it names each document's shop.
void forgetSentPriceDocuments(const ProgressPriceJob& job);

// The SellNet text of a Progress price: the file's pence divided by 100,
// as a plain number of up to 15 significant digits ("." as the separator,
// no trailing zeros: 250 gives "2.5", 300 gives "3", 99 gives "0.99").
QString progressSellNet(double contractPrice);

} // namespace quorvel
