#include "support/OwnFtpServer.h"

#include "support/FreePort.h"
#include "support/StoppedProcess.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace quorvel::testing {

OwnFtpServer::OwnFtpServer()
{
    m_port = freePort();
    if (!m_root.isValid() || m_port == 0) {
        ADD_FAILURE() << "no folder or port for an FTP server of the test's own";
        return;
    }
    // The server goes with the test, also when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-w"),
                     QStringLiteral("-d"), m_root.path(), QStringLiteral("-u"), login(), QStringLiteral("-P"),
                     password()});
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "pyftpdlib did not start: " << m_process.errorString().toStdString();
        return;
    }
    for (int attempt = 0; attempt < 300 && m_process.state() == QProcess::Running; ++attempt) {
        if (portAnswers(m_port)) {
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
    if (!stopProcess(pid_t(m_process.processId())))
        ADD_FAILURE() << "the test's own server did not stop on SIGSTOP";
}

void OwnFtpServer::resume()
{
    if (m_frozen && continueProcess(pid_t(m_process.processId())))
        m_frozen = false;
}

void OwnFtpServer::stop()
{
    resume();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

QString OwnFtpServer::makeFolder(const QString& folder) const
{
    QDir(m_root.path()).mkpath(folder);
    return path(folder);
}

} // namespace quorvel::testing
