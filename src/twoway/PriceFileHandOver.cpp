/*
 * Hands one price file to the site's price file server, over REST when an API key is set and over
 * FTP otherwise, retrying a refusal up to kPriceFileTries times with a pause between tries. The
 * pass-wide DeadServers list in ctx.state links the calls: a server that stops answering is marked
 * under its own name, one that answers but takes nothing under refusingName's. Either mark makes
 * later hand-overs in the pass return at once, counting the file as waiting.
 */
#include "twoway/PriceFileHandOver.h"

#include "adapters/CurlFtpClient.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/PlatformConfig.h"
#include "platform/FtpUpload.h"
#include "platform/OstrelRequest.h"
#include "platform/TiroXFileUpload.h"

namespace quorvel {

namespace {

// Only the FTP route needs these; every missing setting is named in one log line, e.g.
// "PriceFileFtpLogin, PriceFileFtpPassword".
bool priceFileServerSetUp(Context& ctx, const QString& fileName)
{
    const PlatformConfig& p = ctx.platform;
    QStringList missing;
    if (p.PriceFileFtpServer.trimmed().isEmpty())
        missing << QStringLiteral("PriceFileFtpServer");
    if (p.PriceFileFtpLogin.isEmpty())
        missing << QStringLiteral("PriceFileFtpLogin");
    if (p.PriceFileFtpPassword.isEmpty())
        missing << QStringLiteral("PriceFileFtpPassword");
    if (missing.isEmpty())
        return true;
    logStamped(ctx, QStringLiteral(" Price file ") + fileName
                        + QStringLiteral(" not sent: the price file server is not set up (platform.ini lacks ")
                        + missing.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return false;
}

// The name under which a server that answers but takes no price file is given up.
QString refusingName(const QString& server)
{
    return QStringLiteral("price files to ") + server;
}

// One try: sent, refused (worth another) or the server down.
struct Try {
    bool sent = false;
    bool serverDown = false;
    QString reason;
};

} // namespace

QString priceFileServer(const Context& ctx, const QString& apiEndpoint, const QString& apiKey)
{
    // With a REST key the server is named from the endpoint, and the FTP settings play no part.
    if (!apiKey.isEmpty())
        return platformServerName(apiEndpoint);
    const PlatformConfig& p = ctx.platform;
    return FtpServer::fromSetting(p.PriceFileFtpServer, p.PriceFileFtpLogin, p.PriceFileFtpPassword).displayName();
}

bool priceFileServerGivenUp(const Context& ctx, const QString& apiEndpoint, const QString& apiKey)
{
    const QString server = priceFileServer(ctx, apiEndpoint, apiKey);
    const DeadServers& dead = ctx.state.deadServers;
    return dead.isDown(server) || dead.isDown(refusingName(server));
}

bool waitForPriceFileServer(Context& ctx, const QString& apiEndpoint, const QString& apiKey)
{
    const QString server = priceFileServer(ctx, apiEndpoint, apiKey);
    DeadServers& dead = ctx.state.deadServers;
    // When both marks exist the down mark wins, the same choice HandOverPriceFile makes for its
    // reason.
    const QString given = dead.isDown(server) ? server : refusingName(server);
    if (!dead.isDown(given))
        return false;
    dead.countWaiting(given, QStringLiteral("price files"));
    return true;
}

PriceFileHandOver HandOverPriceFile(Context& ctx, const QString& folder, const QString& fileName, double size,
                                    const QString& apiEndpoint, const QString& apiKey, bool silent)
{
    CurlFtpClient ftp;
    return HandOverPriceFile(ctx, ftp, folder, fileName, size, apiEndpoint, apiKey, silent);
}

PriceFileHandOver HandOverPriceFile(Context& ctx, FtpClient& ftp, const QString& folder, const QString& fileName,
                                    double size, const QString& apiEndpoint, const QString& apiKey, bool silent)
{
    const bool rest = !apiKey.isEmpty();
    DeadServers& dead = ctx.state.deadServers;
    PriceFileHandOver out;
    out.serverName = priceFileServer(ctx, apiEndpoint, apiKey);
    if (waitForPriceFileServer(ctx, apiEndpoint, apiKey)) {
        const QString given = dead.isDown(out.serverName) ? out.serverName : refusingName(out.serverName);
        out.serverDown = true;
        out.reason = out.serverName + QStringLiteral(" was given up earlier in this pass (") + dead.reasonFor(given)
                     + QLatin1Char(')');
        return out;
    }
    // Missing FTP settings return with serverDown left false, so nothing is marked and the next
    // file checks and logs again.
    if (!rest && !priceFileServerSetUp(ctx, fileName)) {
        out.reason = QStringLiteral("the price file server is not set up");
        return out;
    }
    QString tempName = fileName;
    // Every ".xml" in the name becomes ".tmp", e.g. "prices.xml" to "prices.tmp", the second name
    // FtpUploadFile is given beside the real one.
    tempName.replace(QStringLiteral(".xml"), QStringLiteral(".tmp"));

    const PlatformConfig& p = ctx.platform;
    const auto sendOnce = [&]() {
        Try t;
        if (rest) {
            const TiroXFileUploadOutcome o = PostTiroXFile(ctx, apiEndpoint, QString::fromLatin1(kPriceFileRestPath),
                                                           apiKey, folder, fileName, size, silent, kPriceFile);
            t = {o.sent, o.serverDown, o.reason};
        } else {
            const FtpUploadOutcome o = FtpUploadFile(ctx, ftp, fileName, tempName, p.PriceFileFtpServer,
                                                     p.PriceFileFtpLogin, p.PriceFileFtpPassword,
                                                     QString::fromLatin1(kPriceFileRemoteFolder), folder,
                                                     QString::fromLatin1(kPriceFileFtpContext), silent);
            t = {o.sent, o.serverDown, o.reason};
        }
        return t;
    };
    // out.tries keeps how many tries were made; out.attempt is set only on the try that succeeded.
    for (int attempt = 1; attempt <= kPriceFileTries; ++attempt) {
        const Try t = sendOnce();
        out.tries = attempt;
        if (t.sent) {
            out.attempt = attempt;
            return out;
        }
        out.reason = t.reason;
        if (t.serverDown) {
            // Trying again would only wait out the same time-out.
            dead.markDown(out.serverName, t.reason);
            dead.countWaiting(out.serverName, QStringLiteral("price files"));
            out.serverDown = true;
            return out;
        }
        // A refused try waits kPriceFilePauseMs through ctx.clock before the loop goes on.
        ctx.clock.sleepMs(kPriceFilePauseMs);
    }
    // It answers, but takes nothing: the files after this one would fare no
    // better, and each would hold the pass another seventy seconds.
    dead.markDown(refusingName(out.serverName),
                  QStringLiteral("it took none of %1 tries of %2: %3").arg(kPriceFileTries).arg(fileName, out.reason));
    dead.countWaiting(refusingName(out.serverName), QStringLiteral("price files"));
    return out;
}

} // namespace quorvel
