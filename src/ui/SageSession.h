#pragma once
// The accounting engine and workspace of a "Sage" back office, from start-up
// to the main window's closing.

#include "adapters/AccountingEngine.h"
#include "core/Status.h"

#include <memory>

namespace quorvel {

struct Context;

class SageSession {
public:
    explicit SageSession(AccountingEngines& engines) : m_engines(engines) {}
    SageSession(const SageSession&) = delete;
    SageSession& operator=(const SageSession&) = delete;
    ~SageSession() { disconnect(); }

    // Start-up with the back office "Sage": with an empty data path
    // `message` gets "Sage path is not set up"; otherwise creates the engine
    // of cmbSage, adds the "Quorvel" workspace and connects it; `message`
    // gets "Cannot connect to Sage" when that fails. Sets
    // state.SageConnected and the state's engine and workspace. A failure
    // result means no engine could be made; the caller reports it as a
    // start-up failure.
    Status connect(Context& ctx, QString& message);

    // Disconnects a connected workspace and releases the engine; once.
    void disconnect();

private:
    AccountingEngines& m_engines;
    std::unique_ptr<AccountingEngine> m_engine;
    AccountingWorkspace* m_workspace = nullptr;
    Context* m_ctx = nullptr;
};

} // namespace quorvel
