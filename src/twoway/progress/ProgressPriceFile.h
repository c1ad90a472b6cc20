#pragma once
// The back office's contract-price text files ("..._accountproducts_replace.txt"
// and "..._accountproducts_amend.txt"): one price a line, no header line,
// eleven fields separated by "|", Windows-1252, lines ending in CR LF or LF.
// The converters read four of the fields:
//
//   field  3  product_code
//   field  4  account_code
//   field  9  NA6             "1" when the price is on contract
//   field 11  contract_price  in pence, as numeric text
//
// Fields are taken by position, as they stand (no quotes, no trimming); an
// empty field, and one past the end of a short line, is null. Fields after
// the eleventh are ignored.
//
// CheckForProgressSchema writes the same description as a "schema.ini"
// section beside the file, for other tools that read these files as tables.

#include "core/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace quorvel {

inline constexpr int kPriceFileFields = 11;
inline constexpr int kProductCodeField = 3;
inline constexpr int kAccountCodeField = 4;
inline constexpr int kOnContractField = 9;
inline constexpr int kContractPriceField = 11;

// The fields of one line (without its line end), as views into it: field k
// (1 to 11) is fields[k - 1]; an absent field is an empty view.
using PriceLineFields = std::array<QByteArrayView, kPriceFileFields>;
PriceLineFields splitPriceLine(QByteArrayView line);

// Calls `onLine` with each line of `device` from its current position, the
// line end (LF, and a CR before it) removed, and the device position where
// the line starts. A last line without a line end counts. Fails only when
// the device cannot be read.
Status forEachPriceLine(QIODevice& device, const std::function<void(QByteArrayView line, qint64 start)>& onLine);

// A field's text (Windows-1252); null for an absent field.
QString priceFieldText(QByteArrayView field);

// One row as the converters read it: a null column is a null QString.
struct ProgressPriceRow {
    QString accountCode;
    QString productCode;
    QString contractPrice;
    QString onContract; // NA6
};

// How an account prefix is compared: in any case (as the text driver's
// LIKE does), or exactly, byte for byte in the file's code page.
enum class PrefixMatch { AnyCase, Exact };

// Whether `account` (a field's bytes) begins with `prefix` (the same prefix
// in the file's code page) exactly. A prefix that is empty takes every
// account that is there.
inline bool accountHasPrefix(QByteArrayView account, const QByteArray& prefix)
{
    return !account.isEmpty() && account.startsWith(prefix);
}

// A whole price file as a table: every line is a row, sorted by
// account_code (exact, character by character), the rows of one account in
// the order of the file, rows without an account first. Reading costs time
// and memory in proportion to the file: about 40 bytes a row are kept.
class ProgressPriceTable {
public:
    // Reads the file at `path`. With an `accountPrefix`, only rows whose
    // account begins with it are kept (the prefix is taken literally,
    // compared as `match` says). Fails, naming the file, when it cannot be
    // read.
    Status read(const QString& path, const std::optional<QString>& accountPrefix,
                PrefixMatch match = PrefixMatch::AnyCase);
    Status read(QIODevice& device, const std::optional<QString>& accountPrefix,
                PrefixMatch match = PrefixMatch::AnyCase);

    qsizetype size() const { return qsizetype(m_order.size()); }
    ProgressPriceRow row(qsizetype index) const;

private:
    struct Entry {
        qsizetype offset;      // the product, price and NA6 bytes, back to back in m_text
        int32_t account;       // index into m_accounts, -1 when null
        int32_t productLength; // -1 when null
        int32_t priceLength;
        int32_t onContractLength;
    };
    bool wanted(QByteArrayView account, const QString& text, const std::optional<QString>& accountPrefix,
                PrefixMatch match, const QByteArray& prefixBytes) const;
    void add(const PriceLineFields& fields, const std::optional<QString>& accountPrefix, PrefixMatch match,
             const QByteArray& prefixBytes);
    void sortByAccount();

    QByteArray m_text;
    std::vector<Entry> m_rows;           // in file order
    std::vector<int32_t> m_order;        // row indexes, sorted
    std::vector<QByteArray> m_accounts;  // distinct accounts, in order of appearance
    std::vector<QString> m_accountTexts; // the same as text
    std::vector<bool> m_accountWanted;   // per distinct account: passes the prefix
    QHash<QByteArray, int32_t> m_accountIndex;
};

// Writes the file's section ("[" + fileName + "]", then its columns) at the
// end of folder/schema.ini, Windows-1252, CR LF, creating the file when
// missing; nothing when a line of the file already is that section's head.
// Fails, naming the file, when it cannot be read or written, and without
// touching it when `fileName` holds a control character (a line end in it
// would add lines of its own to schema.ini).
Status CheckForProgressSchema(const QString& folder, const QString& fileName);

// The refusal of a price file whose name holds a control character, naming
// it with "?" in their place; success for any other name.
Status checkPriceFileName(const QString& fileName);

// What CheckForProgressSchema appends to a schema.ini that holds `existing`
// (its bytes, read from outside): nothing when a line of it already is the
// section's head, else the section, after a line end when the last line
// has none. `fileName` holds no control character (checkPriceFileName).
QByteArray progressSchemaAddition(const QByteArray& existing, const QString& fileName);

} // namespace quorvel
