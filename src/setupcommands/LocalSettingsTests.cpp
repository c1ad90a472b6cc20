// The tests of the MS SQL connection, the XML 2-way settings and the
// developer upload.

#include "setupcommands/ConnectionTests.h"

#include "core/Context.h"
#include "core/ErrorReporter.h"
#include "core/Person.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/TextHelpers.h"
#include "orders/SqlServerConnection.h"
#include "platform/TiroXFileUpload.h"
#include "settings/SettingsForm.h"

#include <QFileInfo>

namespace quorvel {

namespace {

inline constexpr char kUploadTestFolder[] = "upload-test";
inline constexpr char kUploadTestFile[] = "TestFile.txt";
// 30 bytes above the multipart limit, so the upload always takes the
// large-file route whatever the file holds.
inline constexpr double kUploadTestSize = 10485790.0;

} // namespace

void cmdTestMSSql_Click(Context& ctx, const SettingsForm& shown)
{
    Settings& s = ctx.settings;
    s.txtMSSQLServer = shown.text(QStringLiteral("txtMSSQLServer"));
    s.txtMSSQLUid = shown.text(QStringLiteral("txtMSSQLUid"));
    s.txtMSSQLpwd = shown.text(QStringLiteral("txtMSSQLpwd"));
    s.txtMSSQLDatabase = shown.text(QStringLiteral("txtMSSQLDatabase"));
    SqlServerConnection connection;
    // A failure has already been shown by the opener, with its cause.
    if (!OpenSqlServerConnection(ctx, connection))
        return;
    ctx.person.showMessage(QStringLiteral("Connection OK"));
    CloseSqlServerConnection(connection);
}

// The whole path box is one folder, also when it holds a ";" list. The sites
// are those the 2-way walk takes: a field "1" in either sites box.
void cmdCheck2Way_Click(Context& ctx, const SettingsForm& shown)
{
    bool failed = false;
    const QString folder = normalizeSeparators(shown.text(QStringLiteral("txtXML2WayPath")));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ctx.person.showMessage(QStringLiteral("2-way path does not exist"));
        failed = true;
    }
    const QString sites = twoWaySitesToUse(shown.text(QStringLiteral("txtXmlSitesToUse")),
                                           shown.text(QStringLiteral("txtProgressTwoWayToUse")));
    if (!sites.split(QLatin1Char(';')).contains(QStringLiteral("1"))) {
        ctx.person.showMessage(QStringLiteral("At least 1 site must be set to Use"));
        failed = true;
    }
    if (!failed)
        ctx.person.showMessage(QStringLiteral("2-way settings OK"));
}

void Command3_Click(Context& ctx, const SettingsForm&)
{
    const QString folder = ctx.programFolder + QLatin1Char('/') + QLatin1String(kUploadTestFolder);
    if (!QFileInfo(folder + QLatin1Char('/') + QLatin1String(kUploadTestFile)).isFile())
        return;
    const PlatformConfig& platform = ctx.platform;
    if (platform.UploadTestEndpoint.isEmpty() || platform.UploadTestKey.isEmpty()) {
        logStamped(ctx, QStringLiteral(" The upload test needs UploadTestEndpoint and UploadTestKey in platform.ini"));
        return;
    }
    PostTiroXFile(ctx, platform.UploadTestEndpoint, QString(), platform.UploadTestKey, folder,
                  QString::fromLatin1(kUploadTestFile), kUploadTestSize, false);
}

} // namespace quorvel
