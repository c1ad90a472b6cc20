/*
 * Sends order files over FTP under the pass's list of dead servers. uploadOrderFile first asks
 * serverTakesOrders whether the server, named as ftpServerName shows it, is still usable for this
 * login. If it is, FtpUploadFile does the transfer; if that fails at connection level, the server
 * is marked down so later orders skip it. Either way a failure text comes back for the order's
 * error block.
 */
#include "orders/writers/OrderUpload.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/Context.h"
#include "core/TextHelpers.h"
#include "platform/FtpUpload.h"

namespace quorvel {

namespace {

const QString kOrders = QStringLiteral("orders");

} // namespace

bool serverTakesOrders(Context& ctx, const QString& serverName, const QString& login, QString* failure)
{
    DeadServers& dead = ctx.state.deadServers;
    if (!dead.isDown(serverName, login))
        return true;
    // Counted under the "orders" kind, so the end-of-pass log can say how many orders wait for
    // this server.
    dead.countWaiting(serverName, kOrders, login);
    if (failure)
        *failure = serverName + QLatin1Char(' ') + dead.whatHappened(serverName, login)
                   + QStringLiteral(" earlier in this pass (") + dead.reasonFor(serverName, login)
                   + QStringLiteral("); the order waits for the next pass");
    return false;
}

QString ftpServerName(const QString& server)
{
    return FtpServer::fromSetting(server, QString(), QString()).displayName();
}

OrderUpload uploadOrderFile(Context& ctx, FtpClient* ftp, const QString& finalName, const QString& tempName,
                            const QString& server, const QString& login, const QString& password,
                            const QString& remoteDir, const QString& localFolder, const QString& context, bool silent)
{
    OrderUpload result;
    const QString name = ftpServerName(server);
    if (!serverTakesOrders(ctx, name, login, &result.failure)) {
        result.waiting = true;
        return result;
    }
    // Built on every call, even when a client is given, so the choice made in the next call always
    // has an object to bind to.
    CurlFtpClient real;
    const FtpUploadOutcome outcome = FtpUploadFile(ctx, ftp ? *ftp : real, finalName, tempName, server, login, password,
                                                   remoteDir, localFolder, context, silent);
    if (outcome.sent) {
        result.sent = true;
        return result;
    }
    // Only a connection-level failure marks the server down; any other failure leaves it open for
    // the next order.
    if (outcome.serverDown)
        ctx.state.deadServers.markDown(outcome.serverName, outcome.reason, outcome.fault, login);
    result.failure = QStringLiteral("The upload of ") + finalName + QStringLiteral(" to ") + outcome.serverName
                     + QStringLiteral(" failed; the file stays in ") + normalizeSeparators(localFolder) + kCrLf
                     + outcome.reason;
    return result;
}

} // namespace quorvel
