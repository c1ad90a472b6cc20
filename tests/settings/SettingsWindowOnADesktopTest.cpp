// The settings window on a real X desktop of the test's own, framed by a
// window manager as a person's desktop frames it: when it opens, the frame
// and the Accept and Cancel buttons lie wholly inside the screen's work area.
// Offscreen there is no frame, so only this can see a title bar push the
// bottom of the window off the screen. With QUORVEL_SCREENSHOTS naming a
// folder, each screen is saved there as the window opened on it.

#include "support/OwnDesktop.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::OwnDesktop;

struct Desktop {
    const char* name;
    QSize screen;
    int panel; // the height a panel at the bottom reserves
};

// What the probe measured, by name; empty when it failed (with why in `failure`).
QHash<QString, QRect> openOn(const OwnDesktop& desktop, const Desktop& d, std::string& failure)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), desktop.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QStringList arguments{QStringLiteral("--panel"), QString::number(d.panel)};
    if (const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOTS"); !shots.isEmpty())
        arguments << QStringLiteral("--shot")
                  << QStringLiteral("%1/settings-window-opens-%2x%3%4.png")
                         .arg(shots)
                         .arg(d.screen.width())
                         .arg(d.screen.height())
                         .arg(d.panel ? QStringLiteral("-panel") : QString());
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QUORVEL_SETTINGS_WINDOW_PROBE), arguments);
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished();
        failure = "the probe did not finish";
        return {};
    }
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        failure = (output + QString::fromLocal8Bit(probe.readAllStandardError())).toStdString();
        return {};
    }
    QHash<QString, QRect> measured;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 5)
            measured.insert(f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
    }
    return measured;
}

TEST(SettingsWindowOnADesktop, OpensWholeInsideTheWorkAreaFrameIncluded)
{
    if (const QString missing = OwnDesktop::missingProgram(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const Desktop desktops[] = {
        {"1366x768", {1366, 768}, 0},
        {"1024x768, narrower than the window would like", {1024, 768}, 0},
        {"1366x768 with a 40-pixel panel at the bottom", {1366, 768}, 40},
        {"1920x1080, room for all of it", {1920, 1080}, 0},
    };
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.name);
        OwnDesktop desktop(d.screen);
        ASSERT_TRUE(desktop.ready());
        std::string failure;
        const QHash<QString, QRect> at = openOn(desktop, d, failure);
        ASSERT_FALSE(at.isEmpty()) << failure;
        const QRect work = at.value(QStringLiteral("workarea"));
        ASSERT_EQ(work, QRect(QPoint(0, 0), d.screen - QSize(0, d.panel)));
        const QRect frame = at.value(QStringLiteral("frame"));
        // Without a title bar this would show nothing.
        ASSERT_GT(frame.height(), at.value(QStringLiteral("inner")).height()) << "the window manager drew no frame";
        EXPECT_TRUE(work.contains(frame))
            << ::testing::PrintToString(frame) << " beyond " << ::testing::PrintToString(work);
        for (const char* button : {"cmdAccept", "cmdcancel"}) {
            const QRect place = at.value(QLatin1String(button));
            EXPECT_TRUE(!place.isEmpty() && work.contains(place))
                << button << " at " << ::testing::PrintToString(place) << " beyond " << ::testing::PrintToString(work);
        }
    }
}

} // namespace
} // namespace quorvel
