#include "adapters/OdbcValues.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <limits>

namespace quorvel::odbc {

namespace {

// Longest text buffer bound to a column; a longer value is read in pieces.
constexpr SQLLEN kMaxBoundText = 4096;
// Shortest, for columns whose declared size says little (a literal '').
constexpr SQLLEN kMinBoundText = 64;
// Piece size for values read with SQLGetData.
constexpr SQLLEN kChunk = 4096;

// The driver's messages for the last call on one handle, joined by blanks
// (a message that repeats the text so far is left out); `nativeCode` takes
// the native error number of each message in turn.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, QString& nativeCode)
{
    QString text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1];
        SQLINTEGER code = 0;
        SQLSMALLINT length = 0;
        QVarLengthArray<SQLCHAR, SQL_MAX_MESSAGE_LENGTH> message(SQL_MAX_MESSAGE_LENGTH);
        SQLRETURN r = SQLGetDiagRec(handleType, handle, record, state, &code, message.data(),
                                    SQLSMALLINT(message.size()), &length);
        if (SQL_SUCCEEDED(r) && length >= message.size()) {
            message.resize(length + 1);
            r = SQLGetDiagRec(handleType, handle, record, state, &code, message.data(), SQLSMALLINT(message.size()),
                              &length);
        }
        if (!SQL_SUCCEEDED(r))
            break;
        nativeCode = QString::number(code);
        const QString piece = QString::fromUtf8(reinterpret_cast<const char*>(message.constData()),
                                                qMin<qsizetype>(length, message.size() - 1));
        if (text != piece)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + piece;
    }
    return text;
}

void appendWords(QString& text, const QString& more)
{
    if (more.isEmpty())
        return;
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += more;
}

// How a column is read, by its ODBC type, as QtSql's ODBC driver reads it:
// an unsigned SMALLINT, INTEGER or BIT and every TINYINT as an unsigned
// number, REAL (a FLOAT column) as text, types it does not know as bytes.
enum class Read { Int, UInt, LongLong, ULongLong, Double, Text, Bytes, Date, Time, DateTime };

Read readFor(SQLLEN sqlType, bool isUnsigned, OdbcDialect dialect)
{
    // Access's Single is a number to compare and bind back as one.
    if (sqlType == SQL_REAL && dialect == OdbcDialect::Access)
        return Read::Double;
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Read::Double;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
        return isUnsigned ? Read::UInt : Read::Int;
    case SQL_TINYINT:
        return Read::UInt;
    case SQL_BIGINT:
        return isUnsigned ? Read::ULongLong : Read::LongLong;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return Read::Date;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return Read::Time;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return Read::DateTime;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
    case SQL_REAL:
        return Read::Text;
    default:
        return Read::Bytes;
    }
}

// The bytes a column takes when bound, or 0 when it is read with SQLGetData
// alone. Bound are only the columns whose every value the driver can put
// into the buffer: a value it cannot convert there (a negative TINYINT as
// unsigned, a zero date) fails the whole fetch, where SQLGetData fails
// that value alone, and the row cannot be read again. Text is read again
// with SQLGetData when longer than its buffer.
SQLLEN boundSize(SQLSMALLINT sqlType, Read read, SQLULEN declaredSize)
{
    switch (read) {
    case Read::Int:
    case Read::UInt:
        return sqlType == SQL_INTEGER || sqlType == SQL_SMALLINT ? SQLLEN(sizeof(SQLINTEGER)) : 0;
    case Read::LongLong:
    case Read::ULongLong:
        return sizeof(SQLBIGINT);
    case Read::Double:
        return sizeof(SQLDOUBLE);
    case Read::Text: {
        if (sqlType == SQL_REAL)
            return 0;
        // Up to four bytes a character, and the terminator.
        const SQLULEN bytes = declaredSize > SQLULEN(kMaxBoundText) ? SQLULEN(kMaxBoundText) : declaredSize * 4 + 1;
        return qBound(kMinBoundText, SQLLEN(bytes), kMaxBoundText);
    }
    case Read::Date:
    case Read::Time:
    case Read::DateTime:
    case Read::Bytes:
        break;
    }
    return 0;
}

