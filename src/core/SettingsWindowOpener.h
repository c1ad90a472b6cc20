#pragma once
// How code without widgets opens the settings window: the window's library
// implements this and the program hands it to whoever needs it (the settings
// reader on a bad file, the main window's "Update Parameter").

namespace quorvel {

struct Context;

class SettingsWindowOpener {
public:
    virtual ~SettingsWindowOpener() = default;
    // Shows the settings window modally and returns when it closes. When the
    // person accepts, tirovan.ini has been rewritten and
    // ctx.state.SettingsChanged is true.
    virtual void openSettingsWindow(Context& ctx) = 0;
};

} // namespace quorvel
