/*
 * Implements the ODBC Database over QtSql, with column lookup and row storage for results. open()
 * registers a uniquely named QtSql connection and picks, once, whether statements and transactions
 * go through QSqlQuery or through OdbcStatements on the driver's handle. query, execute and the
 * transaction calls follow that choice until close(). Results are copied whole into SqlRows before
 * returning.
 */
#include "adapters/Database.h"
#include "adapters/OdbcStatements.h"
#include "adapters/SqlPlaceholders.h"

#include <sql.h>
#include <sqlext.h>

#include <QAtomicInteger>
#include <algorithm>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace quorvel {

// Of two names that differ only in case, the later one wins the lower-case entry: "Id" at 0 and
// "ID" at 1 both map to 1. The exact and Latin-1 maps then take that same position for each
// spelling, so all three lookups agree.
SqlColumns::SqlColumns(QStringList names) : m_names(std::move(names))
{
    for (int i = 0; i < m_names.size(); ++i)
        m_lower.insert(m_names[i].toLower(), i);
    for (const QString& name : std::as_const(m_names)) {
        const int at = m_lower.value(name.toLower());
        m_exact.insert(name, at);
        // Only a name whose every character fits in one Latin-1 byte can be matched by bytes; any
        // other is found through the lower-case map.
        if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xff; }))
            m_latin1.emplace(name.toLatin1().toStdString(), at);
    }
}

int SqlColumns::indexOf(const QString& name) const
{
    // The exact spelling is tried first, to skip lower-casing; the lower-case map is the fallback
    // and gives -1 when the name is absent.
    if (const auto it = m_exact.constFind(name); it != m_exact.constEnd())
        return *it;
    return m_lower.value(name.toLower(), -1);
}

int SqlColumns::indexOf(QLatin1String name) const
{
    // The transparent hash and std::equal_to<> let a string_view over the name's bytes be looked
    // up without building a std::string.
    if (const auto it = m_latin1.find(std::string_view(name.data(), size_t(name.size()))); it != m_latin1.end())
        return it->second;
    return m_lower.value(QString(name).toLower(), -1);
}

SqlRows::SqlRows(QStringList columns, QList<QVariantList> rows)
    : SqlRows(std::make_shared<const SqlColumns>(std::move(columns)), std::move(rows))
{
}

