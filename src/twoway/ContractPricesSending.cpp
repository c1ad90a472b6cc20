#include "twoway/ContractPricesSending.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/TextHelpers.h"
#include "orders/writers/OrderFile.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/PriceFileHandOver.h"

#include <QFile>


namespace quorvel {

namespace {

// The name travels in an FTP command and a multipart header as it stands.
bool fitsInCommandsAndHeaders(const QString& name)
{
    return !hasControlCharacter(name) && !name.contains(QLatin1Char('"'));
}

QString accountPart(const ContractPricesDestination& destination, const QString& account)
{
    const QString site = destination.siteInLog ? QLatin1Char(' ') + *destination.siteInLog : QString();
    return site + QStringLiteral(" Back Office Account: \"") + account + QLatin1Char('"');
}

void reportNotSent(Context& ctx, const QString& text)
{
    logStamped(ctx, text);
    ctx.state.ErrorText += kCrLf + ctx.log.stamp() + text;
}

} // namespace

Status writeContractPricesFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Half a document is of no use to anyone.
        const QString reason = file.errorString();
        file.remove();
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    }
    return Status::success();
}

Status SendContractPricesFile(Context& ctx, const ContractPricesDocument& document, ContractPricesKind kind,
                              const ContractPricesDestination& destination, bool& taken)
{
    taken = false;
    const bool rest = !destination.apiKey.isEmpty();
    const QString name =
        contractPricesFileName(kind, document.account(), destination.databaseName, rest, ctx.clock.now());
    const QString about = accountPart(destination, document.account()) + QLatin1Char(' ')
                          + contractPricesKindWord(kind) + QStringLiteral(" contract");
    if (!isSafeFileName(name) || !fitsInCommandsAndHeaders(name)) {
        reportNotSent(ctx, about + QStringLiteral(" not sent: the account cannot be part of a file name"));
        return Status::success();
    }

    const QString path = orderFilePath(destination.folder, name);
    const Status written = writeContractPricesFile(path, document.bytes());
    if (!written)
        return written;
    document.logDropped(ctx, name);

    const int attempt = HandOverPriceFile(ctx, destination.folder, name, double(document.bytes().size()),
                                          destination.apiEndpoint, destination.apiKey, destination.silent);
    if (attempt == 0) {
        reportNotSent(ctx, about + QStringLiteral(" not sent after ") + QString::number(kPriceFileTries)
                               + QStringLiteral(" tries; ") + path + QStringLiteral(" kept"));
        return Status::success();
    }
    taken = true;
    if (!QFile::remove(path))
        logStamped(ctx, QStringLiteral(" Could not delete the sent price file ") + path);
    logStamped(ctx, about + QStringLiteral(" ftp sent (") + QString::number(attempt) + QLatin1Char(')'));
    return Status::success();
}

} // namespace quorvel
