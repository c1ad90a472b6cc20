#include "core/DeadServers.h"

namespace quorvel {

void DeadServers::clear()
{
    m_down.clear();
    m_waiting.clear();
}

void DeadServers::markDown(const QString& server, const QString& reason)
{
    if (!isDown(server))
        m_down.append({server, reason});
}

bool DeadServers::isDown(const QString& server) const
{
    for (const Down& d : m_down) {
        if (d.server == server)
            return true;
    }
    return false;
}

QString DeadServers::reasonFor(const QString& server) const
{
    for (const Down& d : m_down) {
        if (d.server == server)
            return d.reason;
    }
    return QString();
}

void DeadServers::countWaiting(const QString& server, const QString& what)
{
    for (Waiting& w : m_waiting) {
        if (w.server == server && w.what == what) {
            ++w.count;
            return;
        }
    }
    m_waiting.append({server, what, 1});
}

int DeadServers::waiting(const QString& server, const QString& what) const
{
    for (const Waiting& w : m_waiting) {
        if (w.server == server && w.what == what)
            return w.count;
    }
    return 0;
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
        QString line = QLatin1Char(' ') + w.what + QStringLiteral(" left for the next pass because ") + w.server
                       + QStringLiteral(" did not answer");
        const QString why = reasonFor(w.server);
        if (!why.isEmpty())
            line += QStringLiteral(" (") + why + QLatin1Char(')');
        lines << line + QStringLiteral(": ") + QString::number(w.count);
    }
    return lines;
}

} // namespace quorvel