SQLSMALLINT cTypeOf(Read read)
{
    switch (read) {
    case Read::Int:
        return SQL_C_SLONG;
    case Read::UInt:
        return SQL_C_ULONG;
    case Read::LongLong:
        return SQL_C_SBIGINT;
    case Read::ULongLong:
        return SQL_C_UBIGINT;
    case Read::Double:
        return SQL_C_DOUBLE;
    case Read::Date:
        return SQL_C_TYPE_DATE;
    case Read::Time:
        return SQL_C_TYPE_TIME;
    case Read::DateTime:
        return SQL_C_TYPE_TIMESTAMP;
    case Read::Text:
        return SQL_C_CHAR;
    case Read::Bytes:
        break;
    }
    return SQL_C_BINARY;
}

// A text or binary value read with SQLGetData, in pieces; false for null.
bool readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, QByteArray& out)
{
    const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    char chunk[kChunk];
    out = QByteArray("");
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, column, cType, chunk, kChunk, &indicator);
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA)
            return false;
        const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > kChunk - terminator);
        out.append(chunk, more ? kChunk - terminator : indicator);
        if (!more)
            return true;
    }
}

// A null value of a column read this way, as QtSql's ODBC driver gives it.
QVariant nullOf(Read read)
{
    switch (read) {
    case Read::Int:
    case Read::UInt:
        return QVariant(QMetaType::fromType<int>());
    case Read::LongLong:
    case Read::ULongLong:
        return QVariant(QMetaType::fromType<qlonglong>());
    case Read::Double:
        return QVariant(QMetaType::fromType<double>());
    case Read::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case Read::Time:
        return QVariant(QMetaType::fromType<QTime>());
    case Read::DateTime:
        return QVariant(QMetaType::fromType<QDateTime>());
    case Read::Bytes:
        return QVariant(QMetaType::fromType<QByteArray>());
    case Read::Text:
        break;
    }
    return QVariant();
}

QDate dateOf(const SQL_DATE_STRUCT& d)
{
    return QDate(d.year, d.month, d.day);
}
QTime timeOf(const SQL_TIME_STRUCT& t)
{
    return QTime(t.hour, t.minute, t.second);
}
QDateTime dateTimeOf(const SQL_TIMESTAMP_STRUCT& s)
{
    return QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second, int(s.fraction / 1000000)));
}

// A value of fixed size read with SQLGetData. A value the driver cannot
// convert reads as no value at all for numbers and as null for dates and
// times, as QtSql's ODBC driver has it.
template <typename T, typename Make>
QVariant fetchFixed(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, Read read, Make make)
{
    T value{};
    SQLLEN indicator = 0;
    const SQLRETURN r = SQLGetData(statement, column, cType, &value, sizeof value, &indicator);
    if (SQL_SUCCEEDED(r) && indicator != SQL_NULL_DATA)
        return make(value);
    const bool dateOrTime = read == Read::Date || read == Read::Time || read == Read::DateTime;
    return SQL_SUCCEEDED(r) || dateOrTime ? nullOf(read) : QVariant();
}

template <typename T>
const T& at(const std::vector<char>& buffer, size_t offset)
{
    return *reinterpret_cast<const T*>(buffer.data() + offset);
}

} // namespace

Status failure(SQLHDBC connection, SQLHSTMT statement, const char* what)
{
    QString nativeCode;
    QString text = diagnostics(SQL_HANDLE_DBC, connection, nativeCode);
    if (statement)
        appendWords(text, diagnostics(SQL_HANDLE_STMT, statement, nativeCode));
    appendWords(text, QStringLiteral("QODBC: ") + QLatin1String(what));
    return Status::failure(text.trimmed(), nativeCode);
}

struct Parameters::Value {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    QByteArray bytes;
    QString refused; // why the value has no type of the dialect
    union {
        SQLINTEGER i;
        SQLUINTEGER u;
        SQLBIGINT ll;
        SQLUBIGINT ull;
        SQLDOUBLE d;
        SQLCHAR bit;
        SQL_DATE_STRUCT date;
        SQL_TIME_STRUCT time;
        SQL_TIMESTAMP_STRUCT stamp;
    } fixed{};
    SQLLEN indicator = 0;

