/*
 * Runs a private mariadbd for one test in a temporary data folder on a free loopback port. It
 * waits until an ODBC login succeeds and hands out the connection settings as a MysqlServer.
 * freeze() and resume() stop and continue the process, with m_frozen recording that a continue is
 * owed. The destructor resumes a frozen server before killing it.
 */
#include "support/OwnMariaDb.h"

#include "adapters/Database.h"
#include "support/FreePort.h"
#include "support/StoppedProcess.h"

#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace quorvel::testing {

OwnMariaDb::OwnMariaDb()
{
    // Port 0 counts as no free port. Either that or an invalid folder leaves ready() false without
    // starting anything.
    const int port = freePort();
    if (!m_dir.isValid() || port == 0) {
        ADD_FAILURE() << "no folder or port for a MariaDB server of the test's own";
        return;
    }
    const QString dir = m_dir.path();
    // The server goes with the test, also when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The log stays in the data folder, so the failure message at the end can point to it.
    m_process.setStandardOutputFile(dir + QStringLiteral("/server.log"));
    // --no-defaults keeps the host's option files out. The socket and pid file sit in the test's
    // own folder, and --skip-grant-tables lets the passwordless root login below in.
    m_process.start(QStringLiteral("mariadbd"),
                    {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"), QStringLiteral("--datadir=") + dir,
                     QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--port=%1").arg(port),
                     QStringLiteral("--socket=") + dir + QStringLiteral("/s.sock"),
                     QStringLiteral("--pid-file=") + dir + QStringLiteral("/server.pid"),
                     QStringLiteral("--skip-grant-tables"), QStringLiteral("--skip-name-resolve"),
                     QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--innodb-log-file-size=4M")});
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "mariadbd did not start: " << m_process.errorString().toStdString();
        return;
    }
    // Set before the poll, because each attempt logs in with these settings.
    m_server = MysqlServer{QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("root"),
                           QStringLiteral("own-server")};
    // Ready when a login works.
    for (int attempt = 0; attempt < 300 && m_process.state() == QProcess::Running; ++attempt) {
        // Each attempt opens a fresh database object, destroyed at the end of the iteration. There
        // are up to 300 tries 100 ms apart, ending early if the server exits.
        const std::unique_ptr<Database> db = createOdbcDatabase();
        if (db->open(m_server.connectionString(QString())).ok()) {
            m_ready = true;
            return;
        }
        QThread::msleep(100);
    }
    ADD_FAILURE() << "the test's own MariaDB did not answer; see " << dir.toStdString() << "/server.log";
}

OwnMariaDb::~OwnMariaDb()
{
    // A server that never started or has already exited needs neither resume nor kill.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A frozen server is continued before the kill, which also clears m_frozen.
    resume();
    m_process.kill();
    m_process.waitForFinished(10000);
}

void OwnMariaDb::freeze()
{
    if (m_process.state() != QProcess::Running)
        return;
    // Frozen for certain before the test goes on: the request it sends next
    // must meet a server that cannot answer it.
    m_frozen = true;
    // m_frozen is set first, so resume() still sends a continue even when this reports failure.
    if (!stopProcess(pid_t(m_process.processId())))
        ADD_FAILURE() << "the test's own server did not stop on SIGSTOP";
}

void OwnMariaDb::resume()
{
    // If the continue fails, m_frozen stays true and the destructor tries again.
    if (m_frozen && continueProcess(pid_t(m_process.processId())))
        m_frozen = false;
}

} // namespace quorvel::testing
