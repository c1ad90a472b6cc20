#pragma once
// The settings window's connection and link tests, one function per button,
// named after the button's click handler. Each takes its values from the
// controls as they stand (typed, not yet accepted) unless it says otherwise,
// reports in message windows through ctx.person and writes nothing to the
// log. A test that fails ends at once: later databases, sites or queries are
// not tried.

namespace quorvel {

struct Context;
class SettingsForm;

// Connects to the web-database server with the window's own account
// (platform.ini), whatever the boxes say, then lists the boxes (login, code,
// server, port) that differ from that account. Sets DatabasePassword from
// the code box as the web-database tests do.
void cmdCheckConnection_Click(Context& ctx, const SettingsForm& shown);

// Opens each web database of the "txtDatabase" list with the login, server,
// port and code typed, and reads its waiting orders; one message per
// database. Sets DatabasePassword from the code box (the fallback password
// when the code gives fewer than 4 characters) for the rest of the run.
void cmdTest_Click(Context& ctx, const SettingsForm& shown);

// Logs in to the first site's platform file server and changes to
// "/download".
void cmdTestTirovanFTP_Click(Context& ctx, const SettingsForm& shown);
// Logs in to the Progress server and changes to the ftp path typed.
void cmdPressTest_Click(Context& ctx, const SettingsForm& shown);

// Asks each REST site with a key for its new unprocessed orders and shows
// the raw reply; nothing is changed on the platform.
void cmdTestTirovanXAPIKey_Click(Context& ctx, const SettingsForm& shown);

// Copies the four MS SQL boxes into the settings in memory (they stay there
// for the rest of the run) and opens the SQL Server connection.
void cmdTestMSSql_Click(Context& ctx, const SettingsForm& shown);

// Whether the XML 2-way folder exists and at least one site takes part.
void cmdCheck2Way_Click(Context& ctx, const SettingsForm& shown);

// "1st Pulse Link Test": opens the Pulse database the path box names and
// reads its customers; says when there are none.
void cmdtestPulseLink_Click(Context& ctx, const SettingsForm& shown);
// "Final Pulse Link Test": runs the Pulse link's selections of flagged
// customers, items, contract prices and (when "Check Web Contacts" is
// ticked) contacts, one message each with the seconds it took. A selection
// that fails names the flag column that is probably missing.
void Command1_Click(Context& ctx, const SettingsForm& shown);

// Sends "TestFile.txt" from the developer folder (upload-test/ in the
// program's folder) by the platform's large-file route, to the endpoint and
// key of platform.ini (UploadTestEndpoint, UploadTestKey). Nothing happens
// without the file; without the endpoint or key the log says so.
void Command3_Click(Context& ctx, const SettingsForm& shown);

} // namespace quorvel
