#pragma once
// The servers that stopped answering during the current pass. After a
// connection-level failure (connection refused, no answer within the
// time-out, login refused) a pass sends nothing more to that server: a dead
// server costs one time-out per pass, not one per order or file, and the
// other sites are not held up behind it. What was not sent waits for the
// next pass; at the end of the pass one log line per server and kind of item
// says how many.
//
// A server is named as the log shows it ("FTP server host:port", "SQL
// Server host"), and that name is also its key: two settings that name the
// same server the same way share its fate.

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

class DeadServers {
public:
    // Forgets every server and count; a pass begins.
    void clear();

    // `server` is down for the rest of the pass. The first reason is kept.
    void markDown(const QString& server, const QString& reason);
    bool isDown(const QString& server) const;
    // Why `server` was marked down; empty when it is not.
    QString reasonFor(const QString& server) const;

    // One item was not sent to `server` because it is down. `what` names the
    // kind of item in the plural ("orders", "price files").
    void countWaiting(const QString& server, const QString& what);
    // How many items of kind `what` wait for `server`.
    int waiting(const QString& server, const QString& what) const;
    // How many items of every kind wait for every server: a step that
    // compares it before and after handing on an item sees whether that
    // item was left waiting.
    int waitingTotal() const;

    // One text per server and kind with items waiting, in the order they
    // were first counted: " orders left for the next pass because FTP server
    // host:port did not answer (<reason>): 12". The log stamp goes in front.
    QStringList waitingReport() const;

private:
    struct Down {
        QString server;
        QString reason;
    };
    struct Waiting {
        QString server;
        QString what;
        int count = 0;
    };
    QList<Down> m_down;
    QList<Waiting> m_waiting;
};

} // namespace quorvel
