#pragma once
// Clearing a Pulse row's waiting flag once what the link read of it landed,
// only where the row still holds what was read: a row Pulse changed while
// the link sent it keeps its flag, so the change goes at the next pass.
//
// One statement checks and clears at once, comparing each column with its
// value as read. Some values do not compare equal to themselves that way:
// the driver reads what the column holds otherwise than the database
// compares it (text in a number column reads as nothing, a text holding a
// NUL reads up to it, a whole number beyond a Long reads cut short, a blob
// in a text column reads as its literal), NaN equals nothing, and a number
// beyond a Long cannot be bound on Access at all. When that statement finds
// no row, the rows of the key are read again with the same columns, so
// through the same conversion, and compared as read: rows that read as
// before did not change, and the flag is cleared by the key and the columns
// the database can compare for the row (the others were just compared as
// read). A value that does not read the same twice cannot be compared at
// all: the row is refused for it, by name, and its flag is cleared all the
// same, so that it is not taken again on every pass; unless one of its other
// values no longer reads as before: Pulse changed the row, which keeps its
// flag, so that the change goes at the next pass.

#include "twoway/pulse/PulseStatements.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace quorvel {

// One row whose waiting flag the link clears.
struct PulseFlaggedRow {
    QString table;       // "Items"
    QString assignments; // what the clearing sets: "WebUpdate = 0", or with ", CustAlias = ?"
    QVariantList assignmentValues;
    // The column the row is found again by, and its value as read.
    QString keyColumn;
    QVariant key;
    // The columns compared. `rows` holds them as read (and the key column,
    // unless every row of `rows` has the same key); `row` is the row whose
    // flag is cleared.
    QStringList columns;
    const SqlRows& rows;
    int row;
    // For clearPulseFlags: what `assignments` sets besides the flag, taken
    // from the row itself ("CustAlias = CustCode"), where for a row that
    // still holds what was read that is what assignmentValues set. With it
    // such rows are cleared many at a time too; without, one at a time.
    QString fromRow{};
};

enum class PulseFlagOutcome {
    Cleared,
    Changed,       // the row no longer holds what was read: its flag stays
    NotComparable, // a value does not read the same twice: cleared, and the row refused for it
};

struct PulseFlagClearing {
    PulseFlagOutcome outcome = PulseFlagOutcome::Cleared;
    QStringList notComparable; // the columns that do not read the same twice
};

PulseFlagClearing clearPulseFlag(PulseStatements& pulse, const PulseFlaggedRow& flagged);

// Clears the flags of `flagged` with the outcome clearPulseFlag gives each,
// many rows a statement, for a file database that pays for each statement
// it prepares (one row at a time cost a pass of thousands of items more
// than writing them to the shop). Run inside a transaction of the Pulse
// database. Rows whose flag is all that is cleared (WebUpdate = 0) are
// cleared by their keys, a hundred a statement, and read again by them: a
// row that still holds what was read is done; one that does not (Pulse
// changed it since the link read it, flagging it) has its flag set again
// (-1) and goes through clearPulseFlag, as does every other row; rows with
// `fromRow` have it set once found as read. A change Pulse makes after the
// reading flags the row itself.
std::vector<PulseFlagClearing> clearPulseFlags(PulseStatements& pulse, const std::vector<PulseFlaggedRow>& flagged);

// The rows of a reading by their key column's value, for clearPulseFlags to
// find a key's rows as read. Built for the last reading and key column met
// and kept: a pass that clears its rows' flags a batch at a time keeps one
// for the pass, where each clearing indexed every row of the reading again.
// The reading must stay as it is while the index is kept.
class PulseRowsByKey {
public:
    const QHash<QString, QList<int>>& of(const SqlRows& rows, const QString& keyColumn);

private:
    const SqlRows* m_rows = nullptr;
    qsizetype m_size = -1;
    QString m_column;
    QHash<QString, QList<int>> m_byKey;
};

// As above, finding rows as read through `readRows`.
std::vector<PulseFlagClearing> clearPulseFlags(PulseStatements& pulse, const std::vector<PulseFlaggedRow>& flagged,
                                               PulseRowsByKey& readRows);

// Why a row is refused for `columns` (PulseFlagOutcome::NotComparable), for
// its report after the item's name: "is refused: its <columns> does not read
// the same twice, ...".
QString pulseNotComparableText(const QStringList& columns);

} // namespace quorvel
