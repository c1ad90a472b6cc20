/*
 * Reads platform.ini into PlatformConfig through a table that pairs each key text with a pointer
 * to the matching member. readPlatformConfig opens the file and passes its bytes to
 * readPlatformConfigText, which decodes them, splits them into lines and assigns the values. Bad
 * lines are collected, not fatal: every good line is still taken. loadPlatformConfig runs this at
 * start-up and only logs a failure.
 */
#include "core/PlatformConfigFile.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/PlatformConfig.h"
#include "core/TextFile.h"

#include <QFile>
#include <QStringList>

namespace quorvel {

namespace {

// One table row: the key as written in the file and the member it fills.
struct Key {
    const char* name;
    QString PlatformConfig::*member;
};

// Keys compare case-sensitively; adding a setting needs a member and a row here.
const Key kKeys[] = {
    {"WebDbServer", &PlatformConfig::WebDbServer},
    {"WebDbAccountLogin", &PlatformConfig::WebDbAccountLogin},
    {"WebDbAccountPassword", &PlatformConfig::WebDbAccountPassword},
    {"FallbackDatabasePassword", &PlatformConfig::FallbackDatabasePassword},
    {"GdprEncryptionKey", &PlatformConfig::GdprEncryptionKey},
    {"PriceFileFtpServer", &PlatformConfig::PriceFileFtpServer},
    {"PriceFileFtpLogin", &PlatformConfig::PriceFileFtpLogin},
    {"PriceFileFtpPassword", &PlatformConfig::PriceFileFtpPassword},
    {"SplitArchiveFtpServer", &PlatformConfig::SplitArchiveFtpServer},
    {"SplitArchiveFtpLogin", &PlatformConfig::SplitArchiveFtpLogin},
    {"SplitArchiveFtpPassword", &PlatformConfig::SplitArchiveFtpPassword},
    {"UploadTestEndpoint", &PlatformConfig::UploadTestEndpoint},
    {"UploadTestKey", &PlatformConfig::UploadTestKey},
    {"SqlServerOdbcDriver", &PlatformConfig::SqlServerOdbcDriver},
    {"SqlServerTdsVersion", &PlatformConfig::SqlServerTdsVersion},
    {"PulseOdbcDriver", &PlatformConfig::PulseOdbcDriver},
    {"PlatformTimeoutSeconds", &PlatformConfig::PlatformTimeoutSeconds},
};

} // namespace

QString platformConfigPath(const QString& programFolder)
{
    return programFolder + QLatin1Char('/') + QLatin1String(kPlatformFileName);
}

Status readPlatformConfig(const QString& path, PlatformConfig& config)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const Status read = readPlatformConfigText(file.readAll(), config);
    // The path goes in front of the list of bad lines.
    return read ? read : Status::failure(path + QStringLiteral(": ") + read.errorText());
}

Status readPlatformConfigText(const QByteArray& bytes, PlatformConfig& config)
{
    // Lines split on '\n'; trimming drops the '\r' of CRLF lines.
    const QStringList lines = decodeWindows1252(bytes).split(QLatin1Char('\n'));
    QStringList problems;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first "=" splits, so "A=b=c" gives key "A" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // With no "=", eq is -1 and the key comes out empty.
        const QString key = line.left(std::max<qsizetype>(eq, 0)).trimmed();
        bool known = false;
        for (const Key& k : kKeys) {
            // eq > 0 rejects lines with no "=" or an empty key; a key given twice takes its later
            // value.
            if (eq > 0 && key == QLatin1String(k.name)) {
                config.*k.member = line.mid(eq + 1).trimmed();
                known = true;
            }
        }
        // Only the line number and key: a value may be a secret.
        if (!known)
            problems << (eq > 0 ? QStringLiteral("line %1: unknown key %2").arg(i + 1).arg(key)
                                : QStringLiteral("line %1: not key=value").arg(i + 1));
    }
    // Problems use 1-based line numbers, joined with "; ".
    if (!problems.isEmpty())
        return Status::failure(problems.join(QStringLiteral("; ")));
    return Status::success();
}

void loadPlatformConfig(Context& ctx)
{
    // Lines read before a failure stay in ctx.platform; the failure is logged, not returned.
    const Status read = readPlatformConfig(platformConfigPath(ctx.programFolder), ctx.platform);
    if (!read)
        logStamped(ctx, QStringLiteral(" Problem reading platform.ini: ") + read.errorText());
}

} // namespace quorvel
