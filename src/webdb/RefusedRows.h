#pragma once
// The writers of a customer's lists (delivery addresses, cost centres,
// further users, discount rows) write them one row at a time. A row the
// shop's database refuses for its data would be refused again: it is that
// row's refusal alone, noted under the row's name, and the rows after it are
// still written. A failure of the server or of the connection still ends
// the list, as it would end any other row (see WebWriteFailure.h).

#include "core/Status.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class TirovanConnection;

class RefusedRows {
public:
    explicit RefusedRows(const TirovanConnection& connection) : m_connection(connection) {}

    // True when `failure` (of the row named `row`, e.g. address "Depot")
    // refused only the row's data: it is noted and the caller goes on with
    // the next row. False when the list must stop at this row.
    bool take(const QString& row, const Status& failure);

    // Success when no row was refused; else a refusal (its native code the
    // first refused row's) naming every refused row, one a line: the row's
    // name, ": " and the reason. With `stop`, the failure that ended the
    // list, that failure follows the refused rows and keeps its native code,
    // so that the caller still tells what kind of failure ended it.
    Status outcome(const Status& stop = Status::success()) const;

private:
    const TirovanConnection& m_connection;
    QStringList m_refused;
    QString m_firstCode;
};

} // namespace quorvel
