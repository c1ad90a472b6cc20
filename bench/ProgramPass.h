#pragma once
// The order pass as a user meets it: the real program (build/quorvel),
// copied into a program folder of its own with a tirovan.ini that starts
// processing at once, run until every order of the seeded shops has its
// outcome line in the log. The pass is timed from its first "started" line
// to its last outcome line, as the log shows it to a user, and the
// program's CPU over the same span is read from /proc.

#include "core/Log.h"
#include "core/PasswordScrambling.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace quorvel::bench {

// The program the build made beside this benchmark.
inline QString builtProgram()
{
#ifdef QUORVEL_PROGRAM_FILE
    return QStringLiteral(QUORVEL_PROGRAM_FILE);
#else
    return QString();
#endif
}

// CPU seconds (user and system) a running process has used so far;
// negative when it cannot be read.
inline double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct ProgramSite {
    QString database;
    QString prefix;
    QString orderFolder;
};

struct ProgramPassResult {
    QString failure; // empty when every order was delivered
    double seconds = 0;
    double cpuSeconds = 0;
    int delivered = 0;
};

// Writes tirovan.ini for `sites` into `folder`: the settings of `settings`
// (the server, the back office and its options), the sites' lists, auto
// start and an order interval that is due on the first tick.
inline QString writeProgramSettings(const QString& folder, const Settings& settings,
                                    const std::vector<ProgramSite>& sites)
{
    Settings s;
    applySettingDefaults(s, folder, PlatformConfig{});
    s.txtServer = settings.txtServer;
    s.txtPort = settings.txtPort;
    s.txtLogin = settings.txtLogin;
    s.cmbODBC = settings.cmbODBC;
    s.cmbSystem = settings.cmbSystem;
    s.chkUseOpipsInterface = settings.chkUseOpipsInterface;
    s.chkUpdateInProgress = settings.chkUpdateInProgress;
    s.optStatusToProcess = settings.optStatusToProcess;
    s.chkForceUserName = settings.chkForceUserName;
    s.chkFormatPostcode = settings.chkFormatPostcode;
    s.chkUsingSpicerLink = settings.chkUsingSpicerLink;
    s.chkExcludeWebNoFromBuyersOrderNumber = settings.chkExcludeWebNoFromBuyersOrderNumber;
    if (Status scrambled = scramblePassword(settings.DatabasePassword, s.txtPasscode); !scrambled)
        return scrambled.errorText();
    QStringList databases, prefixes, folders;
    for (const ProgramSite& site : sites) {
        databases << site.database;
        prefixes << site.prefix;
        folders << site.orderFolder;
    }
    s.txtDatabase = databases.join(QLatin1Char(';'));
    s.txtPrefix = prefixes.join(QLatin1Char(';'));
    s.txtDocumentPath = folders.join(QLatin1Char(';'));
    s.chkAutoStart = QStringLiteral("Yes");
    s.lblFTPTimer = QStringLiteral("0");
    const Status written = writeSettingsFile(settingsFilePath(folder), s);
    return written ? QString() : written.errorText();
}

// Runs the program in `folder` (which gets a copy of it and tirovan.ini)
// until `orders` outcome lines are in its log, or `limit` passes.
inline ProgramPassResult runProgramPass(const QString& folder, const Settings& settings,
                                        const std::vector<ProgramSite>& sites, int orders,
                                        std::chrono::seconds limit = std::chrono::seconds(900))
{
    using Clock = std::chrono::steady_clock;
    ProgramPassResult result;
    const QString program = folder + QStringLiteral("/quorvel");
    if (builtProgram().isEmpty() || !QFile::copy(builtProgram(), program)) {
        result.failure = QStringLiteral("could not copy the program ") + builtProgram();
        return result;
    }
    if (QString why = writeProgramSettings(folder, settings, sites); !why.isEmpty()) {
        result.failure = QStringLiteral("could not write tirovan.ini: ") + why;
        return result;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted()) {
        result.failure = QStringLiteral("the program did not start: ") + process.errorString();
        return result;
    }

    // The log is read as it grows; a line is whole once its line end is in.
    QFile log;
    QByteArray pending;
    Clock::time_point first;
    double firstCpu = -1;
    int outcomes = 0;
    const auto deadline = Clock::now() + limit;
    while (outcomes < orders && Clock::now() < deadline && process.state() == QProcess::Running) {
        if (!log.isOpen()) {
            const QStringList logs = QDir(folder).entryList({QStringLiteral("Quorvel_*.log")}, QDir::Files);
            if (!logs.isEmpty()) {
                log.setFileName(folder + QLatin1Char('/') + logs.first());
                log.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            }
        }
        const QByteArray more = log.isOpen() ? log.readAll() : QByteArray();
        if (more.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pending += more;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (firstCpu < 0 && line.contains(" started")) {
                first = Clock::now();
                firstCpu = processCpuSeconds(process.processId());
            }
            if (line.contains(" processed OK")) {
                ++outcomes;
                ++result.delivered;
            } else if (line.contains(" DID NOT process")) {
                ++outcomes;
            }
        }
    }
    const auto last = Clock::now();
    const double lastCpu = processCpuSeconds(process.processId());
    process.kill();
    process.waitForFinished();
    if (firstCpu < 0 || outcomes < orders) {
        result.failure = QStringLiteral("the program gave %1 of %2 outcome lines").arg(outcomes).arg(orders);
        return result;
    }
    if (result.delivered != orders)
        result.failure = QStringLiteral("the program delivered %1 of %2 orders").arg(result.delivered).arg(orders);
    result.seconds = std::chrono::duration<double>(last - first).count();
    result.cpuSeconds = lastCpu - firstCpu;
    return result;
}

} // namespace quorvel::bench
