#pragma once
// A connection to one SQL database. Every value goes in as a bound parameter
// ("?" placeholders, in order); statement text never carries data. Results are
// read whole into memory, so a caller may run further statements while it
// walks rows it has already fetched.

#include "adapters/OdbcDialect.h"
#include "core/Status.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <string>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace quorvel {

// The column names of a result set and where each stands. Names are matched
// without regard to case, as MySQL does; of two that differ only in case the
// later one is found. One set of columns may serve many results.
class SqlColumns {
public:
    SqlColumns() = default;
    explicit SqlColumns(QStringList names);

    const QStringList& names() const { return m_names; }
    // The position of `name`, or -1.
    int indexOf(const QString& name) const;
    // The same for a name given as Latin-1 text (a column named in the
    // code), found without making a QString of it when spelt as selected.
    int indexOf(QLatin1String name) const;

private:
    QStringList m_names;
    QHash<QString, int> m_lower; // lower-case name -> position
    QHash<QString, int> m_exact; // each name as spelt -> the same position, found without lower-casing

    // Each name that Latin-1 can spell, as spelt -> its position: a column
    // named in the code is found by hashing the name's bytes, without making
    // a QString or comparing it with every name.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, BytesHash, std::equal_to<>> m_latin1;
};

// The rows of one result set; a null column reads as a null QVariant.
class SqlRows {
public:
    SqlRows() = default;
    SqlRows(QStringList columns, QList<QVariantList> rows);
    SqlRows(std::shared_ptr<const SqlColumns> columns, QList<QVariantList> rows);

    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList& columns() const { return m_columns->names(); }
    bool hasColumn(const QString& name) const { return m_columns->indexOf(name) >= 0; }
    // The position of column `name`, or -1.
    int columnIndex(const QString& name) const { return m_columns->indexOf(name); }
    int columnIndex(QLatin1String name) const { return m_columns->indexOf(name); }

    // The value of `column` in row `row`; an invalid QVariant when there is
    // no such row or column.
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }
    QVariant value(int row, int column) const;
    bool isNull(int row, const QString& column) const { return value(row, column).isNull(); }

private:
    std::shared_ptr<const SqlColumns> m_columns = noColumns();
    QList<QVariantList> m_rows;

    static const std::shared_ptr<const SqlColumns>& noColumns();
};

class Database {
public:
    virtual ~Database() = default;

    // Opens with an ODBC connection string. The failure text carries the
    // driver's message but never the password.
    virtual Status open(const QString& connectionString) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Runs a statement that returns rows.
    virtual Status query(const QString& sql, const QVariantList& params, SqlRows& rows) = 0;
    // Runs a statement that returns no rows; `rowsAffected` may be null.
    virtual Status execute(const QString& sql, const QVariantList& params, int* rowsAffected = nullptr) = 0;

    virtual Status beginTransaction() = 0;
    virtual Status commit() = 0;
    virtual Status rollback() = 0;

    // Bounds the wait for the server, for a connection whose driver does not
    // take its time-outs from the connection string: `loginSeconds` for
    // open() (ODBC's login time-out), `statementSeconds` for each statement
    // run from then on, those open() runs itself included (ODBC's query
    // time-out: the driver cancels the statement and fails it). 0 leaves
    // the driver's own wait. Called before open(). A connection that runs
    // its statements on a MariaDB driver's own handle (see OdbcStatements.h)
    // is bounded by the read and write time-outs of its connection string
    // instead.
    virtual void setTimeouts(int loginSeconds, int statementSeconds)
    {
        (void)loginSeconds;
        (void)statementSeconds;
    }
};

// The real implementation: QtSql's ODBC driver. On a MariaDB or MySQL
// connection the statements run on the driver's own handle instead (see
// OdbcStatements.h), with the same values, results and failure texts.
std::unique_ptr<Database> createOdbcDatabase();

// The same with the types of `dialect` (see OdbcDialect.h). An Access
// connection runs every statement on the driver's own handle with Access's
// types, whichever driver it reaches, so the SQLite file that stands in for
// Access in the tests sees what Access would. `observer`, when set, is told
// every statement and its parameters as bound (Access connections only).
std::unique_ptr<Database> createOdbcDatabaseFor(OdbcDialect dialect, StatementObserver observer = {});

// Quotes one value of an ODBC connection string in braces, so that ";", "="
// or "}" in it cannot change the string ("}" is doubled).
QString odbcBraced(const QString& value);

} // namespace quorvel
