/*
 * Builds an FtpServer from a setting's "host" or "host:port" text, and names it for the log.
 */
#include "adapters/FtpClient.h"

namespace quorvel {

FtpServer FtpServer::fromSetting(const QString& server, const QString& login, const QString& password)
{
    FtpServer s;
    s.login = login;
    s.password = password;
    s.host = server.trimmed();
    const qsizetype colon = s.host.lastIndexOf(QLatin1Char(':'));
    // One colon, not leading: "host:2121" gives port 2121. Several colons, or a port that is not a
    // number in 1-65535, leave the whole text as host on port 21.
    if (colon > 0 && s.host.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = s.host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            s.port = port;
            s.host.truncate(colon);
        }
    }
    return s;
}

QString FtpServer::displayName() const
{
    return QStringLiteral("FTP server %1:%2").arg(host).arg(port);
}

} // namespace quorvel
