/*
 * Starts a throwaway FTP server for one test on a free loopback port and waits until it answers.
 * Without options it runs plain pyftpdlib; with any option it runs the project's script. freeze()
 * and resume() stop and continue the process through stopProcess and continueProcess, and m_frozen
 * records that a continue is owed. stop() and the destructor kill the process. drip() reaches the
 * running script only through a cue file that it rewrites, and makeFolder() works on the root
 * folder directly.
 */
#include "support/OwnFtpServer.h"

#include "support/FreePort.h"
#include "support/StoppedProcess.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::testing {

namespace {

// Whether the server greets a client with 220 and lets it go. The answer is
// only had once the server closed its side, so a server that counts the
// connections of each address has let this one go before the test's first.
bool greetsAndLetsGo(int port)
{
    // The 5 s receive time-out bounds each recv below. A server that never greets or never closes
    // makes recv return -1, so the probe answers false instead of hanging.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    QByteArray said;
    bool letGo = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        char buffer[512];
        // Keeps reading, possibly over several chunks, until a whole first line has arrived or the
        // peer closes or errs.
        for (ssize_t n; !said.contains('\n') && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            said.append(buffer, n);
        // Only a 220 greeting gets a QUIT. MSG_NOSIGNAL keeps a peer that has already closed from
        // raising SIGPIPE in the test.
        if (said.startsWith("220") && ::send(fd, "QUIT\r\n", 6, MSG_NOSIGNAL) == 6) {
            ssize_t n;
            // Drains the reply to QUIT until recv stops giving data.
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            }
            // A return of 0 means the server closed its side in order. A return of -1 (time-out or
            // error) counts as not let go.
            letGo = n == 0;
        }
    }
    ::close(fd);
    return letGo;
}

} // namespace

OwnFtpServer::OwnFtpServer(const OwnFtpServerOptions& options)
{
    // A port of 0 counts as no port found, as does an invalid temporary folder. Either one leaves
    // ready() false without starting anything.
    m_port = freePort();
    if (!m_root.isValid() || !m_control.isValid() || m_port == 0) {
        ADD_FAILURE() << "no folder or port for an FTP server of the test's own";
        return;
    }
    // The server goes with the test, also when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Output is merged and discarded; the test reads nothing from this server.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // With no options plain pyftpdlib is enough: -w grants write access, and -d, -u and -P set the
    // root and the single account.
    if (options.moreAccounts.isEmpty() && options.connectionsPerAddress == 0 && !options.drips) {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                         QStringLiteral("-w"), QStringLiteral("-d"), m_root.path(), QStringLiteral("-u"), login(),
                         QStringLiteral("-P"), password()});
    } else {
        // The script always gets a --max-cons-per-ip value, including 0, the no-limit value.
        QStringList arguments{QStringLiteral(QUORVEL_SOURCE_DIR "/tests/servers/ftp_server.py"),
                              QStringLiteral("--port"),
                              QString::number(m_port),
                              QStringLiteral("--root"),
                              m_root.path(),
                              QStringLiteral("--user"),
                              login() + QLatin1Char(':') + password(),
                              QStringLiteral("--max-cons-per-ip"),
                              QString::number(options.connectionsPerAddress)};
        // Each further account goes as its own --user login:password pair after the main one.
        for (const auto& [account, secret] : options.moreAccounts)
            arguments << QStringLiteral("--user") << account + QLatin1Char(':') + secret;
        // Only the cue's path is passed here; the file exists only once drip() has written it.
        if (options.drips)
            arguments << QStringLiteral("--drip-cue") << dripCue();
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    }
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "pyftpdlib did not start: " << m_process.errorString().toStdString();
        return;
    }
    const bool limited = options.connectionsPerAddress > 0;
    // Polls up to 300 times, 100 ms apart, which is about 30 s plus probe time. It stops at once
    // if the server exits.
    for (int attempt = 0; attempt < 300 && m_process.state() == QProcess::Running; ++attempt) {
        if (limited ? greetsAndLetsGo(m_port) : portAnswers(m_port)) {
            m_ready = true;
            return;
        }
        QThread::msleep(100);
    }
    ADD_FAILURE() << "the test's own FTP server did not answer on port " << m_port;
}

OwnFtpServer::~OwnFtpServer()
{
    stop();
}

void OwnFtpServer::freeze()
{
    if (m_process.state() != QProcess::Running)
        return;
    // Frozen for certain before the test goes on: the request it sends next
    // must meet a server that cannot answer it.
    m_frozen = true;
    // m_frozen is already set, so resume() still sends a continue even when this reports failure.
    if (!stopProcess(pid_t(m_process.processId())))
        ADD_FAILURE() << "the test's own server did not stop on SIGSTOP";
}

void OwnFtpServer::resume()
{
    // When the continue fails, m_frozen stays true, so a later resume() or stop() tries again.
    if (m_frozen && continueProcess(pid_t(m_process.processId())))
        m_frozen = false;
}

void OwnFtpServer::stop()
{
    // Continues a frozen server and clears m_frozen before the kill. A server already stopped
    // returns early, so the destructor's stop() after an explicit one does nothing more.
    resume();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

// The cue lives in m_control, so no FTP client can list it or overwrite it.
QString OwnFtpServer::dripCue() const
{
    return m_control.filePath(QStringLiteral("drip"));
}

void OwnFtpServer::drip(double bytesPerSecond)
{
    QFile cue(dripCue());
    // Truncate matters: writing 5 over an earlier 12.5 without it would leave 52.5. A rate of 0
    // writes the single byte 0, which passes the check for at least one byte.
    if (!cue.open(QIODevice::WriteOnly | QIODevice::Truncate) || cue.write(QByteArray::number(bytesPerSecond)) < 1)
        ADD_FAILURE() << "the drip cue could not be written: " << cue.errorString().toStdString();
}

QString OwnFtpServer::makeFolder(const QString& folder) const
{
    // mkpath makes every missing level, so a folder such as a/b works. Its result is not checked,
    // and path() only joins the root and the name.
    QDir(m_root.path()).mkpath(folder);
    return path(folder);
}

} // namespace quorvel::testing
