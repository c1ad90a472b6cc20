#include "support/StoppedProcess.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace quorvel::testing {

namespace {

// The state letter of /proc/.../stat: the field after the command name,
// which is in brackets and may itself hold blanks and brackets.
char threadState(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

} // namespace

bool processStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        // 'T': stopped by a signal. A thread that ended meanwhile ('Z', 'X',
        // or no file left) answers nothing either.
        const char state = threadState(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (state != 'T' && state != 'Z' && state != 'X' && state != 0)
            return false;
    }
    return true;
}

bool stopProcess(pid_t pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    for (int wait = 0; wait < 500; ++wait) {
        if (processStopped(pid))
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool continueProcess(pid_t pid)
{
    return ::kill(pid, SIGCONT) == 0;
}

} // namespace quorvel::testing
