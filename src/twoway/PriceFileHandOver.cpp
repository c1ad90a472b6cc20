#include "twoway/PriceFileHandOver.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/PlatformConfig.h"
#include "platform/FtpUpload.h"
#include "platform/TiroXFileUpload.h"

namespace quorvel {

namespace {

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
    logStamped(ctx,
        QStringLiteral(" Price file ") + fileName
            + QStringLiteral(" not sent: the price file server is not set up (platform.ini lacks ")
            + missing.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return false;
}

} // namespace

int HandOverPriceFile(Context& ctx, const QString& folder, const QString& fileName, double size,
                      const QString& apiEndpoint, const QString& apiKey, bool silent)
{
    const bool rest = !apiKey.isEmpty();
    if (!rest && !priceFileServerSetUp(ctx, fileName))
        return 0;
    QString tempName = fileName;
    tempName.replace(QStringLiteral(".xml"), QStringLiteral(".tmp"));

    const PlatformConfig& p = ctx.platform;
    const auto sendOnce = [&]() {
        if (rest)
            return PostTiroXFile(ctx, apiEndpoint, QString::fromLatin1(kPriceFileRestPath), apiKey, folder,
                                 fileName, size, silent);
        return FtpUploadFile(ctx, fileName, tempName, p.PriceFileFtpServer, p.PriceFileFtpLogin,
                             p.PriceFileFtpPassword, QString::fromLatin1(kPriceFileRemoteFolder), folder,
                             QString::fromLatin1(kPriceFileFtpContext), silent)
            .sent;
    };
    for (int attempt = 1; attempt <= kPriceFileTries; ++attempt) {
        const bool sent = sendOnce();
        if (sent)
            return attempt;
        ctx.clock.sleepMs(kPriceFilePauseMs);
    }
    return 0;
}

} // namespace quorvel
