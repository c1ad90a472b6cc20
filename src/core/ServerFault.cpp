/*
 * Turns a connection-level ServerFault into the phrase the log uses for it.
 */
#include "core/ServerFault.h"

namespace quorvel {

QString serverFaultWords(ServerFault fault, const QString& login)
{
    switch (fault) {
    case ServerFault::ConnectionRefused:
        return QStringLiteral("refused the connection");
    case ServerFault::LoginRefused:
        // An empty login drops the quoted part, so the phrase never ends in empty quotes.
        return login.isEmpty() ? QStringLiteral("refused the login")
                               : QStringLiteral("refused the login \"") + login + QLatin1Char('"');
    case ServerFault::NoAnswer:
        break;
    }
    return QStringLiteral("did not answer");
}

} // namespace quorvel
