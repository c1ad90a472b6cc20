#pragma once
// The processing clock and the manual runs: the tick of the main window's
// timer, Start/Stop, the two "Process Now" commands and the interval
// spinners. Everything here works on the program state; the main window only
// shows it (timer on while ProcessRunning, button look, spinners).

#include "core/ProcessingRoutes.h"
#include "core/SpinnerStep.h"

#include <QString>
#include <optional>

namespace quorvel {

struct Context;

inline constexpr int kTickIntervalMs = 3000;
inline constexpr double kClockStepMinutes = 0.05;
// The interval spinners, the main window's and the settings window's: one
// minute a click, never below one minute.
inline constexpr SpinnerRule kIntervalSpinner{1, 1, std::nullopt};

// Brings running processing into the stopped state, as "Stop Processing"
// answered Yes does: the running flag off, the three clocks reset, the status
// "NOT running", a "Process Stopped" audit block and log line, and the
// window's stopped look at once. A failure that stops timed processing uses
// it too. Does nothing while processing is not running.
void stopProcessing(Context& ctx);

class ProcessingClock {
public:
    ProcessingClock(Context& ctx, ProcessingRoutes routes);
    ProcessingClock(const ProcessingClock&) = delete;
    ProcessingClock& operator=(const ProcessingClock&) = delete;

    // One tick of the timer (tmrOrders_Timer). Always silent.
    void tick();

    // The start sequence: brings the state into running and logs `logText`
    // (" Process Auto Started" or " Process Started").
    void startSequence(const QString& logText);

    // The Start/Stop button (cmdStopStart_Click). Start is refused while the
    // back office is "Sage" and not connected; Stop asks for confirmation.
    void stopStart();

    // "Process Now": 0 runs the order routes, 1 the 2-way links, once, for
    // every site. Asks whether to show error messages.
    void processNow(int index);

    // The interval spinners on a caption (kIntervalSpinner): down lowers by 1
    // while above 1, up raises by 1 without limit. A caption that is not a
    // number is kept.
    static QString intervalDown(const QString& caption);
    static QString intervalUp(const QString& caption);

private:
    struct WalkKind {
        bool orders = false;
        bool twoWay = false;
        bool silent = true;
        bool manual = false;
    };

    void sendHeartbeats();
    bool isDue(const QString& caption, double minutes, std::optional<QString>& reported, const char* which);
    void walkSites(const WalkKind& kind);
    void runSite(const SiteValues& site, int lastXml, const WalkKind& kind);
    void runTwoWay(const SiteValues& site, int lastXml, const WalkKind& kind);
    void ensureFolder(const QString& path);
    void logLine(const QString& text);

    Context& m_ctx;
    ProcessingRoutes m_routes;
    // The last caption of each interval reported as not a number, so a bad
    // caption is logged once rather than on every tick.
    std::optional<QString> m_badOrderInterval;
    std::optional<QString> m_badTwoWayInterval;
};

} // namespace quorvel