    explicit Value(const QVariant& v);
    Value(const QVariant& v, OdbcDialect dialect);
    bool inBytes() const { return cType == SQL_C_CHAR || cType == SQL_C_WCHAR || cType == SQL_C_BINARY; }
    bool fitsBindingOf(const Value& bound) const;
    void takeInPlace(const Value& next);
    void* pointer() { return inBytes() ? static_cast<void*>(bytes.data()) : &fixed; }

private:
    void accessValue(const QVariant& v);
    void accessWhole(qlonglong n, bool fits);
};

// The types QtSql's ODBC driver binds for each kind of value; text as UTF-8
// of its exact length, so it needs no terminator and no conversion.
Parameters::Value::Value(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        cType = SQL_C_SLONG;
        sqlType = SQL_INTEGER;
        size = 15;
        fixed.i = v.toInt();
        break;
    case QMetaType::UInt:
        cType = SQL_C_ULONG;
        sqlType = SQL_NUMERIC;
        size = 15;
        fixed.u = v.toUInt();
        break;
    case QMetaType::LongLong:
    case QMetaType::Long:
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        size = 20;
        fixed.ll = v.toLongLong();
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        cType = SQL_C_UBIGINT;
        sqlType = SQL_BIGINT;
        size = 20;
        fixed.ull = v.toULongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        fixed.d = v.toDouble();
        break;
    case QMetaType::Bool:
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        fixed.bit = v.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        fixed.date = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        cType = SQL_C_TYPE_TIME;
        sqlType = SQL_TYPE_TIME;
        fixed.time = {SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        size = 23;
        digits = 3;
        fixed.stamp = {SQLSMALLINT(d.year()),          SQLUSMALLINT(d.month()),  SQLUSMALLINT(d.day()),
                       SQLUSMALLINT(t.hour()),         SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()),
                       SQLUINTEGER(t.msec()) * 1000000};
        break;
    }
    case QMetaType::QByteArray:
        cType = SQL_C_BINARY;
        sqlType = SQL_LONGVARBINARY;
        bytes = v.toByteArray();
        break;
    default:
        bytes = v.toString().toUtf8();
        break;
    }
    if (cType == SQL_C_CHAR || cType == SQL_C_BINARY) {
        bytes.reserve(1); // an empty value still points at a buffer
        indicator = bytes.size();
        size = qMax<SQLULEN>(SQLULEN(bytes.size()), 1);
    }
    if (v.isNull())
        indicator = SQL_NULL_DATA;
}

Parameters::Value::Value(const QVariant& v, OdbcDialect dialect)
{
    if (dialect == OdbcDialect::Access)
        accessValue(v);
    else
        *this = Value(v);
}

// A whole number as an Access Long.
void Parameters::Value::accessWhole(qlonglong n, bool fits)
{
    cType = SQL_C_SLONG;
    sqlType = SQL_INTEGER;
    size = 10;
    if (fits && n >= std::numeric_limits<SQLINTEGER>::min() && n <= std::numeric_limits<SQLINTEGER>::max())
        fixed.i = SQLINTEGER(n);
    else
        refused = QStringLiteral("is no whole number an Access Long can hold");
}

