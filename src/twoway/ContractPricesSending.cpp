#include "twoway/ContractPricesSending.h"

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Log.h"
#include "core/OrderFile.h"
#include "core/PlatformConfig.h"
#include "core/TextHelpers.h"
#include "core/WholeWrite.h"
#include "twoway/ContractPricesDocument.h"
#include "twoway/PriceFileHandOver.h"
#include "twoway/PriceFileStamp.h"
#include "twoway/SentPriceDocuments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

// Where a document goes, as the record of taken documents names it: the
// shop, by the platform's address and its key (sites on one platform differ
// only in their keys; the record names the key by a digest, never as it
// stands), or by the site's database on the shared price-file server.
QString destinationKey(const Context& ctx, const ContractPricesDestination& destination)
{
    if (!destination.apiKey.isEmpty()) {
        const QByteArray digest = QCryptographicHash::hash(destination.apiKey.toUtf8(), QCryptographicHash::Sha256);
        return destination.apiEndpoint + QStringLiteral(" key ") + QString::fromLatin1(digest.toHex().left(16));
    }
    return destination.databaseName + QStringLiteral(" at ") + ctx.platform.PriceFileFtpServer;
}

// Removes the documents of the same account, kind and destination that an
// earlier cycle left in `folder` (not taken, or taken just before the program
// was killed), but not `keep`: an account has one document waiting at most.
void removeEarlierDocuments(Context& ctx, const QString& folder, const QString& name, ContractPricesKind kind,
                            const QString& keep)
{
    // The name's stamp (14 digits) sits between its account part and its kind.
    const qsizetype suffix = 1 + contractPricesKindWord(kind).size() + QLatin1String("_prices.xml").size();
    const qsizetype stampAt = name.size() - suffix - 14;
    const QRegularExpression same(QStringLiteral("^") + QRegularExpression::escape(name.left(stampAt))
                                  + QStringLiteral("[0-9]{14}") + QRegularExpression::escape(name.mid(stampAt + 14))
                                  + QStringLiteral("$"));
    const QDir dir(folder);
    for (const QString& other : dir.entryList(QDir::Files)) {
        if (other == keep || !same.match(other).hasMatch())
            continue;
        if (QFile::remove(dir.filePath(other)))
            logStamped(ctx, QStringLiteral(" Removed ") + dir.filePath(other)
                                + QStringLiteral(", left by an earlier cycle: its account's document is made again"));
    }
}

} // namespace

Status writeContractPricesFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Unbuffered: the write that meets a full disk is the one that says so.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (const QString reason = writeWhole(file, bytes); !reason.isEmpty()) {
        // Half a document is of no use to anyone.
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
    const StampedPriceFileName stamped = stampPriceFileName(ctx, [&](const QDateTime& stamp) {
        return contractPricesFileName(kind, document.account(), destination.databaseName, rest, stamp);
    });
    const QString& name = stamped.name;
    const QString about = accountPart(destination, document.account()) + QLatin1Char(' ') + contractPricesKindWord(kind)
                          + QStringLiteral(" contract");
    if (!isSafeFileName(name) || !fitsInCommandsAndHeaders(name)) {
        reportNotSent(ctx, about + QStringLiteral(" not sent: the account cannot be part of a file name"));
        return Status::success();
    }
    const QString where = destinationKey(ctx, destination);
    const auto takenBefore = [&](const QString& name) {
        return !name.isEmpty() && destination.sent->contains(name, kind, document.account(), document.bytes());
    };
    if (destination.sent && (takenBefore(where) || takenBefore(destination.earlierRecordName))) {
        // Taken in an earlier cycle that did not finish the price file.
        removeEarlierDocuments(ctx, destination.folder, name, kind, QString());
        taken = true;
        logStamped(ctx, about + QStringLiteral(" already sent: the platform took this very document before"));
        return Status::success();
    }
    if (waitForPriceFileServer(ctx, destination.apiEndpoint, destination.apiKey))
        return Status::success();

    const QString path = orderFilePath(destination.folder, name);
    removeEarlierDocuments(ctx, destination.folder, name, kind, name);
    const Status written = writeContractPricesFile(path, document.bytes());
    if (!written)
        return written;
    // A document that could not be recorded as taken would be sent again
    // with its price file: it is not sent until its line is on the disk.
    SentPriceDocuments::Reservation line;
    if (destination.sent) {
        if (Status noted = destination.sent->reserve(where, kind, document.account(), document.bytes(), line); !noted) {
            QFile::remove(path);
            return Status::failure(noted.errorText() + QStringLiteral(": ") + name
                                   + QStringLiteral(" not sent, as it could not be recorded"));
        }
    }
    document.logDropped(ctx, name);
    if (destination.sent && destination.sent->wasOnItsWay(where, kind, document.account(), document.bytes())) {
        // The program stopped during its hand-over, before the platform's
        // answer was noted: the platform may have taken it then.
        logStamped(ctx, about
                            + QStringLiteral(" was on its way when the program stopped; it is sent again and may"
                                             " arrive twice"));
    }

    const PriceFileHandOver handOver = HandOverPriceFile(ctx, destination.folder, name, double(document.bytes().size()),
                                                         destination.apiEndpoint, destination.apiKey,
                                                         destination.silent);
    if (handOver.tries > 0)
        notePriceFileHandedOver(ctx.state, stamped);
    if (!handOver) {
        if (destination.sent)
            destination.sent->release(line);
        const QString tries = QString::number(handOver.tries)
                              + (handOver.tries == 1 ? QStringLiteral(" try") : QStringLiteral(" tries"));
        reportNotSent(ctx, about + QStringLiteral(" not sent after ") + tries + QStringLiteral("; ") + path
                               + QStringLiteral(" kept: ") + handOver.reason);
        return Status::success();
    }
    taken = true;
    if (destination.sent) {
        if (Status noted = destination.sent->confirm(line); !noted) {
            // Taken, but the record does not say so: the price file stops here.
            QFile::remove(path);
            logStamped(ctx,
                       about + QStringLiteral(" ftp sent (") + QString::number(handOver.attempt) + QLatin1Char(')'));
            return Status::failure(noted.errorText() + QStringLiteral(": ") + name
                                   + QStringLiteral(" was taken but could not be recorded, and may be sent again"));
        }
    }
    if (!QFile::remove(path))
        logStamped(ctx, QStringLiteral(" Could not delete the sent price file ") + path);
    logStamped(ctx, about + QStringLiteral(" ftp sent (") + QString::number(handOver.attempt) + QLatin1Char(')'));
    return Status::success();
}

} // namespace quorvel
