#pragma once
// The Pulse 2-way link (ProcessPulseTwoWay): carries what the Pulse back
// office flagged for the web (WebUpdate not 0) from its Access database into
// web site 1. Each run opens the Pulse database, imports the flagged items
// (web-database route only), then the flagged customers of web accounts in
// two passes: those flagged themselves, then those whose contract prices
// are flagged (and those the first pass left flagged). Into the web
// database the first pass goes in batches (PulseCustomerBatches.h), the
// second one customer at a time. What went through has its flags cleared;
// what failed keeps them for the next run.
//
// Reads the settings txtPulsePath (the database file; empty: the link does
// nothing), chkPulseIncludeProducts and chkPulseIncludeCustomers ("1" runs
// that pass), and platform.ini's PulseOdbcDriver.

#include "adapters/Database.h"
#include "adapters/PulseDatabase.h"

#include <functional>
#include <memory>

namespace quorvel {

struct Context;
struct SiteValues;
class TirovanConnection;

inline const QString kPulseConnectionProblem = QStringLiteral("Problem connecting to Pulse Access database");

class PulseLink {
public:
    using DatabaseFactory = std::function<std::unique_ptr<Database>()>;

    // `web` is the shared web database connection, opened on the site's
    // database for each pass and closed after it; `pulseFactory` makes the
    // object each run opens the Pulse database with.
    PulseLink(
        Context& ctx, TirovanConnection& web, DatabaseFactory pulseFactory = [] { return createPulseDatabase(); });

    // One run for `site` (site 1). A failure outside one item or customer
    // (the Pulse database cannot be opened or read, the web database cannot
    // be reached) ends the run: logged with "Problem connecting to Pulse
    // Access database" (or the web database's reason) and the step marker,
    // added to the error text, and shown first when not silent.
    void ProcessPulseTwoWay(const SiteValues& site, bool silent);

private:
    Context& m_ctx;
    TirovanConnection& m_web;
    DatabaseFactory m_pulseFactory;
};

} // namespace quorvel
