#pragma once
// An FTP server of one test's own (Debian's pyftpdlib, as the shared one of
// scripts/servers/ftp.sh), for tests whose folders have fixed names that
// tests running side by side on the shared server would fight over (the
// Progress link always fetches "/download"). Its root is a temporary folder
// the test may read and prepare directly; it stops with the test.
// freeze() stops the server's process (SIGSTOP), as a hung host would: its
// port still takes connections, but nothing answers until resume(). stop()
// kills it, as a crashed server: the port refuses connections.
//
// With options it runs tests/servers/ftp_server.py instead: further
// accounts on the same root, a limit of connections per client address,
// and transfers that drip() slows on cue to a few bytes a second, as a
// server on a failing line sends: never stalled, never done.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::testing {

struct OwnFtpServerOptions {
    // Login and password of each account besides login()'s.
    QList<QPair<QString, QString>> moreAccounts;
    // The most connections one client address may hold at once; 0: no limit.
    int connectionsPerAddress = 0;
    // drip() slows its transfers.
    bool drips = false;
};

class OwnFtpServer {
public:
    // Adds a test failure when the server does not start.
    explicit OwnFtpServer(const OwnFtpServerOptions& options = {});
    ~OwnFtpServer();
    OwnFtpServer(const OwnFtpServer&) = delete;
    OwnFtpServer& operator=(const OwnFtpServer&) = delete;

    bool ready() const { return m_ready; }
    // "host:port", as a server setting holds it.
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString login() const { return QStringLiteral("progress"); }
    QString password() const { return QStringLiteral("own-ftp-pw"); }
    // Creates `folder` under the root and gives its path.
    QString makeFolder(const QString& folder) const;
    QString path(const QString& name) const { return m_root.path() + QLatin1Char('/') + name; }

    void freeze();
    void resume();
    void stop();
    // Transfers begun from now on send `bytesPerSecond`, one byte at a
    // time; 0: at full speed again.
    void drip(double bytesPerSecond);

private:
    QString dripCue() const;

    QTemporaryDir m_root;
    QTemporaryDir m_control; // the drip cue, outside the server's root
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
    bool m_frozen = false;
};

} // namespace quorvel::testing
