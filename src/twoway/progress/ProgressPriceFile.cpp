/*
 * Reads the back office's pipe-separated price files and keeps them as a compact table sorted by
 * account, and adds each file's section to the folder's schema.ini. forEachPriceLine reads the
 * device in chunks and hands each line to a callback, and splitPriceLine cuts a line into views of
 * its eleven fields. ProgressPriceTable::read resets the table and passes each non-empty line to
 * add, which stores account codes once each and appends product, price and NA6 bytes to one
 * buffer. sortByAccount then builds the order that row() reads through, decoding text only when a
 * row is asked for. CheckForProgressSchema refuses names with control characters, then appends the
 * section progressSchemaAddition builds.
 */
#include "twoway/progress/ProgressPriceFile.h"

#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "core/WholeWrite.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace quorvel {

namespace {

constexpr qint64 kReadChunk = 1 << 20;

// The columns as a table reader knows them, in file order.
const char* const kColumnNames[kPriceFileFields] = {
    "NA1", "product_owner_ean", "product_code", "account_code", "NA2", "NA3", "NA4", "NA5", "NA6",
    "NA7", "contract_price"};

QString schemaPath(const QString& folder)
{
    return normalizeSeparators(folder) + QStringLiteral("/schema.ini");
}

// A length of -1 marks a null field and gives an empty view, which priceFieldText turns into a
// null QString.
QByteArrayView viewOf(const QByteArray& text, qsizetype offset, int32_t length)
{
    return length < 0 ? QByteArrayView() : QByteArrayView(text.constData() + offset, length);
}

} // namespace

PriceLineFields splitPriceLine(QByteArrayView line)
{
    PriceLineFields fields{};
    const char* p = line.data();
    const char* const end = p + line.size();
    // `p <= end` lets a trailing "|" yield one more empty field: "a|b|" gives "a", "b", then an
    // empty view at end. At k = 10 the view stops at the next "|", so anything after the eleventh
    // field is dropped.
    for (int k = 0; k < kPriceFileFields && p <= end; ++k) {
        const void* bar = std::memchr(p, '|', size_t(end - p));
        const char* fieldEnd = bar ? static_cast<const char*>(bar) : end;
        fields[size_t(k)] = QByteArrayView(p, fieldEnd - p);
        if (!bar)
            break;
        p = fieldEnd + 1;
    }
    return fields;
}

Status forEachPriceLine(QIODevice& device, const std::function<void(QByteArrayView line, qint64 start)>& onLine)
{
    QByteArray buffer;
    // bufferStart moves forward by the bytes dropped after each chunk, so the start given to
    // onLine is always an absolute device position.
    qint64 bufferStart = device.pos(); // file position of buffer[0]
    for (;;) {
        const qsizetype kept = buffer.size();
        // The unfinished line kept from the last chunk stays at the front, and the new chunk is
        // appended after it. A line longer than one chunk therefore keeps growing across reads
        // until its LF arrives.
        buffer.resize(kept + kReadChunk);
        const qint64 got = device.read(buffer.data() + kept, kReadChunk);
        if (got < 0)
            return Status::failure(device.errorString());
        buffer.resize(kept + got);
        const bool atEnd = got == 0;

        const char* const base = buffer.constData();
        qsizetype from = 0;
        for (;;) {
            const void* lf = std::memchr(base + from, '\n', size_t(buffer.size() - from));
            // Without an LF, the loop waits for more data, except at end of input, where the
            // leftover bytes are the last line. For "a\nb" at the end, it yields "a", then "b",
            // then stops at from == 3.
            if (!lf && !(atEnd && from < buffer.size()))
                break;
            const qsizetype to = lf ? static_cast<const char*>(lf) - base : buffer.size();
            qsizetype length = to - from;
            // Only a CR right before the LF, or at the end of the last line, is removed; a CR
            // elsewhere stays in the line.
            if (length > 0 && base[from + length - 1] == '\r')
                --length;
            onLine(QByteArrayView(base + from, length), bufferStart + from);
            from = lf ? to + 1 : buffer.size();
        }
        if (atEnd)
            return Status::success();
        // The start of a line that goes on in the next chunk.
        buffer.remove(0, from);
        bufferStart += from;
    }
}

QString priceFieldText(QByteArrayView field)
{
    if (field.isEmpty())
        return QString();
    return decodeWindows1252(QByteArray::fromRawData(field.data(), field.size()));
}

