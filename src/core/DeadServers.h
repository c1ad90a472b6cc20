#pragma once
// The servers that stopped answering during the current pass. After a
// connection-level failure (connection refused, no answer within the
// time-out, login refused) a pass sends nothing more to that server: a dead
// server costs one time-out per pass, not one per order or file, and the
// other sites are not held up behind it. What was not sent waits for the
// next pass; at the end of the pass one log line per server and kind of item
// says how many, and what the server did.
//
// A server is named as the log shows it ("FTP server host:port", "SQL
// Server host"), and that name is also its key: two settings that name the
// same server the same way share its fate. A refused login is the one
// exception: it is keyed by the server and the login, so that one site's
// expired password holds back no other account on the same server.

#include "core/ServerFault.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

class DeadServers {
public:
    // Forgets every server and count; a pass begins.
    void clear();

    // `server` is down for the rest of the pass, or, when `fault` is a
    // refused login and `login` is given, down for that login alone. The
    // first reason is kept.
    void markDown(const QString& server, const QString& reason, ServerFault fault = ServerFault::NoAnswer,
                  const QString& login = QString());
    // Whether `server` is down for everyone, or has refused `login`.
    bool isDown(const QString& server, const QString& login = QString()) const;
    // Why `server` is down (for `login`); empty when it is not.
    QString reasonFor(const QString& server, const QString& login = QString()) const;
    // What `server` did (for `login`), as the log says it: "did not answer",
    // "refused the connection" or "refused the login "<login>"".
    QString whatHappened(const QString& server, const QString& login = QString()) const;

    // One item was not sent to `server` (under `login`) because it is down.
    // `what` names the kind of item in the plural ("orders", "price files").
    void countWaiting(const QString& server, const QString& what, const QString& login = QString());
    // How many items of kind `what` wait for `server`, under every login.
    int waiting(const QString& server, const QString& what) const;
    // How many items of every kind wait for every server: a step that
    // compares it before and after handing on an item sees whether that
    // item was left waiting.
    int waitingTotal() const;

    // One text per server (and refused login) and kind with items waiting,
    // in the order they were first counted: " orders left for the next pass
    // because FTP server host:port did not answer (<reason>): 12". The log
    // stamp goes in front.
    QStringList waitingReport() const;

private:
    struct Down {
        QString server;
        QString login; // empty: the whole server
        ServerFault fault;
        QString reason;
    };
    struct Waiting {
        QString server;
        int down = -1; // the entry of m_down it waits behind; -1: none
        QString what;
        int count = 0;
    };
    // The entry that keeps `login` from `server`: the whole server's first.
    const Down* find(const QString& server, const QString& login) const;
    QList<Down> m_down;
    QList<Waiting> m_waiting;
};

} // namespace quorvel
