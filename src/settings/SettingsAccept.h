#pragma once
// "Accept" of the settings window, without the widgets: checks the customer
// prefixes, refuses to replace a tirovan.ini that start-up could not read (or
// that has come since it found none), copies every control into the
// settings, rebuilds the plain
// password, rewrites tirovan.ini, tells the person that the program will
// close and marks the settings changed. Everything is built on a copy: the
// settings in memory and the file change only when the whole new file has
// been written, so a failure half way leaves both as they were.

namespace quorvel {

struct Context;
class SettingsForm;

inline constexpr char kSettingsSavedMessage[] = "Quorvel will close for all the parameter changes to take affect";
inline constexpr char kCustomerPrefixMessage[] = "A \"Customer Prefix\" must be set up for all web sites";
inline constexpr char kAcceptErrorPrefix[] = "Error encountered: \r\n";

enum class AcceptOutcome {
    Refused,  // a web site lacks its customer prefix, or tirovan.ini is one the window may not replace; nothing changed
    Failed,   // an error was shown; nothing changed
    Accepted, // the file is rewritten and ctx.state.SettingsChanged is set
};

AcceptOutcome acceptSettings(Context& ctx, const SettingsForm& form);

} // namespace quorvel