// The types an Access driver takes. Text is UTF-16 of its exact length,
// as a long text past Access's 255 characters of a short one.
void Parameters::Value::accessValue(const QVariant& v)
{
    constexpr qsizetype kShortText = 255;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        accessWhole(v.toInt(), true);
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong n = v.toULongLong();
        accessWhole(qlonglong(n), n <= qulonglong(std::numeric_limits<SQLINTEGER>::max()));
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Long:
        accessWhole(v.toLongLong(), true);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        fixed.d = v.toDouble();
        break;
    case QMetaType::Bool:
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        size = 1;
        fixed.bit = v.toBool() ? 1 : 0;
        break;
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        size = 10;
        fixed.date = {SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        cType = SQL_C_TYPE_TIME;
        sqlType = SQL_TYPE_TIME;
        size = 8;
        fixed.time = {SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second())};
        break;
    }
    case QMetaType::QDateTime: {
        // Access keeps whole seconds.
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        size = 19;
        fixed.stamp = {SQLSMALLINT(d.year()),
                       SQLUSMALLINT(d.month()),
                       SQLUSMALLINT(d.day()),
                       SQLUSMALLINT(t.hour()),
                       SQLUSMALLINT(t.minute()),
                       SQLUSMALLINT(t.second()),
                       0};
        break;
    }
    case QMetaType::QByteArray:
        cType = SQL_C_BINARY;
        sqlType = SQL_LONGVARBINARY;
        bytes = v.toByteArray();
        break;
    default: {
        const QString text = v.toString();
        cType = SQL_C_WCHAR;
        sqlType = text.size() > kShortText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(SQLWCHAR)));
        break;
    }
    }
    if (inBytes()) {
        bytes.reserve(2); // an empty value still points at a buffer
        indicator = bytes.size();
        const qsizetype unit = cType == SQL_C_WCHAR ? qsizetype(sizeof(SQLWCHAR)) : 1;
        size = qMax<SQLULEN>(SQLULEN(bytes.size() / unit), 1);
    }
    if (v.isNull()) {
        indicator = SQL_NULL_DATA;
        refused.clear(); // a null fits any column
    }
}

Parameters::Parameters(OdbcDialect dialect) : m_dialect(dialect)
{
}
Parameters::~Parameters() = default;

qsizetype Parameters::size() const
{
    return qsizetype(m_values.size());
}

std::vector<BoundParameter> Parameters::bound() const
{
    std::vector<BoundParameter> out;
    out.reserve(m_values.size());
    for (const Value& v : m_values)
        out.push_back({v.cType, v.sqlType, v.indicator == SQL_NULL_DATA ? -1 : int64_t(v.inBytes() ? v.indicator : 0)});
    return out;
}

// Whether `next` can take `bound`'s place in its buffers, so that the
// binding stands: the same types, sizes and length (the driver reads the
// buffers when the statement runs, not when they are bound).
bool Parameters::Value::fitsBindingOf(const Value& bound) const
{
    return cType == bound.cType && sqlType == bound.sqlType && size == bound.size && digits == bound.digits
           && bytes.size() == bound.bytes.size();
}

void Parameters::Value::takeInPlace(const Value& next)
{
    if (inBytes())
        std::copy(next.bytes.cbegin(), next.bytes.cend(), bytes.data());
    fixed = next.fixed;
    indicator = next.indicator;
}

Status Parameters::bind(SQLHDBC connection, SQLHSTMT statement, const QVariantList& values)
{
    // The last run's values stay bound only when this run has as many
    // (its caller reset the statement's parameters otherwise).
    if (m_values.size() != size_t(values.size()))
        m_values.clear();
    const bool rebinding = !m_values.empty();
    m_values.reserve(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        Value next(values[i], m_dialect);
        if (!next.refused.isEmpty()) {
            m_values.clear();
            return Status::failure(
                QStringLiteral("Parameter %1 (%2) %3").arg(i + 1).arg(values[i].toString(), next.refused));
        }
        if (rebinding && next.fitsBindingOf(m_values[size_t(i)])) {
            m_values[size_t(i)].takeInPlace(next);
            continue;
        }
        Value& v = rebinding ? (m_values[size_t(i)] = std::move(next)) : m_values.emplace_back(std::move(next));
        const SQLRETURN r = SQLBindParameter(statement, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, v.cType, v.sqlType,
                                             v.size, v.digits, v.pointer(), SQLLEN(v.bytes.size()), &v.indicator);
        if (!SQL_SUCCEEDED(r)) {
            m_values.clear();
            return failure(connection, statement, "Unable to bind variable");
        }
    }
    return Status::success();
}

struct ResultColumns::Column {
    SQLLEN sqlType = 0; // the column's ODBC type and sign, as described
    bool isUnsigned = false;
    Read read = Read::Bytes;
    SQLLEN size = 0;      // in the buffer; 0 when not bound
    size_t offset = 0;    // of the value in the buffer, when bound
    SQLLEN indicator = 0; // the value's length or SQL_NULL_DATA, when bound
};

ResultColumns::ResultColumns(OdbcDialect dialect) : m_dialect(dialect)
{
}
ResultColumns::~ResultColumns() = default;

