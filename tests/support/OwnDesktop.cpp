/*
 * Starts a private virtual X display with a window manager on it for tests that show windows, and
 * stops both on destruction. The constructor starts the server, reads back its display number,
 * then starts the window manager with DISPLAY pointing at that display. ready is set only when
 * both steps succeed.
 */
#include "support/OwnDesktop.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace quorvel::testing {

namespace {

const QString kServer = QStringLiteral("Xvfb");
const QString kWindowManager = QStringLiteral("openbox");

void dieWithTheTest(QProcess& process)
{
    // The modifier runs in the child before exec, so the kernel kills the program with SIGKILL
    // when the test process dies.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A polite stop comes first, then a kill if the process has not ended within 5 seconds.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

QString OwnDesktop::missingProgram()
{
    // Returns a message naming the first program not found on the search path, or an empty string
    // when both are found.
    for (const QString& program : {kServer, kWindowManager})
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program + QStringLiteral(" is not installed (scripts/setup installs it)");
    return QString();
}

OwnDesktop::OwnDesktop(QSize screen)
{
    // The server takes the first display number free and writes it on its
    // standard output once it takes connections.
    dieWithTheTest(m_server);
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(kServer, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    // Each wait allows up to 20 seconds. A read may carry only part of the line, so reading goes
    // on until a newline arrives.
    while (!number.contains('\n') && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    if (!number.contains('\n')) {
        ADD_FAILURE() << "Xvfb gave no display number: " << m_server.errorString().toStdString();
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    dieWithTheTest(m_windowManager);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start(kWindowManager, {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(10000)) {
        ADD_FAILURE() << "openbox did not start: " << m_windowManager.errorString().toStdString();
        return;
    }
    // Whoever uses the desktop waits for the window manager to take charge
    // of it: it says so on the screen's root window, not on a channel here.
    m_ready = true;
}

OwnDesktop::~OwnDesktop()
{
    // The window manager is a client of the server, so it is stopped first.
    stop(m_windowManager);
    stop(m_server);
}

} // namespace quorvel::testing
