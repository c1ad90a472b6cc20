/*
 * Owns the Sage accounting engine and its workspace, and mirrors both into ctx.state so other code
 * can reach them. connect records the context before anything else, so disconnect later clears the
 * state even when no engine was made. disconnect undoes connect, and it returns at once when
 * connect never ran.
 */
#include "ui/SageSession.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/Settings.h"

namespace quorvel {

Status SageSession::connect(Context& ctx, QString& message)
{
    message.clear();
    m_ctx = &ctx;
    const Settings& s = ctx.settings;
    if (s.txtSagePath.isEmpty()) {
        message = QStringLiteral("Sage path is not set up");
        // An empty path still counts as success: no engine is made, and the message is the only
        // sign of it.
        return Status::success();
    }
    QString error;
    m_engine = m_engines.createEngine(s.cmbSage, error);
    if (!m_engine)
        return Status::failure(error);
    m_workspace = &m_engine->addWorkspace(QStringLiteral("Quorvel"));
    ctx.state.SageEngine = m_engine.get();
    ctx.state.SageWorkspace = m_workspace;
    if (m_workspace->Connect(s.txtSagePath, s.txtSageLogin, s.txtSagePassword, QStringLiteral("Quorvel"))) {
        ctx.state.SageConnected = true;
    } else {
        message = QStringLiteral("Cannot connect to Sage");
    }
    return Status::success();
}

void SageSession::disconnect()
{
    if (!m_ctx)
        return;
    // Disconnect is called only on a connected workspace. The pointers are cleared before the
    // engine that gave the workspace is released.
    if (m_ctx->state.SageConnected && m_workspace)
        m_workspace->Disconnect();
    m_ctx->state.SageConnected = false;
    m_ctx->state.SageWorkspace = nullptr;
    m_ctx->state.SageEngine = nullptr;
    m_workspace = nullptr;
    m_engine.reset();
    // With m_ctx cleared, a second call does nothing, including the one from the destructor.
    m_ctx = nullptr;
}

} // namespace quorvel
