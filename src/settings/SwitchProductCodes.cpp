/*
 * Parses and rebuilds the switch-product-codes setting with GetField over its three
 * single-character separators, and gives the grid its separator checks and refusal notice.
 * storeRows and storeEntry turn one store's entry into rows and back again, and withStoreEntry
 * splices that entry into the whole setting.
 */
#include "settings/SwitchProductCodes.h"

#include "core/TextHelpers.h"

namespace quorvel {

namespace {

const QString kRowSeparator = QStringLiteral("|");
const QString kStoreSeparator = QStringLiteral(";");

bool isSeparator(QChar c)
{
    // Each separator is one character, so comparing against its first character is enough.
    return c == kStoreSeparator.front() || c == kRowSeparator.front() || c == kSwitchColumnSeparator.front();
}

} // namespace

QChar separatorIn(const QString& text)
{
    for (const QChar c : text)
        if (isSeparator(c))
            return c;
    return QChar();
}

QString withoutSeparators(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (!isSeparator(c))
            kept += c;
    return kept;
}

QString separatorRefusal(QChar separator)
{
    const QString quoted = QLatin1Char('"') + separator + QLatin1Char('"');
    if (separator == kStoreSeparator.front())
        return quoted + QStringLiteral(" cannot be used in a switch code or price: it separates the stores");
    if (separator == kRowSeparator.front())
        return quoted + QStringLiteral(" cannot be used in a switch code or price: it separates a store's rows");
    return quoted + QStringLiteral(" cannot be used in a switch code or price: it separates a row's codes and price");
}

QList<SwitchCodeRow> storeRows(const QString& setting, int storeNo)
{
    const QString entry = GetField(setting, storeNo, kStoreSeparator);
    QList<SwitchCodeRow> rows;
    int r = 1;
    QString rowText = GetField(entry, r, kRowSeparator);
    // A do-while, so row 1 is always read; the loop then goes on only while the next row's text is
    // not empty.
    do {
        SwitchCodeRow row{GetField(rowText, 1, kSwitchColumnSeparator), GetField(rowText, 2, kSwitchColumnSeparator),
                          GetField(rowText, 3, kSwitchColumnSeparator)};
        // The price may be empty; only the two codes are required.
        if (!row.oldCode.isEmpty() && !row.newCode.isEmpty())
            rows << row;
        rowText = GetField(entry, ++r, kRowSeparator);
    } while (!rowText.isEmpty());
    return rows;
}

QString storeEntry(const QList<SwitchCodeRow>& rows)
{
    QString entry;
    for (const SwitchCodeRow& row : rows) {
        if (row.oldCode.isEmpty() || row.newCode.isEmpty())
            continue;
        // The separator goes only between kept rows, so a skipped row leaves no empty "|" field.
        if (!entry.isEmpty())
            entry += kRowSeparator;
        entry += row.oldCode + kSwitchColumnSeparator + row.newCode + kSwitchColumnSeparator + row.newPrice;
    }
    return entry;
}

QString withStoreEntry(const QString& setting, int storeNo, int storeCount, const QString& entry)
{
    QString result;
    for (int j = 1; j <= storeCount; ++j) {
        if (j > 1)
            result += kStoreSeparator;
        // With "a;b", storeNo 3 and storeCount 3, the result is "a;b;" followed by the entry.
        result += j == storeNo ? entry : GetField(setting, j, kStoreSeparator);
    }
    return result;
}

} // namespace quorvel
