#pragma once
// The switch-product-codes setting (tirovan.ini line 160): one entry per
// store, in the order of the web sites, separated by ";"; an entry's rows are
// separated by "|"; a row is old code "¬" new code "¬" new price. A row
// without an old or a new code is never loaded and never stored.

#include <QList>
#include <QString>

namespace quorvel {

inline const QString kSwitchColumnSeparator = QStringLiteral("\u00ac");

struct SwitchCodeRow {
    QString oldCode;
    QString newCode;
    QString newPrice;
    bool operator==(const SwitchCodeRow&) const = default;
};

// The first of the setting's separators (";", "|", "¬") in `text`, or a
// null character when it holds none: a code or price must not hold one, or
// it would split its row, its store or the stores after it.
QChar separatorIn(const QString& text);
// `text` without any of the separators.
QString withoutSeparators(const QString& text);
// Why `separator` is refused in a cell, naming it.
QString separatorRefusal(QChar separator);

// The rows of store `storeNo` (from 1). Loading stops at the first empty row
// after the first one: "A¬B¬1||C¬D¬2" gives one row, "|A¬B¬1" gives A¬B¬1.
QList<SwitchCodeRow> storeRows(const QString& setting, int storeNo);

// The rows as one store's entry, leaving out rows without both codes.
QString storeEntry(const QList<SwitchCodeRow>& rows);

// The setting with store `storeNo`'s entry replaced. It is rebuilt with
// exactly `storeCount` entries: missing ones are empty, further ones dropped.
QString withStoreEntry(const QString& setting, int storeNo, int storeCount, const QString& entry);

} // namespace quorvel