// The type of each column, and the sign of a whole number, cheap to ask
// for, as the last run described them (the names then stand too).
bool ResultColumns::unchanged(SQLHSTMT statement, SQLSMALLINT count) const
{
    if (!m_names || m_columns.size() != size_t(count))
        return false;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        const Column& was = m_columns[size_t(i - 1)];
        SQLLEN type = 0;
        if (!SQL_SUCCEEDED(
                SQLColAttribute(statement, SQLUSMALLINT(i), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type))
            || type != was.sqlType)
            return false;
        // The sign matters to whole numbers only.
        const bool whole = type == SQL_TINYINT || type == SQL_SMALLINT || type == SQL_INTEGER || type == SQL_BIGINT
                           || type == SQL_BIT;
        SQLLEN isUnsigned = SQL_FALSE;
        if (whole
            && (!SQL_SUCCEEDED(
                    SQLColAttribute(statement, SQLUSMALLINT(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned))
                || (isUnsigned != SQL_FALSE) != was.isUnsigned))
            return false;
    }
    return true;
}

Status ResultColumns::describe(SQLHDBC connection, SQLHSTMT statement, SQLSMALLINT count)
{
    SQLFreeStmt(statement, SQL_UNBIND);
    m_names.reset();
    m_columns.clear();
    QStringList names;
    size_t bufferSize = 0;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        QVarLengthArray<SQLCHAR, 256> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN r = SQLDescribeCol(statement, SQLUSMALLINT(i), name.data(), SQLSMALLINT(name.size()), &nameLength,
                                     &sqlType, &size, &digits, &nullable);
        if (SQL_SUCCEEDED(r) && nameLength >= name.size()) {
            name.resize(nameLength + 1);
            r = SQLDescribeCol(statement, SQLUSMALLINT(i), name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType,
                               &size, &digits, &nullable);
        }
        if (!SQL_SUCCEEDED(r))
            return failure(connection, statement, "Unable to describe column");
        Column c;
        SQLLEN isUnsigned = SQL_FALSE;
        if (!SQL_SUCCEEDED(
                SQLColAttribute(statement, SQLUSMALLINT(i), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &c.sqlType))
            || !SQL_SUCCEEDED(
                SQLColAttribute(statement, SQLUSMALLINT(i), SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
            return failure(connection, statement, "Unable to describe column");
        names << QString::fromUtf8(reinterpret_cast<const char*>(name.constData()), nameLength);
        c.isUnsigned = isUnsigned != SQL_FALSE;
        c.read = readFor(sqlType, c.isUnsigned, m_dialect);
        // Access connections read every column with SQLGetData, in order,
        // as any driver allows.
        c.size = m_dialect == OdbcDialect::Access ? 0 : boundSize(sqlType, c.read, size);
        c.offset = bufferSize;
        // Each value on an 8-byte boundary.
        bufferSize += (size_t(c.size) + 7) & ~size_t(7);
        m_columns.push_back(c);
    }
    m_buffer.assign(bufferSize, 0);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        if (c.size == 0)
            continue;
        if (!SQL_SUCCEEDED(SQLBindCol(statement, SQLUSMALLINT(i + 1), cTypeOf(c.read), m_buffer.data() + c.offset,
                                      c.size, &c.indicator))) {
            SQLFreeStmt(statement, SQL_UNBIND);
            m_columns.clear();
            return failure(connection, statement, "Unable to bind column");
        }
    }
    m_names = std::make_shared<const SqlColumns>(names);
    return Status::success();
}

Status ResultColumns::readRows(SQLHDBC connection, SQLHSTMT statement, SqlRows& rows)
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count)))
        return failure(connection, statement, "Unable to execute statement");
    if (!unchanged(statement, count)) {
        if (Status s = describe(connection, statement, count); !s)
            return s;
    }
    QList<QVariantList> data;
    while (count > 0) {
        const SQLRETURN r = SQLFetch(statement);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return failure(connection, statement, "Unable to fetch next");
        QVariantList row;
        row.reserve(count);
        for (size_t i = 0; i < m_columns.size(); ++i)
            row << (m_columns[i].size == 0 ? fetched(statement, i) : bound(statement, i));
        data << row;
    }
    rows = SqlRows(m_names, data);
    return Status::success();
}

