#pragma once
// The one connection to a web site's MySQL database that the order side and
// the web database writers share. The database order pick-up puts a new
// connection into it for each site's run and closes it at the end; the
// order readers run every statement on it and never open or replace it.
// A statement while no connection is open fails with a clear description.

#include "adapters/Database.h"

#include <functional>
#include <memory>

namespace quorvel {

struct Context;

// Seconds the web database may take to accept a connection, and to answer
// or take each part of a statement, before the call fails: a server that
// stops answering (a network partition, a hung host) fails the pass in
// bounded time instead of holding the program.
inline constexpr int kWebDbTimeoutSeconds = 60;

class TirovanConnection {
public:
    using Factory = std::function<std::unique_ptr<Database>()>;

    // `factory` makes each new connection object (the real ODBC one unless a
    // caller wraps it, e.g. to time or fail statements).
    explicit TirovanConnection(Factory factory = createOdbcDatabase, int timeoutSeconds = kWebDbTimeoutSeconds);

    // Puts a new, unopened connection object in place of whatever was held.
    void renew();
    // Opens with the driver's connect, read and write time-outs added to
    // `connectionString`.
    Status open(const QString& connectionString);
    bool isOpen() const { return m_db && m_db->isOpen(); }
    void close();
    // Lets go of the connection object (without an explicit close).
    void release() { m_db.reset(); }

    Status query(const QString& sql, const QVariantList& params, SqlRows& rows);
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected = nullptr);
    Status beginTransaction();
    Status commit();
    Status rollback();

private:
    Status notOpen() const;
    // Runs a driver call; a failure after the time-out says so.
    template <typename Call> Status timed(Call call);

    Factory m_factory;
    int m_timeoutSeconds;
    std::unique_ptr<Database> m_db;
};

// An order id as a statement parameter: a whole number when it is one (the
// shop's ids are numbers, and a text compared with a number column is not
// exact in every driver), else the text.
QVariant orderIdParameter(const QString& orderId);

// The web database's ODBC connection string: "DRIVER=", "SERVER=",
// "DATABASE=", "PORT=", "UID=", "PWD=" in this order, every value in braces.
QString webDbConnectionString(const QString& driver, const QString& server, const QString& database,
                              const QString& port, const QString& login, const QString& password);

// Opens the shared connection again for the 2-way links: `databaseName` ""
// means the configured database, `details` "" means the connection details
// built from the settings ("|login|server|port|database|password"). Returns
// true when connected; on failure shows "Couldn't connect onto Web Site"
// unless silent.
bool openTirovan(Context& ctx, TirovanConnection& connection, const QString& databaseName,
                 bool silent, const QString& details = QString());

} // namespace quorvel
