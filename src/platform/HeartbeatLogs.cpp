#include "platform/HeartbeatLogs.h"

#include "core/Clock.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/WholeWrite.h"
#include "platform/TiroXFileUpload.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

const QString kLogsPath = QStringLiteral("/heartbeat/logs");
const QString kSettingsFileName = QStringLiteral("tirovan.ini");

// Lines of tirovan.ini that hold a secret: the scrambled web-database
// password (2), the Sage (16), FTP (21, 32), Pulse (46), SQL Server (86),
// fulfilment-feed (95), 2-way FTP (144) and Horizon FTP (171) passwords,
// and the REST API keys (150).
constexpr std::array<int, 10> kSecretLines = {2, 16, 21, 32, 46, 86, 95, 144, 150, 171};

void postIfPresent(Context& ctx, const QString& baseUrl, const QString& apiKey, const QString& folder,
                   const QString& name, bool logOnly)
{
    const QFileInfo info(folder + QLatin1Char('/') + name);
    if (!info.isFile())
        return;
    PostTiroXFile(ctx, baseUrl, kLogsPath, apiKey, folder, name, double(info.size()), logOnly);
}

} // namespace

QByteArray redactedSettingsFile(const QByteArray& contents)
{
    QByteArray out;
    out.reserve(contents.size());
    int line = 1;
    qsizetype start = 0;
    while (start < contents.size()) {
        qsizetype lf = contents.indexOf('\n', start);
        const qsizetype end = lf < 0 ? contents.size() : lf;
        qsizetype textEnd = end;
        if (textEnd > start && contents[textEnd - 1] == '\r')
            --textEnd;
        const bool secret = std::find(kSecretLines.begin(), kSecretLines.end(), line) != kSecretLines.end();
        if (!secret)
            out += contents.mid(start, textEnd - start);
        out += contents.mid(textEnd, (lf < 0 ? end : end + 1) - textEnd); // the line end as it was
        start = lf < 0 ? contents.size() : lf + 1;
        ++line;
    }
    return out;
}

void uploadHeartbeatLogs(Context& ctx, const QString& baseUrl, const QString& apiKey, bool logOnly)
{
    const QDate today = ctx.clock.now().date();
    // Every file in the heartbeat's own mode: the heartbeat runs from the
    // processing clock, where a message window would hold the program.
    postIfPresent(ctx, baseUrl, apiKey, ctx.programFolder, Log::fileNameFor(today), logOnly);
    postIfPresent(ctx, baseUrl, apiKey, ctx.programFolder, Log::fileNameFor(today.addMonths(-1)), logOnly);

    QFile settings(ctx.programFolder + QLatin1Char('/') + kSettingsFileName);
    if (!settings.exists())
        return;
    auto fail = [&ctx](const QString& why) {
        ctx.log.write(ctx.log.stamp() + QStringLiteral(" (") + kSettingsFileName
                      + QStringLiteral(") Could not send log file\r\n") + why);
    };
    if (!settings.open(QIODevice::ReadOnly))
        return fail(settings.errorString());
    const QByteArray contents = settings.readAll();
    settings.close();
    // The copy goes out from a private folder of its own under the same name.
    QTemporaryDir copyFolder;
    QFile copy(copyFolder.path() + QLatin1Char('/') + kSettingsFileName);
    if (!copyFolder.isValid() || !copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("No temporary folder for the settings copy"));
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Half a copy would tell the platform's staff a wrong story.
    if (const QString why = writeWhole(copy, redactedSettingsFile(contents)); !why.isEmpty())
        return fail(QStringLiteral("Could not write the settings copy ") + copy.fileName() + QStringLiteral(": ")
                    + why);
    copy.close();
    postIfPresent(ctx, baseUrl, apiKey, copyFolder.path(), kSettingsFileName, logOnly);
}

} // namespace quorvel
