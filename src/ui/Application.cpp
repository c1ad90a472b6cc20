/*
 * Builds every long-lived object of the program as locals of runApplication, so they last exactly
 * as long as the event loop, and wires them together through the main window. The window's Context
 * is handed to the order routes, the heartbeat and the two-way links, and all of them share one
 * TirovanConnection. The order of steps matters: first the settings opener, then the routes, then
 * load(), then the event loop.
 */
#include "ui/Application.h"

#include "adapters/AccountingEngine.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/PlatformConfigFile.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "orders/RestOrderPickup.h"
#include "orders/WebOrderPickup.h"
#include "platform/OstrelCalls.h"
#include "settings/SettingsDialogOpener.h"
#include "setupcommands/SettingsCommandSet.h"
#include "twoway/TwoWayLinkSet.h"
#include "ui/MainWindow.h"
#include "ui/ModalRunner.h"
#include "webdb/TirovanConnection.h"

#include <QApplication>
#include <memory>

namespace quorvel {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = programFolder();

    SystemClock clock;
    Log log(folder, clock);
    Settings settings;
    PlatformConfig platform;
    AppState state;
    NoAccountingEngines engines;
    ModalRunner runner;
    SettingsCommandSet settingsCommands;
    std::unique_ptr<SettingsDialogOpener> settingsWindow;

    // Both lambdas capture settingsWindow by reference because it is still empty at this point; it
    // is only filled below, once the window that parents it exists.
    MainWindowServices services{engines, runner,
                                [&settingsWindow](Context& ctx) {
        // platform.ini first: it holds the default of the web-database server line.
        loadPlatformConfig(ctx);
        ReadSettingsFile(ctx, settingsWindow.get());
                                },
                                [&settingsWindow](Context& ctx) { settingsWindow->openSettingsWindow(ctx); }};
    MainWindow window(ProgramParts{settings, platform, state, clock, log, folder}, services);
    settingsWindow = std::make_unique<SettingsDialogOpener>(&window, &settingsCommands);
    Context& ctx = window.context();

    TirovanConnection connection;
    WebDatabaseOrderRoute webOrders(ctx, connection);
    TirovanXOrderRoute restOrders(ctx, connection);
    OstrelHeartbeat heartbeat(ctx);
    TwoWayLinkSet twoWay(ctx, connection);
    // The routes are set before load(), because an auto start inside load() already runs the clock
    // with them.
    window.setRoutes(ProcessingRoutes{&webOrders, &restOrders, &heartbeat, &twoWay});

    if (!window.load())
        return 0; // new settings were saved during start-up
    window.show();
    return app.exec();
}

} // namespace quorvel
