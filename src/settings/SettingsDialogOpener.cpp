/*
 * Runs the settings window modally, blocking until Accept or Cancel closes it.
 */
#include "settings/SettingsDialogOpener.h"

#include "settings/SettingsDialog.h"

namespace quorvel {

void SettingsDialogOpener::openSettingsWindow(Context& ctx)
{
    SettingsDialog dialog(ctx, m_commands, m_parent);
    dialog.exec();
}

} // namespace quorvel
