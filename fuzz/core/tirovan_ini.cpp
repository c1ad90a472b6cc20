// tirovan.ini as the program reads it at start-up: any bytes give settings
// (or a reason to stop), and settings that can be written read back to the
// same file.

#include "FuzzInput.h"
#include "core/PasswordScrambling.h"
#include "core/PlatformConfig.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsTable.h"

using namespace quorvel;

namespace {

Settings freshSettings()
{
    Settings s;
    PlatformConfig platform;
    applySettingDefaults(s, QStringLiteral("/nonexistent"), platform);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Settings first = freshSettings();
    QString passcode;
    (void)readSettingLines(first, fuzz::bytesOf(data, size), passcode);
    (void)unscramblePassword(passcode);

    // What the settings window would write must read back to itself.
    QByteArray written;
    if (!settingsFileBytes(first, written))
        return 0;
    Settings second = freshSettings();
    fuzz::require(bool(readSettingLines(second, written, passcode)), "a written file does not read back");
    QByteArray again;
    fuzz::require(bool(settingsFileBytes(second, again)), "settings read back cannot be written");
    fuzz::require(again == written, "a written file reads back to other settings");
    return 0;
}