Status ProgressPriceTable::read(const QString& path, const std::optional<QString>& accountPrefix, PrefixMatch match)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(path + QStringLiteral(": ") + file.errorString());
    const Status status = read(file, accountPrefix, match);
    if (!status)
        return Status::failure(path + QStringLiteral(": ") + status.errorText());
    return status;
}

// The table is reset first and m_order is built only after a full read. After a failure, size() is
// therefore 0 and no row can be read.
Status ProgressPriceTable::read(QIODevice& device, const std::optional<QString>& accountPrefix, PrefixMatch match)
{
    *this = ProgressPriceTable();
    // The prefix is encoded once here and used only by Exact matching; AnyCase compares the
    // decoded text instead.
    const QByteArray prefixBytes = accountPrefix ? encodeWindows1252(*accountPrefix) : QByteArray();
    const Status status = forEachPriceLine(device, [&](QByteArrayView line, qint64) {
        // Empty lines are skipped and never become rows.
        if (!line.isEmpty())
            add(splitPriceLine(line), accountPrefix, match, prefixBytes);
    });
    if (!status)
        return status;
    sortByAccount();
    return Status::success();
}

bool ProgressPriceTable::wanted(QByteArrayView account, const QString& text,
                                const std::optional<QString>& accountPrefix, PrefixMatch match,
                                const QByteArray& prefixBytes) const
{
    if (!accountPrefix)
        return true;
    if (match == PrefixMatch::Exact)
        return accountHasPrefix(account, prefixBytes);
    // AnyCase compares the decoded account text case-insensitively, so a byte-for-byte mismatch in
    // case still matches.
    return text.startsWith(*accountPrefix, Qt::CaseInsensitive);
}

void ProgressPriceTable::add(const PriceLineFields& fields, const std::optional<QString>& accountPrefix,
                             PrefixMatch match, const QByteArray& prefixBytes)
{
    const QByteArrayView account = fields[kAccountCodeField - 1];
    int32_t accountIndex = -1;
    // Each distinct account is looked up, decoded and tested against the prefix once, and the
    // result is cached in m_accountWanted. Accounts whose rows are all rejected are still recorded
    // and still take part in sortByAccount.
    if (!account.isEmpty()) {
        const auto found = m_accountIndex.constFind(QByteArray::fromRawData(account.data(), account.size()));
        if (found != m_accountIndex.constEnd()) {
            accountIndex = found.value();
        } else {
            accountIndex = int32_t(m_accounts.size());
            const QByteArray bytes = account.toByteArray();
            m_accounts.push_back(bytes);
            m_accountTexts.push_back(priceFieldText(account));
            m_accountWanted.push_back(wanted(account, m_accountTexts.back(), accountPrefix, match, prefixBytes));
            m_accountIndex.insert(bytes, accountIndex);
        }
    }
    // LIKE 'prefix%' takes no row without an account.
    if (accountPrefix && (accountIndex < 0 || !m_accountWanted[size_t(accountIndex)]))
        return;

    // offset is where this row's bytes begin in m_text. keep appends only non-empty fields and
    // leaves a null field's length at -1. For product "AB", an empty price and NA6 "1", m_text
    // gains "AB1" with lengths 2, -1, 1.
    Entry entry{m_text.size(), accountIndex, -1, -1, -1};
    const auto keep = [&](int field, int32_t& length) {
        const QByteArrayView value = fields[size_t(field - 1)];
        if (value.isEmpty())
            return;
        length = int32_t(value.size());
        m_text.append(value.data(), value.size());
    };
    keep(kProductCodeField, entry.productLength);
    keep(kContractPriceField, entry.priceLength);
    keep(kOnContractField, entry.onContractLength);
    m_rows.push_back(entry);
}

