#pragma once
// Statements on an open MariaDB or MySQL connection, run on the connection's
// own ODBC handle through the narrow interface. Text goes to the driver and
// comes back as UTF-8, the connection's own character set, so no value or
// column name is converted on the way; QtSql's ODBC driver asks for UTF-16
// instead, which this driver converts value by value at a cost far above
// the statement's own. A statement with parameters is prepared once and kept
// until the connection closes, so a pass that runs the same statements for
// every order prepares them with the first order only and then costs one
// round trip each. Values come back with the types and nulls that QtSql's
// ODBC driver gives for the same columns (see OdbcValues.h).
//
// An Access connection (OdbcDialect::Access) runs here too, whatever driver
// it reaches, with Access's types; its statement texts go to the driver as
// UTF-16, and each result is closed once read.

#include "adapters/Database.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <unordered_map>

namespace quorvel {

class OdbcStatements {
public:
    // `connection`: the open connection's ODBC handle (SQLHDBC). It must stay
    // open while this object lives.
    explicit OdbcStatements(void* connection, OdbcDialect dialect = OdbcDialect::QtSql,
                            StatementObserver observer = {});
    ~OdbcStatements();
    OdbcStatements(const OdbcStatements&) = delete;
    OdbcStatements& operator=(const OdbcStatements&) = delete;

    Status query(const QString& sql, const QVariantList& params, SqlRows& rows);
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected);
    // Runs a statement of the transaction ("START TRANSACTION", "COMMIT",
    // "ROLLBACK"), kept like one with parameters; a failure ends with
    // `failureWords`.
    Status transaction(const char* sql, const char* failureWords);

private:
    struct Kept;
    Status run(const QString& sql, const QVariantList& params, bool keep, SqlRows* rows, int* rowsAffected,
               const char* failureWords = "Unable to execute statement");
    // The kept statement for `sql`, prepared now if it is new; null on failure.
    Kept* kept(const QString& sql, Status& failure);

    void* m_connection;
    OdbcDialect m_dialect;
    StatementObserver m_observer;
    std::unordered_map<QString, std::unique_ptr<Kept>> m_kept;
};

// True when the open connection (SQLHDBC) reaches a MariaDB or MySQL server
// through a driver that reads any column in any order with SQLGetData.
bool reachesMariaDb(void* connection);

} // namespace quorvel
