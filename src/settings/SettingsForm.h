#pragma once
// What the settings window's controls hold, without the widgets: text boxes,
// combo boxes and spinner captions by their text; check boxes and option
// buttons by their value (0 clear, 1 ticked or chosen, 2 greyed). Controls
// are named by their object names. Filling the window from the settings and
// copying it back on "Accept" are done here, by the rules of the control
// table, so both can be tested without a screen.

#include "core/Status.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace quorvel {

struct Context;
struct Settings;

class SettingsForm {
public:
    QString text(const QString& control) const { return m_texts.value(control); }
    void setText(const QString& control, const QString& text) { m_texts.insert(control, text); }
    int value(const QString& control) const { return m_values.value(control, 0); }
    void setValue(const QString& control, int value) { m_values.insert(control, value); }
    bool ticked(const QString& control) const { return value(control) == 1; }

    QStringList textControls() const { return m_texts.keys(); }
    QStringList valueControls() const { return m_values.keys(); }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, int> m_values;
};

// The controls as the window shows `settings` when it opens.
SettingsForm formFromSettings(const Settings& settings);

// The window opening on the settings in memory. The Pulse login and password
// are shown as tirovan.ini holds them (the start-up reader empties them in
// memory, and the window must not lose them), and so is the default tax rate
// (the order pick-up puts the shop's own in memory); the code box shows line
// 2 as it stands, never a code made from the password in memory; "status to
// process" is set to "0" in memory unless it is "1", as the window shows it.
SettingsForm openingForm(Context& ctx);

// Copies every control into `settings` by its store rule, rebuilding the
// plain password from the code. Fails, naming the control, for a caption or
// batch size that is not a whole number or a code that does not decode (a
// stored code left as it stands is kept, and the password with it);
// `settings` may then be partly changed, so callers pass a copy.
Status settingsFromForm(const SettingsForm& form, Settings& settings);

// When sites are told apart by account prefix, every web database of
// "txtDatabase" must have its field in "txtNewCustomerPrefix".
bool customerPrefixesComplete(const SettingsForm& form);

// The stores of the switch-product-codes grid: the site prefixes up to the
// first empty one, or "Single Store" when there is none.
QStringList storeNames(const QString& prefixes);

} // namespace quorvel
