#pragma once
// The main window's state that every processing step reads and updates.
// It lives outside the window so processing code and tests need no widgets.

#include "core/DeadServers.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvel {

class AccountingEngine;
class AccountingWorkspace;

struct Counters {
    int OrdersGoodCount = 0;
    int OrdersBadCount = 0;
    int CustomersGoodCount = 0;
    int CustomersBadCount = 0;
    int ProductsGoodCount = 0;
    int ProductsBadCount = 0;
};

inline constexpr double kHeartbeatMinutes = 2.5;

struct AppState {
    QString AuditTrailText; // blocks of CR LF separated lines since start-up
    QString ErrorText;      // errors of the current pass (cleared when a pass begins)
    Counters counters;
    // An order run is under way. Set by a manual run for its whole walk and by
    // the database order route for its own run; whoever sets it clears it.
    bool OrdersBusy = false;
    // A site walk (clock or manual run) is under way. A tick that fires inside
    // a modal window during a walk only sends heartbeats, and a manual run
    // refuses, whichever route the walk is in.
    bool PassRunning = false;
    bool ProcessRunning = false;
    bool SettingsChanged = false;
    double MinutesSinceOrderCheck = 0.0;
    double MinutesSinceTwoWayCheck = 0.0;
    double MinutesSinceHeartbeat = kHeartbeatMinutes;
    // The interval captions (lblFTPTimer, lblFTP2wayTimer) in minutes as text:
    // the spinners change these, the settings file keeps its own values.
    QString OrderIntervalText = QStringLiteral("5");
    QString TwoWayIntervalText = QStringLiteral("60");
    QStringList TextList{QString()};
    QString TirovanStoreId; // store number of the site being processed
    // A platform reply without a usable X-RateLimit-Remaining has been
    // logged; later ones are not, so the log does not fill with it.
    bool RateLimitNoCountLogged = false;
    // Servers that failed at connection level in the current pass: nothing
    // more is sent to them until the next pass.
    DeadServers deadServers;
    // The price-file names handed to the platform in the second of
    // PriceFileStampSecond (yyyyMMddHHmmss), with that stamp left out: a
    // file of one of these names waits for the next second, so that no two
    // price files take one name (twoway/PriceFileStamp.h).
    QString PriceFileStampSecond;
    QSet<QString> PriceFileNamesThisSecond;
    double VatRateTable[16] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    // The accounting engine and its workspace, made at start-up when the back
    // office is "Sage"; null otherwise. Owned by the program's start-up and
    // released when the main window closes.
    AccountingEngine* SageEngine = nullptr;
    AccountingWorkspace* SageWorkspace = nullptr;
    bool SageConnected = false;
};

// Returns true when `text` is already in state.TextList (exact compare);
// otherwise appends it and returns false.
inline bool AddUniqueToList(AppState& state, const QString& text)
{
    if (state.TextList.contains(text))
        return true;
    state.TextList.append(text);
    return false;
}

} // namespace quorvel
