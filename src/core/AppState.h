#pragma once
// The main window's state that every processing step reads and updates.
// It lives outside the window so processing code and tests need no widgets.

#include <QString>
#include <QStringList>

namespace quorvel {

struct Counters {
    int OrdersGoodCount = 0;
    int OrdersBadCount = 0;
    int CustomersGoodCount = 0;
    int CustomersBadCount = 0;
    int ProductsGoodCount = 0;
    int ProductsBadCount = 0;
};

struct AppState {
    QString AuditTrailText;   // blocks of CR LF separated lines since start-up
    QString ErrorText;        // errors of the current pass
    Counters counters;
    bool OrdersBusy = false;
    bool ProcessRunning = false;
    bool SettingsChanged = false;
    double MinutesSinceOrderCheck = 0.0;
    double MinutesSinceTwoWayCheck = 0.0;
    double MinutesSinceHeartbeat = 2.5;
    QStringList TextList{QString()};
    QString TirovanStoreId;   // store number of the site being processed
    double VatRateTable[16] = {0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                               1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
};

} // namespace quorvel