QVariant ResultColumns::bound(SQLHSTMT statement, size_t i) const
{
    const Column& c = m_columns[i];
    if (c.indicator == SQL_NULL_DATA)
        return nullOf(c.read);
    switch (c.read) {
    case Read::Int:
        return int(at<SQLINTEGER>(m_buffer, c.offset));
    case Read::UInt:
        return uint(at<SQLUINTEGER>(m_buffer, c.offset));
    case Read::LongLong:
        return qlonglong(at<SQLBIGINT>(m_buffer, c.offset));
    case Read::ULongLong:
        return qulonglong(at<SQLUBIGINT>(m_buffer, c.offset));
    case Read::Double:
        return double(at<SQLDOUBLE>(m_buffer, c.offset));
    case Read::Date:
        return dateOf(at<SQL_DATE_STRUCT>(m_buffer, c.offset));
    case Read::Time:
        return timeOf(at<SQL_TIME_STRUCT>(m_buffer, c.offset));
    case Read::DateTime:
        return dateTimeOf(at<SQL_TIMESTAMP_STRUCT>(m_buffer, c.offset));
    case Read::Text:
        if (c.indicator != SQL_NO_TOTAL && c.indicator < c.size)
            return QString::fromUtf8(m_buffer.data() + c.offset, c.indicator);
        return fetched(statement, i); // longer than its buffer
    case Read::Bytes:
        break;
    }
    return fetched(statement, i);
}

QVariant ResultColumns::fetched(SQLHSTMT statement, size_t i) const
{
    const Read read = m_columns[i].read;
    const SQLUSMALLINT column = SQLUSMALLINT(i + 1);
    switch (read) {
    case Read::Int:
        return fetchFixed<SQLINTEGER>(statement, column, SQL_C_SLONG, read,
                                      [](SQLINTEGER v) { return QVariant(int(v)); });
    case Read::UInt:
        return fetchFixed<SQLUINTEGER>(statement, column, SQL_C_ULONG, read,
                                       [](SQLUINTEGER v) { return QVariant(uint(v)); });
    case Read::LongLong:
        return fetchFixed<SQLBIGINT>(statement, column, SQL_C_SBIGINT, read,
                                     [](SQLBIGINT v) { return QVariant(qlonglong(v)); });
    case Read::ULongLong:
        return fetchFixed<SQLUBIGINT>(statement, column, SQL_C_UBIGINT, read,
                                      [](SQLUBIGINT v) { return QVariant(qulonglong(v)); });
    case Read::Double:
        return fetchFixed<SQLDOUBLE>(statement, column, SQL_C_DOUBLE, read,
                                     [](SQLDOUBLE v) { return QVariant(double(v)); });
    case Read::Date:
        return fetchFixed<SQL_DATE_STRUCT>(statement, column, SQL_C_TYPE_DATE, read,
                                           [](const SQL_DATE_STRUCT& v) { return QVariant(dateOf(v)); });
    case Read::Time:
        return fetchFixed<SQL_TIME_STRUCT>(statement, column, SQL_C_TYPE_TIME, read,
                                           [](const SQL_TIME_STRUCT& v) { return QVariant(timeOf(v)); });
    case Read::DateTime:
        return fetchFixed<SQL_TIMESTAMP_STRUCT>(statement, column, SQL_C_TYPE_TIMESTAMP, read,
                                                [](const SQL_TIMESTAMP_STRUCT& v) { return QVariant(dateTimeOf(v)); });
    case Read::Text: {
        QByteArray text;
        if (m_dialect == OdbcDialect::Access) {
            if (!readWhole(statement, column, SQL_C_WCHAR, text))
                return nullOf(read);
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()),
                                      text.size() / qsizetype(sizeof(SQLWCHAR)));
        }
        return readWhole(statement, column, SQL_C_CHAR, text) ? QVariant(QString::fromUtf8(text)) : nullOf(read);
    }
    case Read::Bytes: {
        QByteArray data;
        return readWhole(statement, column, SQL_C_BINARY, data) ? QVariant(data) : nullOf(read);
    }
    }
    return {};
}

} // namespace quorvel::odbc
