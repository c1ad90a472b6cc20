#pragma once
// What the tests of the settings window's tests and commands share: the
// window's controls as typed, the window's own web-database account pointed
// at the loopback MariaDB, and the texts the person was shown.

#include "core/PasswordScrambling.h"
#include "settings/SettingsForm.h"
#include "support/QtPrinters.h"
#include "support/TestFolder.h"
#include "support/TestWebDatabase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace quorvel::testing {

// The window with these text controls typed (every other one empty).
inline SettingsForm typed(std::initializer_list<std::pair<const char*, QString>> texts)
{
    SettingsForm form;
    for (const auto& [control, text] : texts)
        form.setText(QLatin1String(control), text);
    return form;
}

// The code box as the window shows `password`.
inline QString codeOf(const QString& password)
{
    QString code;
    EXPECT_TRUE(scramblePassword(password, code).ok());
    return code;
}

// platform.ini's web-database server and account, and the saved driver,
// set to the loopback MariaDB.
inline void useAsOwnAccount(TestProgram& p, const MysqlServer& server)
{
    p.platform.WebDbServer = server.host + QLatin1Char(':') + server.port;
    p.platform.WebDbAccountLogin = server.user;
    p.platform.WebDbAccountPassword = server.password;
    p.settings.cmbODBC = QStringLiteral("MariaDB Unicode");
}

// The login, code, server, port and driver boxes typed for `server`.
inline void typeServer(SettingsForm& form, const MysqlServer& server, const QString& password)
{
    form.setText(QStringLiteral("txtLogin"), server.user);
    form.setText(QStringLiteral("txtPasscode"), codeOf(password));
    form.setText(QStringLiteral("txtServer"), server.host);
    form.setText(QStringLiteral("txtPort"), server.port);
    form.setText(QStringLiteral("cmbODBC"), QStringLiteral("MariaDB Unicode"));
}

// The tables of a shop database that the maintenance commands change and
// the order side does not use: addresses' back-office ids and customers'
// contracts (kept when the shared schema already has them).
inline bool addMaintenanceTables(TestWebDatabase& web)
{
    return web.exec(QStringLiteral("ALTER TABLE addresses ADD COLUMN IF NOT EXISTS idOP VARCHAR(50) NULL"))
           && web.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS customers_contracts ("
                                      " idContract INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                                      " idCustomer INT NOT NULL, contractName VARCHAR(255) NOT NULL,"
                                      " active INT NOT NULL DEFAULT 1) DEFAULT CHARSET=utf8mb4"));
}

// A port on the loopback address where nothing listens.
inline constexpr char kClosedServer[] = "127.0.0.1:1";

} // namespace quorvel::testing
