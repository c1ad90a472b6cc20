#pragma once
// The customer import of the Progress link (processProgressCustomers): one
// customer control file of one site, read line by line
// (twoway/progress/ProgressCustomerGatherer.h), each customer written with its
// delivery addresses, address descriptions and cost centres. A site with an
// API key is written through the platform's REST API, any other into its
// web database (opened here for the file, closed at its end).
//
// What became of each write is judged on its own (ProgressCustomerOutcome):
//  - a customer without an e-mail address ("No email address for
//    account: ..."), or whose data the shop refused (a value too long for
//    its column, an e-mail address of another account, ...) counts bad,
//    with its reason in the error text and the log; the file goes on and
//    is done with;
//  - a write the target failed (a server error) counts the customer bad
//    with its reason; the customers after it are still written, and the
//    file stays for the next cycle, which writes again what is missing;
//  - a lost connection (or one that cannot be opened) stops the file at
//    once with one line; it stays whole for the next cycle.
// Through the platform (TirovanXCall.h) the same holds: a call the platform
// failed is a failure of the target, a refusal of the data a refusal, and a
// platform that stopped answering stops the file as a lost connection does
// (a later file for that platform in the same pass is not begun).
// What was written stays written.

#include <QString>

namespace quorvel {

struct Context;
struct SiteValues;
class TirovanConnection;

// What became of one write of a control file: a customer with its delivery
// addresses, a lone delivery address, an address description or a cost
// centre.
struct ProgressCustomerOutcome {
    enum class Kind {
        Written,
        Refused,       // the data was refused: counts bad, the file goes on
        TargetFailed,  // the target failed: counts bad, the file is kept
        ConnectionLost // the target is gone: the file stops and is kept
    };
    Kind kind = Kind::Written;
    QString reason; // why, for every kind but Written

    static ProgressCustomerOutcome written() { return {}; }
    static ProgressCustomerOutcome refused(const QString& why) { return {Kind::Refused, why}; }
    static ProgressCustomerOutcome targetFailed(const QString& why) { return {Kind::TargetFailed, why}; }
    static ProgressCustomerOutcome connectionLost(const QString& why) { return {Kind::ConnectionLost, why}; }
};

// How many steps of a control file go into the web database as one batch.
inline constexpr int kProgressStepsPerBatch = 200;

class ProgressCustomers {
public:
    // `connection` is the web-database connection the program shares.
    ProgressCustomers(Context& ctx, TirovanConnection& connection);

    // True when the file is done with: it was read whole and every write
    // landed or was refused for good. False keeps it for the next cycle.
    // Into the web database the file's steps go `stepsPerBatch` at a time
    // (ProgressCustomerBatches.h; 1: each on its own, as through the
    // platform).
    bool processProgressCustomers(const QString& path, const SiteValues& site, bool silent,
                                  int stepsPerBatch = kProgressStepsPerBatch);

private:
    Context& m_ctx;
    TirovanConnection& m_connection;
};

} // namespace quorvel
