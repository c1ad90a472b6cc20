#pragma once
// The settings window's test and maintenance buttons, run from the values
// the window shows: what the program passes to the settings window.

#include "settings/SettingsCommands.h"

namespace quorvel {

class SettingsCommandSet final : public SettingsCommands {
public:
    bool handles(SettingsButton button) const override;
    void run(SettingsButton button, const SettingsCommandInput& input) override;
};

} // namespace quorvel
