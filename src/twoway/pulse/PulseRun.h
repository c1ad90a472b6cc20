#pragma once
// What one run of the Pulse link shares between its steps: the program, the
// open Pulse database, the web database connection of site 1, the site's
// values and the catalogue ids read at the start of the customer passes.

#include "core/SiteValues.h"
#include "core/Status.h"
#include "platform/TirovanXCall.h"
#include "twoway/pulse/PulseStatements.h"

#include <QSet>
#include <QStringList>

namespace quorvel {

struct Context;
class Database;
class TirovanConnection;

struct PulseRun {
    Context& ctx;
    Database& pulseDb;
    TirovanConnection& web;
    const SiteValues& site; // databaseName, documentPath, restEndpoint, restApiKey
    bool silent;
    // The web database's catalogue ids: each discount row is written once
    // per catalogue. Read on the web-database route only.
    QStringList catalogueIds;
    // On the REST route: what the platform made of the calls for the
    // customer being carried (reset for each customer). A customer whose
    // calls the platform failed keeps its flags.
    PlatformOutcome platform{};
    // What was left for the next pass because its server was given up
    // ("customer <id>", "prices <account>"): each is counted once as
    // waiting, though both customer passes meet it.
    QSet<QString> waiting{};

    // The last failure of a web-database statement a step met, or success.
    // When it says the server is gone (a lost connection, a time-out), the
    // customer or item ends there and the pass sends the web database
    // nothing more: one dead server costs one time-out per pass.
    Status webFailure = Status::success();

    // A site with a REST key is served through the platform's API; products
    // and discount rows then stay behind.
    bool restRoute() const { return !site.restApiKey.isEmpty(); }
    PulseStatements pulse() const { return PulseStatements(pulseDb); }
    // True once webFailure says the web database is gone.
    bool webGone() const;
    // The web database as the log names it when it is gone.
    QString webServerName() const;
};

} // namespace quorvel
