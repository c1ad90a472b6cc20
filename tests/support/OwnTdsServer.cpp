#include "support/OwnTdsServer.h"

#include "support/FreePort.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace quorvel::testing {

namespace {

// Both the --switch flag and setSilent() take the path from here, so they always name the same
// file.
QString switchFile(const QTemporaryDir& dir)
{
    return dir.path() + QStringLiteral("/silent");
}

} // namespace

OwnTdsServer::OwnTdsServer(const OwnTdsServerOptions& options)
{
    m_port = freePort();
    if (!m_dir.isValid() || m_port == 0) {
        ADD_FAILURE() << "no folder or port for a SQL Server stand-in of the test's own";
        return;
    }
    // holdSeconds is always passed, including its default of 30.
    QStringList arguments{QStringLiteral(QUORVEL_SOURCE_DIR "/tests/servers/tds_standin.py"),
                          QStringLiteral("--port"),
                          QString::number(m_port),
                          QStringLiteral("--log"),
                          m_dir.path() + QStringLiteral("/requests.log"),
                          QStringLiteral("--hold"),
                          QString::number(options.holdSeconds)};
    if (options.neverAnswers)
        arguments << QStringLiteral("--never");
    if (options.refusesLogins)
        arguments << QStringLiteral("--refuse-login");
    // Only a null string means no silencing; an empty but non-null silentOn is still passed on.
    if (!options.silentOn.isNull())
        arguments << QStringLiteral("--silent-on") << options.silentOn << QStringLiteral("--switch")
                  << switchFile(m_dir);
    // The server goes with the test, also when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_dir.path() + QStringLiteral("/server.log"));
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "the SQL Server stand-in did not start: " << m_process.errorString().toStdString();
        return;
    }
    for (int attempt = 0; attempt < 300 && m_process.state() == QProcess::Running; ++attempt) {
        if (portAnswers(m_port)) {
            m_ready = true;
            return;
        }
        QThread::msleep(100);
    }
    ADD_FAILURE() << "the SQL Server stand-in did not answer on port " << m_port << "; see "
                  << m_dir.path().toStdString() << "/server.log";
}

OwnTdsServer::~OwnTdsServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

void OwnTdsServer::setSilent(bool silent)
{
    QFile file(switchFile(m_dir));
    // Opening for writing creates an empty file, so only the file's presence changes, never its
    // contents. Removing a file that is not there fails without a report.
    if (silent)
        file.open(QIODevice::WriteOnly);
    else
        file.remove();
}

QStringList OwnTdsServer::log() const
{
    QFile file(m_dir.path() + QStringLiteral("/requests.log"));
    // With no log file yet, as before any request, the result is an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the last newline and any blank lines.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace quorvel::testing
