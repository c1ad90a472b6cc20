// The two file-server tests: log in, change to the remote folder, say so.

#include "setupcommands/ConnectionTests.h"

#include "adapters/CurlFtpClient.h"
#include "core/Context.h"
#include "core/Person.h"
#include "core/TextHelpers.h"
#include "settings/SettingsForm.h"

namespace quorvel {

namespace {

struct FtpTestTexts {
    QString noConnection;
    QString folderRefused;
};

// A session logs in with its first command; listing the folder changes to it
// first, so a refused login and a refused folder come back apart. Any other
// failure (the listing itself) is reported with the step reached.
void testFtpServer(Context& ctx, const FtpServer& server, const QString& folder, const FtpTestTexts& texts)
{
    QString step = QStringLiteral("1");
    CurlFtpClient ftp;
    step = QStringLiteral("2");
    const std::unique_ptr<FtpSession> session = ftp.openSession(server);
    QStringList names;
    const FtpResult result = session->listNames(folder, names);
    step = QStringLiteral("3");
    switch (result.failure) {
    case FtpResult::Failure::None:
        ctx.person.showMessage(QStringLiteral("Connection OK"));
        return;
    case FtpResult::Failure::Connect:
    case FtpResult::Failure::Login:
        ctx.person.showMessage(texts.noConnection);
        return;
    case FtpResult::Failure::Folder:
        ctx.person.showMessage(texts.folderRefused);
        return;
    default:
        ctx.person.showMessage(QStringLiteral("Problem connecting onto ftp.") + kCrLf
                               + QStringLiteral("Error tracking ref: ") + step + kCrLf + result.description);
        return;
    }
}

} // namespace

void cmdTestTirovanFTP_Click(Context& ctx, const SettingsForm& shown)
{
    const FtpServer server = FtpServer::fromSetting(siteField(shown.text(QStringLiteral("txtFTPAddress")), 1),
                                                    siteField(shown.text(QStringLiteral("txtFtpLogin")), 1),
                                                    siteField(shown.text(QStringLiteral("txtFtpPassword")), 1));
    testFtpServer(ctx, server, QStringLiteral("/download"),
                  {QStringLiteral("Cannot connect to Tirovan ftp server"),
                   QStringLiteral("Can log onto the Tirovan ftp OK, but cannot connect onto the remote "
                                  "\"/download\" path")});
}

void cmdPressTest_Click(Context& ctx, const SettingsForm& shown)
{
    const FtpServer server = FtpServer::fromSetting(shown.text(QStringLiteral("txtFTPAddress2")),
                                                    shown.text(QStringLiteral("txtFtpLogin2")),
                                                    shown.text(QStringLiteral("txtFtpPassword2")));
    testFtpServer(ctx, server, normalizeSeparators(shown.text(QStringLiteral("txtFtpPath2"))),
                  {QStringLiteral("Cannot connect to ftp server"),
                   QStringLiteral("Can connect onto the ftp server OK, but cannot use ftp path provided")});
}

} // namespace quorvel
