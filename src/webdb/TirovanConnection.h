#pragma once
// The one connection to a web site's MySQL database that the order side and
// the web database writers share. The database order pick-up puts a new
// connection into it for each site's run and closes it at the end; the
// order readers run every statement on it and never open or replace it.
// A statement while no connection is open fails with a clear description.

#include "adapters/Database.h"

#include <QHash>
#include <QVariant>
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
    // `connectionString`. `databaseName` is the web site's database that the
    // string names; it is kept so that a writer that loses the connection can
    // open the same site's database again (see databaseName()).
    Status open(const QString& connectionString, const QString& databaseName = QString());
    bool isOpen() const { return m_db && m_db->isOpen(); }
    void close();
    // Lets go of the connection object (without an explicit close).
    void release();

    // The database that the last open() was given; empty once the object is
    // renewed or released, or when the opener did not name it.
    const QString& databaseName() const { return m_database; }

    Status query(const QString& sql, const QVariantList& params, SqlRows& rows);
    Status execute(const QString& sql, const QVariantList& params, int* rowsAffected = nullptr);
    Status beginTransaction();
    Status commit();
    Status rollback();

    // What a writer found out about the open database (how a column
    // compares, say), kept under `key` until another connection is put in
    // place or opened; an invalid QVariant when not known.
    QVariant learned(const QString& key) const { return m_learned.value(key); }
    void learn(const QString& key, const QVariant& value) { m_learned.insert(key, value); }
    // The yes or no `find` gives for the open database, asked the first time
    // and kept under `key` from then on. A `find` that throws learns nothing.
    template <typename Find>
    bool learnedOnce(const QString& key, Find&& find)
    {
        if (const QVariant known = learned(key); known.isValid())
            return known.toBool();
        const bool answer = find();
        learn(key, answer);
        return answer;
    }

private:
    Status notOpen() const;
    // Runs a driver call; a failure after the time-out says so.
    template <typename Call>
    Status timed(Call call);

    Factory m_factory;
    int m_timeoutSeconds;
    std::unique_ptr<Database> m_db;
    QString m_database;
    QHash<QString, QVariant> m_learned;
};

// An order id as a statement parameter: a whole number when it is one (the
// shop's ids are numbers, and a text compared with a number column is not
// exact in every driver), else the text.
QVariant orderIdParameter(const QString& orderId);

// The web database's ODBC connection string: "DRIVER=", "SERVER=",
// "DATABASE=", "PORT=", "UID=", "PWD=" in this order, every value in braces.
QString webDbConnectionString(const QString& driver, const QString& server, const QString& database,
                              const QString& port, const QString& login, const QString& password);

// Opens the shared connection for the 2-way links and the web database
// writers, in place of whatever it held. `details` is the connection-details
// text "|login|server|port|database|password"; "" means the one built from the
// settings. `databaseName` is the database to open; when "" the details' own
// database (the configured setting) is opened and written back into it. The
// driver is the settings' ODBC driver; the password is used as it stands.
// Returns true when connected. On failure the connection holds nothing, and
// unless silent the person sees "Couldn't connect onto Web Site" with the
// driver's description on the next line; `failure`, when given, receives
// that description so a silent caller can log it.
bool openTirovan(Context& ctx, TirovanConnection& connection, QString& databaseName, bool silent,
                 const QString& details = QString(), QString* failure = nullptr);

} // namespace quorvel
