#pragma once
// How the web database writers run their statements on the shared
// connection. Every value is bound ("?"); free texts are bound after
// EscapeSqlValue (the shop stores "'" as "&#39;"), keys and codes as they
// stand. A writer runs its statements through WebDbStatements inside one try
// block: a failed statement throws WebDbFailure with the driver's status, and
// the writer's own handler turns it into the report its callers expect.
// Nothing here opens, closes or replaces the connection.

#include "adapters/Database.h"

#include <QString>
#include <QVariantList>

namespace quorvel {

struct Context;
class TirovanConnection;

struct WebDbFailure {
    Status status;
};

class WebDbStatements {
public:
    explicit WebDbStatements(TirovanConnection& connection) : m_connection(connection) {}

    SqlRows query(const QString& sql, const QVariantList& params = {});
    void execute(const QString& sql, const QVariantList& params = {});

    // `column` of the first row as text; "" when there is no row or the value
    // is NULL.
    QString firstText(const QString& sql, const QVariantList& params, const QString& column);

    // The key that the connection's last INSERT gave its row, read with
    // "SELECT LAST_INSERT_ID() AS <alias>" right after that INSERT.
    QString lastInsertId(const QString& alias);

    TirovanConnection& connection() const { return m_connection; }

private:
    TirovanConnection& m_connection;
};

// `column` of row `row` as text; "" for NULL (a NULL number column would
// otherwise read as "0").
QString textOf(const SqlRows& rows, int row, const QString& column);

// A free text as the shop stores it: "'" as "&#39;"; never NULL (a missing
// value is the empty text, as the shop's rows have it).
QVariant webText(const QString& text);

// A key or code (account, reference, country code) exactly as it stands;
// never NULL.
QVariant webCode(const QString& code);

// A web database key (idCustomer, idAddress, idUser) as a parameter: a whole
// number when it is digits only, NULL when empty, else the text as it stands
// (the server then compares it as MySQL compares text with a number).
QVariant webIdParameter(const QString& id);

// The shared failure report of the look-ups: one log line naming the
// procedure ("modTirovan_" + name) and the driver's description, so that a
// database failure is never mistaken in the log for "not found".
void logWebDbFailure(Context& ctx, const char* procedure, const Status& failure);

} // namespace quorvel
