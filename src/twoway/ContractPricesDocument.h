#pragma once
// The ContractPrices price file: one back-office account's contract prices as
// the web platform takes them. Every link that sends contract prices builds
// it here (the Progress price files, the Pulse database); how the finished
// file reaches the platform is twoway/ContractPricesSending.h.
//
// The document, byte for byte (Windows-1252, no XML declaration, no
// indentation, lines joined by CR LF, no line end after the last line):
//
//   <ContractPrices>
//   <FailureEmailAddress>failure address</FailureEmailAddress>
//   <ContractPriority>priority</ContractPriority>
//   <BackOfficeAccount>account</BackOfficeAccount>
//   <ContractDetails>                        one block per price, in the
//   <ProductCode>product code</ProductCode>  order they were added
//   <SellNet>net price</SellNet>
//   <OnContract>1</OnContract>               ("0": not on contract)
//   </ContractDetails>
//   </ContractPrices>
//
// Values go in through XmlValues with no declaration (a parser then reads
// UTF-8): "&", "<" and ">" become entities, anything beyond ASCII a numeric
// reference ("&#163;" for a pound sign, as the platform has always had it),
// and a control character XML forbids is dropped (logDropped names them).
// So the document always parses and reads back to the values put in; the
// platform matches product codes and accounts exactly. Ordinary values
// (letters, digits, "&", "£", "€") come out as they always have.
//
// Use: construct with the header values, addDetails for each price, then
// finish(); bytes() is the file's content.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/XmlValues.h"

namespace quorvel {

struct Context;

class ContractPricesDocument {
public:
    // The four header lines. `failureAddress` and `priority` are settings
    // (the failure address, the link's contract priority).
    ContractPricesDocument(const QString& failureAddress, const QString& priority, const QString& account);

    // One ContractDetails block; `sellNet` is the net price as the link
    // writes it. A product code that is empty once its blanks are removed
    // gets no block (false). Nothing is added once the document is finished.
    bool addDetails(const QString& productCode, const QString& sellNet, bool onContract);

    // Closes the document; later calls change nothing.
    void finish();

    const QString& account() const { return m_account; }
    int detailCount() const { return m_details; }
    bool finished() const { return m_finished; }
    const QByteArray& bytes() const { return m_bytes; }

    // One log line naming `fileName` when a value lost characters XML does
    // not allow; nothing otherwise.
    void logDropped(Context& ctx, const QString& fileName) const;

private:
    void line(const char* open, const QString& value, const char* close);

    QString m_account;
    XmlValues m_xml{XmlCharset::NoDeclaration};
    QByteArray m_bytes;
    int m_details = 0;
    bool m_finished = false;
};

// Replace files take the place of an account's contract prices on the
// platform; amend files change the prices they name and leave the others.
enum class ContractPricesKind { Replace, Amend };

// "replace" or "amend", as log lines name the kind.
QString contractPricesKindWord(ContractPricesKind kind);

// The name the platform reads the account and kind from: the account with
// every "/" and "\" removed, "-", `now` as yyyyMMddHHmmss, and
// "_replace_prices.xml" or "_amend_prices.xml". On the FTP route (the site
// has no REST key) the site's database name and "_" go in front, since all
// sites share one price-file server.
QString contractPricesFileName(ContractPricesKind kind, const QString& account, const QString& databaseName,
                               bool restRoute, const QDateTime& now);

// Whether such a name can be written and handed over as it stands: a plain
// file name (no "..", no separator) of at most 255 bytes, without a control
// character or a double quote (it travels in an FTP command and a multipart
// header). An account that makes it fail can have no document.
bool contractPricesFileNameUsable(const QString& name);

} // namespace quorvel
