#pragma once
// A connection to one SQL database. Every value goes in as a bound parameter
// ("?" placeholders, in order); statement text never carries data. Results are
// read whole into memory, so a caller may run further statements while it
// walks rows it has already fetched.

#include "core/Status.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace quorvel {

// The rows of one result set. Column names are matched without regard to
// case, as MySQL does; a null column reads as a null QVariant.
class SqlRows {
public:
    SqlRows() = default;
    SqlRows(QStringList columns, QList<QVariantList> rows);

    int size() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QStringList& columns() const { return m_columns; }
    bool hasColumn(const QString& name) const { return m_index.contains(name.toLower()); }

    // The value of `column` in row `row`; an invalid QVariant when there is
    // no such row or column.
    QVariant value(int row, const QString& column) const;
    bool isNull(int row, const QString& column) const { return value(row, column).isNull(); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index;   // lower-case name -> position
    QList<QVariantList> m_rows;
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
    virtual Status execute(const QString& sql, const QVariantList& params,
                           int* rowsAffected = nullptr) = 0;

    virtual Status beginTransaction() = 0;
    virtual Status commit() = 0;
    virtual Status rollback() = 0;
};

// The real implementation: QtSql's ODBC driver.
std::unique_ptr<Database> createOdbcDatabase();

// Quotes one value of an ODBC connection string in braces, so that ";", "="
// or "}" in it cannot change the string ("}" is doubled).
QString odbcBraced(const QString& value);

} // namespace quorvel