// A counting sort over the accounts' places in byte order: the rows of an
// account keep their file order, and the cost grows with the rows, not with
// rows times their logarithm.
void ProgressPriceTable::sortByAccount()
{
    // Accounts are ranked by QByteArray's byte-wise operator<, which decides the order of account
    // slots.
    std::vector<int32_t> byName(m_accounts.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(),
              [&](int32_t a, int32_t b) { return m_accounts[size_t(a)] < m_accounts[size_t(b)]; });
    // Slot 0 holds the rows without an account; account k goes to slot rank + 1.
    std::vector<qsizetype> slotStart(m_accounts.size() + 2, 0);
    std::vector<int32_t> rank(m_accounts.size());
    for (size_t r = 0; r < byName.size(); ++r)
        rank[size_t(byName[r])] = int32_t(r);
    const auto slotOf = [&](const Entry& e) { return e.account < 0 ? 0 : size_t(rank[size_t(e.account)]) + 1; };
    // Each count goes one slot higher, so the partial sum turns counts into start positions. With
    // accounts "B", "A" and rows B, none, A, B, slotStart becomes [0,1,2,4], and the order is
    // none, A, B, B.
    for (const Entry& e : m_rows)
        ++slotStart[slotOf(e) + 1];
    std::partial_sum(slotStart.begin(), slotStart.end(), slotStart.begin());
    m_order.assign(m_rows.size(), 0);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_order[size_t(slotStart[slotOf(m_rows[i])]++)] = int32_t(i);
}

ProgressPriceRow ProgressPriceTable::row(qsizetype index) const
{
    // index is a position in sorted order and must be below size(). Fields are read back in the
    // order add appended them, and a null field does not advance the offset.
    const Entry& e = m_rows[size_t(m_order[size_t(index)])];
    ProgressPriceRow row;
    if (e.account >= 0)
        row.accountCode = m_accountTexts[size_t(e.account)];
    qsizetype offset = e.offset;
    const auto next = [&](int32_t length) {
        const QString text = priceFieldText(viewOf(m_text, offset, length));
        offset += std::max<int32_t>(length, 0);
        return text;
    };
    row.productCode = next(e.productLength);
    row.contractPrice = next(e.priceLength);
    row.onContract = next(e.onContractLength);
    return row;
}

QByteArray progressSchemaAddition(const QByteArray& existing, const QString& fileName)
{
    const QString head = QLatin1Char('[') + fileName + QLatin1Char(']');
    // The head must match a whole line exactly, case included, once a trailing CR is dropped. A
    // head that differs only in case gets a section of its own.
    for (QString line : decodeWindows1252(existing).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line == head)
            return QByteArray();
    }
    QByteArray section;
    // A last line without its line end would run into the section head.
    if (!existing.isEmpty() && !existing.endsWith('\n'))
        section += "\r\n";
    QStringList lines{head, QStringLiteral("ColNameHeader = False"), QStringLiteral("Format=Delimited(|)")};
    for (int k = 0; k < kPriceFileFields; ++k)
        lines << QStringLiteral("Col%1=%2 Text").arg(k + 1).arg(QLatin1String(kColumnNames[k]));
    for (const QString& line : lines)
        section += encodeWindows1252(line) + "\r\n";
    return section;
}

Status checkPriceFileName(const QString& fileName)
{
    if (!hasControlCharacter(fileName))
        return Status::success();
    return Status::failure(QStringLiteral("The price file name \"%1\" holds a control character; the file is left "
                                          "as it is")
                               .arg(controlsShown(fileName)));
}

Status CheckForProgressSchema(const QString& folder, const QString& fileName)
{
    // The name is checked before schema.ini is opened, so a refused name leaves the file
    // untouched.
    if (Status s = checkPriceFileName(fileName); !s)
        return s;
    const QString path = schemaPath(folder);
    QFile file(path);
    QByteArray existing;
    // existed decides the rollback below: cut the file back to the bytes read, or remove the file
    // that this call created.
    const bool existed = file.exists();
    if (existed) {
        if (!file.open(QIODevice::ReadOnly))
            return Status::failure(path + QStringLiteral(": ") + file.errorString());
        existing = file.readAll();
        file.close();
    }
    const QByteArray section = progressSchemaAddition(existing, fileName);
    if (section.isEmpty())
        return Status::success();
    // Unbuffered: the write that meets a full disk is the one that says so.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return Status::failure(path + QStringLiteral(": ") + file.errorString());
    // writeWhole returns an empty string on success and the reason otherwise.
    if (const QString why = writeWhole(file, section); !why.isEmpty()) {
        // A section head without all its columns would be taken for the
        // whole section by every later check: what was written goes again.
        if (existed)
            file.resize(existing.size());
        else
            file.remove();
        return Status::failure(path + QStringLiteral(": ") + why);
    }
    return Status::success();
}

} // namespace quorvel
