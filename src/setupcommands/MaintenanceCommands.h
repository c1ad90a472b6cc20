#pragma once
// The settings window's bulk maintenance commands, one function per button,
// named after the button's click handler. Each acts at once on the values
// in the window's controls, asks first where it is destructive and writes
// nothing to the settings file. The web-database commands reach each
// database with the window's own account (platform.ini), not the login
// boxes, on a connection of their own.

#include <QString>

namespace quorvel {

struct Context;
class SettingsForm;

// Marks every order of every web database of "txtDatabase" as taken by the
// "Channel" shown (opTran = channel + 1).
void cmdSetOPTran_Click(Context& ctx, const SettingsForm& shown);

// Asks each REST site for up to a batch of new unprocessed orders and marks
// each processed, with one log line per order.
void cmdSetAllTiroXOrdersToprocessed_Click(Context& ctx, const SettingsForm& shown);

// In the first web database, deactivates every contract of a customer that
// owns its own "Dravolt (<account>)" contract, except that contract and its
// price-band contracts, after a question whose default is No; then says how
// many contracts it switched off.
void cmdPulseUpdateNewContractStructure_Click(Context& ctx, const SettingsForm& shown);

// Clear the waiting flag (WebUpdate) of every item, or of every customer,
// of the Pulse database the path box names, after a question whose default
// is No: the Pulse link then leaves them until Pulse flags them again.
void cmdResetAllPulseProducts_Click(Context& ctx, const SettingsForm& shown);
void Command2_Click(Context& ctx, const SettingsForm& shown);

// Replaces the old account prefix of each web database (its field of
// `previousPrefixes`, the list as the window opened) by the new one typed in
// "txtNewCustomerPrefix", in customers' account codes and addresses'
// back-office ids. Each database is rewritten in one transaction; once it
// is, its field of `previousPrefixes`, of the setting in memory and of
// tirovan.ini's line 13 becomes the new prefix, so that a second "Update",
// in this opening of the window or any later one, finds old and new alike
// and changes nothing.
void cmdUpdateProgressAccountPrefix_Click(Context& ctx, const SettingsForm& shown, QString& previousPrefixes);

} // namespace quorvel
