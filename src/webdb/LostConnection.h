#pragma once
// Telling a lost web database connection from other statement failures, so
// a writer can open the site's database again for the next record.

#include "core/Status.h"

namespace quorvel {

// True when a failed statement says that the MySQL server connection is gone:
// by the driver's native error number (2006 server gone away, 2013 lost
// during a query, 2055 lost on a system error, 1927 connection killed, 5013
// and 5014 a read or write on a socket the server has closed), which
// MariaDB's driver reports with its own wording, or by the message texts
// "MySQL server has gone away" and "Lost connection to MySQL server" (any
// case) of drivers that give no number.
bool isLostConnection(const Status& failure);

} // namespace quorvel
