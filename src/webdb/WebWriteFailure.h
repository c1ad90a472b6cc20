#pragma once
// Telling apart why a write into the web database failed, so that an import
// can decide what becomes of its source:
//  - Refused: the data itself was refused, by a rule of this program (a
//    blank account, an e-mail address of another account) or of the shop's
//    database (a value too long for its column, out of range, of the wrong
//    kind, a duplicate key, a broken reference). The same data would be
//    refused again: the item counts bad with its reason and the items after
//    it go on.
//  - Connection: the connection to the server is gone or was never there
//    (lost, killed, timed out, not open). Nothing more is sent to that server
//    in this pass; the source waits for the next one.
//  - Target: any other failure of the server (a missing table, a lock
//    time-out, a full disk, a failure we cannot read). The item counts bad
//    and its source is kept for the next cycle.
//
// The server's verdict is read from MariaDB's native error number, never
// from its message text (which changes with the server's language and
// version): the numbers of WebDataErrorCodes below are refusals of the data,
// those isLostConnection knows are connection failures, every other number
// (and a failure without one) is a failure of the target.

#include "core/Status.h"

#include <QString>

namespace quorvel {

class TirovanConnection;

enum class WebWriteFailure { Refused, Connection, Target };

// A refusal of the data by one of this program's own rules, with its reason
// as the text.
Status webDataRefusal(const QString& reason);

// True for a refusal made by webDataRefusal and for a server error whose
// native number says the data was refused: 1048 NULL in a NOT NULL column,
// 1062 and 1586 duplicate key, 1263 NULL for a NOT NULL column, 1264 and
// 1690 value out of range, 1265 data truncated, 1292 and 1366 incorrect
// value, 1367 and 1411 illegal value for the type, 1406 data too long, 1451
// and 1452 a foreign key, 3819 and 4025 a CHECK constraint.
bool isWebDataRefusal(const Status& failure);

// What kind of failure `failure` (not ok) is, for a statement that ran on
// `connection`: Connection when the connection is no longer open or the
// failure says it was lost (isLostConnection), Refused for isWebDataRefusal,
// else Target.
WebWriteFailure kindOfWebWriteFailure(const Status& failure, const TirovanConnection& connection);

} // namespace quorvel
