#pragma once
// Values between QVariant and the narrow ODBC interface, for OdbcStatements:
// statement parameters in the types QtSql's ODBC driver binds (text as UTF-8
// of its exact length), and result columns read into the QVariant types
// and nulls QtSql's ODBC driver gives for them. Columns of fixed size and
// text are bound, so one fetch fills a whole row; the driver's own
// SQLGetData walks every column of the row on each call.
//
// An Access connection (OdbcDialect::Access) binds Access's types instead
// and reads every column with SQLGetData, in order, text as UTF-16.

#include "adapters/Database.h"
#include "adapters/OdbcDialect.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <vector>

namespace quorvel::odbc {

// A failure worded as QtSql's ODBC driver words it: the driver's messages
// for the last call on the connection and on `statement` (may be null),
// then "QODBC: " and `what`; with the native error number of the last
// message, as QtSql gives it.
Status failure(SQLHDBC connection, SQLHSTMT statement, const char* what);

// The parameters of a statement's runs, bound to it; the values live as
// long as this object. A run with as many values as the last one writes
// each value into the last one's buffer where it fits the binding (same
// types and length) and binds only the others: binding costs the driver
// more than the copy, and a batch statement runs again and again with
// thousands of values.
class Parameters {
public:
    explicit Parameters(OdbcDialect dialect = OdbcDialect::QtSql);
    ~Parameters();
    // Fails when a value has no type of the dialect (a whole number beyond
    // a Long on Access), naming the parameter, or cannot be bound; the
    // statement's parameters must then be reset before its next run.
    Status bind(SQLHDBC connection, SQLHSTMT statement, const QVariantList& values);
    bool isEmpty() const { return m_values.empty(); }
    qsizetype size() const;
    // The parameters as they were bound.
    std::vector<BoundParameter> bound() const;

private:
    struct Value;
    OdbcDialect m_dialect;
    // Reserved for all of a statement's values before the first is made, so
    // that none moves while the driver holds its address.
    std::vector<Value> m_values;
};

// How a result's columns are read: their names, how each is read and, for
// bound columns, where a fetch puts the value. A kept statement keeps its
// columns from one run to the next.
class ResultColumns {
public:
    explicit ResultColumns(OdbcDialect dialect = OdbcDialect::QtSql);
    ~ResultColumns();
    ResultColumns(const ResultColumns&) = delete;
    ResultColumns& operator=(const ResultColumns&) = delete;

    // Reads every row of the statement's result into `rows`, describing and
    // binding the columns first unless they are as the last run found them.
    Status readRows(SQLHDBC connection, SQLHSTMT statement, SqlRows& rows);

private:
    struct Column;
    bool unchanged(SQLHSTMT statement, SQLSMALLINT count) const;
    Status describe(SQLHDBC connection, SQLHSTMT statement, SQLSMALLINT count);
    // A column's value from its bound buffer, or read with SQLGetData.
    QVariant bound(SQLHSTMT statement, size_t column) const;
    QVariant fetched(SQLHSTMT statement, size_t column) const;

    OdbcDialect m_dialect;
    std::shared_ptr<const SqlColumns> m_names;
    std::vector<Column> m_columns;
    std::vector<char> m_buffer; // bound columns' values; never moves once bound
};

} // namespace quorvel::odbc