SqlRows::SqlRows(std::shared_ptr<const SqlColumns> columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

// One shared empty column set serves every default SqlRows, so m_columns is never null.
const std::shared_ptr<const SqlColumns>& SqlRows::noColumns()
{
    static const std::shared_ptr<const SqlColumns> none = std::make_shared<const SqlColumns>();
    return none;
}

QVariant SqlRows::value(int row, int column) const
{
    // A row out of range or a negative column gives an invalid QVariant; QList::value does the
    // same for a column past the row's end.
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows[row].value(column);
}

QString odbcBraced(const QString& value)
{
    QString escaped = value;
    // "a}b" becomes "{a}}b}".
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

namespace {

QString errorText(const QSqlError& error)
{
    // An empty driver text is replaced, so a failure never carries an empty message.
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// The driver's message with its native error number (e.g. 2013 for a lost
// MySQL connection), which callers test where a message text is not stable.
Status failureOf(const QSqlError& error)
{
    return Status::failure(errorText(error), error.nativeErrorCode());
}

class OdbcDatabase final : public Database {
public:
    explicit OdbcDatabase(OdbcDialect dialect = OdbcDialect::QtSql, StatementObserver observer = {})
        : m_dialect(dialect), m_observer(std::move(observer))
    {
        // The atomic counter gives each instance its own QtSql connection name ("quorvel-odbc-0",
        // "quorvel-odbc-1", ...), even across threads.
        static QAtomicInteger<quint64> counter;
        m_name = QStringLiteral("quorvel-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
    }
    ~OdbcDatabase() override
    {
        close();
        QSqlDatabase::removeDatabase(m_name);
    }

    Status open(const QString& connectionString) override
    {
        close();
        Status failure = Status::success();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
            db.setDatabaseName(connectionString);
            // The login time-out goes into the connect options, which are read when open runs, so
            // setTimeouts() must come first.
            if (m_loginTimeout > 0)
                db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(m_loginTimeout));
            if (!db.open())
                failure = failureOf(db.lastError());
        }
        // Open failed: the registered name is dropped so a later open() can add it afresh, and the
        // driver's failure is returned.
        if (!failure) {
            QSqlDatabase::removeDatabase(m_name);
            return failure;
        }
        m_open = true;
        // MariaDB and MySQL connections, and every Access connection, run
        // their statements on the connection's own handle (see
        // OdbcStatements); others through QtSql.
        const QVariant handle = QSqlDatabase::database(m_name, false).driver()->handle();
        // The driver hands its ODBC connection handle inside a QVariant; an invalid one keeps the
        // QtSql path.
        void* connection = handle.isValid() ? *static_cast<void* const*>(handle.constData()) : nullptr;
        // Access is chosen by dialect, whatever the driver; MariaDB by reachesMariaDb on the
        // handle. Only the remaining QtSql path probes for the counted terminator.
        if (connection && m_dialect == OdbcDialect::Access)
            m_statements = std::make_unique<OdbcStatements>(connection, m_dialect, m_observer);
        else if (connection && reachesMariaDb(connection))
            m_statements = std::make_unique<OdbcStatements>(connection);
        else
            m_textAsUtf8 = keepsTerminatorOfText();
        return Status::success();
    }

    bool isOpen() const override { return m_open; }

    void close() override
    {
        if (!m_open)
            return;
        // OdbcStatements is dropped before the QtSql connection closes, since it works on that
        // connection's handle.
        m_statements.reset();
        QSqlDatabase::database(m_name, false).close();
        m_open = false;
    }

    Status query(const QString& sql, const QVariantList& params, SqlRows& rows) override
    {
        // `rows` is reset first, so every failure leaves the caller an empty result.
        rows = SqlRows();
        if (!m_open)
            return Status::failure(QStringLiteral("The database connection is not open"));
        if (m_statements)
            return m_statements->query(sql, params, rows);
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (Status s = run(q, sql, params); !s)
            return s;
        QStringList columns;
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        QList<QVariantList> data;
        while (q.next()) {
            QVariantList row;
            row.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                row << q.value(i);
            data << row;
        }
        // An error after the loop means fetching stopped part-way; the partial rows are discarded
        // and the failure is returned.
        if (q.lastError().isValid())
            return failureOf(q.lastError());
        rows = SqlRows(columns, data);
        return Status::success();
    }

    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected) override
    {
        if (!m_open)
            return Status::failure(QStringLiteral("The database connection is not open"));
        if (m_statements)
            return m_statements->execute(sql, params, rowsAffected);
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (Status s = run(q, sql, params); !s)
            return s;
        // Filled only on success, and only when a pointer was given.
        if (rowsAffected)
            *rowsAffected = q.numRowsAffected();
        return Status::success();
    }

    Status beginTransaction() override
    {
        if (!m_open)
            return Status::failure(QStringLiteral("The database connection is not open"));
        // An explicit transaction: one statement, where switching the
        // connection's autocommit off and on again takes two.
        if (runsMariaDbTransactions())
            return m_statements->transaction("START TRANSACTION", "Unable to disable autocommit");
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!db.transaction())
            return failureOf(db.lastError());
        return Status::success();
    }

    Status commit() override
    {
        // m_open is tested inside the condition, so a closed connection falls through to the "not
        // open" failure below; the short-circuit skips db.commit() then.
        if (m_open && runsMariaDbTransactions())
            return m_statements->transaction("COMMIT", "Unable to commit transaction");
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!m_open || !db.commit())
            return m_open ? failureOf(db.lastError())
                          : Status::failure(QStringLiteral("The database connection is not open"));
        return Status::success();
    }

    Status rollback() override
    {
        if (m_open && runsMariaDbTransactions())
            return m_statements->transaction("ROLLBACK", "Unable to rollback transaction");
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (!m_open || !db.rollback())
            return m_open ? failureOf(db.lastError())
                          : Status::failure(QStringLiteral("The database connection is not open"));
        return Status::success();
    }

    void setTimeouts(int loginSeconds, int statementSeconds) override
    {
        // Negative seconds count as 0, which leaves the driver's own wait.
        m_loginTimeout = std::max(loginSeconds, 0);
        m_statementTimeout = std::max(statementSeconds, 0);
    }

private:
    // An Access connection's transactions are the driver's own (autocommit
    // off, then SQLEndTran), which QtSql runs on the same handle.
    bool runsMariaDbTransactions() const { return m_statements && m_dialect != OdbcDialect::Access; }

    // QtSql 6.4 hands a text parameter to the ODBC driver with its
    // terminating NUL counted in the length; the MariaDB driver then stores
    // and compares "abc\0". Such a connection gets its text parameters as
    // UTF-8 bytes, turned back into text by the server (see textFix()).
    bool keepsTerminatorOfText()
    {
        // Runs once after open. LENGTH of the one-character text "a" comes back 2 when the
        // terminator is counted and 1 otherwise; a failed prepare or exec counts as not affected.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(QStringLiteral("SELECT LENGTH(?)")))
            return false;
        // The probe itself is bounded by the statement time-out.
        boundInTime(q);
        q.addBindValue(QStringLiteral("a"));
        return q.exec() && q.next() && q.value(0).toInt() == 2;
    }

    // Each "?" outside quotes whose value is text becomes
    // "CONVERT(? USING utf8mb4)" and its value UTF-8 bytes.
    static void textFix(QString& sql, QVariantList& params)
    {
        sql = replacePlaceholders(sql, [&params](qsizetype index) {
            // Null text, non-text values and placeholders beyond the parameter list stay a plain
            // "?". Example: "a = ? AND b = ?" with ("x", 5) becomes "a = CONVERT(? USING utf8mb4)
            // AND b = ?" with the bytes "x" and 5.
            if (index < params.size() && params[index].typeId() == QMetaType::QString && !params[index].isNull()) {
                params[index] = params[index].toString().toUtf8();
                return QStringLiteral("CONVERT(? USING utf8mb4)");
            }
            return QStringLiteral("?");
        });
    }

    // QtSql's ODBC driver offers no query time-out: it is set on the
    // statement's own handle, which prepare() has made and exec() runs.
    void boundInTime(const QSqlQuery& q) const
    {
        // With no time-out set, or no result object yet, the driver's wait is left as it is.
        if (m_statementTimeout <= 0 || !q.result())
            return;
        const QVariant handle = q.result()->handle();
        // The integer time-out is passed in the pointer argument itself, as ODBC takes integer
        // attributes.
        SQLHSTMT statement = handle.isValid() ? *static_cast<SQLHSTMT const*>(handle.constData()) : nullptr;
        if (statement)
            SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m_statementTimeout)),
                           0);
    }

    Status run(QSqlQuery& q, QString sql, QVariantList params) const
    {
        // A statement run directly gets its handle and runs in one call,
        // leaving no moment to bound it: with a time-out it is prepared.
        if (params.isEmpty() && m_statementTimeout <= 0) {
            if (!q.exec(sql))
                return failureOf(q.lastError());
            return Status::success();
        }
        // The fix rewrites this call's own copies, since sql and params are taken by value.
        if (m_textAsUtf8)
            textFix(sql, params);
        if (!q.prepare(sql))
            return failureOf(q.lastError());
        // The time-out is set after prepare() has made the statement handle and before exec() runs
        // it.
        boundInTime(q);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            return failureOf(q.lastError());
        return Status::success();
    }

    OdbcDialect m_dialect;
    StatementObserver m_observer;
    QString m_name;
    bool m_open = false;
    bool m_textAsUtf8 = false;
    int m_loginTimeout = 0;
    int m_statementTimeout = 0;
    // When set, every statement goes through it instead of QtSql; close() resets it.
    std::unique_ptr<OdbcStatements> m_statements;
};

} // namespace

std::unique_ptr<Database> createOdbcDatabase()
{
    return std::make_unique<OdbcDatabase>();
}

std::unique_ptr<Database> createOdbcDatabaseFor(OdbcDialect dialect, StatementObserver observer)
{
    return std::make_unique<OdbcDatabase>(dialect, std::move(observer));
}

} // namespace quorvel
