#pragma once
// An X desktop of one test's own: a virtual X server (Xvfb) of the size
// asked for, on a display number no one else uses (the server picks it), with
// a small window manager (openbox) that frames windows as a person's desktop
// does. Both stop with the test, also when it is killed, so tests running side
// by side never meet.

#include <QProcess>
#include <QSize>
#include <QString>

namespace quorvel::testing {

class OwnDesktop {
public:
    // Why a desktop cannot be had here (a program missing); empty when it can.
    static QString missingProgram();

    // Adds a test failure when the desktop does not start.
    explicit OwnDesktop(QSize screen);
    ~OwnDesktop();
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    bool ready() const { return m_ready; }
    // ":<n>", for DISPLAY.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    bool m_ready = false;
};

} // namespace quorvel::testing
