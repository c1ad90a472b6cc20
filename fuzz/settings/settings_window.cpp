// The settings window on whatever tirovan.ini held: opening it on any
// settings and accepting without edits must not fail for values the window
// itself shows, and a file the window wrote must come back byte for byte
// when it is opened and accepted again.

#include "FuzzInput.h"
#include "core/PasswordScrambling.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsTable.h"
#include "settings/SettingsForm.h"

using namespace quorvel;

namespace {

// The settings as start-up reads them from `bytes`.
Settings readSettings(const QByteArray& bytes)
{
    Settings settings;
    PlatformConfig platform;
    applySettingDefaults(settings, QStringLiteral("/nonexistent"), platform);
    QString passcode;
    (void)readSettingLines(settings, bytes, passcode);
    settings.DatabasePassword = unscramblePassword(passcode).value_or(QString());
    return settings;
}

// What accepting the window, opened on `settings`, writes; false when the
// settings hold something the file cannot (a line break, a character
// outside Windows-1252).
bool acceptedBytes(Settings settings, QByteArray& bytes)
{
    const SettingsForm form = formFromSettings(settings);
    fuzz::require(bool(settingsFromForm(form, settings)), "the window refuses what it showed itself");
    return bool(settingsFileBytes(settings, bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray first;
    if (!acceptedBytes(readSettings(fuzz::bytesOf(data, size)), first))
        return 0;
    QByteArray second;
    fuzz::require(acceptedBytes(readSettings(first), second), "a file the window wrote cannot be written again");
    fuzz::require(second == first, "opening and accepting the window's own file changes it");
    return 0;
}
