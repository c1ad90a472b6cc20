/*
 * Keeps two lists for one pass: the servers marked down, and counts of items held back from them.
 * markDown adds at most one entry per server and key. find resolves a server and login to the
 * entry that blocks them. countWaiting ties each count to that entry by its index, so
 * waitingReport can word each line by the fault behind it. clear empties both lists together,
 * which keeps every stored index pointing at the entry it was counted behind.
 */
#include "core/DeadServers.h"

namespace quorvel {

void DeadServers::clear()
{
    m_down.clear();
    m_waiting.clear();
}

const DeadServers::Down* DeadServers::find(const QString& server, const QString& login) const
{
    const Down* ofLogin = nullptr;
    // A whole-server entry wins even when the login's own entry was added earlier; otherwise the
    // first entry with this login is the one kept.
    for (const Down& d : m_down) {
        if (d.server != server)
            continue;
        if (d.login.isEmpty())
            return &d;
        if (!ofLogin && d.login == login)
            ofLogin = &d;
    }
    return ofLogin;
}

void DeadServers::markDown(const QString& server, const QString& reason, ServerFault fault, const QString& login)
{
    // Only a refused login is the login's own; anything else ends the whole
    // server for the pass.
    const QString key = fault == ServerFault::LoginRefused ? login : QString();
    // A second mark for the same server and key changes nothing, so the first fault and reason
    // stay.
    for (const Down& d : m_down) {
        if (d.server == server && d.login == key)
            return;
    }
    m_down.append({server, key, fault, reason});
}

bool DeadServers::isDown(const QString& server, const QString& login) const
{
    return find(server, login) != nullptr;
}

QString DeadServers::reasonFor(const QString& server, const QString& login) const
{
    const Down* d = find(server, login);
    return d ? d->reason : QString();
}

QString DeadServers::whatHappened(const QString& server, const QString& login) const
{
    const Down* d = find(server, login);
    // A server that is not marked down is worded as having no answer.
    return d ? serverFaultWords(d->fault, d->login) : serverFaultWords(ServerFault::NoAnswer, QString());
}

void DeadServers::countWaiting(const QString& server, const QString& what, const QString& login)
{
    const Down* d = find(server, login);
    // The position in m_down rather than a pointer, since later appends may move the list's
    // storage; -1 when nothing blocks the item.
    const int down = d ? int(d - m_down.constData()) : -1;
    for (Waiting& w : m_waiting) {
        // Counts merge only when server, blocking entry and kind all match. Two refused logins on
        // one server therefore give two report lines.
        if (w.server == server && w.down == down && w.what == what) {
            ++w.count;
            return;
        }
    }
    m_waiting.append({server, down, what, 1});
}

int DeadServers::waiting(const QString& server, const QString& what) const
{
    int total = 0;
    for (const Waiting& w : m_waiting) {
        if (w.server == server && w.what == what)
            total += w.count;
    }
    return total;
}

int DeadServers::waitingTotal() const
{
    int total = 0;
    for (const Waiting& w : m_waiting)
        total += w.count;
    return total;
}

QStringList DeadServers::waitingReport() const
{
    QStringList lines;
    for (const Waiting& w : m_waiting) {
        const Down* d = w.down >= 0 ? &m_down[w.down] : nullptr;
        QString line = QLatin1Char(' ') + w.what + QStringLiteral(" left for the next pass because ") + w.server
                       + QLatin1Char(' ')
                       + (d ? serverFaultWords(d->fault, d->login) : serverFaultWords(ServerFault::NoAnswer, {}));
        if (d && !d->reason.isEmpty())
            line += QStringLiteral(" (") + d->reason + QLatin1Char(')');
        lines << line + QStringLiteral(": ") + QString::number(w.count);
    }
    return lines;
}

} // namespace quorvel
