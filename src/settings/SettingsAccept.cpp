#include "settings/SettingsAccept.h"

#include "core/AppState.h"
#include "core/Context.h"
#include "core/PasswordScrambling.h"
#include "core/Person.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "settings/ControlTable.h"
#include "settings/SettingsForm.h"

namespace quorvel {

namespace {

// A plain password typed into "New password" replaces the code; one that
// cannot be stored as a code stops the accept.
Status takeNewPassword(SettingsForm& form)
{
    const QString plain = form.text(QLatin1String(kNewPasswordBox));
    if (plain.isEmpty())
        return Status::success();
    QString code;
    const Status scrambled = scramblePassword(plain, code);
    if (scrambled)
        form.setText(QLatin1String(kPasscodeBox), code);
    return scrambled;
}

AcceptOutcome fail(Context& ctx, const Status& failure)
{
    ctx.person.showMessage(QLatin1String(kAcceptErrorPrefix) + failure.errorText());
    return AcceptOutcome::Failed;
}

} // namespace

AcceptOutcome acceptSettings(Context& ctx, const SettingsForm& shown)
{
    if (!customerPrefixesComplete(shown)) {
        ctx.person.showMessage(QLatin1String(kCustomerPrefixMessage));
        return AcceptOutcome::Refused;
    }
    // A file the window could not read holds settings it does not show:
    // writing the window's defaults over it would lose them all.
    const QString path = settingsFilePath(ctx.programFolder);
    if (const Status replaceable = settingsFileReplaceable(path, ctx.settings); !replaceable) {
        ctx.person.showMessage(replaceable.errorText());
        return AcceptOutcome::Refused;
    }
    SettingsForm form = shown;
    const Status password = takeNewPassword(form);
    if (!password)
        return fail(ctx, password);
    Settings changed = ctx.settings;
    const Status copied = settingsFromForm(form, changed);
    if (!copied)
        return fail(ctx, copied);
    const Status written = writeSettingsFile(path, changed);
    if (!written)
        return fail(ctx, written);
    changed.LinesNotRead.clear(); // every line now holds what the window showed
    changed.FileFound = SettingsFileFound::Read;
    changed.FileProblem.clear();
    ctx.settings = changed;
    ctx.person.showMessage(QLatin1String(kSettingsSavedMessage));
    ctx.state.SettingsChanged = true;
    return AcceptOutcome::Accepted;
}

} // namespace quorvel
