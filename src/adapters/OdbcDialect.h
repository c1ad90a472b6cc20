#pragma once
// Which ODBC types a connection binds its parameters with and reads its
// columns as, and a way for a test to see what each statement bound.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel {

enum class OdbcDialect {
    // As QtSql's ODBC driver binds and reads them (text as UTF-8 on a
    // MariaDB connection); what the web databases use.
    QtSql,
    // What a Microsoft Access driver takes: every whole number as a 32-bit
    // Long (a value beyond a Long is refused, never bound as a 64-bit
    // integer, which the Access driver refuses with "Optional feature not
    // implemented"), text as UTF-16 of its exact length (no terminator, so
    // no statement is needed to find out whether text needs mending), dates
    // and times to the second. Columns are read one by one in order, text
    // as UTF-16. Statements may only use Access's SQL.
    Access,
};

// One parameter as it was handed to the driver: its ODBC C type and SQL
// type, and its length in bytes (-1 for null, 0 for a value of fixed size).
struct BoundParameter {
    int16_t cType = 0;
    int16_t sqlType = 0;
    int64_t length = 0;
};

// Told each statement a connection runs, with its parameters as bound.
using StatementObserver = std::function<void(const QString& sql, const std::vector<BoundParameter>& parameters)>;

} // namespace quorvel
