#pragma once
// The settings window's own web-database account: the server, login and
// password that platform.ini gives (WebDbServer, WebDbAccountLogin,
// WebDbAccountPassword). "Check Connection to Tirovan Server" tries it, and
// the maintenance commands reach every web database through it, whatever the
// window's login boxes say.

#include "core/Status.h"

#include <QString>

namespace quorvel {

struct Context;
struct PlatformConfig;
class TirovanConnection;

inline constexpr char kDefaultWebDbPort[] = "3306";

struct BuiltInWebAccount {
    QString host;
    QString port; // WebDbServer's port, else "3306"
    QString login;
    QString password;
};

// The account as platform.ini gives it; WebDbServer may be "host" or
// "host:port". Fails, naming the key, when the server, login or password is
// missing.
Status builtInWebAccount(const PlatformConfig& platform, BuiltInWebAccount& account);

// DRIVER, SERVER, DATABASE (only when `database` is not empty), PORT, UID and
// PWD, every value in braces so that no value can change the string.
QString builtInConnectionString(const QString& driver, const BuiltInWebAccount& account, const QString& database);

// Opens `connection` on `database` ("" for the server alone) with the
// account and the saved ODBC driver setting (cmbODBC). A failure text never
// shows the password.
Status openWithBuiltInAccount(Context& ctx, TirovanConnection& connection, const QString& database);

// `text` with `password` shown as "********". A password shorter than 4
// characters is never used to connect (the fallback takes its place), and
// masking it would garble the text, so it is left.
QString withoutPassword(const QString& text, const QString& password);

} // namespace quorvel
