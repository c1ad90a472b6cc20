#include "adapters/OdbcStatements.h"

#include "adapters/OdbcValues.h"

namespace quorvel {

namespace {

// More distinct statements than a pass uses; past it the kept ones are let go.
constexpr size_t kMaxKept = 64;

} // namespace

struct OdbcStatements::Kept {
    explicit Kept(OdbcDialect dialect) : columns(dialect), parameters(dialect) {}

    SQLHSTMT handle = nullptr;
    odbc::ResultColumns columns;
    // The values of the last run, still bound: the next run with as many
    // values rebinds only those that no longer fit their binding.
    odbc::Parameters parameters;

    ~Kept()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

OdbcStatements::OdbcStatements(void* connection, OdbcDialect dialect, StatementObserver observer)
    : m_connection(connection), m_dialect(dialect), m_observer(std::move(observer))
{
}

namespace {

// The statement text as the dialect hands it over: UTF-8 bytes, or UTF-16
// to an Access driver (which would read the narrow form in its code page).
bool prepareText(SQLHSTMT handle, OdbcDialect dialect, const QString& sql)
{
    if (dialect == OdbcDialect::Access)
        return SQL_SUCCEEDED(SQLPrepareW(handle, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())),
                                         SQLINTEGER(sql.size())));
    QByteArray text = sql.toUtf8();
    return SQL_SUCCEEDED(SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())));
}

SQLRETURN executedDirectly(SQLHSTMT handle, OdbcDialect dialect, const QString& sql)
{
    if (dialect == OdbcDialect::Access)
        return SQLExecDirectW(handle, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.utf16())),
                              SQLINTEGER(sql.size()));
    QByteArray text = sql.toUtf8();
    return SQLExecDirect(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()));
}

} // namespace

OdbcStatements::~OdbcStatements() = default;

OdbcStatements::Kept* OdbcStatements::kept(const QString& sql, Status& result)
{
    if (const auto it = m_kept.find(sql); it != m_kept.end())
        return it->second.get();
    if (m_kept.size() >= kMaxKept)
        m_kept.clear();
    auto kept = std::make_unique<Kept>(m_dialect);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &kept->handle))) {
        kept->handle = nullptr;
        result = odbc::failure(m_connection, nullptr, "Unable to allocate statement");
        return nullptr;
    }
    if (!prepareText(kept->handle, m_dialect, sql)) {
        result = odbc::failure(m_connection, kept->handle, "Unable to prepare statement");
        return nullptr;
    }
    return m_kept.emplace(sql, std::move(kept)).first->second.get();
}

Status OdbcStatements::run(const QString& sql, const QVariantList& params, bool keep, SqlRows* rows, int* rowsAffected,
                           const char* failureWords)
{
    Status s = Status::success();
    // A statement without parameters runs directly on a handle of its own,
    // unless it is one of the few that run again and again.
    const bool prepared = keep || !params.isEmpty();
    std::unique_ptr<Kept> once;
    Kept* k = nullptr;
    if (prepared) {
        k = kept(sql, s);
    } else {
        once = std::make_unique<Kept>(m_dialect);
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &once->handle)))
            k = once.get();
        else
            s = odbc::failure(m_connection, nullptr, "Unable to allocate statement");
    }
    if (!k)
        return s;

    // A run with as many values as the last one puts them in the last
    // one's buffers where they fit; any other first lets the old ones go.
    if (params.size() != k->parameters.size())
        SQLFreeStmt(k->handle, SQL_RESET_PARAMS);
    s = k->parameters.bind(m_connection, k->handle, params);
    if (m_observer)
        m_observer(sql, k->parameters.bound());
    if (s) {
        const SQLRETURN r = prepared ? SQLExecute(k->handle) : executedDirectly(k->handle, m_dialect, sql);
        // An UPDATE or DELETE that meets no row gives "no data".
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            s = odbc::failure(m_connection, k->handle, failureWords);
    }
    if (s && rowsAffected) {
        SQLLEN n = -1;
        *rowsAffected = SQL_SUCCEEDED(SQLRowCount(k->handle, &n)) ? int(n) : -1;
    }
    // A result read to its end needs no closing on MariaDB: the statement's
    // next run starts afresh. One that is not read is closed, and so is
    // every result on Access (a file database keeps a read lock while a
    // result is open).
    if (s && rows) {
        s = k->columns.readRows(m_connection, k->handle, *rows);
        if (m_dialect == OdbcDialect::Access)
            SQLFreeStmt(k->handle, SQL_CLOSE);
    } else if (s && prepared) {
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(k->handle, &columns)) || columns > 0)
            SQLFreeStmt(k->handle, SQL_CLOSE);
    }
    // A kept statement that failed is prepared afresh next time, as it would
    // be had it never been kept.
    if (!s && prepared)
        m_kept.erase(sql);
    return s;
}

Status OdbcStatements::query(const QString& sql, const QVariantList& params, SqlRows& rows)
{
    rows = SqlRows();
    return run(sql, params, false, &rows, nullptr);
}

Status OdbcStatements::execute(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    return run(sql, params, false, nullptr, rowsAffected);
}

Status OdbcStatements::transaction(const char* sql, const char* failureWords)
{
    return run(QLatin1String(sql), {}, true, nullptr, nullptr, failureWords);
}

bool reachesMariaDb(void* connection)
{
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(connection), SQL_DBMS_NAME, name, sizeof name, &length)))
        return false;
    const QString dbms = QString::fromUtf8(reinterpret_cast<const char*>(name)).toLower();
    if (!dbms.contains(QLatin1String("mariadb")) && !dbms.contains(QLatin1String("mysql")))
        return false;
    // Bound columns are read with SQLGetData too when longer than their buffer.
    SQLUINTEGER getData = 0;
    const SQLUINTEGER needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
    return SQL_SUCCEEDED(
               SQLGetInfo(static_cast<SQLHDBC>(connection), SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr))
           && (getData & needed) == needed;
}

} // namespace quorvel
