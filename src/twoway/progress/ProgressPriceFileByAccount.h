#pragma once
// A price file's lines grouped by account with little memory, for the slow
// contract-price method: the file is read once, the lines it keeps are
// gathered in runs of a fixed size, each run is put in account order and,
// when the file needs more than one, written to a temporary file; the runs
// are then merged, one account after another. Time grows with the file,
// memory with its distinct accounts and the run size, never with its lines.
//
// Accounts come in the order of their first kept line, each account's lines
// in file order: what reading the whole file once per account would give.

#include "core/Status.h"
#include "twoway/progress/ProgressPriceFile.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

namespace quorvel {

// The four fields the converters read of one line.
struct PriceLineOfAccount {
    QByteArrayView account;
    QByteArrayView product;
    QByteArrayView price;
    QByteArrayView onContract;
};

// Lines taken into one run before it is sorted and, when more follow,
// written out.
inline constexpr qsizetype kPriceRunBytes = 8 << 20;

struct PriceLinesByAccount {
    // Which lines count; a line it takes must have an account.
    std::function<bool(const PriceLineFields& fields)> keep;
    // Called with each kept line, in account order. A failure ends the walk
    // and is returned as it stands.
    std::function<Status(const PriceLineOfAccount& line)> onLine;
    qsizetype runBytes = kPriceRunBytes;
    // Where runs are written; empty: the system's temporary folder.
    QString workFolder;
};

// Walks `device` (from its current position) or the file at `path`. Fails,
// naming the file or the temporary file, when one cannot be read or written.
Status forEachPriceLineByAccount(QIODevice& device, const PriceLinesByAccount& walk);
Status forEachPriceLineByAccount(const QString& path, const PriceLinesByAccount& walk);

} // namespace quorvel
