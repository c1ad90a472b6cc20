#pragma once
// Opens the settings window modally for code that has no widgets.

#include "core/SettingsWindowOpener.h"

class QWidget;

namespace quorvel {

class SettingsCommands;

class SettingsDialogOpener final : public SettingsWindowOpener {
public:
    // `commands` runs the window's test and maintenance buttons; without it
    // they are disabled.
    explicit SettingsDialogOpener(QWidget* parent = nullptr, SettingsCommands* commands = nullptr)
        : m_parent(parent), m_commands(commands)
    {
    }
    void openSettingsWindow(Context& ctx) override;

private:
    QWidget* m_parent;
    SettingsCommands* m_commands;
};

} // namespace quorvel
