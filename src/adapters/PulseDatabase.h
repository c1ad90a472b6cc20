#pragma once
// The Pulse back office's Access database, reached through ODBC with the
// driver that platform.ini names (PulseOdbcDriver; empty means the Access
// driver's usual name). The Pulse 2-way link and the settings window's Pulse
// tests and resets open it here and then use the plain Database calls.
//
// The same statements must run on Access and on the SQLite file the tests
// use, so callers keep to what both accept: every value bound ("?"), dates
// bound as QDate rather than written as "#yyyy-mm-dd#", and a Yes/No column
// compared with "<> 0" (Access stores Yes as -1, SQLite as 1). The
// connection binds what Access takes, whichever driver it reaches (see
// OdbcDialect::Access): a whole number as a 32-bit Long, never a 64-bit
// integer; text as UTF-16 of its exact length.

#include "adapters/Database.h"
#include "core/Status.h"

#include <QString>

#include <memory>

namespace quorvel {

inline constexpr char kDefaultPulseOdbcDriver[] = "Microsoft Access Driver (*.mdb, *.accdb)";

// A connection object for the Pulse database (open it with
// openPulseDatabase). `observer`, when set, is told every statement it runs
// with its parameters as bound.
std::unique_ptr<Database> createPulseDatabase(StatementObserver observer = {});

// The driver to use: `configured` (platform.ini's PulseOdbcDriver) when it is
// not blank, else kDefaultPulseOdbcDriver.
QString pulseOdbcDriver(const QString& configured);

// "DRIVER={driver};DBQ=path;Database=path". Access drivers read the file
// from DBQ, the SQLite driver only from Database; each ignores the other's
// key. The SQLite driver takes no braces around a value, so a path holding
// ";", "{" or "}" cannot be written safely and fails here, naming the path.
Status pulseConnectionString(const QString& driver, const QString& path, QString& connectionString);

// Opens `db` on the Pulse database file `path` (tirovan.ini's txtPulsePath;
// "\" separates folders as "/" does) with the driver chosen by
// `configuredDriver`. Fails, with a text that names the file, when the path
// is empty, the file does not exist (a driver could otherwise create an empty
// database in its place) or the driver refuses it.
Status openPulseDatabase(Database& db, const QString& configuredDriver, const QString& path);

} // namespace quorvel
